// The run: process and floating-point set-up, the console and the unit
// table, the trap, and the end of the run that closes everything.
#include "run.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "condition.h"
#include "console.h"
#include "hint.h"
#include "listio/io.h"
#include "platform.h"
#include "report.h"
#include "units.h"

namespace listio::detail {

std::atomic<run_phase> the_run_phase{run_phase::not_started};
std::atomic<const void*> the_statement_owner{nullptr};
const char the_taken_mark = 0;
const char the_ending_mark = 0;

namespace {

bool closing_failed = false;  // a closing failure was reported: the exit status is 1
bool exit_begun = false;      // exit was called: the exit routines are running
bool traps_wanted = true;     // the program's choice, kept until the run starts
bool traps_asked = false;     // the program chose, so an implicit start applies its choice too
void (*report_unfinished)() = nullptr;
std::atomic<const void*> the_ending_thread{nullptr};
bool cut_off = false;  // another thread held its statement when the end began

// Reached from the hardware trap, in place of the faulting operation; never
// returns to it. As a signal handler it ends the process as the ending
// signals do, with calls that are safe there only: no heap, no exception,
// no end_run. The complete records of the console and of every unit, the
// report and the console's last line end are written; records that a
// statement was building are lost.
void on_floating_point_trap(fp_exception exception) {
  disable_floating_point_traps();
  math_fault fault = math_fault::invalid;
  if (exception == fp_exception::divide_by_zero) fault = math_fault::divide_by_zero;
  if (exception == fp_exception::overflow) fault = math_fault::overflow;
  const std::int32_t number = number_of(fault);
  start_ending_by_trap();
  hand_over_held();  // console output comes before the report, as in every report
  write_report(number, statement_kind::math, {}, math_message_text(number));
  hold_console_line_end();
  hand_over_held();
  exit_process(1);
}

void apply_floating_point_traps() {
  // Where the hardware cannot trap, the checked store of results alone
  // raises the floating-point reports.
  if (traps_wanted)
    enable_floating_point_traps(on_floating_point_trap);
  else
    disable_floating_point_traps();
}

void report_closing_failure(error_code code, std::string_view name) {
  report_ending_failure(code, statement_kind::close, name);
}

// A program that calls exit itself still gets its units closed; its exit
// status stands, since exit cannot be called again.
void end_run_at_exit() {
  exit_begun = true;
  listio::end_run();
}

}  // namespace

bool begin_ending() {
  const void* ending = nullptr;
  if (!the_ending_thread.compare_exchange_strong(ending, &this_thread_mark))
    return ending == &this_thread_mark;
  the_run_phase.store(run_phase::ending);
  const void* owner = the_statement_owner.exchange(&the_ending_mark);
  cut_off = owner == &the_taken_mark && !this_thread_holds_statement;
  this_thread_holds_statement = false;  // what this thread does next comes after the end
  return true;
}

bool statement_cut_off() { return cut_off; }

bool ending_here() { return the_ending_thread.load() == &this_thread_mark; }

bool ending_elsewhere() {
  const void* ending = the_ending_thread.load();
  return ending != nullptr && ending != &this_thread_mark;
}

void wait_for_the_end() { wait_forever(); }

void start(int argc, char** argv, bool arithmetic, void (*unfinished)()) {
  if (the_run_phase != run_phase::not_started) return;
  the_run_phase = run_phase::running;
  report_unfinished = unfinished;
  std::fflush(stdout);  // what the program printed before comes first
  prepare_process();
  if (arithmetic) set_floating_point_precision();
  try {
    start_console();  // the console's buffers
  } catch (const raised_condition& condition) {
    report_ending_failure(condition.code, statement_kind::general, {});
    end_process(1);
  }
  start_units(argc, argv);
  start_hints();
  if (arithmetic || traps_asked) apply_floating_point_traps();
  run_at_exit(end_run_at_exit);
}

void report_ending_failure(error_code code, statement_kind kind, std::string_view name) {
  std::int32_t number = number_of(code);
  report(number, kind, name, report_message(number));
  closing_failed = true;
}

void report_math_fault(math_fault fault) {
  if (!begin_ending()) wait_for_the_end();
  report(number_of(fault), statement_kind::math, {}, math_message_text(number_of(fault)));
  end_process(1);
}

void end_process(int status) {
  listio::end_run();
  if (!ending_here()) wait_for_the_end();
  exit_begun = true;
  std::exit(closing_failed ? 1 : status);
}

bool exit_under_way() { return exit_begun; }

}  // namespace listio::detail

namespace listio {

void set_floating_point_traps(bool on) {
  detail::traps_wanted = on;
  detail::traps_asked = true;
  if (detail::the_run_phase == detail::run_phase::running) detail::apply_floating_point_traps();
}

void end_run() {
  const detail::run_phase phase = detail::the_run_phase.load();
  if (phase == detail::run_phase::not_started || phase == detail::run_phase::ended) return;
  // Before the statement is taken from this thread; not when a report has
  // begun the end already.
  if (phase == detail::run_phase::running && detail::report_unfinished) detail::report_unfinished();
  if (!detail::begin_ending()) return;
  detail::close_all_units(detail::report_closing_failure, !detail::statement_cut_off());
  try {
    detail::end_console_line();
    detail::flush_console();
  } catch (const detail::raised_condition& condition) {
    // The bytes that failed are the output of write statements.
    detail::report_ending_failure(condition.code, statement_kind::write, "CON");
  }
  detail::end_console_output();
  std::fflush(nullptr);
  detail::the_run_phase = detail::run_phase::ended;
}

}  // namespace listio
