// The console: its connections, the line control of its records, the
// deferred line end, and the one path by which bytes reach standard output.
// The module owns the console's state; start_console sets it up for the run.
#pragma once

#include <cstddef>

#include "connection.h"

namespace listio::detail {

// A connection to the console. Its input is standard input, read one line
// at a time when that is a terminal (the connection's operations say so).
struct console_connection : connection {
  bool shared = false;  // reads and writes; a read first ends the open console line
};

// The console's connections: one shared connection when standard input and
// standard output are both terminals, otherwise one for each.
struct console_connections {
  console_connection reader;  // read statements; also write statements when shared
  console_connection writer;  // write statements when not shared
  bool shared = false;
};

extern console_connections& the_console_connections;

// Builds the console connections and starts its output.
void start_console();

// The connection of read statements on the console.
inline connection& console_read_connection() { return the_console_connections.reader; }

// The connection of write statements on the console.
inline connection& console_write_connection() {
  console_connections& console = the_console_connections;
  return console.shared ? console.reader : console.writer;
}

// A further console connection (a unit connected to the name "CON").
stored_connection make_console_connection();

// Reads one line of standard input, as redirected input is read also from
// a terminal (a line may be longer than a read statement takes there), and
// keeps its first `capacity` bytes without its line end; returns their
// count. For the prompt of a blank file name.
std::size_t read_console_line(char* line, std::size_t capacity);

// Console output is collected and handed to standard output in blocks, or
// at the end of every record when standard output is a terminal. A block
// this large keeps the system's cost per hand-over small against the copy
// itself: writing 80 MB to a file in 64 KiB blocks took about twice the
// system time of 1 MiB blocks, and 256 KiB takes most of that gain for a
// quarter of the memory.
inline constexpr std::size_t console_output_block_size = std::size_t{256} * 1024;

// A list-directed record of `length` characters, its leading blank first,
// goes the usual way when a line is open, standard output is no terminal
// and the record leaves the block unfilled: it is laid out in place where
// usual_console_room says (null otherwise; the room holds what a record's
// storage holds, record_output::minimum_capacity), and shown as a write
// statement's record, with nothing that can fail, by show_usual_console_record.
char* usual_console_room(std::size_t length);
void show_usual_console_record(std::size_t length);

// Ends the open console line with CR LF.
void end_console_line();

// The same without handing anything over, for the floating-point trap's
// handler: the CR LF joins the complete records held for a signal.
void hold_console_line_end();

// Bytes that bypass line control (the file-name prompt).
void write_console_raw(const char* bytes, std::size_t length);

// Hands collected bytes to standard output; raises a write failure, but
// only the first: one failure of the console is reported once.
void flush_console();

// The same when nothing may be raised (before a report).
void flush_console_quietly();

// After the end of the run nothing more goes to standard output: a record
// that a thread cut off in its statement still ends stays unwritten, by
// the program and by a signal alike.
void end_console_output();

}  // namespace listio::detail
