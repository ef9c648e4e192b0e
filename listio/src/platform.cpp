#include "platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace listio::detail {
namespace {

int open_file(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

constexpr platform_calls system_calls{
    open_file, ::read, ::write, ::lseek, ::ftruncate, ::close, ::isatty, ::fstat,
};

platform_calls calls = system_calls;

}  // namespace

platform_calls& platform() { return calls; }

int write_fully(int handle, const void* bytes, size_t length) {
  const char* next = static_cast<const char*>(bytes);
  while (length > 0) {
    ssize_t n = calls.write(handle, next, length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    next += n;
    length -= static_cast<size_t>(n);
  }
  return 0;
}
const platform_calls& system_platform() { return system_calls; }

}  // namespace listio::detail
