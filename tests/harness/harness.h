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
// failures would not reach the parent); they report through their output
// and status instead.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {

enum class stream { pipe, file, terminal };

struct options {
  // Standard input: a pipe fed with input_bytes (closed once they and all
  // dialogue answers are written), a regular file holding them, or the
  // terminal (input_bytes written to it at the start).
  stream input = stream::pipe;
  // Standard output: a pipe, a regular file outside the run directory, or
  // the terminal. Standard error is always a pipe.
  stream output = stream::pipe;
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
  int timeout_ms = 20000;
};

struct result {
  std::string out, err;  // exact bytes of standard output and standard error
  int exit_status = -1;  // -1 when killed by a signal
  int signal = 0;
  bool timed_out = false;  // killed (SIGKILL) after timeout_ms
  // Regular files of the run directory afterwards (relative name -> bytes),
  // subdirectories included. Symbolic links are skipped, never followed, so
  // a link to /dev/full or to a file elsewhere does not appear.
  std::map<std::string, std::string> files;
};

// Forks; the child enters a fresh directory, sets up the streams and calls
// listio::run(argc, argv, body) with argv[0] = "test".
result run_body(const options& opts, const std::function<int()>& body);

// The same, but the child executes the program at `path` (argv[0] = path).
result run_program(const options& opts, const std::string& path);

// The bytes in double quotes, with \r, \n, \t, \\, \" and other control or
// non-ASCII bytes as \xNN, for assertion messages.
std::string show(std::string_view bytes);

}  // namespace harness
