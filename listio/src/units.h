// The unit table: which unit number leads to which connection.
#pragma once

#include <cstdint>

#include "connection.h"

namespace listio::detail {

inline constexpr std::int32_t lowest_unit = -32767;
inline constexpr std::int32_t highest_unit = 32767;

inline bool unit_in_range(std::int32_t unit) { return unit >= lowest_unit && unit <= highest_unit; }

// The connection a statement on `unit` uses (designators, the table, and the
// console for 0, 5 and 6 while they are not connected); raises 6419 for a
// unit that leads nowhere.
connection& statement_connection(std::int32_t unit, bool for_read);

// Writes out and closes every connection in slot order; each failure is
// reported and the others are still closed.
void close_all_units();

}  // namespace listio::detail
