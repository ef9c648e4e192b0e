// The run: process and floating-point set-up, the console and the unit
// table, the trap, and the end of the run that closes everything.
#include "run.h"

#include <cstdio>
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

// Reached from the hardware trap, in place of the faulting operation; never
// returns to it and lets no exception out.
void on_floating_point_trap(fp_exception exception) {
  disable_floating_point_traps();
  math_fault fault = math_fault::invalid;
  if (exception == fp_exception::divide_by_zero) fault = math_fault::divide_by_zero;
  if (exception == fp_exception::overflow) fault = math_fault::overflow;
  try {
    report_math_fault(fault);
  } catch (...) {
    exit_process(1);
  }
}

// A failure while the run ends: reported as closing `name`, and noted for
// the exit status.
void report_closing_failure(error_code code, std::string_view name) {
  std::int32_t number = number_of(code);
  report(number, statement_kind::close, name, message_text(number));
  closing_failed = true;
}

// A program that calls exit itself still gets its units closed.
void end_run_at_exit() {
  listio::end_run();
  if (closing_failed) exit_process(1);
}

}  // namespace

void report_math_fault(math_fault fault) {
  report(number_of(fault), statement_kind::math, {}, math_message_text(number_of(fault)));
  end_process(1);
}

void end_process(int status) {
  listio::end_run();
  exit_process(closing_failed ? 1 : status);
}

}  // namespace listio::detail

namespace listio {

void start_run(int argc, char** argv) {
  if (detail::the_run_phase != detail::run_phase::not_started) return;
  detail::the_run_phase = detail::run_phase::running;
  std::fflush(stdout);  // what the program printed before comes first
  detail::prepare_process();
  detail::set_floating_point_precision();
  detail::start_console();
  detail::start_units(argc, argv);
  detail::start_diagnostics();
  // Where the hardware cannot trap, the checked store of results alone
  // raises the floating-point reports.
  detail::enable_floating_point_traps(detail::on_floating_point_trap);
  detail::run_at_exit(detail::end_run_at_exit);
}

void end_run() {
  if (detail::the_run_phase != detail::run_phase::running) return;
  detail::the_run_phase = detail::run_phase::ending;
  detail::close_all_units(detail::report_closing_failure);
  try {
    detail::end_console_line();
    detail::flush_console();
  } catch (const detail::raised_condition& condition) {
    detail::report_closing_failure(condition.code, "CON");
  }
  std::fflush(nullptr);
  detail::the_run_phase = detail::run_phase::ended;
}

}  // namespace listio
