// The run: process and floating-point set-up, the console and the unit
// table, the trap, and the end of the run that closes everything.
#include "run.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "condition.h"
#include "console.h"
#include "diagnostics.h"
#include "listio/io.h"
#include "platform.h"
#include "report.h"
#include "units.h"

namespace listio::detail {

run_phase the_run_phase = run_phase::not_started;

namespace {

bool closing_failed = false;  // a closing failure was reported: the exit status is 1
bool exit_begun = false;      // exit was called: the exit routines are running
bool traps_wanted = true;     // the program's choice, kept until the run starts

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

// A failure while the run ends: reported as `kind` of `name`, and noted
// for the exit status.
void report_ending_failure(error_code code, statement_kind kind, std::string_view name) {
  std::int32_t number = number_of(code);
  report(number, kind, name, message_text(number));
  closing_failed = true;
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

void report_math_fault(math_fault fault) {
  report(number_of(fault), statement_kind::math, {}, math_message_text(number_of(fault)));
  end_process(1);
}

void end_process(int status) {
  listio::end_run();
  exit_begun = true;
  std::exit(closing_failed ? 1 : status);
}

bool exit_under_way() { return exit_begun; }

}  // namespace listio::detail

namespace listio {

void start_run(int argc, char** argv) {
  if (detail::the_run_phase != detail::run_phase::not_started) return;
  detail::the_run_phase = detail::run_phase::running;
  std::fflush(stdout);  // what the program printed before comes first
  detail::prepare_process();
  detail::set_floating_point_precision();
  try {
    detail::start_console();  // the console's buffers
  } catch (const detail::raised_condition& condition) {
    detail::report_ending_failure(condition.code, statement_kind::general, {});
    detail::end_process(1);
  }
  detail::start_units(argc, argv);
  detail::start_diagnostics();
  detail::apply_floating_point_traps();
  detail::run_at_exit(detail::end_run_at_exit);
}

void set_floating_point_traps(bool on) {
  detail::traps_wanted = on;
  if (detail::the_run_phase == detail::run_phase::running) detail::apply_floating_point_traps();
}

void end_run() {
  if (detail::the_run_phase != detail::run_phase::running) return;
  detail::the_run_phase = detail::run_phase::ending;
  detail::close_all_units(detail::report_closing_failure);
  try {
    detail::end_console_line();
    detail::flush_console();
  } catch (const detail::raised_condition& condition) {
    // The bytes that failed are the output of write statements.
    detail::report_ending_failure(condition.code, statement_kind::write, "CON");
  }
  std::fflush(nullptr);
  detail::the_run_phase = detail::run_phase::ended;
}

}  // namespace listio
