// The console: its connections, the line control of its records, the
// deferred line end, and the one path by which bytes reach standard output.
#pragma once

#include <cstddef>
#include <memory>

#include "connection.h"

namespace listio::detail {

// Console output is collected and handed to standard output in blocks, or
// at the end of every record when standard output is a terminal.
class console_output {
 public:
  void start(bool terminal);

  // Shows a record: its first character is consumed as line control.
  void show_record(const char* bytes, std::size_t length);

  // Ends the open console line with CR LF.
  void end_line();

  // Bytes that bypass line control (the file-name prompt).
  void write_raw(const char* bytes, std::size_t length);

  // Hands collected bytes to standard output; raises a write failure, but
  // only the first: one failure of the console is reported once.
  void flush();
  // The same when nothing may be raised (before a report).
  void flush_quietly();

 private:
  void append(const char* bytes, std::size_t length);
  bool terminal_ = false;
  bool line_open_ = false;
  bool failed_ = false;
  std::unique_ptr<char[]> block_;  // bytes not yet handed to standard output
  std::size_t used_ = 0;
};

struct console_state {
  console_output output;
  connection input;              // read statements; also writes when shared
  connection output_connection;  // write statements when not shared
  bool shared = false;           // standard input and output are both terminals
};

// The run's console.
console_state& the_console();

// Builds the console connections: one shared connection when standard input
// and standard output are both terminals, otherwise one for each.
void start_console();

connection& console_input();              // read statements on the console
connection& console_output_connection();  // write statements on the console

// The connection of write statements on `console`.
inline connection& write_connection(console_state& console) {
  return console.shared ? console.input : console.output_connection;
}

// A further console connection (a unit connected to the name "CON").
void make_console_connection(connection& unit);

}  // namespace listio::detail
