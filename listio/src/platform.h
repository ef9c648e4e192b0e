// The operating system as the library sees it: every system call the
// library makes goes through the table of platform_calls, so that a test can
// put a fault in any of them, and nothing outside this layer includes an
// operating-system header. One implementation serves POSIX systems
// (platform_posix.cpp), one Windows (platform_windows.cpp).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace listio::detail {

// A handle of the C runtime: 0, 1 and 2 are the standard streams.
using native_handle = int;
inline constexpr native_handle standard_input = 0;
inline constexpr native_handle standard_output = 1;
inline constexpr native_handle standard_error = 2;

using file_offset = std::int64_t;

// The classes of system failure that the library tells apart; each
// implementation maps its own error codes onto them.
enum class os_error : std::uint8_t {
  none,
  interrupted,     // try again
  access_denied,   // permission, read-only medium, file in use
  locked,          // a region of the file is locked
  not_found,       // no such file, or a missing directory in the path
  exists,          // creating exclusively found the file there
  too_many_files,  // the process or the system has no handle left
  invalid_name,    // a name the system refuses, or one too long
  no_memory,
  no_space,     // device full, quota or file size limit reached
  broken_pipe,  // the reader of a pipe has gone
  no_handle,    // the handle is not open: a closed standard stream has no file
  directory,    // the name is a directory, no file
  other,        // an I/O fault, and the rest
};

enum class open_access : std::uint8_t { read_write, read_only, write_only };

enum class open_creation : std::uint8_t {
  existing,    // fail with not_found when the file is missing
  create_new,  // fail with exists when the file is there
  create,      // open the file, creating it when missing
};

// What makes two handles the same file, and what the library needs to know
// of it at connection.
struct file_identity {
  std::uint64_t volume = 0;  // device, or the volume serial number
  std::uint64_t index = 0;   // inode, or the file index
  file_offset size = 0;
  bool seekable = true;  // false for a pipe or a FIFO
  bool regular = true;   // a file on disk, which a write can cut (not a device)
};

inline bool same_file(const file_identity& a, const file_identity& b) {
  return a.volume == b.volume && a.index == b.index;
}

// The floating-point exceptions that end the run.
enum class fp_exception : std::uint8_t { invalid, divide_by_zero, overflow };

// Called by the trap when the hardware signals an enabled exception. It
// must not return.
using fp_trap_function = void (*)(fp_exception exception);

struct platform_calls {
  // Opens `path` without excluding other openers, in binary mode and not
  // inherited by child processes.
  os_error (*open)(const char* path, open_access access, open_creation creation, native_handle* handle);
  // One read of up to `count` bytes; 0 bytes done is the end of the data.
  os_error (*read)(native_handle handle, void* bytes, std::size_t count, std::size_t* done);
  // One write of up to `count` bytes; it may take fewer.
  os_error (*write)(native_handle handle, const void* bytes, std::size_t count, std::size_t* done);
  os_error (*seek)(native_handle handle, file_offset offset);  // to an offset from the start
  os_error (*truncate)(native_handle handle, file_offset size);
  os_error (*close)(native_handle handle);
  bool (*is_terminal)(native_handle handle);  // a console or terminal, not a device such as NUL
  // no_handle for a handle that is not open; directory, the identity still
  // filled in, for a directory.
  os_error (*identify)(native_handle handle, file_identity* identity);
  // Whether `path` names a FIFO; false when it names nothing.
  os_error (*is_fifo)(const char* path, bool* fifo);
  // Waits until a handle set not to block is ready for reading, or for writing.
  os_error (*poll)(native_handle handle, bool for_writing);
  // Makes `to` a second handle of what `from` is, closing `to` first.
  os_error (*duplicate)(native_handle from, native_handle to);
};

// The calls in use; tests replace entries and restore them.
platform_calls& platform();

// The plain system calls.
const platform_calls& system_platform();

// Makes `call` of the table in use again while a signal interrupts it, as
// SA_RESTART would: a caller whose signal must end a wait ends the process
// from its handler.
template <typename... P>
os_error restarting(os_error (*platform_calls::*call)(P...), std::type_identity_t<P>... arguments) {
  os_error error;
  do error = (platform().*call)(arguments...);
  while (error == os_error::interrupted);
  return error;
}

// Closes through platform().close. An interrupted close is done: the
// handle is released all the same (Linux), and closing it again could
// close a handle opened meanwhile.
os_error close_handle(native_handle handle);

// Writes all `length` bytes through platform().write, going on after
// interruptions and partial writes. A device that takes nothing is full.
os_error write_fully(native_handle handle, const void* bytes, std::size_t length);

// Reads once through platform().read, going on after interruptions.
os_error read_retrying(native_handle handle, void* bytes, std::size_t count, std::size_t* done);

// Output held in a buffer on its way to a handle. The statements mark where
// each complete record ends in it; a signal that ends the process hands
// over bytes [handed, complete): the complete records not yet written.
struct held_output {
  native_handle handle = -1;
  char* bytes = nullptr;  // the buffer
  std::atomic<std::size_t> handed{0};
  std::atomic<std::size_t> complete{0};
};

// The one mark of a record end: the buffer holds complete records up to `end`.
inline void mark_record_end(held_output& held, std::size_t end) {
  held.complete.store(end, std::memory_order_release);
}

// Writes the first `length` bytes of the buffer as write_fully does, then
// moves the `kept` bytes that follow them to its start, with the record
// ends marked among them. A signal that arrives meanwhile waits for the
// write and the move, so that no byte is handed over twice or lost.
os_error hand_over(held_output& held, std::size_t length, std::size_t kept);

// A signal hands over `held` from now until it is forgotten.
void keep_held_output(held_output& held);
void forget_held_output(held_output& held);

// For the signal handlers of each platform. A handler calls start_ending
// first: true when it is to hand over what is held (hand_over_held) and end
// the process; false when a hand_over is under way, which then ends the
// process through end_by_signal as soon as its write returns.
bool start_ending(int signal);
void hand_over_held();
[[noreturn]] void end_by_signal(int signal);

// For the floating-point trap's handler, which ends the process as a
// signal's does but never interrupts a hand_over (the program's own
// arithmetic traps, not the library's writes): takes the end of the
// process, waiting while another thread ends it (a console control event
// on Windows). Then the handler hands over what is held.
void start_ending_by_trap();

// Gives each closed standard stream `null_device` opened for the direction
// that the stream does not use, so that it goes on acting as closed and no
// file takes its number.
void occupy_closed_streams(const char* null_device);

// Process set-up at the start of the run: the standard streams in binary
// mode; a closed standard stream is occupied by a handle that still acts as
// closed, so that no file takes its number; broken pipes and file size
// limits come back as write failures instead of ending the process. The
// signals that end a process (termination, hang-up, CPU time limit,
// interrupt, and the crashes: bad memory access, bus error, abort), and on
// Windows the console's control events, first hand over the complete
// records held; a signal the process ignores or handles itself is left so.
void prepare_process();

// 53-bit precision and rounding to nearest.
void set_floating_point_precision();

// Unmasks invalid operation, division by zero and overflow and installs
// `trap` for them; what was raised while they were masked is cleared first. False when the hardware cannot
// trap: results are then checked in software only.
bool enable_floating_point_traps(fp_trap_function trap);

// Masks the floating-point exceptions again (inside the trap, before the report).
void disable_floating_point_traps();

// Registers `routine` to run at process exit.
void run_at_exit(void (*routine)());

// Ends the process at once with `status`: no exit routines, no stdio flush.
[[noreturn]] void exit_process(int status);

// Waits for good: another thread ends the process.
[[noreturn]] void wait_forever();

}  // namespace listio::detail
