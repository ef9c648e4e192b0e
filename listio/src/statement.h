// The statement layer: it frames every operation of the library, catches
// the conditions raised below it, and either returns a caught condition's
// status to the program or reports the condition and ends the run. The
// module owns the state of the statement in progress.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <new>

#include "compiler.h"
#include "condition.h"
#include "connection.h"
#include "run.h"
#include "units.h"

namespace listio::detail {

// The status between statements: an item or end call then is misuse.
inline constexpr int no_statement_status = INT_MIN;

// The unit of an operation outside read and write statements: none that
// leads to a connection.
inline constexpr std::int32_t no_statement_unit = INT32_MIN;

// The statement in progress.
struct statement_state {
  statement_kind kind = statement_kind::general;
  std::int32_t unit = 0;
  int catch_flags = 0;         // only a read statement catches
  int status = 0;              // once nonzero, every further call returns it
  connection* conn = nullptr;  // set when the statement is set up
};

// Written only by this module's functions.
extern statement_state the_statement;

// Starts the statement's state afresh: no unit, nothing caught, status 0.
inline void reset_statement() { the_statement = statement_state{}; }

// The statement's unit is `conn`, already prepared (the console, which a
// write statement takes at its begin).
inline void use_prepared_connection(connection& conn) { the_statement.conn = &conn; }

// A begin that found the statement taken by `owner`: a statement of this
// thread or of another in progress is reported, and the run ends. Returns
// whether this thread's statement goes on: only the statements of the
// thread that ends the run, made after its end (which they report).
bool on_statement_taken(const void* owner);

// Each statement claims the_statement_owner (run.h) with one exchange at its
// begin; its end, or a condition it catches, gives it back. False: the
// statement does nothing and returns after_the_run_status.
inline bool claim_statement() {
  const void* owner = nullptr;
  if (the_statement_owner.compare_exchange_strong(owner, &the_taken_mark, std::memory_order_acquire))
      [[likely]] {
    this_thread_holds_statement = true;
    return true;
  }
  return on_statement_taken(owner);
}

// Gives the statement of this thread back. A release that comes after
// another thread began to end the run may clear the ending mark; the begins
// that then claim the statement find the run ending.
inline void release_held_statement() {
  this_thread_holds_statement = false;
  the_statement_owner.store(nullptr, std::memory_order_release);
}

inline void release_statement() {
  if (this_thread_holds_statement) release_held_statement();
}

// A call of a statement that this thread does not hold: the statement's
// status once it is over (caught, or after the end of the run), which an
// end call (`ends`) finishes; at once and silently while another thread
// ends the run; otherwise misuse (no statement begun by this thread),
// reported as a call of `kind`.
int unheld_call(statement_kind kind, bool ends = false);

// Starts the run with no command line when a program calls the library
// before starting it. A statement of `kind` after the end of the run is
// reported (nothing is connected any more) and ends the process through
// exit; from an exit routine, where exit is under way, it returns false
// instead, and the statement does nothing but return its status.
bool ensure_running(statement_kind kind);

// As the run ends without a report: a statement that this thread began and
// did not end is reported (its record so far dropped), once.
void report_unfinished_statement();

// The status of a statement after the end of the run.
inline constexpr int after_the_run_status = static_cast<int>(error_code::unit_not_connected);

// The start of a statement in the rare cases: before the run or after it,
// or on a unit out of range.
int begin_unusual_statement(statement_kind kind, std::int32_t unit, int catch_flags);

// Starts a read or write statement on `unit`; returns the status (6314 is
// returned only for a read with every catch flag).
inline int begin_statement(statement_kind kind, std::int32_t unit, int catch_flags) {
  if (!claim_statement()) [[unlikely]]
    return after_the_run_status;
  const bool is_read = kind == statement_kind::read;
  const std::int32_t designator = is_read ? default_input_unit : default_output_unit;
  if (the_run_phase.load(std::memory_order_relaxed) != run_phase::running ||
      (unit != designator && !unit_in_range(unit)))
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
// hint when hints are on, then ends the run. Returns only when another
// thread is ending the run: its report is the one.
void report_and_end_run(const raised_condition& condition);

// A condition raised in the statement in progress, named as the statement
// names it where no lower layer did: when the statement catches it, its
// status becomes the statement's and is returned; otherwise it is reported
// and the run ends. Out of line, so that the frame below stays small enough
// to be inlined into every call.
int settle(const raised_condition& condition);
int settle_no_memory();

// Runs one call of a statement of `kind`: nothing once a condition was
// caught, and a caught condition becomes the sticky status. A statement
// that this thread holds has status 0.
template <class Call>
int statement_call(statement_kind kind, Call&& call) {
  if (!this_thread_holds_statement) [[unlikely]]
    return unheld_call(kind);
  // A caught condition gives the statement back; only the statements that
  // the thread ending the run makes after its end share this state.
  LISTIO_ASSERT(the_statement.status == 0 || ending_elsewhere());
  try {
    call();
  } catch (const raised_condition& condition) {
    return settle(condition);
  } catch (const std::bad_alloc&) {
    return settle_no_memory();
  }
  return the_statement.status;
}

// Ends the statement: nothing is caught afterwards, and until the next
// begin an item or end call is misuse.
inline int close_statement() {
  statement_state& s = the_statement;
  const int status = s.status;
  s.catch_flags = 0;
  s.conn = nullptr;
  s.status = no_statement_status;
  return status;
}

inline int finish_statement() {
  const int status = close_statement();
  release_statement();
  return status;
}

// The same for a statement this thread is known to hold.
inline int finish_held_statement() {
  LISTIO_ASSERT(this_thread_holds_statement);
  const int status = close_statement();
  release_held_statement();
  return status;
}

// An operation outside read and write statements (open, rewind, array
// storage), a statement of its own framed the same way; nothing is caught.
template <class Call>
int operation_call(statement_kind kind, Call&& call) {
  if (!claim_statement()) return after_the_run_status;
  reset_statement();
  statement_state& s = the_statement;
  s.kind = kind;
  s.unit = no_statement_unit;  // its condition names its unit itself
  if (!ensure_running(kind)) {
    s.status = after_the_run_status;
    release_statement();  // the call does nothing
  }
  statement_call(kind, call);
  return finish_statement();
}

// Looks the unit up and prepares it for the statement (done once per
// statement). The connection of the last statement's unit is taken as it
// is when it is as preparing it would leave it. (A write statement on the output
// designator is given the console at its begin, which it finds ready.)
connection& look_up_and_prepare();
inline connection& set_up_statement() {
  statement_state& s = the_statement;
  if (s.conn) return *s.conn;
  connection* recent = the_recent_unit.conn;
  if (recent && the_recent_unit.unit == s.unit && ready_for(*recent, s.kind == statement_kind::read)) {
    s.conn = recent;
    return *recent;
  }
  return look_up_and_prepare();
}

}  // namespace listio::detail
