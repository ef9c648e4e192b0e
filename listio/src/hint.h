// The hint for the user that may follow a report: where the bad value
// stood, or that a data file did not exist. Off unless asked for.
// The module owns the switch.
#pragma once

#include <cstdint>
#include <string_view>

#include "connection.h"

namespace listio::detail {

// Whether a hint follows each report: set by set_diagnostics, and at the
// start of the run by the environment (LISTIO_DIAGNOSTICS=1).
bool hints_on();
void start_hints();

// Writes the hint about an error on `conn` (null when the statement has no
// unit yet) in `record`, 0 when no record is known (the read's scanner
// did not raise it); `value` is the value text being read, if any.
void write_connection_hint(const connection* conn, bool reading, bool end_of_file, std::uint64_t record,
                           std::string_view value);

// The hint that a statement's unit number names no connection.
void write_unit_hint(std::int32_t unit);

// The hint that shows a text the report leaves out, after `label`: an
// exception's what(), the descriptor a format refused; cut to the hint's
// length.
void write_text_hint(std::string_view label, std::string_view text);

}  // namespace listio::detail
