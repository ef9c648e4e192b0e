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
using listio::detail::open_refused;
using listio::detail::os_error;
using listio::detail::write_error;

TEST(ErrnoMapping, OpeningAndWritingFailures) {
  struct row {
    int error;
    int opening;   // report number of a failed open
    int writing;   // report number of a failed write or cut
    bool refusal;  // an open falls back to another access
  };
  const row rows[] = {
      {EACCES, 6414, 6421, true},   {EPERM, 6414, 6421, true},         {EROFS, 6414, 6421, true},
      {ETXTBSY, 6414, 6421, true},  {EAGAIN, 6414, 6421, false},       {ENOENT, 6416, 6423, false},
      {ENOTDIR, 6416, 6423, false}, {EMFILE, 6417, 6423, false},       {ENFILE, 6417, 6423, false},
      {EINVAL, 6412, 6423, false},  {ENAMETOOLONG, 6412, 6423, false}, {ENOMEM, 6700, 6423, false},
      {ENOSPC, 6415, 6422, false},  {EFBIG, 6415, 6422, false},        {EDQUOT, 6415, 6422, false},
      {EPIPE, 6415, 6423, false},   {EISDIR, 6415, 6423, true},        {EIO, 6415, 6423, false},
      {EEXIST, 6415, 6423, false},  {EINTR, 6415, 6423, false},        {EBADF, 6415, 6423, false},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(number_of(open_error(from_errno(c.error))), c.opening);
    EXPECT_EQ(number_of(write_error(from_errno(c.error))), c.writing);
    EXPECT_EQ(open_refused(from_errno(c.error)), c.refusal);
  }
}

TEST(ErrnoMapping, InterruptionsAreRetriedNotReported) {
  EXPECT_EQ(from_errno(EINTR), os_error::interrupted);
  EXPECT_EQ(from_errno(0), os_error::none);
  EXPECT_EQ(from_errno(EEXIST), os_error::exists);  // a create that lost a race opens the file instead
}

}  // namespace
