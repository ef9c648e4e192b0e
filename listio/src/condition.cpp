#include "condition.h"

namespace listio::detail {

// Out of line: the conditions are rare, and a throw is code that the usual
// path need not carry.
void raise(error_code code) { throw raised_condition{code}; }

void raise(error_code code, statement_kind kind, const connection& unit) {
  raised_condition condition{code, kind};
  condition.set_unit(&unit);
  throw condition;
}

}  // namespace listio::detail
