// The run entry of a program, and the errors a program raises itself.
#include <exception>
#include <new>

#include "platform.h"
#include "report.h"
#include "run.h"
#include "statement.h"

namespace listio {
namespace {

bool in_body = false;  // the body of run is running

// What escapes the body of a program: reported as an error of no
// statement, and the run ends.
[[noreturn]] void end_after_exception(detail::error_code code, std::string_view what = {}) {
  detail::reset_statement();
  detail::raised_condition condition{code, statement_kind::general};
  condition.hint_text = what;
  detail::report_and_end_run(condition);
  detail::wait_for_the_end();  // another thread ends the run
}

}  // namespace

void raise_error(int number, statement_kind kind, const char* message) {
  if (detail::ending_elsewhere()) detail::wait_for_the_end();
  // After the end of the run, from an exit routine, exit is under way and
  // cannot be called again: the process ends at once.
  if (!detail::ensure_running(kind)) {
    if (detail::ending_elsewhere()) detail::wait_for_the_end();
    detail::exit_process(1);
  }
  if (kind == statement_kind::math) detail::report_math_fault(static_cast<detail::math_fault>(number));
  if (message) {
    if (!detail::begin_ending()) detail::wait_for_the_end();
    const detail::connection* conn = detail::the_statement.conn;
    detail::report(number, kind, conn ? std::string_view(conn->name) : std::string_view(), message);
    detail::end_process(1);
  }
  // Returns when the statement catches the error, or while another thread
  // ends the run.
  detail::settle(detail::raised_condition{static_cast<detail::error_code>(number), kind});
  if (detail::ending_elsewhere()) detail::wait_for_the_end();
  throw caught_error(number);
}

int run(int argc, char** argv, run_body body) {
  if (in_body) {
    detail::report_and_end_run(
        detail::raised_condition{detail::error_code::run_inside_run, statement_kind::general});
    detail::wait_for_the_end();  // another thread ends the run
  }
  start_run(argc, argv);
  in_body = true;
  int status = 0;
  try {
    status = body.call(body.context);
  } catch (const caught_error& error) {
    end_after_exception(static_cast<detail::error_code>(error.number()));
  } catch (const std::bad_alloc&) {
    end_after_exception(detail::error_code::no_memory);
  } catch (const std::exception& exception) {
    end_after_exception(detail::error_code::program_exception, exception.what());
  } catch (...) {
    end_after_exception(detail::error_code::program_exception);
  }
  detail::end_process(status);
}

}  // namespace listio
