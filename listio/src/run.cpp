// The run: process and floating-point set-up, the console and the unit
// table, the trap, and the end of the run that closes everything.
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "diagnostics.h"
#include "statement.h"
#include "units.h"

namespace listio::detail {
run_state the_run;

namespace {

// Reached from the hardware trap, in place of the faulting operation; never
// returns to it and lets no exception out.
void on_floating_point_trap(fp_exception exception) {
  disable_floating_point_traps();
  error_code code = error_code::math_invalid;
  if (exception == fp_exception::divide_by_zero) code = error_code::math_divide_by_zero;
  if (exception == fp_exception::overflow) code = error_code::math_overflow;
  try {
    report_math_fault(code);
  } catch (...) {
    exit_process(1);
  }
}

// Writes out and closes every connection in slot order; each failure is
// reported and the others are still closed.
void close_all_units() {
  for (unit_slot& s : the_run.units) {
    if (!s.used) continue;
    std::string name = s.link->name;
    try {
      close_slot(s);
    } catch (const raised_condition& condition) {
      report_closing_failure(condition.code, name);  // the other files still get their output
    }
  }
}

// A program that calls exit itself still gets its units closed.
void end_run_at_exit() {
  listio::end_run();
  if (the_run.closing_failed) exit_process(1);
}

// What escapes the body of a program: reported, and the run ends.
[[noreturn]] void end_after_exception(error_code code) {
  statement_state& s = the_run.statement;
  s = statement_state{};
  decide(code);
  exit_process(1);  // decide does not return for a general error
}

}  // namespace

console_state& the_console() { return the_run.console; }

void report_math_fault(error_code code) {
  report(number_of(code), statement_kind::math, {}, math_message_text(code));
  end_process(1);
}

}  // namespace listio::detail

namespace listio {

using namespace detail;

void start_run(int argc, char** argv) {
  if (the_run.phase != run_phase::not_started) return;
  the_run.phase = run_phase::running;
  std::fflush(stdout);  // what the program printed before comes first
  prepare_process();
  set_floating_point_precision();
  start_console();
  if (diagnostics_requested()) the_run.diagnostics = true;
  the_run.argument_count = argc;
  the_run.arguments = argv;
  the_run.next_argument = 1;
  // Where the hardware cannot trap, the checked store of results alone
  // raises the floating-point reports.
  enable_floating_point_traps(on_floating_point_trap);
  run_at_exit(end_run_at_exit);
}

void end_run() {
  if (the_run.phase != run_phase::running) return;
  the_run.phase = run_phase::ending;
  the_run.statement.kind = statement_kind::close;
  close_all_units();
  try {
    the_run.console.output.end_line();
    the_run.console.output.flush();
  } catch (const raised_condition& condition) {
    report_closing_failure(condition.code, "CON");
  }
  std::fflush(nullptr);
  the_run.phase = run_phase::ended;
}

void set_diagnostics(bool on) { the_run.diagnostics = on; }

void raise_error(int number, statement_kind kind, const char* message) {
  ensure_running();
  auto code = static_cast<error_code>(number);
  if (kind == statement_kind::math) report_math_fault(code);
  statement_state& s = the_run.statement;
  if (!message) {
    s.kind = kind;
    decide(code);  // returns only when the statement catches: its catcher takes over
    throw raised_condition{code};
  }
  report(number, kind, s.link ? std::string_view(s.link->name) : std::string_view(), message);
  end_process(1);
}

int run(int argc, char** argv, const std::function<int()>& body) {
  start_run(argc, argv);
  int status = 0;
  try {
    status = body();
  } catch (const raised_condition& condition) {
    end_after_exception(condition.code);
  } catch (const std::bad_alloc&) {
    end_after_exception(error_code::no_memory_for_unit);
  } catch (...) {
    end_after_exception(error_code::program_exception);
  }
  end_process(status);
}

}  // namespace listio
