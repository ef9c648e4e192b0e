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
  detail::the_statement = detail::statement_state{};
  detail::raised_condition condition{code, statement_kind::general};
  condition.explanation = what;
  detail::report_and_end_run(condition);
}

}  // namespace

void raise_error(int number, statement_kind kind, const char* message) {
  // After the end of the run, from an exit routine, exit is under way and
  // cannot be called again: the process ends at once.
  if (!detail::ensure_running(kind)) detail::exit_process(1);
  if (kind == statement_kind::math) detail::report_math_fault(static_cast<detail::math_fault>(number));
  detail::statement_state& s = detail::the_statement;
  if (message) {
    detail::report(number, kind, s.conn ? std::string_view(s.conn->name) : std::string_view(), message);
    detail::end_process(1);
  }
  // Returns only when the statement catches the error.
  s.status = detail::settle(detail::raised_condition{static_cast<detail::error_code>(number), kind});
  throw caught_error(number);
}

int run(int argc, char** argv, const std::function<int()>& body) {
  if (in_body)
    detail::report_and_end_run(
        detail::raised_condition{detail::error_code::run_inside_run, statement_kind::general});
  start_run(argc, argv);
  in_body = true;
  int status = 0;
  try {
    status = body();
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
