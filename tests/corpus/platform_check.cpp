// Checks one implementation of the platform layer on the system it runs on:
// built with platform_windows.cpp and run under Windows (or wine), or with
// the POSIX implementation and run natively or under an emulator.
//
//   platform_check            the file, handle and helper cases; prints one
//                             line per case and "N passed, N failed"
//   platform_check MODE       one process-level behaviour, judged by
//                             run-platform-check from its bytes and status:
//     echo                    copies standard input to standard output
//     terminals               "in out err": 1 or 0 for each standard stream
//     closed-input            reads standard input once; prints the outcome
//     closed-output           writes to standard output; reports on stderr
//     trap-overflow, trap-divide, trap-invalid
//                             a trapped floating-point fault (status 3)
//     exit                    exit_process(4): no exit routine runs
//     return                  main returns 0: the exit routine runs
//     terminate               Windows: ExitProcess(5), the default action
//                             of Ctrl-C; the exit routine must not run
//     spawn-closed MODE       Windows: runs MODE in a child process started
//                             without standard input and output, with this
//                             process's standard error
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#endif

using namespace listio::detail;

namespace {

#if defined(_WIN32)
// Exercises the platform layer's calls on real files, its retrying helpers on fake calls, and its
// floating-point set-up. Without arguments, main runs the table of checks: a case signals failure
// by throwing, and run_checks turns the outcomes into printed lines and an exit status. With an
// argument, mode shows one behaviour that has to be judged from outside, because it ends the
// process or depends on the standard streams it was started with. Cases that test a call itself
// use system_platform(); the helpers go through the replaceable platform() table, so whoever
// changes that table must put it back.
constexpr const char* null_device = "NUL";
#else
constexpr const char* null_device = "/dev/null";
#endif

// The switch has no default label, so a compiler that checks switches over enumerations can point
// out a missing enumerator. The "?" after it is reached by a value outside the listed ones.
const char* name_of(os_error e) {
  switch (e) {
    case os_error::none: return "none";
    case os_error::interrupted: return "interrupted";
    case os_error::access_denied: return "access_denied";
    case os_error::locked: return "locked";
    case os_error::not_found: return "not_found";
    case os_error::exists: return "exists";
    case os_error::too_many_files: return "too_many_files";
    case os_error::invalid_name: return "invalid_name";
    case os_error::no_memory: return "no_memory";
    case os_error::no_space: return "no_space";
    case os_error::broken_pipe: return "broken_pipe";
    case os_error::no_handle: return "no_handle";
    case os_error::directory: return "directory";
    case os_error::other: return "other";
  }
  return "?";
}

// A failed expectation: the case ends with its message.
struct failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void expect(bool condition, const std::string& what) {
  if (!condition) throw failure(what);
}

// Compares the exact error class, not just success or failure, and names both in the message, as
// in "open f: not_found, expected exists".
void expect_error(os_error actual, os_error wanted, const std::string& what) {
  if (actual != wanted) throw failure(what + ": " + name_of(actual) + ", expected " + name_of(wanted));
}

// Opens a file that the case needs and ends the case if that fails. The handle must also lie above
// the three standard streams; since h starts at -1, a call that reports success without storing a
// handle is caught by the same test.
native_handle open_or_fail(const std::string& path, open_access access, open_creation creation) {
  native_handle h = -1;
  expect_error(system_platform().open(path.c_str(), access, creation, &h), os_error::none, "open " + path);
  expect(h > standard_error, "open " + path + " gave a standard stream's handle");
  return h;
}

void write_or_fail(native_handle h, std::string_view bytes) {
  expect_error(write_fully(h, bytes.data(), bytes.size()), os_error::none, "write");
}

// Reads from the current position, so a caller that has just written through h must seek back
// first. A successful read of 0 bytes marks the end of the file.
std::string read_all(native_handle h) {
  std::string bytes;
  char block[7];  // small, so that the reads go on over several blocks
  for (;;) {
    std::size_t done = 0;
    expect_error(read_retrying(h, block, sizeof block, &done), os_error::none, "read");
    if (done == 0) return bytes;
    bytes.append(block, done);
  }
}

// The size in the result is that of the moment of the call, so a case asks again after each
// truncation.
file_identity identity_of(native_handle h) {
  file_identity id;
  expect_error(system_platform().identify(h, &id), os_error::none, "identify");
  return id;
}

void close_or_fail(native_handle h) { expect_error(system_platform().close(h), os_error::none, "close"); }

std::string shown(std::string_view bytes) {
  std::string s = "\"";
  for (char byte : bytes) {
    // Where char is signed, a byte such as 0xE9 would be negative and print as FFFFFFE9; as
    // unsigned char it stays 233 and gives \xE9.
    unsigned char c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      s += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      s += hex;
    }
  }
  return s + "\"";
}

// --- The cases ------------------------------------------------------------

const std::string binary_bytes = std::string("one\r\ntwo\nthree\rfour\x1A five\0six\r\n", 29);

// The bytes hold CR LF, a lone LF, a lone CR, Ctrl-Z and a zero byte, which text-mode translation
// or zero-terminated handling would change or cut short. They are read back twice, through the
// writing handle and through a new one, so that the check covers what reached the file and not one
// handle's view of it.
void created_file_keeps_every_byte() {
  native_handle h = open_or_fail("data.bin", open_access::read_write, open_creation::create_new);
  write_or_fail(h, binary_bytes);
  expect_error(system_platform().seek(h, 0), os_error::none, "seek to 0");
  std::string back = read_all(h);
  expect(back == binary_bytes, "read back " + shown(back));
  close_or_fail(h);
  h = open_or_fail("data.bin", open_access::read_only, open_creation::existing);
  back = read_all(h);
  expect(back == binary_bytes, "reopened " + shown(back));
  close_or_fail(h);
}

// open_creation::create must neither empty an existing file nor start at its end: the second open
// has to report 6 bytes and read them without a seek. A line end translated on the way would
// change the size as well.
void opening_without_creation_keeps_the_file() {
  native_handle h = open_or_fail("keep.txt", open_access::read_write, open_creation::create);
  write_or_fail(h, "kept\r\n");
  close_or_fail(h);
  h = open_or_fail("keep.txt", open_access::read_write, open_creation::create);
  expect(identity_of(h).size == 6, "size after reopening with create");
  expect(read_all(h) == "kept\r\n", "contents after reopening with create");
  close_or_fail(h);
}

// The rows rely on three conditions: there.dat and folder are made before the loop, while
// missing.dat and no-such-dir stay absent. Rows that differ only in access or creation check that
// the error class depends on the path's state and not on the way of opening.
void open_failures() {
  struct row {
    const char* path;
    open_access access;
    open_creation creation;
    os_error wanted;
  };
  const row rows[] = {
      {"missing.dat", open_access::read_write, open_creation::existing, os_error::not_found},
      {"missing.dat", open_access::read_only, open_creation::existing, os_error::not_found},
      {"no-such-dir/f.dat", open_access::read_write, open_creation::existing, os_error::not_found},
      {"no-such-dir/f.dat", open_access::read_write, open_creation::create_new, os_error::not_found},
      {"no-such-dir/f.dat", open_access::write_only, open_creation::create, os_error::not_found},
      {"there.dat", open_access::read_write, open_creation::create_new, os_error::exists},
      {"there.dat", open_access::write_only, open_creation::create_new, os_error::exists},
      {"folder", open_access::read_write, open_creation::existing, os_error::directory},
      {"folder", open_access::read_write, open_creation::create, os_error::directory},
      {"folder", open_access::write_only, open_creation::create, os_error::directory},
      {"folder/", open_access::read_write, open_creation::existing, os_error::directory},
  };
  native_handle there = open_or_fail("there.dat", open_access::read_write, open_creation::create_new);
  close_or_fail(there);
  std::filesystem::create_directory("folder");
  for (const row& r : rows) {
    native_handle h = -1;
    os_error e = system_platform().open(r.path, r.access, r.creation, &h);
    // An open that succeeds against expectation is closed before the throw, because Windows may
    // refuse to delete a file that is still open when the case's directory is removed.
    if (e == os_error::none) system_platform().close(h);
    expect_error(e, r.wanted,
                 std::string("open ") + r.path + " access " + std::to_string(static_cast<int>(r.access)) +
                     " creation " + std::to_string(static_cast<int>(r.creation)));
  }
  expect(!std::filesystem::exists("missing.dat"), "a failed open created missing.dat");
}

// Opens one file under two spellings and with three kinds of access, so the identity has to come
// from the file and not from its name or handle.
void one_file_one_identity() {
  native_handle a = open_or_fail("same.dat", open_access::read_write, open_creation::create_new);
  write_or_fail(a, "12345");
  native_handle b = open_or_fail("same.dat", open_access::read_only, open_creation::existing);
  native_handle c = open_or_fail("./same.dat", open_access::write_only, open_creation::existing);
  native_handle other = open_or_fail("other.dat", open_access::read_write, open_creation::create_new);
  // All four handles are still open here; a file system may give the identity of a deleted file to
  // a new one, but not that of a file in use.
  file_identity ia = identity_of(a), ib = identity_of(b), ic = identity_of(c), io = identity_of(other);
  expect(same_file(ia, ib) && same_file(ia, ic), "two handles of one file differ");
  expect(!same_file(ia, io), "two files have one identity");
  expect(ia.seekable && ib.seekable, "a disk file is not seekable");
  expect(ib.size == 5, "size seen by the second handle: " + std::to_string(ib.size));
  expect(io.size == 0, "size of the new file: " + std::to_string(io.size));
  // The second handle reads what the first wrote: nothing excludes it.
  expect(read_all(b) == "12345", "the reading handle sees the bytes");
  for (native_handle h : {a, b, c, other}) close_or_fail(h);
}

// Takes one file through the lengths 36, 10, 4294967312 and 3, so truncate has to lengthen as well
// as shorten. The seeks are explicit because a change of length does not bring the position back
// to the start.
void truncation_and_large_offsets() {
  native_handle h = open_or_fail("cut.dat", open_access::read_write, open_creation::create_new);
  write_or_fail(h, "0123456789abcdefghijklmnopqrstuvwxyz");
  expect_error(system_platform().truncate(h, 10), os_error::none, "truncate to 10");
  expect(identity_of(h).size == 10, "size after truncating");
  expect_error(system_platform().seek(h, 0), os_error::none, "seek to 0");
  expect(read_all(h) == "0123456789", "contents after truncating");
  // Beyond 4 GiB: a 32-bit offset would wrap to 16 and read data there.
  const file_offset large = (file_offset{1} << 32) + 16;
  expect_error(system_platform().truncate(h, large), os_error::none, "truncate beyond 4 GiB");
  expect(identity_of(h).size == large, "size beyond 4 GiB: " + std::to_string(identity_of(h).size));
  expect_error(system_platform().seek(h, large - 4), os_error::none, "seek beyond 4 GiB");
  char tail[8];
  std::size_t done = 0;
  expect_error(read_retrying(h, tail, sizeof tail, &done), os_error::none, "read beyond 4 GiB");
  // The buffer has room for 8 bytes, so a count of 4 shows that the read began at 4294967308, four
  // bytes before the end. An offset cut to 32 bits would be 12, where 8 bytes could be read. The
  // bytes must be zero, as lengthening a file adds zeros.
  expect(done == 4 && std::memcmp(tail, "\0\0\0\0", 4) == 0, "bytes at the end of the large file");
  expect_error(system_platform().truncate(h, 3), os_error::none, "truncate back to 3");
  expect_error(system_platform().seek(h, 0), os_error::none, "seek to 0");
  expect(read_all(h) == "012", "contents after truncating back");
  close_or_fail(h);
}

// On Windows NUL is a character device, as the console is, so a test of the device kind alone
// would take it for a terminal.
void what_is_a_terminal() {
  native_handle nul = open_or_fail(null_device, open_access::read_write, open_creation::existing);
  native_handle file = open_or_fail("plain.dat", open_access::read_write, open_creation::create_new);
  expect(!system_platform().is_terminal(nul), "the null device is a terminal");
  expect(!system_platform().is_terminal(file), "a file is a terminal");
  // Systems may differ on whether the null device can seek; the size has to be 0 only where it is
  // reported as seekable.
  expect(!identity_of(nul).seekable || identity_of(nul).size == 0, "the null device has a size");
  close_or_fail(nul);
  close_or_fail(file);
}

// Accepts any error class, since the point is that the call fails. No file is opened between the
// two closes of r, so its number cannot have passed to another file when the second close is
// expected to fail.
void wrong_direction_fails() {
  native_handle w = open_or_fail("dir.dat", open_access::write_only, open_creation::create_new);
  write_or_fail(w, "xyz");
  char byte;
  std::size_t done = 0;
  expect(system_platform().read(w, &byte, 1, &done) != os_error::none, "read on a write-only handle");
  native_handle r = open_or_fail("dir.dat", open_access::read_only, open_creation::existing);
  expect(system_platform().write(r, "a", 1, &done) != os_error::none, "write on a read-only handle");
  close_or_fail(w);
  close_or_fail(r);
  expect(system_platform().close(r) != os_error::none, "closing a closed handle");
}

// The helpers go through platform(): a fake write takes one byte at a time
// and is interrupted before every second one.
int fake_calls = 0;
std::string fake_written;

// Odd calls are interrupted and even calls take one byte, so the 7 bytes of "partial" need 14
// calls. The handle is ignored, which is why the caller can pass 99 without opening anything.
os_error trickling_write(native_handle, const void* bytes, std::size_t count, std::size_t* done) {
  *done = 0;
  if (++fake_calls % 2 == 1) return os_error::interrupted;
  if (count > 0) {
    fake_written += *static_cast<const char*>(bytes);
    *done = 1;
  }
  return os_error::none;
}

// Reports success but takes nothing. write_fully must turn this into no_space; a loop that waited
// for progress would not end.
os_error full_write(native_handle, const void*, std::size_t, std::size_t* done) {
  *done = 0;
  return os_error::none;
}

os_error failing_write(native_handle, const void*, std::size_t, std::size_t* done) {
  *done = 0;
  return os_error::access_denied;
}

// Calls 1 and 2 are interrupted and call 3 delivers 'r', provided that fake_calls was set to 0
// beforehand.
os_error interrupted_read(native_handle, void* bytes, std::size_t count, std::size_t* done) {
  *done = 0;
  if (++fake_calls < 3) return os_error::interrupted;
  if (count > 0) {
    *static_cast<char*>(bytes) = 'r';
    *done = 1;
  }
  return os_error::none;
}

void helpers_go_on_and_stop() {
  struct row {
    const char* name;
    os_error (*write)(native_handle, const void*, std::size_t, std::size_t*);
    os_error wanted;
    const char* written;
  };
  const row rows[] = {
      {"partial and interrupted", trickling_write, os_error::none, "partial"},
      {"takes nothing", full_write, os_error::no_space, ""},
      {"refuses", failing_write, os_error::access_denied, ""},
  };
  platform_calls saved = platform();
  for (const row& r : rows) {
    fake_calls = 0;
    fake_written.clear();
    platform().write = r.write;
    os_error e = write_fully(99, "partial", 7);
    // Restored before the expectations, which may throw: a fake left in the table would serve the
    // later cases as well.
    platform() = saved;
    expect_error(e, r.wanted, std::string("write_fully, a write that ") + r.name);
    expect(fake_written == r.written, std::string("write_fully wrote ") + shown(fake_written));
  }
  fake_calls = 0;
  platform().read = interrupted_read;
  char byte = 0;
  std::size_t done = 0;
  os_error e = read_retrying(99, &byte, 1, &done);
  platform() = saved;
  expect_error(e, os_error::none, "read_retrying after two interruptions");
  expect(done == 1 && byte == 'r' && fake_calls == 3, "read_retrying did not go on");
  expect(system_platform().write != trickling_write, "the system calls were changed");
}

// Starts from each of the three other rounding modes in turn, so the set-up has to restore
// rounding to nearest and cannot pass merely because that is the default.
void floating_point_set_up() {
  struct row {
    int mode;
    const char* name;
  };
  const row rows[] = {{FE_UPWARD, "upward"}, {FE_DOWNWARD, "downward"}, {FE_TOWARDZERO, "toward zero"}};
  for (const row& r : rows) {
    std::fesetround(r.mode);
    set_floating_point_precision();
    expect(std::fegetround() == FE_TONEAREST, std::string("rounding left ") + r.name);
    // volatile makes the additions and the narrowing happen at run time, under the mode now in
    // force, and not in the compiler.
    volatile double one = 1.0, tiny = 1e-17, third = 1.0 / 3.0;
    // Rounding upward would give the next double above 1, so this sum detects that mode; the
    // narrowing of 1/3 below detects the other two, which would give the float just under it,
    // about 0.33333331.
    expect(one + tiny == 1.0, std::string("1 + 1e-17 after ") + r.name);
    volatile float narrowed = static_cast<float>(third);
    expect(narrowed == 0.3333333432674407958984375f, std::string("1/3 narrowed after ") + r.name);
  }
  // 53 bits: 1 + 2^-53 is 1 (ties to even), 1 + 2^-52 is not.
  volatile double one = 1.0, half_ulp = std::ldexp(1.0, -53), ulp = std::ldexp(1.0, -52);
  // An x87 unit left at 64-bit precision could hold 1 + 2^-53 exactly and so find it different
  // from 1.
  expect(one + half_ulp == 1.0 && one + ulp != 1.0, "double arithmetic is not 53-bit");
  // With the traps off again, an overflow gives infinity.
  volatile float big = 3e38f;
  // 3e38 squared is 9e76, far above the largest float of about 3.4e38. Storing into a volatile
  // float forces the narrowing even where the product was formed in a wider register.
  volatile float product = big * big;
  expect(std::isinf(product), "an overflow without traps is not infinite");
}

struct check {
  const char* name;
  void (*run)();
};

// The position in this table gives the directory number, case-1 for the first. A case must not
// count on files from an earlier one.
const check checks[] = {
    {"a created file keeps every byte", created_file_keeps_every_byte},
    {"opening with create keeps an existing file", opening_without_creation_keeps_the_file},
    {"open failures map to their classes", open_failures},
    {"handles of one file share an identity", one_file_one_identity},
    {"truncation and offsets beyond 4 GiB", truncation_and_large_offsets},
    {"only a console is a terminal", what_is_a_terminal},
    {"a handle fails in the wrong direction", wrong_direction_fails},
    {"write_fully and read_retrying", helpers_go_on_and_stop},
    {"floating-point precision and rounding", floating_point_set_up},
};

int run_checks() {
  namespace fs = std::filesystem;
  // An absolute path, so that the paths built from it still hold after the current directory has
  // changed.
  const fs::path top = fs::current_path();
  int passed = 0, failed = 0;
  int number = 0;
  for (const check& c : checks) {
    // Each case in a directory of its own.
    fs::path dir = top / ("case-" + std::to_string(++number));
    // Clears what an interrupted run may have left; an old data.bin, for instance, would make
    // create_new fail with exists.
    fs::remove_all(dir);
    fs::create_directory(dir);
    fs::current_path(dir);
    // Catches std::exception and not just failure, so an error thrown by std::filesystem also
    // counts against its own case and the remaining cases still run.
    try {
      c.run();
      std::printf("ok     %s\n", c.name);
      ++passed;
    } catch (const std::exception& e) {
      std::printf("FAILED %s: %s\n", c.name, e.what());
      ++failed;
    }
    // The directory is left before it is removed, since Windows refuses to delete a process's
    // current directory.
    fs::current_path(top);
    std::error_code ignored;
    // The overload with an error code does not throw: a file still held open by a failed case must
    // not end the whole run.
    fs::remove_all(dir, ignored);
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}

// --- Process-level modes --------------------------------------------------

// A closed standard stream must hold a handle, so that no file takes it.
bool occupied(native_handle stream) {
#if defined(_WIN32)
  // _get_osfhandle gives -1 for an invalid descriptor and -2 for one without an associated stream;
  // a null handle is ruled out too.
  intptr_t h = _get_osfhandle(stream);
  return h != -1 && h != -2 && h != 0;
#else
  // F_GETFL changes nothing and fails when the descriptor is not open, so it serves as a pure
  // query.
  return fcntl(stream, F_GETFL) != -1;
#endif
}

// Writes through write_fully and not through stdio, so no text waits in a stdio buffer when a mode
// ends the process abruptly.
void say(int stream, std::string_view text) { write_fully(stream, text.data(), text.size()); }

// Runs as the trap handler. It turns the traps off first, so that its own work cannot trap again,
// and ends the process with status 3 instead of returning to the computation that faulted.
void trapped(fp_exception exception) {
  disable_floating_point_traps();
  // The report path may unwind C++ frames of its own inside the trap.
  try {
    throw std::runtime_error("inside the trap");
  } catch (const std::exception&) {
  }
  switch (exception) {
    case fp_exception::invalid: say(standard_output, "trapped invalid\n"); break;
    case fp_exception::divide_by_zero: say(standard_output, "trapped divide by zero\n"); break;
    case fp_exception::overflow: say(standard_output, "trapped overflow\n"); break;
  }
  exit_process(3);
}

void at_exit() { say(standard_output, "exit routine ran\n"); }

// volatile keeps the compiler from working out the results in advance, before the traps are on.
volatile double operand_a = 3e38;
volatile double operand_b = 0.0;
volatile double operand_infinity = std::numeric_limits<double>::infinity();

// Ends with status 3 through trapped when the fault is caught, returns 2 when traps cannot be
// enabled, and 1 when the operation completes without one.
int trap(std::string_view which) {
  if (!enable_floating_point_traps(trapped)) {
    say(standard_output, "no traps\n");
    return 2;
  }
  volatile float result = 0;
  // The product 3e39 is well within the range of double; the overflow arises in the conversion to
  // float.
  if (which == "overflow") result = static_cast<float>(operand_a * 10.0);
  if (which == "divide") result = static_cast<float>(operand_a / operand_b);
  // Infinity minus infinity: not 0/0, which qemu-ppc takes for a division
  // by zero, nor the square root of a negative number, which MinGW's run
  // time answers in software without the exception.
  if (which == "invalid") result = static_cast<float>(operand_infinity - operand_infinity);
  char text[64];
  std::snprintf(text, sizeof text, "not trapped: %g\n", static_cast<double>(result));
  say(standard_output, text);
  return 1;
}

#if defined(_WIN32)
// A process started by another Windows process can lack standard handles
// altogether, which a POSIX parent (wine's loader too) cannot arrange.
int spawn_closed(const char* self, const char* child_mode) {
  HANDLE error_stream = nullptr;
  // The child receives the duplicate because it is made inheritable (the TRUE), which the handle
  // from GetStdHandle need not be. CreateProcessA must also be told to inherit handles.
  if (!DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(),
                       &error_stream, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return 2;
  }
  STARTUPINFOA start{};
  start.cb = sizeof start;
  // With this flag the null handles below are what the child gets as its input and output; without
  // it these fields would be ignored.
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = nullptr;
  start.hStdOutput = nullptr;
  start.hStdError = error_stream;
  // The quotes keep a program path with spaces in one piece, since no separate application name is
  // passed and Windows takes the program from this line.
  std::string command = std::string("\"") + self + "\" " + child_mode;
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child))
    return 2;
  // Asking for the status before the child has ended would yield STILL_ACTIVE and not its result.
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  CloseHandle(error_stream);
  return static_cast<int>(status);
}
#endif

int mode(std::string_view name, const char* self, const char* argument) {
#if defined(_WIN32)
  // Handled before prepare_process, as this process merely launches the child; the child comes
  // through main and does its own preparation with the streams missing.
  if (name == "spawn-closed" && argument != nullptr) return spawn_closed(self, argument);
#else
  (void)self;
  (void)argument;
#endif
  prepare_process();
  set_floating_point_precision();
  if (name == "echo") {
    char block[64];
    std::size_t done = 0;
    while (read_retrying(standard_input, block, sizeof block, &done) == os_error::none && done > 0) {
      if (write_fully(standard_output, block, done) != os_error::none) return 1;
    }
    return 0;
  }
  if (name == "terminals") {
    std::string flags;
    // The order is fixed as input, output, error: with a console on standard input alone the line
    // is "1 0 0".
    for (native_handle h : {standard_input, standard_output, standard_error}) {
      flags += system_platform().is_terminal(h) ? "1" : "0";
      flags += h == standard_error ? "\n" : " ";
    }
    say(standard_error, flags);
    return 0;
  }
  if (name == "closed-input") {
    char byte;
    std::size_t done = 0;
    os_error e = system_platform().read(standard_input, &byte, 1, &done);
    native_handle h = -1;
    // POSIX gives a new file the lowest free descriptor, so next.dat would become descriptor 0 if
    // the closed standard input had been left free. The result shows up in h.
    system_platform().open("next.dat", open_access::read_write, open_creation::create, &h);
    std::string text =
        std::string("read ") + (e == os_error::none ? "succeeded" : "failed") +
        (occupied(standard_input) ? ", occupied" : ", not occupied") +
        (h > standard_error ? ", a new file takes a new handle\n" : ", a new file took its handle\n");
    say(standard_error, text);
    return 0;
  }
  if (name == "closed-output") {
    std::size_t done = 0;
    os_error e = system_platform().write(standard_output, "x", 1, &done);
    say(standard_error, e == os_error::none ? "write succeeded" : "write failed");
    say(standard_error, occupied(standard_output) ? ", occupied\n" : ", not occupied\n");
    return 0;
  }
  // The prefix has 5 characters, so "trap-divide" passes on "divide". This comes before
  // run_at_exit, which keeps the exit routine's line out of the trap modes.
  if (name.substr(0, 5) == "trap-") return trap(name.substr(5));
  // Registered here, after the modes above have returned, so its line appears in none of their
  // outputs. For the modes below, the presence or absence of that line is the result.
  run_at_exit(at_exit);
  if (name == "exit") exit_process(4);
  if (name == "return") return 0;
#if defined(_WIN32)
  if (name == "terminate") ExitProcess(5);
#endif
  say(standard_error, "unknown mode\n");
  return 2;
}

}  // namespace

// mode calls prepare_process itself, after spawn-closed has been dealt with, so it is called here
// for the checks alone.
int main(int argc, char** argv) {
  if (argc > 1) return mode(argv[1], argv[0], argc > 2 ? argv[2] : nullptr);
  prepare_process();
  return run_checks();
}
