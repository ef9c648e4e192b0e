// Connections to a text that the caller keeps in memory (open_memory_unit):
// records are read from it and appended to it through the caller's calls.
#pragma once

#include <cstdint>
#include <string_view>

#include "condition.h"
#include "connection.h"
#include "listio/io.h"

namespace listio::detail {

// What reports name a memory unit: "memory 20".
unit_name memory_unit_name(std::int32_t unit);

// A connection named `name` to the caller's `text`, at its start, where
// the first write statement appends without cutting.
stored_connection make_memory_connection(std::string_view name, const memory_text& text);

}  // namespace listio::detail
