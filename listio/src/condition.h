// A run-time error on its way up to the statement that decides about it:
// lower layers raise the condition; the statement layer catches it and
// either returns its status (a caught condition) or reports it.
#pragma once

#include "error_list.h"

namespace listio::detail {

struct raised_condition {
  error_code code;
  bool of_earlier_write = false;  // console output of an earlier write statement failed
};

[[noreturn]] inline void raise(error_code code) { throw raised_condition{code}; }

}  // namespace listio::detail
