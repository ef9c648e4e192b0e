// The statement layer: it frames every operation of the library, catches
// the conditions raised below it, and decides whether a condition returns
// to the program as the statement's status or is reported.
#pragma once

#include <cstdint>
#include <new>

#include "condition.h"
#include "connection.h"
#include "run_state.h"
#include "units.h"

namespace listio::detail {

// Starts the run with no command line when a program calls the library
// before starting it.
void ensure_running();

// The start of a statement in the rare cases: before the run or after it,
// or on a unit out of range.
int begin_unusual_statement(statement_kind kind, std::int32_t unit, int catch_flags);

// Starts a read or write statement on `unit`; returns the status (6314 is
// returned only for a read with every catch flag).
inline int begin_statement(statement_kind kind, std::int32_t unit, int catch_flags) {
  run_state& r = run();
  const bool is_read = kind == statement_kind::read;
  const std::int32_t designator = is_read ? default_input_unit : default_output_unit;
  if (r.phase != run_phase::running || (unit != designator && !unit_in_range(unit)))
    return begin_unusual_statement(kind, unit, catch_flags);
  statement_state& s = r.statement;
  s.kind = kind;
  s.unit = unit;
  s.catch_flags = is_read ? catch_flags : 0;
  s.status = 0;
  s.link = nullptr;
  return 0;
}

// Decides about a condition raised in the statement in progress: returns
// the status when the statement catches it; otherwise writes the report and
// ends the run.
int decide(error_code code);
int decide(const raised_condition& condition);

// Runs one call of the statement: nothing once a condition was caught, and a
// caught condition becomes the sticky status.
template <class Call>
int statement_call(Call&& call) {
  statement_state& s = run().statement;
  if (s.status != 0) return s.status;
  try {
    call();
  } catch (const raised_condition& condition) {
    s.status = decide(condition);
  } catch (const std::bad_alloc&) {
    s.status = decide(error_code::no_memory_for_unit);
  }
  return s.status;
}

// An operation outside read and write statements (open, rewind, array
// storage), framed the same way; nothing is caught.
template <class Call>
int operation_call(statement_kind kind, Call&& call) {
  ensure_running();
  statement_state& s = run().statement;
  s = statement_state{};
  s.kind = kind;
  return statement_call(call);
}

// Looks the unit up and prepares it for the statement (done once per statement).
connection& look_up_and_prepare();
inline connection& set_up_statement() {
  statement_state& s = run().statement;
  return s.link ? *s.link : look_up_and_prepare();
}

// Ends the statement: nothing is caught afterwards.
int finish_statement();

// Writes a report on standard error after the console output written so far.
void report(std::int32_t number, statement_kind kind, std::string_view unit_name, std::string_view message);

// Reports a failure while the run ends (the close kind, naming `unit_name`)
// and notes it for the exit status.
void report_closing_failure(error_code code, std::string_view unit_name);

// Reports a floating-point fault (the math kind, never caught) and ends the run.
[[noreturn]] void report_math_fault(error_code code);

// Ends the run: closes every unit and exits with `status` (1 when closing failed).
[[noreturn]] void end_process(int status);

}  // namespace listio::detail
