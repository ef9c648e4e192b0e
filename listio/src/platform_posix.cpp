// The platform on POSIX systems (Linux, macOS, the BSDs).
#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <cstdlib>

#include "platform_posix.h"

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#include <fpu_control.h>
#endif
#if defined(__GLIBC__) && defined(__x86_64__)
#include <xmmintrin.h>

#include <cstdint>
#define LISTIO_X86_64_FLOATING_POINT 1
#endif

// Offsets and sizes of files beyond 2 GiB: the build sets _FILE_OFFSET_BITS=64
// for 32-bit systems.
static_assert(sizeof(off_t) >= 8, "file offsets must be 64-bit (_FILE_OFFSET_BITS=64)");

namespace listio::detail {

os_error from_errno(int error) {
  switch (error) {
    case 0: return os_error::none;
    case EINTR: return os_error::interrupted;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return os_error::access_denied;
    case EAGAIN: return os_error::locked;
    case ENOENT:
    case ENOTDIR: return os_error::not_found;
    case EEXIST: return os_error::exists;
    case EMFILE:
    case ENFILE: return os_error::too_many_files;
    case EINVAL:
    case ENAMETOOLONG: return os_error::invalid_name;
    case ENOMEM: return os_error::no_memory;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return os_error::no_space;
    case EPIPE: return os_error::broken_pipe;
    case EBADF: return os_error::no_handle;
    case EISDIR: return os_error::directory;
    default: return os_error::other;
  }
}

namespace {

// A handle that is set not to block (by the other end of a pipe, as an
// event loop does) answers EAGAIN: wait until it is ready and go on.
bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

os_error wait_until_ready(native_handle handle, bool for_writing) {
  struct pollfd ready {};
  ready.fd = handle;
  ready.events = for_writing ? POLLOUT : POLLIN;
  if (::poll(&ready, 1, -1) < 0) return from_errno(errno);
  return os_error::none;
}

os_error is_fifo(const char* path, bool* fifo) {
  struct stat status {};
  *fifo = false;
  if (::stat(path, &status) < 0) {
    os_error error = from_errno(errno);
    return error == os_error::not_found ? os_error::none : error;
  }
  *fifo = S_ISFIFO(status.st_mode);
  return os_error::none;
}

os_error duplicate(native_handle from, native_handle to) {
  if (::dup2(from, to) < 0) return from_errno(errno);
  return os_error::none;
}

os_error open_file(const char* path, open_access access, open_creation creation, native_handle* handle) {
  int flags = O_CLOEXEC | O_NOCTTY;
  switch (access) {
    case open_access::read_write: flags |= O_RDWR; break;
    case open_access::read_only: flags |= O_RDONLY; break;
    case open_access::write_only: flags |= O_WRONLY; break;
  }
  if (creation == open_creation::create) flags |= O_CREAT;
  if (creation == open_creation::create_new) flags |= O_CREAT | O_EXCL;
  int opened = ::open(path, flags, 0666);
  if (opened < 0) return from_errno(errno);
  *handle = opened;
  return os_error::none;
}

// A regular file answers EAGAIN only for a locked region, which no wait
// ends; a poll that answers it had no room yet and is made again.
os_error wait_to_transfer(native_handle handle, bool for_writing) {
  file_identity identity;
  if (platform().identify(handle, &identity) == os_error::none && identity.regular) return os_error::locked;
  os_error error;
  while ((error = platform().poll(handle, for_writing)) == os_error::locked) {
  }
  return error;
}

os_error read_file(native_handle handle, void* bytes, std::size_t count, std::size_t* done) {
  ssize_t n;
  while ((n = ::read(handle, bytes, count)) < 0 && would_block(errno))
    if (os_error error = wait_to_transfer(handle, false); error != os_error::none) return error;
  if (n < 0) return from_errno(errno);
  *done = static_cast<std::size_t>(n);
  return os_error::none;
}

os_error write_file(native_handle handle, const void* bytes, std::size_t count, std::size_t* done) {
  ssize_t n;
  while ((n = ::write(handle, bytes, count)) < 0 && would_block(errno))
    if (os_error error = wait_to_transfer(handle, true); error != os_error::none) return error;
  if (n < 0) return from_errno(errno);
  *done = static_cast<std::size_t>(n);
  return os_error::none;
}

os_error seek_file(native_handle handle, file_offset offset) {
  if (::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0) return from_errno(errno);
  return os_error::none;
}

os_error truncate_file(native_handle handle, file_offset size) {
  if (::ftruncate(handle, static_cast<off_t>(size)) < 0) return from_errno(errno);
  return os_error::none;
}

os_error close_file(native_handle handle) {
  if (::close(handle) < 0) return from_errno(errno);
  return os_error::none;
}

bool is_terminal(native_handle handle) { return ::isatty(handle) == 1; }

os_error identify_file(native_handle handle, file_identity* identity) {
  struct stat status {};
  if (::fstat(handle, &status) < 0) return from_errno(errno);
  identity->volume = static_cast<std::uint64_t>(status.st_dev);
  identity->index = static_cast<std::uint64_t>(status.st_ino);
  identity->size = static_cast<file_offset>(status.st_size);
  identity->seekable = !S_ISFIFO(status.st_mode) && !S_ISSOCK(status.st_mode);
  identity->regular = S_ISREG(status.st_mode);
  if (S_ISDIR(status.st_mode)) return os_error::directory;
  return os_error::none;
}

fp_trap_function trap_function = nullptr;

void on_floating_point_signal(int, siginfo_t* info, void*) {
  if (info->si_code <= 0) return;  // sent by a process, not by the hardware
  fp_exception exception = fp_exception::invalid;
  if (info->si_code == FPE_FLTDIV || info->si_code == FPE_INTDIV) exception = fp_exception::divide_by_zero;
  if (info->si_code == FPE_FLTOVF) exception = fp_exception::overflow;
  trap_function(exception);
}

constexpr unsigned trapped = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGXCPU, SIGINT, SIGSEGV, SIGBUS, SIGABRT};

void on_ending_signal(int signal) {
  int saved = errno;
  if (start_ending(signal)) {
    hand_over_held();
    end_by_signal(signal);
  }
  errno = saved;  // the write under way goes on and ends the process when it returns
}

// Without SA_RESTART, so that a write that waits returns at the signal; the
// other ending signals wait while one is handled.
void hand_over_on_ending_signals() {
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  sigemptyset(&action.sa_mask);
  for (int signal : ending_signals) sigaddset(&action.sa_mask, signal);
  for (int signal : ending_signals) {
    struct sigaction current {};
    bool by_default = ::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
                      current.sa_handler == SIG_DFL;
    if (by_default) ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

void end_by_signal(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t waiting;
  sigemptyset(&waiting);
  sigaddset(&waiting, signal);
  ::sigprocmask(SIG_UNBLOCK, &waiting, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // not reached: the signal's default action ends the process
}

const platform_calls& system_platform() {
  static constexpr platform_calls calls{open_file,     read_file,        write_file,  seek_file,
                                        truncate_file, close_file,       is_terminal, identify_file,
                                        is_fifo,       wait_until_ready, duplicate};
  return calls;
}

void prepare_process() {
  occupy_closed_streams("/dev/null");
  ::signal(SIGPIPE, SIG_IGN);
#ifdef SIGXFSZ
  ::signal(SIGXFSZ, SIG_IGN);
#endif
  hand_over_on_ending_signals();
}

namespace {

#if defined(LISTIO_X86_64_FLOATING_POINT)
// On x86-64 the floating-point environment is two sets of registers, the
// x87 unit's control and status words and SSE's MXCSR, set here directly:
// glibc keeps the functions for them in its math library, which nothing
// else here needs and which costs every program about 300 KiB of memory.
// The exception bits are FE_*'s, the same in the x87 words and in MXCSR's
// flags; MXCSR's masks are those bits moved up by 7.
constexpr unsigned sse_masks_shift = 7;
constexpr unsigned x87_rounding = 0x0C00;  // both bits clear: to nearest
constexpr unsigned sse_rounding = 0x6000;

struct x87_environment {
  std::uint16_t control, control_high, status, status_high;
  std::uint32_t rest[5];
};
static_assert(sizeof(x87_environment) == 28, "the x87 environment as fnstenv stores it");

void clear_exceptions(unsigned exceptions) {
  x87_environment environment;
  __asm__ volatile("fnstenv %0" : "=m"(environment));
  environment.status = static_cast<std::uint16_t>(environment.status & ~exceptions);
  __asm__ volatile("fldenv %0" : : "m"(environment));
  _mm_setcsr(_mm_getcsr() & ~exceptions);
}

void set_traps(unsigned exceptions, bool trapping) {
  fpu_control_t control;
  _FPU_GETCW(control);
  control = static_cast<fpu_control_t>(trapping ? control & ~exceptions : control | exceptions);
  _FPU_SETCW(control);
  const unsigned masks = exceptions << sse_masks_shift;
  _mm_setcsr(trapping ? _mm_getcsr() & ~masks : _mm_getcsr() | masks);
}

unsigned trapping_exceptions() {
  fpu_control_t control;
  _FPU_GETCW(control);
  return ~static_cast<unsigned>(control) & FE_ALL_EXCEPT;
}

void round_to_nearest() {
  fpu_control_t control;
  _FPU_GETCW(control);
  control = static_cast<fpu_control_t>(control & ~x87_rounding);
  _FPU_SETCW(control);
  _mm_setcsr(_mm_getcsr() & ~sse_rounding);
}
#else
void clear_exceptions(unsigned exceptions) { std::feclearexcept(static_cast<int>(exceptions)); }

void round_to_nearest() { std::fesetround(FE_TONEAREST); }

#if defined(__GLIBC__)
// Where the hardware cannot trap (most ARM cores) the exceptions stay
// masked, which trapping_exceptions then shows.
void set_traps(unsigned exceptions, bool trapping) {
  if (trapping)
    ::feenableexcept(static_cast<int>(exceptions));
  else
    ::fedisableexcept(static_cast<int>(exceptions));
}

unsigned trapping_exceptions() { return static_cast<unsigned>(::fegetexcept()); }
#endif
#endif

}  // namespace

void set_floating_point_precision() {
#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
  // 53-bit precision on the x87 unit; SSE arithmetic has it already.
  fpu_control_t control;
  _FPU_GETCW(control);
  control = static_cast<fpu_control_t>((control & ~_FPU_EXTENDED) | _FPU_DOUBLE);
  _FPU_SETCW(control);
#endif
  round_to_nearest();
  clear_exceptions(FE_ALL_EXCEPT);
}

bool enable_floating_point_traps(fp_trap_function trap) {
#if defined(__GLIBC__)
  trap_function = trap;
  struct sigaction action {};
  action.sa_sigaction = on_floating_point_signal;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  if (::sigaction(SIGFPE, &action, nullptr) < 0) return false;
  // What was raised while masked must not trap later.
  clear_exceptions(trapped);
  set_traps(trapped, true);
  return (trapping_exceptions() & trapped) == trapped;
#else
  (void)trap;
  return false;  // no portable way to unmask: results are checked instead
#endif
}

void disable_floating_point_traps() {
#if defined(__GLIBC__)
  set_traps(FE_ALL_EXCEPT, false);
#endif
}

void run_at_exit(void (*routine)()) { std::atexit(routine); }

void exit_process(int status) { ::_exit(status); }

void wait_forever() {
  for (;;) ::pause();
}

}  // namespace listio::detail

#endif  // _WIN32
