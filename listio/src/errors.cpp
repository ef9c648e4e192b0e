/*
 * Reports a run-time error, or hands it back to a read statement that catches it.
 * set_error_context records the kind and unit name of the statement in progress; raise_error takes
 * the name from there but the kind from its caller. What is not caught goes through write_report,
 * and then the run ends.
 */
#include "errors.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "console.h"
#include "platform.h"
#include "statement.h"

namespace listio::detail {
namespace {

statement_kind context_kind = statement_kind::general;
std::string_view context_name;  // the connection's name, or the name being opened

bool is_end_of_file(int number) { return number == 6501 || number == 6405; }

const char* context_text(statement_kind kind) {
  switch (kind) {
    case statement_kind::close: return ": CLOSE(";
    case statement_kind::write: return ": WRITE(";
    case statement_kind::open: return ": OPEN(";
    case statement_kind::read: return ": READ(";
    case statement_kind::rewind: return ": REWIND(";
    case statement_kind::math: return ": MATH\r\n- ";
    case statement_kind::general: return "\r\n- ";
  }
  return "\r\n- ";
}

bool names_unit(statement_kind kind) {
  return kind != statement_kind::math && kind != statement_kind::general;
}

}  // namespace

void set_error_context(statement_kind kind, std::string_view unit_name) {
  context_kind = kind;
  context_name = unit_name;
}

statement_kind current_kind() { return context_kind; }

// Number 6501 with kind read and unit A.DAT gives "run-time error F6501: READ(A.DAT)", then "- "
// and the message on the next line.
void write_report(int number, statement_kind kind, std::string_view unit_name, std::string_view message) {
  console_out().flush_quietly();
  std::string report = "\r\nrun-time error ";
  report += kind == statement_kind::math ? 'M' : 'F';
  report += std::to_string(number);
  report += context_text(kind);
  if (names_unit(kind)) {
    report += unit_name;
    report += message.empty() ? ")\r\n" : ")\r\n- ";
  }
  report += message;
  report += "\r\n";
  write_fully(2, report.data(), report.size());  // when standard error is gone, nothing can carry it
}

}  // namespace listio::detail

namespace listio {

void raise_error(int number, statement_kind kind, const char* message) {
  using namespace detail;
  if (!run_is_ending() && kind == statement_kind::read) {
    int flags = statement().catch_flags;
    // catch_error also covers the end of the file, while catch_end covers nothing else. Either way
    // the end arrives as status -1.
    if ((flags & catch_error) || (is_end_of_file(number) && (flags & catch_end)))
      throw caught_condition{is_end_of_file(number) ? -1 : number};
  }
  std::string_view text = message ? std::string_view(message) : message_text(number);
  write_report(number, kind, context_name, text);
  // end_process closes every unit, so an error raised during the ending unwinds by exception
  // instead of starting the end again.
  if (run_is_ending()) throw closing_failure{};
  end_process(1);
}

}  // namespace listio
