// The unit table: which unit number leads to which connection. The module
// owns the table, the look-up cache of the last statement's unit and the
// command line that blank file names take their names from.
#pragma once

#include <cstdint>
#include <string_view>

#include "connection.h"
#include "console.h"
#include "error_list.h"
#include "listio/io.h"

namespace listio::detail {

inline constexpr std::int32_t lowest_unit = -32767;
inline constexpr std::int32_t highest_unit = 32767;

inline bool unit_in_range(std::int32_t unit) { return unit >= lowest_unit && unit <= highest_unit; }

// The units that lead to the console while no connection of their number
// exists, besides the designators: one for read and write statements alike,
// one for reads, one for writes.
inline constexpr std::int32_t console_unit = 0;
inline constexpr std::int32_t console_input_unit = 5;
inline constexpr std::int32_t console_output_unit = 6;

// The table unit of the last statement and its connection, so that a run of
// statements on one unit looks it up once. Cleared when the table changes.
struct recent_unit {
  std::int32_t unit = 0;
  connection* conn = nullptr;
};
extern recent_unit the_recent_unit;

// The command line whose arguments name the files of blank file names.
void start_units(int argc, char** argv);

// The connection a statement on `unit` uses (designators, the table, and the
// console for 0, 5 and 6 while they are not connected), null for a unit that
// leads nowhere; a table unit found becomes the recent one.
connection* connection_of(std::int32_t unit, bool for_read);

// The same, raising 6419 for a unit that leads nowhere.
connection& find_connection(std::int32_t unit, bool for_read);

// The same, first for the unit of the last statement, which only a table
// unit can be, and for the console's designator of write statements.
inline connection& statement_connection(std::int32_t unit, bool for_read) {
  if (the_recent_unit.conn && the_recent_unit.unit == unit) return *the_recent_unit.conn;
  if (unit == default_output_unit) return console_write_connection();
  return find_connection(unit, for_read);
}

// Connects `unit` to the named file (created empty when missing), or to the
// console for "CON". A condition names the file being opened.
void connect(std::int32_t unit, const char* name, std::int32_t length);

// Connects `unit` to the caller's text (open_memory_unit), closing the
// connection it had. A condition names the unit as its reports do.
void connect_memory(std::int32_t unit, const memory_text& text);

// Positions the file connected to `unit` at its first record.
void rewind_connected(std::int32_t unit);

// Hands the complete records of `unit` over to the system; the unit goes on
// writing after them. For the console (a designator too), its output.
void flush_connected(std::int32_t unit);

// Closes the connection of `unit` (a file written out first) and frees the
// number; a unit not connected and the console's units stay as they are. A failure
// is reported as closing the file.
void close_connected(std::int32_t unit);

// Writes out and closes every connection in slot order; each failure is
// handed to `failed` with the connection's name, and the others are still
// closed. While another thread may still be in a statement (`close`
// false), the connections are written out only and left open to the end
// of the process: that thread's calls find their file as it was, and no
// later open takes its handle.
void close_all_units(void (*failed)(error_code code, std::string_view name), bool close);

}  // namespace listio::detail
