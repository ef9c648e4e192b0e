// The statement in progress: its unit, catch flags and sticky status.
#pragma once

#include <cstdint>

#include "connection.h"
#include "errors.h"

namespace listio::detail {

struct statement_state {
  bool is_read = false;
  std::int32_t unit = 0;
  int catch_flags = 0;  // only a read statement catches
  int status = 0;       // once nonzero, every further call returns it
  connection* unit_connection = nullptr;  // set when the statement is set up
};

statement_state& statement();

// Starts a statement of the given kind on `unit`; returns the status (6314
// is returned only for a read with every catch flag).
int begin_statement(std::int32_t unit, bool is_read, int catch_flags);

// Runs one call of the statement: nothing once a condition was caught, and a
// caught condition becomes the sticky status.
template <class Call>
int statement_call(Call&& call) {
  statement_state& s = statement();
  if (s.status != 0) return s.status;
  try {
    call();
  } catch (const caught_condition& caught) {
    s.status = caught.status;
  }
  return s.status;
}

// Looks the unit up and prepares it for the statement (done once per statement).
connection& set_up_statement();

// Ends the statement: nothing is caught afterwards.
int finish_statement();

}  // namespace listio::detail
