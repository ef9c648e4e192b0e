// A shared library loaded with LD_PRELOAD into a program: it counts the
// calls of one class of system call (or of allocation) that the program
// makes through its PLT once main has begun, and makes the n-th call of
// that class misbehave. The plan comes from the environment:
//   LISTIO_FAULT_CLASS   open, read, write, close, seek, truncate, identity,
//                        poll, duplicate or malloc
//   LISTIO_FAULT_AT      n (0 or missing: no call misbehaves)
//   LISTIO_FAULT         an errno name (EIO, ENOSPC, EFBIG, ENOMEM, EACCES,
//                        EAGAIN, EINTR) or "short" (read and write take
//                        half the bytes asked for)
//   LISTIO_FAULT_PIPES_AGAIN  when set, every second read or write of a
//                        pipe, socket or device answers EAGAIN, so that the
//                        program waits in poll
//   LISTIO_FAULT_RECORD  a file the shim maps and fills as the run goes
//                        (fault_record.h): the calls of every class, so
//                        that what it holds survives however the run ends
// Linux with glibc only.
#undef _FORTIFY_SOURCE  // the plain declarations of read and write, to define them here
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "fault_record.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

using fault_shim::call_class;
using fault_shim::call_entry;
using fault_shim::record;

struct plan {
  call_class target = call_class::none;
  std::uint64_t at = 0;
  int error = 0;  // the errno to give, or 0 with `short_count`
  bool short_count = false;
  bool pipes_again = false;
};

plan the_plan;
record* the_record = nullptr;
bool counting = false;                       // main has begun
char fd_names[1024][fault_shim::name_size];  // the name each descriptor was opened by

const char* const class_names[] = {"",         "open",     "read", "write",     "close", "seek",
                                   "truncate", "identity", "poll", "duplicate", "malloc"};

struct named_error {
  const char* name;
  int value;
};
constexpr named_error errors[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EFBIG", EFBIG},
                                  {"ENOMEM", ENOMEM}, {"EACCES", EACCES}, {"EAGAIN", EAGAIN},
                                  {"EINTR", EINTR}};

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The real functions, found once.
struct real_calls {
  int (*open)(const char*, int, ...) = next<int (*)(const char*, int, ...)>("open");
  int (*open64)(const char*, int, ...) = next<int (*)(const char*, int, ...)>("open64");
  int (*openat)(int, const char*, int, ...) = next<int (*)(int, const char*, int, ...)>("openat");
  int (*openat64)(int, const char*, int, ...) = next<int (*)(int, const char*, int, ...)>("openat64");
  ssize_t (*read)(int, void*, size_t) = next<ssize_t (*)(int, void*, size_t)>("read");
  ssize_t (*write)(int, const void*, size_t) = next<ssize_t (*)(int, const void*, size_t)>("write");
  int (*close)(int) = next<int (*)(int)>("close");
  off_t (*lseek)(int, off_t, int) = next<off_t (*)(int, off_t, int)>("lseek");
  off64_t (*lseek64)(int, off64_t, int) = next<off64_t (*)(int, off64_t, int)>("lseek64");
  int (*ftruncate)(int, off_t) = next<int (*)(int, off_t)>("ftruncate");
  int (*ftruncate64)(int, off64_t) = next<int (*)(int, off64_t)>("ftruncate64");
  int (*fstat)(int, struct stat*) = next<int (*)(int, struct stat*)>("fstat");
  int (*fstat64)(int, struct stat64*) = next<int (*)(int, struct stat64*)>("fstat64");
  int (*stat)(const char*, struct stat*) = next<int (*)(const char*, struct stat*)>("stat");
  int (*stat64)(const char*, struct stat64*) = next<int (*)(const char*, struct stat64*)>("stat64");
  int (*fstatat)(int, const char*, struct stat*,
                 int) = next<int (*)(int, const char*, struct stat*, int)>("fstatat");
  int (*fstatat64)(int, const char*, struct stat64*,
                   int) = next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
  int (*poll)(struct pollfd*, nfds_t, int) = next<int (*)(struct pollfd*, nfds_t, int)>("poll");
  int (*dup2)(int, int) = next<int (*)(int, int)>("dup2");
  int (*dup3)(int, int, int) = next<int (*)(int, int, int)>("dup3");
};

real_calls& real() {
  static real_calls calls;
  return calls;
}

bool same(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

void copy_name(char* to, const char* from) {
  const char* slash = std::strrchr(from, '/');
  std::strncpy(to, slash ? slash + 1 : from, fault_shim::name_size - 1);
  to[fault_shim::name_size - 1] = '\0';
}

const char* name_of(int fd) {
  if (fd >= 0 && fd <= 2) return "CON";
  if (fd < 0 || fd >= 1024) return "";
  return fd_names[fd];
}

void read_plan() {
  const char* target = std::getenv("LISTIO_FAULT_CLASS");
  for (std::size_t i = 1; i < sizeof class_names / sizeof class_names[0]; ++i)
    if (same(target, class_names[i])) the_plan.target = static_cast<call_class>(i);
  if (const char* at = std::getenv("LISTIO_FAULT_AT")) the_plan.at = std::strtoull(at, nullptr, 10);
  const char* fault = std::getenv("LISTIO_FAULT");
  the_plan.short_count = same(fault, "short");
  for (const named_error& e : errors)
    if (same(fault, e.name)) the_plan.error = e.value;
  the_plan.pipes_again = std::getenv("LISTIO_FAULT_PIPES_AGAIN") != nullptr;
}

void map_record() {
  const char* path = std::getenv("LISTIO_FAULT_RECORD");
  if (!path) return;
  int fd = real().open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (real().ftruncate(fd, sizeof(record)) == 0) {
    void* area = ::mmap(nullptr, sizeof(record), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (area != MAP_FAILED) the_record = static_cast<record*>(area);
  }
  real().close(fd);
}

__attribute__((constructor)) void start_shim() {
  real();
  read_plan();
  map_record();
}

// Counts a call of `c` on `fd` (or of `name`); true when it is the one
// that misbehaves.
bool count(call_class c, int fd, const char* name = nullptr, char detail = ' ') {
  if (!counting) return false;
  std::uint64_t index = 0;
  if (the_record) {
    index = ++the_record->counts[static_cast<int>(c)];
    if (the_record->entries_used < fault_shim::most_entries) {
      call_entry& e = the_record->entries[the_record->entries_used++];
      e.kind = c;
      e.detail = detail;
      e.fd = fd;
      copy_name(e.name, name ? name : name_of(fd));
    }
  }
  if (!the_record || c != the_plan.target || index != the_plan.at) return false;
  the_record->faulted = 1;
  return true;
}

// The error the misbehaving call gives; -1 as its result.
int fail() {
  errno = the_plan.error;
  return -1;
}

bool is_regular(int fd) {
  struct stat status {};
  return real().fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// With pipes_again, every second transfer on a pipe or device is refused
// for now, and the program is to wait.
bool refused_for_now(int fd) {
  static unsigned transfers = 0;
  return the_plan.pipes_again && counting && !is_regular(fd) && (transfers++ % 2 == 0);
}

int opened(int fd, const char* path) {
  if (fd >= 0 && fd < 1024) copy_name(fd_names[fd], path);
  return fd;
}

mode_t mode_argument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int open_counted(int dir, const char* path, int flags, mode_t mode, bool at) {
  if (count(call_class::open, -1, path)) return fail();
  return opened(at ? real().openat(dir, path, flags, mode) : real().open(path, flags, mode), path);
}

bool identity_fails(int fd, const char* path) {
  return count(call_class::identity, fd, path ? path : name_of(fd), path ? 's' : 'f');
}

// A short count: half the bytes asked for, when there are two or more.
size_t allowed(size_t count) { return the_plan.short_count && count > 1 ? count / 2 : count; }

void* allocation_fails() {
  errno = ENOMEM;
  return nullptr;
}

}  // namespace

namespace {

// Counting starts with main, so that nothing the loader or the C runtime
// does before it is counted.
using main_function = int (*)(int, char**, char**);
main_function real_main = nullptr;

int counted_main(int argc, char** argv, char** envp) {
  counting = true;
  return real_main(argc, argv, envp);
}

}  // namespace

extern "C" {

int __libc_start_main(main_function main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtld_fini)(), void* stack_end) {
  using start_function = int (*)(main_function, int, char**, void (*)(), void (*)(), void (*)(), void*);
  real_main = main;
  return next<start_function>("__libc_start_main")(counted_main, argc, argv, init, fini, rtld_fini,
                                                   stack_end);
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_argument(flags, args);
  va_end(args);
  return open_counted(AT_FDCWD, path, flags, mode, false);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_argument(flags, args);
  va_end(args);
  return open_counted(AT_FDCWD, path, flags, mode, false);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_argument(flags, args);
  va_end(args);
  return open_counted(dir, path, flags, mode, true);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_argument(flags, args);
  va_end(args);
  return open_counted(dir, path, flags, mode, true);
}

ssize_t read(int fd, void* bytes, size_t n) {
  if (count(call_class::read, fd)) {
    if (!the_plan.short_count) return fail();
    return real().read(fd, bytes, allowed(n));
  }
  if (refused_for_now(fd)) {
    errno = EAGAIN;
    return -1;
  }
  return real().read(fd, bytes, n);
}

ssize_t write(int fd, const void* bytes, size_t n) {
  if (count(call_class::write, fd)) {
    if (!the_plan.short_count) return fail();
    return real().write(fd, bytes, allowed(n));
  }
  if (refused_for_now(fd)) {
    errno = EAGAIN;
    return -1;
  }
  return real().write(fd, bytes, n);
}

int close(int fd) {
  if (count(call_class::close, fd)) {
    // Linux releases the descriptor whatever close answers.
    real().close(fd);
    return fail();
  }
  return real().close(fd);
}

off_t lseek(int fd, off_t offset, int whence) noexcept {
  if (count(call_class::seek, fd)) return fail();
  return real().lseek(fd, offset, whence);
}

off64_t lseek64(int fd, off64_t offset, int whence) noexcept {
  if (count(call_class::seek, fd)) return fail();
  return real().lseek64(fd, offset, whence);
}

int ftruncate(int fd, off_t size) noexcept {
  if (count(call_class::truncate, fd)) return fail();
  return real().ftruncate(fd, size);
}

int ftruncate64(int fd, off64_t size) noexcept {
  if (count(call_class::truncate, fd)) return fail();
  return real().ftruncate64(fd, size);
}

int fstat(int fd, struct stat* status) noexcept {
  if (identity_fails(fd, nullptr)) return fail();
  return real().fstat(fd, status);
}

int fstat64(int fd, struct stat64* status) noexcept {
  if (identity_fails(fd, nullptr)) return fail();
  return real().fstat64(fd, status);
}

int stat(const char* path, struct stat* status) noexcept {
  if (identity_fails(-1, path)) return fail();
  return real().stat(path, status);
}

int stat64(const char* path, struct stat64* status) noexcept {
  if (identity_fails(-1, path)) return fail();
  return real().stat64(path, status);
}

int fstatat(int dir, const char* path, struct stat* status, int flags) noexcept {
  if (identity_fails(-1, path)) return fail();
  return real().fstatat(dir, path, status, flags);
}

int fstatat64(int dir, const char* path, struct stat64* status, int flags) noexcept {
  if (identity_fails(-1, path)) return fail();
  return real().fstatat64(dir, path, status, flags);
}

// glibc declares the array write-only for the access checks; poll reads it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
int poll(struct pollfd* fds, nfds_t n, int timeout) {
  const pollfd first = n > 0 ? fds[0] : pollfd{-1, 0, 0};
  if (count(call_class::poll, first.fd, nullptr, (first.events & POLLOUT) != 0 ? 'w' : 'r')) return fail();
  return real().poll(fds, n, timeout);
}

int dup2(int from, int to) noexcept {
  if (count(call_class::duplicate, to)) return fail();
  return real().dup2(from, to);
}

int dup3(int from, int to, int flags) noexcept {
  if (count(call_class::duplicate, to)) return fail();
  return real().dup3(from, to, flags);
}

void* malloc(std::size_t size) noexcept {
  if (count(call_class::malloc, -1, "")) return allocation_fails();
  return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size) noexcept {
  if (count(call_class::malloc, -1, "")) return allocation_fails();
  return __libc_calloc(n, size);
}

void* realloc(void* block, std::size_t size) noexcept {
  if (count(call_class::malloc, -1, "")) return allocation_fails();
  return __libc_realloc(block, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  if (count(call_class::malloc, -1, "")) return allocation_fails();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept {
  if (count(call_class::malloc, -1, "")) return ENOMEM;
  void* got = __libc_memalign(alignment, size);
  if (!got) return ENOMEM;
  *block = got;
  return 0;
}

}  // extern "C"
