// The unit table: which unit number leads to which connection.
#pragma once

#include <cstdint>

#include "connection.h"
#include "run_state.h"

namespace listio::detail {

inline constexpr std::int32_t lowest_unit = -32767;
inline constexpr std::int32_t highest_unit = 32767;

inline bool unit_in_range(std::int32_t unit) { return unit >= lowest_unit && unit <= highest_unit; }

// The connection a statement on `unit` uses (designators, the table, and the
// console for 0, 5 and 6 while they are not connected); raises 6419 for a
// unit that leads nowhere.
connection& find_connection(std::int32_t unit, bool for_read);

// The same, first for the unit of the last statement, which only a table
// unit can be, and for the console's designator of write statements.
inline connection& statement_connection(std::int32_t unit, bool for_read) {
  run_state& r = run();
  if (r.last_link && r.last_unit == unit) return *r.last_link;
  if (unit == default_output_unit) return write_connection(r.console);
  return find_connection(unit, for_read);
}

struct unit_slot;

// Connects `unit` to the named file (created empty when missing), or to the
// console for "CON"; the statement in progress holds the name being opened.
void open_named(std::int32_t unit, const char* name, std::int32_t length);

// Positions the file connected to `unit` at its first record.
void rewind_named(std::int32_t unit);

// Frees the slot, then writes out and closes its connection.
void close_slot(unit_slot& s);

}  // namespace listio::detail
