// Every operating-system call the library makes goes through this table, so
// that a test can put a fault in any of them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace listio::detail {

struct platform_calls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int handle, void* bytes, size_t count);
  ssize_t (*write)(int handle, const void* bytes, size_t count);
  off_t (*seek)(int handle, off_t offset, int whence);
  int (*truncate)(int handle, off_t size);
  int (*close)(int handle);
  int (*is_terminal)(int handle);
  int (*identify)(int handle, struct stat* status);
};

// The calls in use; tests replace entries and restore them.
platform_calls& platform();

// Writes all `length` bytes through platform().write, going on after
// interruptions and partial writes. Returns 0, or the error number (ENOSPC
// for a device that takes nothing).
int write_fully(int handle, const void* bytes, size_t length);

// The plain system calls.
const platform_calls& system_platform();

}  // namespace listio::detail
