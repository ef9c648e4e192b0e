#include "platform.h"

#include <fcntl.h>
#include <unistd.h>

namespace listio::detail {
namespace {

int open_file(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

constexpr platform_calls system_calls{
    open_file, ::read, ::write, ::lseek, ::ftruncate, ::close, ::isatty, ::fstat,
};

platform_calls calls = system_calls;

}  // namespace

platform_calls& platform() { return calls; }
const platform_calls& system_platform() { return system_calls; }

}  // namespace listio::detail
