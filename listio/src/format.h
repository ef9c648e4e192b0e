// Formatted write statements: the format text is compiled once when the
// statement begins and run against the captured items when it ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record_output.h"
#include "write_items.h"

namespace listio::detail {

// Parenthesised groups inside the format nest at most this deep.
inline constexpr int max_group_depth = 16;

// Run-time errors raised by a running format besides the faults of its text.
inline constexpr int error_item_mismatch = 6207;     // item of another type than its descriptor
inline constexpr int error_no_descriptor = 6993;     // items remain but no descriptor takes them

enum class format_entry_kind : std::uint8_t { literal, integer, group_begin, group_end, fault, end };

// The meaning of the two numbers depends on the kind:
//   literal      offset into compiled_format::literals, length
//   integer      width w, minimum digits m
//   group_begin  repeat count
//   group_end    index of its group_begin
//   fault        run-time error number
struct format_entry {
  format_entry_kind kind;
  std::int32_t first = 0;
  std::int32_t second = 0;
};

// Entries in text order. A compiled format ends with an end entry, or with a
// fault entry when the text is faulty. A repeat count before I is compiled as
// a group around the descriptor that does not count as a parenthesised group.
struct compiled_format {
  std::vector<format_entry> entries;
  std::string literals;
};

// Compiles `text` into `out`, reusing its storage. Never raises: faults are
// recorded as entries and raised only when the running format reaches them.
void compile_format(std::string_view text, compiled_format& out);

// Raises run-time error `number` and does not return (the statement stops
// if it does). Tests pass one that throws.
using format_raise = void (*)(int number);

// listio::raise_error for a write statement.
void raise_write_error(int number);

// Lays `items` out into records by `format`, ending every record it starts.
// When the format ends while items remain, it starts again from its first
// entry on a new record.
void run_format(const compiled_format& format, const item_list& items, record_output& out,
                format_raise raise = raise_write_error);

}  // namespace listio::detail
