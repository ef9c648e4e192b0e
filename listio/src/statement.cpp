#include "statement.h"

#include "diagnostics.h"

namespace listio::detail {
namespace {

bool is_end_of_file(error_code code) {
  return code == error_code::end_of_file || code == error_code::after_end_of_file;
}

std::string_view reported_name(const statement_state& s) {
  if (s.kind == statement_kind::open || s.kind == statement_kind::close) return {s.opening, s.opening_length};
  if (s.link) return s.link->name;
  return {};
}

bool catches(const statement_state& s, error_code code) {
  if (s.kind != statement_kind::read || run().phase != run_phase::running) return false;
  return (s.catch_flags & catch_error) || (is_end_of_file(code) && (s.catch_flags & catch_end));
}

}  // namespace

void ensure_running() {
  if (run().phase == run_phase::running) return;
  if (run().phase == run_phase::not_started) return start_run(0, nullptr);
  // The run has ended (a statement from an exit routine): nothing is
  // connected any more.
  std::int32_t number = number_of(error_code::unit_not_connected);
  report(number, run().statement.kind, {}, message_text(number));
  exit_process(1);
}

int begin_unusual_statement(statement_kind kind, std::int32_t unit, int catch_flags) {
  statement_state& s = run().statement;
  s.kind = kind;
  ensure_running();
  s.unit = unit;
  s.catch_flags = 0;
  s.status = 0;
  s.link = nullptr;
  bool is_read = kind == statement_kind::read;
  std::int32_t designator = is_read ? default_input_unit : default_output_unit;
  if (unit != designator && !unit_in_range(unit)) {
    if (is_read && catch_flags == catch_all) return s.status = number_of(error_code::unit_out_of_range);
    return decide(error_code::unit_out_of_range);
  }
  if (is_read) s.catch_flags = catch_flags;
  return 0;
}

int decide(error_code code) {
  statement_state& s = run().statement;
  if (catches(s, code)) return is_end_of_file(code) ? -1 : number_of(code);
  std::int32_t number = number_of(code);
  report(number, s.kind, reported_name(s), message_text(number));
  if (run().diagnostics) {
    const scanner_state& scan = run().scanner;
    bool reading = s.kind == statement_kind::read;
    std::string_view value;
    if (reading && scan.started && scan.first != scan.last)
      value = {scan.first, static_cast<std::size_t>(scan.last - scan.first)};
    // A value ended by its record end has had that record consumed.
    std::uint64_t record = s.link ? s.link->records_read + (scan.ended_by_record_end ? 0 : 1) : 0;
    write_diagnostic(s.link, reading, is_end_of_file(code), record, value);
  }
  end_process(1);
}

// A failure of console output that an earlier write statement left is
// that statement's: it is reported, never caught by a read.
int decide(const raised_condition& condition) {
  if (condition.of_earlier_write) run().statement.kind = statement_kind::write;
  return decide(condition.code);
}

connection& look_up_and_prepare() {
  statement_state& s = run().statement;
  bool is_read = s.kind == statement_kind::read;
  connection& unit = statement_connection(s.unit, is_read);
  s.link = &unit;
  unit.operations->prepare(unit, is_read);
  return unit;
}

int finish_statement() {
  statement_state& s = run().statement;
  int status = s.status;
  s.catch_flags = 0;
  s.link = nullptr;
  return status;
}

void report(std::int32_t number, statement_kind kind, std::string_view unit_name, std::string_view message) {
  run().console.output.flush_quietly();  // console output reaches standard output first
  write_report(number, kind, unit_name, message);
}

void report_closing_failure(error_code code, std::string_view unit_name) {
  std::int32_t number = number_of(code);
  report(number, statement_kind::close, unit_name, message_text(number));
  run().closing_failed = true;
}

void end_process(int status) {
  end_run();
  exit_process(run().closing_failed ? 1 : status);
}

}  // namespace listio::detail
