// Child-process harness for the tests.
//
// The library keeps global state and ends the process on most failures, so
// every test runs its code in a forked child, in a fresh temporary directory,
// with the standard streams it asks for, and gets back every byte written.
//
// Terminals: a terminal stream is a pseudo-terminal; when input and output
// are both terminals they share one. The slave stays in canonical mode
// (reads return whole lines) with echo, output processing and CR/LF
// translation off, so the output seen is exactly the bytes the child wrote
// and CR passes unchanged. Special input bytes on a terminal:
//   - byte 4 (Ctrl-D) at the start of a line is the end of input (the read
//     returns 0 bytes); inside a line it hands over the partial line without
//     a line end;
//   - byte 3 (Ctrl-C) interrupts the child (SIGINT; it is the session's
//     controlling terminal). Buffered output is not discarded.
// All other bytes, Ctrl-Z included, pass as typed. The terminal's line
// buffer holds 4095 bytes; longer lines are cut by the kernel.
//
// Bodies run in the child: they must not use gtest assertions (their
// failures would not reach the parent). They hand their findings to the
// parent by name with report(); the parent reads them with result::value.
#pragma once

#include <sys/resource.h>

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {

// closed: the descriptor is not open in the child. broken_pipe (standard
// output only): a pipe whose reading end is closed before the child starts.
enum class stream { pipe, file, terminal, closed, broken_pipe };

struct resource_limit {
  int resource;  // RLIMIT_AS, RLIMIT_FSIZE, RLIMIT_NOFILE...
  rlim_t value;  // both the soft and the hard limit
};

struct options {
  // Standard input: a pipe fed with input_bytes (closed once they and all
  // dialogue answers are written), a regular file holding them, the
  // terminal (input_bytes written to it at the start), or closed.
  stream input = stream::pipe;
  // Standard output: a pipe, a regular file outside the run directory, the
  // terminal, closed, or a broken pipe.
  stream output = stream::pipe;
  // Standard error: a pipe or closed.
  stream error = stream::pipe;
  // The child's ends of the standard input and output pipes are set not to
  // block (as an event loop sets them), and the output pipe holds one page.
  bool nonblocking = false;
  std::string input_bytes;
  // Files created in the run directory before the run (name -> bytes);
  // names may contain subdirectories.
  std::map<std::string, std::string> files;
  std::vector<std::string> args;  // argv[1..]
  // Runs in the parent after `files` are created, with the absolute path of
  // the run directory (for symlinks, hard links, chmod...).
  std::function<void(const std::string& dir)> prepare;
  // Wait until standard output so far (searched from the end of the previous
  // match) contains .first, then send .second to standard input (terminal
  // or pipe). A step that never matches is a test failure (reported with the
  // output seen); the run then ends by the child's exit or the timeout.
  std::vector<std::pair<std::string, std::string>> dialogue;
  // Set in the child before the body or program starts.
  std::vector<resource_limit> limits;
  // Variables set in the child's environment, name and value, before the
  // body or program starts (the fault sweep's plan for the fault shim).
  std::vector<std::pair<std::string, std::string>> environment;
  // Names in the run directory that the child sees read-only: each is bound
  // onto itself read-only in a mount namespace of the child's own. Needs
  // private_mounts_available().
  std::vector<std::string> read_only;
  // After this the child's process group is killed (SIGKILL) and the run
  // counts as timed out.
  int timeout_ms = 20000;
};

// A value a body reported, as the parent sees it: compares equal to the
// text reported, or to an integer whose decimal text that is.
struct reported_value {
  bool present = false;
  std::string text;

  friend bool operator==(const reported_value& v, std::string_view s) { return v.present && v.text == s; }
  template <std::integral N>
  friend bool operator==(const reported_value& v, N n) {
    return v.present && v.text == std::to_string(n);
  }
  friend std::ostream& operator<<(std::ostream& os, const reported_value& v);
};

struct result {
  std::string out, err;  // exact bytes of standard output and standard error
  std::string in;        // standard input afterwards, when it is a file
  int exit_status = -1;  // -1 when killed by a signal
  int signal = 0;
  bool timed_out = false;  // killed (SIGKILL) after timeout_ms
  // Regular files of the run directory afterwards (relative name -> bytes),
  // subdirectories included. Symbolic links are skipped, never followed, so
  // a link to /dev/full or to a file elsewhere does not appear.
  std::map<std::string, std::string> files;
  // What the body reported, in order.
  std::vector<std::pair<std::string, std::string>> reports;

  // The last value reported under `name`.
  reported_value value(std::string_view name) const;
  // Every value reported under `name`, in order.
  std::vector<std::string> values(std::string_view name) const;
};

// Forks; the child enters a fresh directory, sets up the streams and calls
// listio::run(argc, argv, body) with argv[0] = "test".
result run_body(const options& opts, const std::function<int()>& body);

// The same, but the child executes the program at `path` (argv[0] = path).
result run_program(const options& opts, const std::string& path);

// For bodies: hands `value` to the parent under `name`. Values survive the
// child's end however it ends, so a report made before a run-time error
// ends the run is seen.
void report(std::string_view name, std::string_view value);
inline void report(std::string_view name, const char* value) { report(name, std::string_view(value)); }
inline void report(std::string_view name, const std::string& value) { report(name, std::string_view(value)); }
template <std::integral N>
void report(std::string_view name, N value) {
  report(name, std::string_view(std::to_string(value)));
}

// For bodies: one list-directed record of `text` on the console, shown as
// one line (the console takes its leading blank as line control).
void say(std::string_view text);

// Whether options::read_only can be used here (a mount namespace of the
// child's own, which needs root or a user namespace).
bool private_mounts_available();

// Whether the tests are built with AddressSanitizer (GCC's or clang's).
bool under_address_sanitizer();

// Whether address-space limits act as on a plain build: false under
// AddressSanitizer, whose shadow memory needs far more address space.
inline bool address_space_limits_work() { return !under_address_sanitizer(); }

// Whether this machine traps floating-point exceptions in hardware (most
// ARM cores, and qemu, do not: the library then checks the results it
// stores, and faults in a test's own arithmetic go unnoticed). Tried in a
// child process, once.
bool hardware_traps_available();

// The bytes in double quotes, with \r, \n, \t, \\, \" and other control or
// non-ASCII bytes as \xNN, for assertion messages.
std::string show(std::string_view bytes);

}  // namespace harness
