// The open (of a file or of a text in memory), rewind, flush and close
// statements.
#include "statement.h"
#include "units.h"

namespace listio {

// Wraps unit-table operations as statements returning a status; open rejects a unit such as 40000
// before operation_call runs.
int open_unit(std::int32_t unit, const char* name, std::int32_t length) {
  if (!detail::unit_in_range(unit)) return detail::number_of(detail::error_code::unit_out_of_range);
  return detail::operation_call(statement_kind::open, [&] { detail::connect(unit, name, length); });
}

int open_memory_unit(std::int32_t unit, const memory_text& text) {
  if (!detail::unit_in_range(unit)) return detail::number_of(detail::error_code::unit_out_of_range);
  return detail::operation_call(statement_kind::open, [&] { detail::connect_memory(unit, text); });
}

// The range check happens inside rewind_connected, which raises; an unconnected unit is left
// alone.
int rewind_unit(std::int32_t unit) {
  return detail::operation_call(statement_kind::rewind, [&] { detail::rewind_connected(unit); });
}

// A flush writes, and a failure is reported as a write's.
int flush_unit(std::int32_t unit) {
  return detail::operation_call(statement_kind::write, [&] { detail::flush_connected(unit); });
}

int close_unit(std::int32_t unit) {
  return detail::operation_call(statement_kind::close, [&] { detail::close_connected(unit); });
}

}  // namespace listio
