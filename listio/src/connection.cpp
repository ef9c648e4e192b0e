#include "connection.h"

#include <cstring>

#include "condition.h"

namespace listio::detail {

void give_buffer(connection& conn, std::size_t capacity) {
  conn.buffer = make_stored_elements<unsigned char>(capacity + sentinel_room + search_reach);
  conn.capacity = capacity;
  drop_input(conn);
}

int refill_and_take(connection& conn) {
  std::size_t n = conn.operations->refill(conn);
  if (n > 0) {  // a refill after a supplied LF gives nothing: the flag is already clear
    conn.rpos = conn.buffer.get();
    conn.rend = conn.rpos + n;
    *conn.rend = held_input_sentinel;
    conn.last_byte_was_lf = conn.rend[-1] == '\n';
    return *conn.rpos++;
  }
  // The end of the data also ends a last record that has no line end.
  if (!conn.last_byte_was_lf) {
    conn.buffer[0] = '\n';
    conn.buffer[1] = held_input_sentinel;
    conn.rpos = conn.buffer.get() + 1;
    conn.rend = conn.rpos;
    conn.supplied_lf = true;
    conn.last_byte_was_lf = true;
    return '\n';
  }
  drop_input(conn);
  if (conn.operations->keeps_end_of_file_mark) conn.end_of_file = true;
  raise(error_code::end_of_file);
}

void record_advance(connection& conn) {
  ++conn.records_read;
  if (conn.operations->holds_one_line) {
    // A terminal holds one line at a time: drop it, or the next one when
    // nothing of it has arrived yet.
    if (conn.rend == conn.buffer.get()) take_byte(conn);
    drop_input(conn);
    return;
  }
  for (;;) {
    if (conn.rpos >= conn.rend && take_byte(conn) == '\n') return;
    auto* at = static_cast<unsigned char*>(
        std::memchr(conn.rpos, '\n', static_cast<std::size_t>(conn.rend - conn.rpos)));
    if (at) {
      conn.rpos = at + 1;
      return;
    }
    conn.rpos = conn.rend;
  }
}

}  // namespace listio::detail
