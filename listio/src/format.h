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

// The data descriptors, which take an item each, come first.
enum class format_entry_kind : std::uint8_t {
  integer,   // Iw.m
  fixed,     // Fw.d
  exponent,  // Ew.d
  text,      // A or Aw
  literal,
  blanks,      // nX
  record_end,  // /
  group_begin,
  group_end,
  fault,
  end
};

inline constexpr int data_descriptor_kinds = 4;

constexpr bool is_data_descriptor(format_entry_kind kind) {
  return static_cast<int>(kind) < data_descriptor_kinds;
}

// The width of an A without one: the text's own length.
inline constexpr std::int32_t whole_text = -1;

// The meaning of the two numbers depends on the kind:
//   integer      width w, minimum digits m
//   fixed        width w, digits after the point d
//   exponent     width w, significant digits d (at least 1)
//   text         width w, or whole_text
//   literal      offset into compiled_format::literals, length
//   blanks       how many (at least 1)
//   record_end   how many records it ends (at least 1)
//   group_begin  repeat count
//   group_end    index of its group_begin
//   fault        run-time error number
struct format_entry {
  format_entry_kind kind;
  std::int32_t first = 0;
  std::int32_t second = 0;
};

// Entries in text order. A compiled format ends with an end entry, or with a
// fault entry when the text is faulty. A repeat count before a data
// descriptor is compiled as a group around it that does not count as a
// parenthesised group; the count before X or / is the entry's own.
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

// The fields of the data descriptors, each placed whole: right-justified in
// w columns, or w asterisks when its text is longer.
// Iw.m: at least m digits (none for 0 with m = 0), "-" for negatives.
void put_integer_field(record_output& out, std::int32_t value, std::int32_t width, std::int32_t min_digits);
// Fw.d: the exact value rounded half away from zero to d places after the
// point; "0" before the point when nothing else is; "-" for a value below
// zero, also when it rounds to zero.
void put_fixed_field(record_output& out, float value, std::int32_t width, std::int32_t places);
// Ew.d: "0.", the d significant digits rounded as under F, "E", the sign
// and two digits of the exponent. Under F and E a value that is not finite
// shows as Inf, -Inf or NaN.
void put_exponent_field(record_output& out, float value, std::int32_t width, std::int32_t digits);
// Aw: the text right-justified, or its first w characters; A (whole_text):
// all of it.
void put_text_field(record_output& out, std::string_view text, std::int32_t width);

// A format running against the items of one statement, one item at a time.
// Records go to `out` as they end; a fault or a mismatch raises its
// condition. When the format ends while items remain, it starts again from
// its first entry on a new record.
class format_runner {
 public:
  void start(const compiled_format& format);
  // An item for the next data descriptor; one it does not take raises 6207.
  void integer(record_output& out, std::int32_t value);
  void real(record_output& out, float value);
  void text(record_output& out, std::string_view characters);
  // Runs the entries after the last descriptor used (literals, blanks,
  // record ends) and ends the record.
  void finish(record_output& out);

 private:
  template <class Item>
  void take(record_output& out, Item item);
  const format_entry& next_descriptor(record_output& out);
  bool advance(record_output& out);

  const compiled_format* format_ = nullptr;
  std::size_t position_ = 0;
  bool has_descriptor_ = false;
  bool took_item_ = false;  // in this pass over the format
  // Remaining passes of the open groups; one more level for a counted
  // descriptor.
  std::int32_t repeats_[max_group_depth + 1] = {};
  int depth_ = 0;
};

}  // namespace listio::detail
