// The operating system as the library sees it, on Windows: the handles are
// those of the C run-time library, opened in binary mode, so CR and LF pass
// as bytes in both directions. File names are narrow strings in the active
// code page and reach the system as they are.
#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <errno.h>
#include <fcntl.h>
#include <float.h>
#include <io.h>
#include <share.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <stdio.h>

#include <cfenv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "platform.h"

namespace listio::detail {
namespace {

// The C run-time library takes byte counts as unsigned int; a larger
// request is served in part, as a partial read or write.
constexpr std::size_t largest_transfer = INT_MAX;

unsigned int transfer_size(std::size_t count) {
  return static_cast<unsigned int>(count < largest_transfer ? count : largest_transfer);
}

HANDLE system_handle(native_handle handle) { return reinterpret_cast<HANDLE>(_get_osfhandle(handle)); }

// The run-time library marks a standard stream that the process was started
// without by one of these handles.
bool is_absent(HANDLE h) {
  return h == INVALID_HANDLE_VALUE || h == reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2)) ||
         h == nullptr;
}

// Not in every SDK's headers.
constexpr unsigned long disk_quota_exceeded = 1295;

// The system's own error code tells apart what the run-time library folds
// into one errno value (a lock is EACCES, a pipe being closed EINVAL).
os_error from_system_code(unsigned long code) {
  switch (code) {
    case ERROR_LOCK_VIOLATION: return os_error::locked;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case disk_quota_exceeded: return os_error::no_space;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return os_error::broken_pipe;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return os_error::no_memory;
    default: return os_error::none;
  }
}

os_error from_errno(int error) {
  switch (error) {
    case 0: return os_error::other;  // failed without saying why
    case EINTR: return os_error::interrupted;
    case EACCES:
    case EPERM:
    case EROFS: return os_error::access_denied;
    case EDEADLOCK: return os_error::locked;
    case ENOENT:
    case ENOTDIR: return os_error::not_found;
    case EEXIST: return os_error::exists;
    case EMFILE:
    case ENFILE: return os_error::too_many_files;
    case ENOMEM: return os_error::no_memory;
    case ENOSPC:
    case EFBIG: return os_error::no_space;
    case EPIPE: return os_error::broken_pipe;
    case EBADF: return os_error::no_handle;
    default: return os_error::other;
  }
}

// The error of the call that has just failed.
os_error last_error() {
  if (os_error e = from_system_code(_doserrno); e != os_error::none) return e;
  return from_errno(errno);
}

bool is_directory(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

os_error open_file(const char* path, open_access access, open_creation creation, native_handle* handle) {
  int flags = _O_BINARY | _O_NOINHERIT;
  switch (access) {
    case open_access::read_write: flags |= _O_RDWR; break;
    case open_access::read_only: flags |= _O_RDONLY; break;
    case open_access::write_only: flags |= _O_WRONLY; break;
  }
  switch (creation) {
    case open_creation::existing: break;
    case open_creation::create_new: flags |= _O_CREAT | _O_EXCL; break;
    case open_creation::create: flags |= _O_CREAT; break;
  }
  _doserrno = 0;
  int opened = -1;
  errno_t error = _sopen_s(&opened, path, flags, _SH_DENYNO, _S_IREAD | _S_IWRITE);
  if (error == 0 && opened >= 0) {
    *handle = opened;
    return os_error::none;
  }
  // Windows refuses a directory as access denied; it is no file at all, as
  // on the other systems, whichever access is asked for.
  if (error == EACCES && is_directory(path)) return os_error::directory;
  unsigned long code = _doserrno;
  switch (code) {
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE: return os_error::invalid_name;
    default: break;
  }
  if (os_error e = from_system_code(code); e != os_error::none) return e;
  if (error == EINVAL) return os_error::invalid_name;
  return from_errno(error);
}

os_error read_file(native_handle handle, void* bytes, std::size_t count, std::size_t* done) {
  *done = 0;
  _doserrno = 0;
  int n = _read(handle, bytes, transfer_size(count));
  if (n < 0) return last_error();
  *done = static_cast<std::size_t>(n);
  return os_error::none;
}

os_error write_file(native_handle handle, const void* bytes, std::size_t count, std::size_t* done) {
  *done = 0;
  _doserrno = 0;
  int n = _write(handle, bytes, transfer_size(count));
  if (n < 0) return last_error();
  *done = static_cast<std::size_t>(n);
  return os_error::none;
}

os_error seek_file(native_handle handle, file_offset offset) {
  _doserrno = 0;
  if (_lseeki64(handle, offset, SEEK_SET) < 0) return last_error();
  return os_error::none;
}

os_error truncate_file(native_handle handle, file_offset size) {
  _doserrno = 0;
  if (errno_t error = _chsize_s(handle, size); error != 0) {
    if (os_error e = from_system_code(_doserrno); e != os_error::none) return e;
    return from_errno(error);
  }
  return os_error::none;
}

os_error close_file(native_handle handle) {
  _doserrno = 0;
  if (_close(handle) < 0) return last_error();
  return os_error::none;
}

// The console only: GetConsoleMode fails for a pipe, a file and for the
// character devices such as NUL that the run-time library would call ttys.
bool is_console(native_handle handle) {
  HANDLE h = system_handle(handle);
  DWORD mode = 0;
  return !is_absent(h) && GetConsoleMode(h, &mode) != 0;
}

std::uint64_t join(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

// A pipe or a device has no volume and no file index: each handle is an
// object of its own.
os_error identify_object(HANDLE h, file_identity* identity) {
  identity->volume = 0;
  identity->index = reinterpret_cast<std::uintptr_t>(h);
  identity->size = 0;
  identity->seekable = false;
  identity->regular = false;
  return os_error::none;
}

os_error identify_file(native_handle handle, file_identity* identity) {
  HANDLE h = system_handle(handle);
  if (is_absent(h)) return os_error::no_handle;
  SetLastError(NO_ERROR);
  DWORD type = GetFileType(h);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return os_error::other;
  if (type != FILE_TYPE_DISK) return identify_object(h, identity);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(h, &information)) {
    // Wine answers so for a standard stream redirected to a file: it has no
    // file index to compare, as a pipe has none.
    unsigned long code = GetLastError();
    if (code == ERROR_INVALID_HANDLE) return identify_object(h, identity);
    os_error e = from_system_code(code);
    return e == os_error::none ? os_error::other : e;
  }
  identity->volume = information.dwVolumeSerialNumber;
  identity->index = join(information.nFileIndexHigh, information.nFileIndexLow);
  identity->size = static_cast<file_offset>(join(information.nFileSizeHigh, information.nFileSizeLow));
  identity->seekable = true;
  identity->regular = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (!identity->regular) return os_error::directory;  // a directory is no file
  return os_error::none;
}

// The file system has no FIFOs: a named pipe is reached through its own
// name space and opened for reading and writing as a file is.
os_error no_fifo(const char*, bool* fifo) {
  *fifo = false;
  return os_error::none;
}

// Reads and writes of the run-time library wait on pipes: there is no
// handle set not to block to wait for.
os_error always_ready(native_handle, bool) { return os_error::none; }

os_error duplicate(native_handle from, native_handle to) {
  _doserrno = 0;
  if (_dup2(from, to) < 0) return last_error();
  return os_error::none;
}

constexpr platform_calls system_calls{
    open_file,  read_file,     write_file, seek_file,    truncate_file, close_file,
    is_console, identify_file, no_fifo,    always_ready, duplicate,
};

// Run-time functions given a bad handle or argument fail with an error
// instead of ending the process; every result is checked.
void ignore_invalid_parameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int, std::uintptr_t) {}

// The floating-point trap: a vectored handler sees the fault before any
// frame handler and with the exact exception code.
fp_trap_function trap_function = nullptr;
bool traps_enabled = false;
void* trap_handler = nullptr;

constexpr unsigned int trapped_exceptions = _EM_INVALID | _EM_ZERODIVIDE | _EM_OVERFLOW;

bool exception_of(const EXCEPTION_POINTERS* fault, fp_exception* exception) {
  switch (fault->ExceptionRecord->ExceptionCode) {
    case EXCEPTION_FLT_INVALID_OPERATION: *exception = fp_exception::invalid; return true;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: *exception = fp_exception::divide_by_zero; return true;
    case EXCEPTION_FLT_OVERFLOW: *exception = fp_exception::overflow; return true;
    case STATUS_FLOAT_MULTIPLE_FAULTS:
    case STATUS_FLOAT_MULTIPLE_TRAPS: break;
    default: return false;
  }
    // Several SIMD exceptions at once: the flags of the faulting context
    // that are not masked tell which.
#if defined(_M_X64) || defined(__x86_64__)
  DWORD mxcsr = fault->ContextRecord->MxCsr;
  DWORD raised = mxcsr & ~(mxcsr >> 7) & 0x3F;
  if (raised & 0x01)
    *exception = fp_exception::invalid;
  else if (raised & 0x04)
    *exception = fp_exception::divide_by_zero;
  else if (raised & 0x08)
    *exception = fp_exception::overflow;
  else
    *exception = fp_exception::invalid;
#else
  *exception = fp_exception::invalid;
#endif
  return true;
}

LONG WINAPI floating_point_fault(EXCEPTION_POINTERS* fault) {
  fp_exception exception{};
  if (!traps_enabled || trap_function == nullptr || !exception_of(fault, &exception)) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  _clearfp();
  disable_floating_point_traps();
  trap_function(exception);
  return EXCEPTION_CONTINUE_SEARCH;  // the trap function does not return
}

// Ctrl-C, Ctrl-Break and the closing of the console window: the complete
// records held are handed over, then the default handler ends the process.
BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  if (start_ending(static_cast<int>(event))) {
    hand_over_held();
    return FALSE;
  }
  for (;;) Sleep(INFINITE);  // the write under way ends the process when it returns
}

}  // namespace

void end_by_signal(int) { ExitProcess(STATUS_CONTROL_C_EXIT); }  // as the default handler does

const platform_calls& system_platform() { return system_calls; }

void prepare_process() {
  // Errors of the file system go to the program, not to a message box.
  SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  _set_invalid_parameter_handler(ignore_invalid_parameter);
  occupy_closed_streams("NUL");
  for (native_handle stream : {standard_input, standard_output, standard_error}) _setmode(stream, _O_BINARY);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void set_floating_point_precision() {
  unsigned int control = 0;
#if defined(_M_IX86) || defined(__i386__)
  _controlfp_s(&control, _PC_53 | _RC_NEAR, _MCW_PC | _MCW_RC);
#else
  // The SSE unit has no precision control: double arithmetic is 53-bit.
  _controlfp_s(&control, _RC_NEAR, _MCW_RC);
#endif
  // On x64 the run-time library sets the SSE unit only; the x87 unit
  // rounds to nearest as well.
  std::fesetround(FE_TONEAREST);
}

bool enable_floating_point_traps(fp_trap_function trap) {
  trap_function = trap;
  if (trap_handler == nullptr) trap_handler = AddVectoredExceptionHandler(1, floating_point_fault);
  if (trap_handler == nullptr) return false;
  _clearfp();
  unsigned int control = 0;
  if (_controlfp_s(&control, _MCW_EM & ~trapped_exceptions, _MCW_EM) != 0) return false;
  if ((control & trapped_exceptions) != 0) return false;
  traps_enabled = true;
  return true;
}

void disable_floating_point_traps() {
  traps_enabled = false;
  _clearfp();
  unsigned int control = 0;
  _controlfp_s(&control, _MCW_EM, _MCW_EM);
}

void run_at_exit(void (*routine)()) { std::atexit(routine); }

[[noreturn]] void exit_process(int status) { _exit(status); }

[[noreturn]] void wait_forever() {
  for (;;) Sleep(INFINITE);
}

}  // namespace listio::detail

#endif  // _WIN32
