// The open and rewind statements.
#include "statement.h"
#include "units.h"

namespace listio {

using namespace detail;

int open_unit(std::int32_t unit, const char* name, std::int32_t length) {
  if (!unit_in_range(unit)) return number_of(error_code::unit_out_of_range);
  return operation_call(statement_kind::open, [&] { open_named(unit, name, length); });
}

int rewind_unit(std::int32_t unit) {
  return operation_call(statement_kind::rewind, [&] { rewind_named(unit); });
}

}  // namespace listio
