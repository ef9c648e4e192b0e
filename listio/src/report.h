// The run-time error report: its bytes, written to standard error.
#pragma once

#include <cstdint>
#include <string_view>

#include "listio/io.h"

namespace listio::detail {

// Longest unit name a report shows (a connected file name is at most 259).
inline constexpr std::size_t max_name_length = 259;

// Writes the report of `number` raised in a statement of `kind` on the unit
// named `unit_name`. Builds it without allocating, so the floating-point
// trap can use it.
void write_report(std::int32_t number, statement_kind kind, std::string_view unit_name,
                  std::string_view message);

}  // namespace listio::detail
