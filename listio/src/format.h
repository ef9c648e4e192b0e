// Formatted write statements: the format text is compiled once when the
// statement begins; the statement then runs it item by item.
#pragma once

#include <cstdint>
#include <string_view>

#include "error_list.h"
#include "record_output.h"
#include "storage.h"

namespace listio::detail {

// Parenthesised groups inside the format nest at most this deep.
inline constexpr int max_group_depth = 16;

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
  storage_vector<format_entry> entries;
  storage_string literals;
  std::string_view refused;  // the descriptor a fault entry refused, in the text compiled
};

// Compiles `text` into `out`, reusing its storage. Raises only 6700, when it
// needs more storage than it can obtain: faults of the text are recorded as
// entries and raised when the running format reaches them.
// `text` must outlive the statement that runs the format.
void compile_format(std::string_view text, compiled_format& out);

// A format running against the items of one statement, one item at a time.
// Records go to `out` as they end; a fault or a mismatch raises its
// condition. When the format ends while items remain, it starts again from
// its first entry on a new record.
class format_runner {
 public:
  void start(const compiled_format& format);
  void integer(record_output& out, std::int32_t value);
  void other_item(record_output& out);  // a text or real item: no descriptor takes it
  // Places the literals after the last descriptor used and ends the record.
  void finish(record_output& out);

 private:
  const format_entry& next_descriptor(record_output& out);
  bool advance(record_output& out);

  const compiled_format* format_ = nullptr;
  std::size_t position_ = 0;
  bool has_descriptor_ = false;
  bool took_item_ = false;  // in this pass over the format
  // Remaining passes of the open groups; one more level for a counted I.
  std::int32_t repeats_[max_group_depth + 1] = {};
  int depth_ = 0;
};

}  // namespace listio::detail
