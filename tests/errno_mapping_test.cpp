// What each errno of the POSIX platform is reported as, when opening and
// when writing a file.
#include <cerrno>

#include <gtest/gtest.h>

#include "os_errors.h"
#include "platform_posix.h"

namespace {

using listio::detail::from_errno;
using listio::detail::number_of;
using listio::detail::open_error;
using listio::detail::os_error;
using listio::detail::write_error;

TEST(ErrnoMapping, OpeningAndWritingFailures) {
  struct row {
    int error;
    int opening;  // report number of a failed open
    int writing;  // report number of a failed write or cut
  };
  const row rows[] = {
      {EACCES, 6414, 6421}, {EPERM, 6414, 6421},  {EROFS, 6414, 6421},        {ETXTBSY, 6414, 6421},
      {EAGAIN, 6414, 6421}, {ENOENT, 6416, 6423}, {ENOTDIR, 6416, 6423},      {EMFILE, 6417, 6423},
      {ENFILE, 6417, 6423}, {EINVAL, 6412, 6423}, {ENAMETOOLONG, 6412, 6423}, {ENOMEM, 6700, 6423},
      {ENOSPC, 6415, 6422}, {EFBIG, 6415, 6422},  {EDQUOT, 6415, 6422},       {EPIPE, 6415, 6423},
      {EISDIR, 6415, 6423}, {EIO, 6415, 6423},    {EEXIST, 6415, 6423},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(number_of(open_error(from_errno(c.error))), c.opening);
    EXPECT_EQ(number_of(write_error(from_errno(c.error))), c.writing);
  }
}

TEST(ErrnoMapping, InterruptionsAreRetriedNotReported) {
  EXPECT_EQ(from_errno(EINTR), os_error::interrupted);
  EXPECT_EQ(from_errno(0), os_error::none);
  EXPECT_EQ(from_errno(EEXIST), os_error::exists);  // a create that lost a race opens the file instead
}

}  // namespace
