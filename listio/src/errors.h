// Raising run-time errors: the context of the statement in progress, and the
// conditions that carry a caught error back to its statement.
#pragma once

#include <string>
#include <string_view>

#include "listio/io.h"

namespace listio::detail {

// The statement kind and unit name that a report names. The name is not
// copied: it must live until the next call (connection names do).
void set_error_context(statement_kind kind, std::string_view unit_name);
statement_kind current_kind();

// Thrown by raise_error to the statement that catches the condition.
struct caught_condition {
  int status;
};

// Thrown by raise_error while the run is ending, after the report.
struct closing_failure {};

// True once the end of the run has begun.
bool run_is_ending();

// Ends the run: closes every unit and exits with `status` (1 when closing failed).
[[noreturn]] void end_process(int status);

// The fixed message text of an error number.
std::string_view message_text(int number);

// Writes a report to standard error (console output reaches standard output first).
void write_report(int number, statement_kind kind, std::string_view unit_name, std::string_view message);

}  // namespace listio::detail
