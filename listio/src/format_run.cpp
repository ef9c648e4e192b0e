// Running a compiled format against the items of a write statement, one
// item at a time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "condition.h"
#include "digit_text.h"
#include "format.h"

namespace listio::detail {
namespace {

// Iw.m: at least m digits (none for 0 with m = 0), "-" for negatives,
// right-justified in w columns, or w asterisks when it does not fit.
void put_integer(record_output& out, std::int32_t value, std::int32_t width, std::int32_t min_digits) {
  auto magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0U - magnitude;
  char digits[decimal_text_room];
  // Zero has no digit of its own: the zeros below give it the m it asks for.
  const std::size_t count = magnitude == 0 ? 0 : static_cast<std::size_t>(unsigned_text(magnitude, digits));
  std::size_t zeros =
      static_cast<std::size_t>(min_digits) > count ? static_cast<std::size_t>(min_digits) - count : 0;
  std::size_t length = zeros + count + (value < 0 ? 1u : 0u);
  auto columns = static_cast<std::size_t>(width);
  if (length > columns) {
    std::memset(out.room(columns), '*', columns);
    return;
  }
  out.put_blanks(columns - length);
  if (value < 0) out.put("-", 1);
  if (zeros > 0) std::memset(out.room(zeros), '0', zeros);
  out.put(digits, count);
}

}  // namespace

void format_runner::start(const compiled_format& format) {
  format_ = &format;
  position_ = 0;
  depth_ = 0;
  took_item_ = false;
  has_descriptor_ = std::any_of(format.entries.begin(), format.entries.end(),
                                [](const format_entry& e) { return e.kind == format_entry_kind::integer; });
}

// Runs entries up to the next integer descriptor or the end entry and
// leaves the position on it; a fault entry raises its condition.
bool format_runner::advance(record_output& out) {
  for (;;) {
    const format_entry& entry = format_->entries[position_];
    switch (entry.kind) {
      case format_entry_kind::literal:
        out.put(format_->literals.data() + entry.first, static_cast<std::size_t>(entry.second));
        ++position_;
        break;
      case format_entry_kind::group_begin:
        repeats_[depth_++] = entry.first;
        ++position_;
        break;
      case format_entry_kind::group_end:
        if (--repeats_[depth_ - 1] > 0) {
          position_ = static_cast<std::size_t>(entry.first) + 1;
        } else {
          --depth_;
          ++position_;
        }
        break;
      case format_entry_kind::fault: {
        raised_condition condition{static_cast<error_code>(entry.first)};
        condition.hint_text = format_->refused;
        throw condition;
      }
      case format_entry_kind::integer: return true;
      case format_entry_kind::end: return false;
    }
  }
}

// The descriptor that takes the next item, ending records at the end of
// the format.
const format_entry& format_runner::next_descriptor(record_output& out) {
  // Items and no descriptor to take them: fail before placing what no
  // record would ever show.
  if (!has_descriptor_ && format_->entries.back().kind == format_entry_kind::end)
    raise(error_code::format_no_descriptor);
  while (!advance(out)) {
    // A pass over the format that takes no item would repeat forever.
    if (!took_item_) raise(error_code::format_no_descriptor);
    out.end_record();
    position_ = 0;  // every group is closed at the end
    took_item_ = false;
  }
  return format_->entries[position_];
}

void format_runner::integer(record_output& out, std::int32_t value) {
  const format_entry& entry = next_descriptor(out);
  put_integer(out, value, entry.first, entry.second);
  ++position_;
  took_item_ = true;
}

void format_runner::other_item(record_output& out) {
  next_descriptor(out);
  raise(error_code::item_mismatch);
}

void format_runner::finish(record_output& out) {
  advance(out);  // literals after the last descriptor used belong to the record too
  out.end_record();
}

}  // namespace listio::detail
