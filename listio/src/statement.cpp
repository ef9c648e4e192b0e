/*
 * Handles what leaves the header's inline path: an unusual begin, a raised condition, a call
 * without a held statement, and a run that ends with a statement still open. A condition goes
 * through settle, which either stores a status in the_statement and gives the statement back, or
 * passes it to report_and_end_run. The state is shared between threads, so a caught status is
 * stored before the release, where later calls of the same statement still find it through
 * unheld_call.
 */
#include "statement.h"

#include "hint.h"
#include "report.h"

namespace listio::detail {

// Starts as if a statement had just ended, so an item call before the first begin is reported by
// unheld_call rather than returning 0.
statement_state the_statement{.status = no_statement_status};

namespace {

bool is_end_of_file(error_code code) {
  return code == error_code::end_of_file || code == error_code::after_end_of_file;
}

// A kind set by a lower layer wins: a close that fails while an open replaces the unit's file is
// reported as a close.
statement_kind kind_of(const raised_condition& condition) {
  return condition.kind.value_or(the_statement.kind);
}

std::string_view name_of(const raised_condition& condition) {
  if (condition.name) return condition.name->view();
  if (condition.conn) return condition.conn->name;
  return {};
}

// The connection of the statement's unit, also for a read or write
// statement that refused an argument before it looked its unit up.
const connection* unit_connection() {
  const statement_state& s = the_statement;
  const bool unit_kind = s.kind == statement_kind::read || s.kind == statement_kind::write;
  // A finished statement leaves its old unit number behind, so no_statement_status stops the
  // lookup from naming that unit.
  if (s.conn || !unit_kind || s.status == no_statement_status) return s.conn;
  return connection_of(s.unit, s.kind == statement_kind::read);
}

// The hint after the report: where the statement stood in its unit, the
// unit number that names no connection, or the text the report leaves out.
void write_hint(const raised_condition& condition, statement_kind kind) {
  if (condition.code == error_code::unit_not_connected) return write_unit_hint(the_statement.unit);
  if (condition.code == error_code::program_exception)
    return write_text_hint("the exception said", condition.hint_text);
  if (condition.code == error_code::format_unsupported || condition.code == error_code::format_no_width ||
      condition.code == error_code::format_no_real_width)
    return write_text_hint("the descriptor refused", condition.hint_text);
  const connection* conn = condition.conn;
  const std::string_view value = condition.position ? condition.position->value : std::string_view();
  const std::uint64_t record = condition.position ? condition.position->record : 0;
  write_connection_hint(conn, kind == statement_kind::read, is_end_of_file(condition.code), record, value);
}

// Whether the statement in progress catches `condition`, and the status it
// then returns.
bool catches(const raised_condition& condition) {
  const statement_state& s = the_statement;
  if (kind_of(condition) != statement_kind::read || the_run_phase != run_phase::running) return false;
  return (s.catch_flags & catch_error) || (is_end_of_file(condition.code) && (s.catch_flags & catch_end)) ||
         (is_value_error(condition.code) && (s.catch_flags & catch_value));
}

// Both end codes become -1, while other codes keep their own number, such as 6700 for no_memory.
int caught_status(error_code code) { return is_end_of_file(code) ? -1 : number_of(code); }

}  // namespace

bool ensure_running(statement_kind kind) {
  const run_phase phase = the_run_phase.load();
  if (phase == run_phase::running) return true;
  if (ending_elsewhere()) return false;  // that thread's report is the one
  if (phase == run_phase::not_started) {
    start(0, nullptr, false, report_unfinished_statement);
    return true;
  }
  // The run has ended: nothing is connected any more.
  report(after_the_run_status, kind, {}, report_message(after_the_run_status));
  if (!exit_under_way()) end_process(1);
  return false;
}

int begin_unusual_statement(statement_kind kind, std::int32_t unit, int catch_flags) {
  reset_statement();
  statement_state& s = the_statement;
  s.kind = kind;
  s.unit = unit;
  if (!ensure_running(kind)) {
    s.status = after_the_run_status;
    release_statement();
    return after_the_run_status;
  }
  bool is_read = kind == statement_kind::read;
  std::int32_t designator = is_read ? default_input_unit : default_output_unit;
  if (unit != designator && !unit_in_range(unit)) {
    // Every flag must be set here; a read that catches only some conditions is reported and ends
    // the run.
    if (is_read && catch_flags == catch_all) {
      // Kept after the release, so that later item calls get this status from unheld_call.
      s.status = number_of(error_code::unit_out_of_range);
      release_statement();
      return number_of(error_code::unit_out_of_range);
    }
    report_and_end_run(raised_condition{error_code::unit_out_of_range});
    return after_the_run_status;
  }
  if (is_read) s.catch_flags = catch_flags;
  return 0;
}

void report_and_end_run(const raised_condition& condition) {
  if (!begin_ending()) return;
  const statement_kind kind = kind_of(condition);
  std::int32_t number = number_of(condition.code);
  report(number, kind, name_of(condition), report_message(number));
  if (hints_on()) write_hint(condition, kind);
  end_process(1);
}

int settle(const raised_condition& raised) {
  raised_condition condition = raised;
  condition.set_unit(unit_connection());
  if (!catches(condition)) {
    report_and_end_run(condition);
    return after_the_run_status;
  }
  const int status = caught_status(condition.code);
  // Must precede the release: another thread may then claim the statement and reset this state,
  // which is also why the local copy is returned.
  the_statement.status = status;
  release_statement();  // a program testing every call stops at the caught status
  return status;
}

int settle_no_memory() { return settle(raised_condition{error_code::no_memory}); }

connection& look_up_and_prepare() {
  statement_state& s = the_statement;
  bool is_read = s.kind == statement_kind::read;
  connection& conn = statement_connection(s.unit, is_read);
  // Set before prepare runs, so that a condition raised there already finds its connection.
  s.conn = &conn;
  conn.operations->prepare(conn, is_read);
  return conn;
}

bool on_statement_taken(const void* owner) {
  if (owner == nullptr) the_statement_owner.store(&the_ending_mark);  // claimed as the run ends
  // The ending thread goes on without this_thread_holds_statement being set, so its
  // release_statement does not clear the ending mark.
  if (owner == nullptr || owner == &the_ending_mark) return ending_here();
  if (!this_thread_holds_statement) {
    // The kind is given explicitly because the_statement describes the other thread's statement.
    report_and_end_run(raised_condition{error_code::statement_of_another_thread, statement_kind::general});
    return false;
  }
  // This thread's own statement is in progress: the report names it.
  raised_condition condition{error_code::statement_in_progress, the_statement.kind};
  condition.set_unit(unit_connection());
  report_and_end_run(condition);
  return false;
}

int unheld_call(statement_kind kind, bool ends) {
  if (ending_elsewhere()) {
    if (ends) this_thread_holds_statement = false;
    return after_the_run_status;
  }
  // The acquire pairs with the release store in release_held_statement, making the status written
  // before it visible here.
  const void* owner = the_statement_owner.load(std::memory_order_acquire);
  // After a read caught end of file, an item call returns -1 and so does the end call, which
  // resets the status; a second end call is then reported as no_statement_begun.
  if ((owner == nullptr || owner == &the_ending_mark) && the_statement.status != no_statement_status)
    return ends ? finish_statement() : the_statement.status;
  report_and_end_run(raised_condition{error_code::no_statement_begun, kind});
  return after_the_run_status;
}

void report_unfinished_statement() {
  if (!this_thread_holds_statement) return;
  const statement_state& s = the_statement;
  // Taken before finish_statement, which clears the connection and gives the statement up.
  const connection* conn = unit_connection();
  const statement_kind kind = s.kind;
  finish_statement();  // its record so far is dropped
  if (!begin_ending()) return;
  report_ending_failure(error_code::statement_not_ended, kind, conn ? std::string_view(conn->name) : "");
}

}  // namespace listio::detail

namespace listio {

// Passes the same callback as ensure_running, so a statement left open is reported however the run
// was started.
void start_run(int argc, char** argv) {
  detail::start(argc, argv, true, detail::report_unfinished_statement);
}

}  // namespace listio
