#include "connection.h"

#include <cstring>

#include "condition.h"

namespace listio::detail {

void give_buffer(connection& unit, std::size_t capacity) {
  unit.buffer = std::make_unique<unsigned char[]>(capacity + 1);
  unit.capacity = capacity;
  unit.wpos = unit.buffer.get();
  drop_input(unit);
}

int refill_and_take(connection& unit) {
  std::size_t n = unit.operations->refill(unit);
  if (n > 0) {  // a refill after a supplied LF gives nothing: the flag is already clear
    unit.rpos = unit.buffer.get();
    unit.rend = unit.rpos + n;
    *unit.rend = '\n';
    unit.last_byte_was_lf = unit.rend[-1] == '\n';
    return *unit.rpos++;
  }
  // The end of the data also ends a last record that has no line end.
  if (!unit.last_byte_was_lf) {
    unit.buffer[0] = '\n';
    unit.buffer[1] = '\n';
    unit.rpos = unit.buffer.get() + 1;
    unit.rend = unit.rpos;
    unit.supplied_lf = true;
    unit.last_byte_was_lf = true;
    return '\n';
  }
  drop_input(unit);
  if (unit.is_file) unit.end_of_file = true;  // kept until rewind; the console keeps no mark
  raise(error_code::end_of_file);
}

void record_advance(connection& unit) {
  ++unit.records_read;
  if (unit.reads_terminal) {
    // A terminal holds one line at a time: drop it, or the next one when
    // nothing of it has arrived yet.
    if (unit.rend == unit.buffer.get()) take_byte(unit);
    drop_input(unit);
    return;
  }
  for (;;) {
    if (unit.rpos >= unit.rend && take_byte(unit) == '\n') return;
    auto* at = static_cast<unsigned char*>(
        std::memchr(unit.rpos, '\n', static_cast<std::size_t>(unit.rend - unit.rpos)));
    if (at) {
      unit.rpos = at + 1;
      return;
    }
    unit.rpos = unit.rend;
  }
}

}  // namespace listio::detail
