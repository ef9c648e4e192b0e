/*
 * Builds the full text of expected run-time error reports: the number picks its message from one
 * of two tables, and the report functions frame that message with CR LF.
 */
#include "support/expected_messages.h"

namespace support {
namespace {

// The array reference lets the compiler deduce n, so one scan serves both tables whatever their
// lengths.
template <std::size_t n>
std::string look_up(const expected_message (&table)[n], int number) {
  for (const expected_message& m : table)
    if (m.number == number) return std::string(m.text);
  return "(no expected message for " + std::to_string(number) + ")";
}

}  // namespace

std::string message(int number) { return look_up(expected_messages, number); }

std::string math_message(int number) { return look_up(expected_math_messages, number); }

// An empty unit keeps its parentheses: 6314, READ and an empty unit give "F6314: READ()".
std::string unit_report(int number, std::string_view statement, std::string_view unit) {
  std::string r = "\r\nrun-time error F" + std::to_string(number) + ": ";
  r.append(statement);
  r += '(';
  r.append(unit);
  r += ")\r\n- ";
  r += message(number);
  r += "\r\n";
  return r;
}

std::string general_report(int number) {
  return "\r\nrun-time error F" + std::to_string(number) + "\r\n- " + message(number) + "\r\n";
}

std::string math_report(int number) {
  return "\r\nrun-time error M" + std::to_string(number) + ": MATH\r\n- " + math_message(number) + "\r\n";
}

int count_reports(std::string_view err) {
  int count = 0;
  for (std::size_t at = err.find("run-time error"); at != std::string_view::npos;
       at = err.find("run-time error", at + 1))
    ++count;
  return count;
}

}  // namespace support
