// A connection between a unit and the console, a file or a text in memory.
// Like a stdio stream it carries its own operations, set where it is made:
// each kind of connection holds its own state in a type of its own that
// begins with this one, and answers for itself through its operations.
// Code outside a kind's module asks the operations, never the kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "compiler.h"
#include "digit_text.h"
#include "platform.h"
#include "record_output.h"
#include "storage.h"

namespace listio::detail {

// A file's output goes out in blocks of up to file_buffer_size bytes. Its
// input comes in blocks of file_input_block_size, into a buffer that the
// unit obtains when it first reads: a unit only written keeps the smaller.
inline constexpr std::size_t file_buffer_size = 1024;
inline constexpr std::size_t file_input_block_size = std::size_t{64} * 1024;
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

// What the hint after a report tells of a unit.
enum class unit_hint : std::uint8_t {
  none,          // nothing (the console)
  created_file,  // that the run created its file empty
  records,       // where the statement stood in its records
};

struct connection_operations {
  // The kind's answers.
  // A read that meets the end of the data sets the end-of-file mark, which
  // stays until rewind (a file); else a later read tries again (the console).
  bool keeps_end_of_file_mark;
  // Input comes one line per refill, and a record advance drops the line
  // held (a terminal); else records end at the next LF.
  bool holds_one_line;
  // close_unit disconnects the unit; the console's units stay connected.
  bool closes_on_request;
  // The file behind the connection, for the rule that one file is connected
  // to one unit; null when there is none.
  const file_identity* (*identity)(const connection& conn);
  unit_hint (*hint)(const connection& conn);

  // One read into the buffer; returns the byte count, 0 at the end of the data.
  std::size_t (*refill)(connection& conn);
  // The set-up of a read or write statement on the connection. It does
  // nothing for a connection that is ready_for the statement, which may
  // then skip it.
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
  // Destroys the connection and releases its storage (make_connection).
  void (*destroy)(connection* conn) noexcept;
};

// The state every kind shares: the input buffer, and where statements left
// the connection.
struct connection {
  const connection_operations* operations = nullptr;
  storage_string name;  // as reports name the unit: the file name as connected; "CON" for the console

  // capacity + sentinel_room + search_reach bytes: the held input, its
  // sentinel and the room of a word-at-a-time search past them.
  stored<unsigned char[]> buffer;
  std::size_t capacity = 0;
  unsigned char* rpos = nullptr;  // next input byte
  unsigned char* rend = nullptr;  // end of the input bytes held

  bool writing = false;            // the last statement was a write
  bool end_of_file = false;        // a read met the end of the data (kept by keeps_end_of_file_mark)
  bool last_byte_was_lf = true;    // the data delivered so far end with a record end
  bool supplied_lf = false;        // the buffer holds the LF that ends a last unterminated record
  std::uint64_t records_read = 0;  // records consumed so far, for the hint
};

// Destroys a connection through its kind.
struct connection_delete {
  void operator()(connection* conn) const noexcept { conn->operations->destroy(conn); }
};
using stored_connection = std::unique_ptr<connection, connection_delete>;

// A connection of the kind `Kind` (a type that begins with connection, as
// its base), value-initialised, with the kind's operations; raises 6700
// when no storage is available.
template <class Kind>
stored_connection make_connection(const connection_operations& operations) {
  Kind* made = new (obtain_unit_storage(sizeof(Kind))) Kind();
  made->operations = &operations;
  return stored_connection(made);
}

// The destroy operation of a kind made by make_connection.
template <class Kind>
void destroy_connection(connection* conn) noexcept {
  Kind* made = static_cast<Kind*>(conn);
  made->~Kind();
  release_storage(made);
}

// Whether a statement finds the connection as preparing it would leave it:
// in the state of the statement (reading or writing), before the end of
// the data.
inline bool ready_for(const connection& conn, bool for_read) {
  return !conn.end_of_file && conn.writing != for_read;
}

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
  if (conn.rpos >= conn.rend || conn.operations->holds_one_line) return false;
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
