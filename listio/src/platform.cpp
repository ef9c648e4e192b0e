// The table of system calls in use, and the loops that every platform shares.
#include "platform.h"

namespace listio::detail {
namespace {

platform_calls calls = system_platform();

}  // namespace

platform_calls& platform() { return calls; }

os_error write_fully(native_handle handle, const void* bytes, std::size_t length) {
  const char* next = static_cast<const char*>(bytes);
  while (length > 0) {
    std::size_t done = 0;
    os_error error = calls.write(handle, next, length, &done);
    if (error == os_error::interrupted) continue;
    if (error != os_error::none) return error;
    if (done == 0) return os_error::no_space;
    next += done;
    length -= done;
  }
  return os_error::none;
}

os_error read_retrying(native_handle handle, void* bytes, std::size_t count, std::size_t* done) {
  os_error error;
  do {
    *done = 0;
    error = calls.read(handle, bytes, count, done);
  } while (error == os_error::interrupted);
  return error;
}

}  // namespace listio::detail
