// A connection between a unit and the console or a file, and the byte-level
// reading of its input records.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace listio::detail {

enum class connection_kind { console, file };

inline constexpr int file_buffer_size = 1024;
inline constexpr int console_buffer_size = 132;

struct connection {
  std::string name;  // as connected; "CON" for the console
  int handle = -1;   // the console reads standard input; its output goes through console_output
  connection_kind kind = connection_kind::file;
  bool reads_terminal = false;  // console whose standard input is a terminal
  bool shared_console = false;  // reads and writes; a read first ends the open console line

  std::unique_ptr<unsigned char[]> buffer;
  int capacity = 0;
  int position = 0;  // next byte to take (input) or to fill (output)
  int end = 0;       // one past the last valid input byte; 0 when no input is held

  std::int64_t file_offset = 0;  // offset of the handle in the file
  std::int64_t file_size = 0;    // size as far as this connection knows it
  bool writing = false;          // output is being collected
  bool end_of_file = false;      // a read met the end of the file (kept until rewind)
  bool last_byte_was_lf = true;  // the data delivered so far end with a record end
  bool supplied_lf = false;      // the buffer holds the LF that ends a last unterminated record

  dev_t device = 0;
  ino_t inode = 0;
};

// Refills the buffer and takes its first byte; raises the end of file, a
// read failure or a console line fault.
int refill_and_take(connection& unit);

// Takes the next input byte.
inline int take_byte(connection& unit) {
  if (unit.position < unit.end) return unit.buffer[unit.position++];
  return refill_and_take(unit);
}

// Gives back the byte just taken.
inline void put_back(connection& unit) { --unit.position; }

// Consumes the rest of the current record, its line end included.
void record_advance(connection& unit);

// Drops input held in the buffer.
inline void drop_input(connection& unit) {
  unit.position = 0;
  unit.end = 0;
  unit.supplied_lf = false;
}

}  // namespace listio::detail
