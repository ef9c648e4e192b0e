// The run-time error report: its bytes, written to standard error after the
// console output written so far.
#pragma once

#include <cstdint>
#include <string_view>

#include "listio/io.h"

namespace listio::detail {

// The message line of report F<number>: the error's message text, or
// unlisted_error_text for a number the error list does not hold.
inline constexpr std::string_view unlisted_error_text = "run-time error";
std::string_view report_message(std::int32_t number);

// Writes the report of `number` raised in a statement of `kind` on the unit
// named `unit_name`, once the console output so far has reached standard
// output.
void report(std::int32_t number, statement_kind kind, std::string_view unit_name, std::string_view message);

// The same report alone, composed in fixed storage and written with the
// platform's write only, as the floating-point trap's handler needs; the
// handler hands over the console output itself.
void write_report(std::int32_t number, statement_kind kind, std::string_view unit_name,
                  std::string_view message);

}  // namespace listio::detail
