// The statement layer: it frames every operation of the library, catches
// the conditions raised below it, and either returns a caught condition's
// status to the program or reports the condition and ends the run. The
// module owns the state of the statement in progress.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <new>

#include "condition.h"
#include "connection.h"
#include "file_connection.h"
#include "run.h"
#include "units.h"

namespace listio::detail {

// The status between statements: an item or end call then is misuse.
inline constexpr int no_statement_status = INT_MIN;

// The statement in progress.
struct statement_state {
  statement_kind kind = statement_kind::general;
  std::int32_t unit = 0;
  int catch_flags = 0;         // only a read statement catches
  int status = 0;              // once nonzero, every further call returns it
  connection* conn = nullptr;  // set when the statement is set up
};

extern statement_state the_statement;

// The thread whose statement is in progress (the address of its mark), or
// null: statements come from one thread at a time, and one at a time. Each
// statement claims it with one exchange at its start; its end, or a
// condition it catches, gives it back.
extern std::atomic<const void*> the_statement_owner;
inline thread_local constinit const char this_thread_mark = 0;  // no initialisation call to reach it

// A statement begun while `previous` (a thread's mark) has one in
// progress: reported, and the run ends.
void on_statement_in_progress(const void* previous);

inline void claim_statement() {
  const void* previous = the_statement_owner.exchange(&this_thread_mark, std::memory_order_acquire);
  if (previous != nullptr) [[unlikely]]
    on_statement_in_progress(previous);
}

inline void release_statement() { the_statement_owner.store(nullptr, std::memory_order_release); }

// What a call of a statement returns once its status is nonzero: that
// status; between statements the call is misuse, reported, and the run ends.
int sticky_status();

// Starts the run with no command line when a program calls the library
// before starting it. A statement of `kind` after the end of the run is
// reported (nothing is connected any more) and ends the process through
// exit; from an exit routine, where exit is under way, it returns false
// instead, and the statement does nothing but return its status.
bool ensure_running(statement_kind kind);

// The status of a statement after the end of the run.
inline constexpr int after_the_run_status = static_cast<int>(error_code::unit_not_connected);

// The start of a statement in the rare cases: before the run or after it,
// or on a unit out of range.
int begin_unusual_statement(statement_kind kind, std::int32_t unit, int catch_flags);

// Starts a read or write statement on `unit`; returns the status (6314 is
// returned only for a read with every catch flag).
inline int begin_statement(statement_kind kind, std::int32_t unit, int catch_flags) {
  claim_statement();
  const bool is_read = kind == statement_kind::read;
  const std::int32_t designator = is_read ? default_input_unit : default_output_unit;
  if (the_run_phase != run_phase::running || (unit != designator && !unit_in_range(unit)))
    return begin_unusual_statement(kind, unit, catch_flags);
  statement_state& s = the_statement;
  s.kind = kind;
  s.unit = unit;
  s.catch_flags = is_read ? catch_flags : 0;
  s.status = 0;
  s.conn = nullptr;
  return 0;
}

// Writes the report of a condition the statement does not catch, and the
// hint when hints are on, then ends the run.
[[noreturn]] void report_and_end_run(const raised_condition& condition);

// A condition raised in the statement in progress, named as the statement
// names it where no lower layer did: the status the statement returns when
// it catches the condition; otherwise it is reported and the run ends. Out of line, so that the
// frame below stays small enough to be inlined into every call.
int settle(const raised_condition& condition);
int settle_no_memory();

// Runs one call of the statement: nothing once a condition was caught, and a
// caught condition becomes the sticky status.
template <class Call>
int statement_call(Call&& call) {
  statement_state& s = the_statement;
  if (s.status != 0) [[unlikely]]
    return sticky_status();
  try {
    call();
  } catch (const raised_condition& condition) {
    s.status = settle(condition);
  } catch (const std::bad_alloc&) {
    s.status = settle_no_memory();
  }
  return s.status;
}

// Ends the statement: nothing is caught afterwards, and until the next
// begin an item or end call is misuse.
inline int finish_statement() {
  statement_state& s = the_statement;
  const int status = s.status;
  s.catch_flags = 0;
  s.conn = nullptr;
  s.status = no_statement_status;
  release_statement();
  return status;
}

// An operation outside read and write statements (open, rewind, array
// storage), a statement of its own framed the same way; nothing is caught.
template <class Call>
int operation_call(statement_kind kind, Call&& call) {
  claim_statement();
  statement_state& s = the_statement;
  s = statement_state{};
  s.kind = kind;
  if (!ensure_running(kind)) s.status = after_the_run_status;
  statement_call(call);
  return finish_statement();
}

// Looks the unit up and prepares it for the statement (done once per
// statement). The file of the last statement's unit is taken as it is when
// it is as preparing it would leave it. (A write statement on the output
// designator is given the console at its begin, which it finds ready.)
connection& look_up_and_prepare();
inline connection& set_up_statement() {
  statement_state& s = the_statement;
  if (s.conn) return *s.conn;
  connection* recent = the_recent_unit.conn;
  if (recent && the_recent_unit.unit == s.unit && file_ready_for(*recent, s.kind == statement_kind::read)) {
    s.conn = recent;
    return *recent;
  }
  return look_up_and_prepare();
}

}  // namespace listio::detail
