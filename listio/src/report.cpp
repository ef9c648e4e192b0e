/*
 * Composes a run-time error report and writes it to standard error. The console is flushed first,
 * then the whole text is laid out in a fixed buffer and handed over in one call. The statement
 * kind selects the code letter, the context and whether a unit name appears.
 */
#include "report.h"

#include "condition.h"
#include "console.h"
#include "fixed_text.h"
#include "platform.h"

namespace listio::detail {
namespace {

std::string_view context_text(statement_kind kind) {
  switch (kind) {
    case statement_kind::close: return ": CLOSE(";
    case statement_kind::write: return ": WRITE(";
    case statement_kind::open: return ": OPEN(";
    case statement_kind::read: return ": READ(";
    case statement_kind::rewind: return ": REWIND(";
    case statement_kind::math: return ": MATH\r\n- ";
    case statement_kind::general: break;
  }
  return "\r\n- ";
}

// Must agree with context_text: a kind that is true here has a context ending in an open
// parenthesis, which write_report closes after the name.
bool names_unit(statement_kind kind) {
  return kind != statement_kind::math && kind != statement_kind::general;
}

}  // namespace

std::string_view report_message(std::int32_t number) {
  const std::string_view text = message_text(number);
  return text.empty() ? unlisted_error_text : text;
}

void report(std::int32_t number, statement_kind kind, std::string_view unit_name, std::string_view message) {
  flush_console_quietly();  // console output reaches standard output first
  write_report(number, kind, unit_name, message);
}

void write_report(std::int32_t number, statement_kind kind, std::string_view unit_name,
                  std::string_view message) {
  fixed_text<1024> report;
  report.add("\r\nrun-time error ");
  report.add(kind == statement_kind::math ? "M" : "F");
  report.add_integer(number);
  report.add(context_text(kind));
  // A read on unit A with number 10 gives "F10: READ(A)", then "- " and the message on the next
  // line.
  if (names_unit(kind)) {
    report.add(unit_name.substr(0, max_name_length));
    report.add(message.empty() ? ")\r\n" : ")\r\n- ");
  }
  report.add(message);
  report.add("\r\n");
  write_fully(standard_error, report.data(),
              report.size());  // with standard error gone, nothing can carry it
}

}  // namespace listio::detail
