// A connection between a unit and the console or a file. Like a stdio
// stream it carries its own operations, set where it is made: console and
// file connections differ by the functions they hold.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compiler.h"
#include "digit_text.h"
#include "platform.h"
#include "record_output.h"
#include "storage.h"

namespace listio::detail {

inline constexpr std::size_t file_buffer_size = 1024;
inline constexpr std::size_t console_buffer_size = 132;

// While input is held (rpos < rend), the byte at rend is an LF, so that a
// scan of the held bytes stops there without a bound check; the buffer has
// this one byte more than its capacity for it.
inline constexpr unsigned char held_input_sentinel = '\n';
inline constexpr std::size_t sentinel_room = 1;

// Input is searched a word at a time: this many bytes from any held
// position, the sentinel's included, lie inside the buffer.
inline constexpr std::size_t search_reach = 16;

struct connection;

struct connection_operations {
  // One read into the buffer; returns the byte count, 0 at the end of the data.
  std::size_t (*refill)(connection& conn);
  // The set-up of a read or write statement on the connection.
  void (*prepare)(connection& conn, bool for_read);
  // Hands over one finished output record; returns the room lent for the
  // next one, as place_record does. The connection is passed as the
  // destination of a record_output, which calls this directly.
  record_output::hand_function put_record;
  // The storage the connection lends for laying out its next output record
  // in place (see record_output), or none.
  record_room (*place_record)(connection& conn);
  void (*rewind)(connection& conn);
  // Hands the complete output records over to the system, staying as it
  // is: a file in writing state, the console's line open.
  void (*flush)(connection& conn);
  // Writes out what is buffered and releases the handle.
  void (*close)(connection& conn);
};

struct connection {
  const connection_operations* operations = nullptr;
  storage_string name;  // as connected; "CON" for the console
  native_handle handle = -1;

  // capacity + sentinel_room + search_reach bytes: the held input, its
  // sentinel and the room of a word-at-a-time search past them.
  stored<unsigned char[]> buffer;
  std::size_t capacity = 0;
  unsigned char* rpos = nullptr;  // next input byte
  unsigned char* rend = nullptr;  // end of the input bytes held
  unsigned char* wpos = nullptr;  // next output byte of a file in writing state
  held_output held;               // the buffer's complete output records, for a signal

  file_offset offset = 0;  // of the handle in the file
  file_identity identity{};
  bool is_file = false;            // has a file identity and keeps its end-of-file mark
  bool read_only = false;          // opened for reading only: writing is refused
  bool reads_terminal = false;     // console whose standard input is a terminal
  bool shared_console = false;     // reads and writes; a read first ends the open console line
  bool writing = false;            // the last statement was a write
  bool end_of_file = false;        // a read met the end of the file
  bool last_byte_was_lf = true;    // the data delivered so far end with a record end
  bool supplied_lf = false;        // the buffer holds the LF that ends a last unterminated record
  bool created = false;            // the file did not exist: this run created it
  std::uint64_t records_read = 0;  // records consumed so far, for diagnostics
};

// Refills the buffer and takes its first byte; raises the end of file.
int refill_and_take(connection& conn);

// Takes the next input byte.
inline int take_byte(connection& conn) {
  LISTIO_ASSERT(conn.rpos >= conn.rend || *conn.rend == held_input_sentinel);
  if (conn.rpos < conn.rend) return *conn.rpos++;
  return refill_and_take(conn);
}

// Gives back the byte just taken.
inline void put_back(connection& conn) { --conn.rpos; }

// Drops input held in the buffer.
inline void drop_input(connection& conn) {
  conn.rpos = conn.rend = conn.buffer.get();  // the bytes stay: a value may still lie there
  conn.supplied_lf = false;
}

// Consumes the rest of the current record, its line end included.
void record_advance(connection& conn);

// The same when the line end is held within search_reach bytes, found two
// words at a time (the lowest byte of a word that the subtraction finds
// zero is the first LF); false, with nothing consumed, otherwise.
inline bool advance_within_reach(connection& conn) {
  if (conn.rpos >= conn.rend || conn.reads_terminal) return false;
  constexpr std::uint64_t ones = 0x0101'0101'0101'0101ULL;
  for (std::size_t at = 0; at < search_reach; at += 8) {
    const std::uint64_t word = load_bytes(conn.rpos + at) ^ (ones * '\n');  // an LF becomes 0
    const std::uint64_t zeros = (word - ones) & ~word & (ones * 0x80);
    if (zeros == 0) continue;
    unsigned char* line_end = conn.rpos + at + std::countr_zero(zeros) / 8;
    if (line_end == conn.rend) return false;  // the sentinel: the record goes on past the held bytes
    conn.rpos = line_end + 1;
    ++conn.records_read;
    return true;
  }
  return false;
}

// Gives `conn` a buffer of `capacity` bytes holding no input.
void give_buffer(connection& conn, std::size_t capacity);

}  // namespace listio::detail
