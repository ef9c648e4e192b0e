// The hint for the user that may follow a report: where the bad value
// stood, or that a data file did not exist. Off unless asked for.
#pragma once

#include <cstdint>
#include <string_view>

#include "connection.h"

namespace listio::detail {

// Writes the hint about an error on `link` (null when the statement has no
// unit yet) in `record`; `value` is the value text being read, if any.
void write_diagnostic(const connection* link, bool reading, bool end_of_file, std::uint64_t record,
                      std::string_view value);

// Whether the environment asks for hints (LISTIO_DIAGNOSTICS=1).
bool diagnostics_requested();

}  // namespace listio::detail
