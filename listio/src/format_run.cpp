// Running a compiled format against the items of a write statement.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "format.h"
#include "listio/io.h"

namespace listio::detail {
namespace {

// Iw.m: at least m digits (none for 0 with m = 0), "-" for negatives,
// right-justified in w columns, or w asterisks when it does not fit.
void put_integer(record_output& out, std::int32_t value, std::int32_t width, std::int32_t min_digits) {
  char digits[10];
  int count = 0;
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  while (magnitude != 0) {
    digits[sizeof digits - 1 - count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  std::size_t zeros = min_digits > count ? static_cast<std::size_t>(min_digits - count) : 0;
  std::size_t length = zeros + static_cast<std::size_t>(count) + (value < 0 ? 1 : 0);
  std::size_t columns = static_cast<std::size_t>(width);
  if (length > columns) {
    for (std::size_t i = 0; i < columns; ++i) out.put("*", 1);
    return;
  }
  out.put_blanks(columns - length);
  if (value < 0) out.put("-", 1);
  for (std::size_t i = 0; i < zeros; ++i) out.put("0", 1);
  out.put(digits + sizeof digits - count, static_cast<std::size_t>(count));
}

class format_runner {
 public:
  format_runner(const compiled_format& format, record_output& out, format_raise raise)
      : format_(format), out_(out), raise_(raise) {}

  // Runs entries up to the next integer descriptor or the end entry and
  // leaves the position on it. False when a fault was raised.
  bool advance() {
    for (;;) {
      const format_entry& entry = format_.entries[position_];
      switch (entry.kind) {
        case format_entry_kind::literal:
          out_.put(format_.literals.data() + entry.first, static_cast<std::size_t>(entry.second));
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
        case format_entry_kind::fault:
          raise_(entry.first);
          return false;
        case format_entry_kind::integer:
        case format_entry_kind::end:
          return true;
      }
    }
  }

  const format_entry& current() const { return format_.entries[position_]; }
  void step() { ++position_; }
  void restart() { position_ = 0; }  // every group is closed at the end

 private:
  const compiled_format& format_;
  record_output& out_;
  format_raise raise_;
  std::size_t position_ = 0;
  // Remaining passes of the open groups; one more level for a counted I.
  std::int32_t repeats_[max_group_depth + 1] = {};
  int depth_ = 0;
};

}  // namespace

void raise_write_error(int number) { raise_error(number, statement_kind::write); }

void run_format(const compiled_format& format, const item_list& items, record_output& out,
                format_raise raise) {
  format_runner runner(format, out, raise);
  // Items and no descriptor to take them: fail before placing what no
  // record would ever show.
  bool has_descriptor = std::any_of(format.entries.begin(), format.entries.end(), [](const format_entry& e) {
    return e.kind == format_entry_kind::integer;
  });
  if (items.size() > 0 && !has_descriptor && format.entries.back().kind == format_entry_kind::end)
    return raise(error_no_descriptor);
  // A pass over the format that takes no item would repeat forever.
  bool took_item = false;
  for (std::size_t i = 0; i < items.size();) {
    if (!runner.advance()) return;
    const format_entry& entry = runner.current();
    if (entry.kind == format_entry_kind::end) {
      if (!took_item) return raise(error_no_descriptor);
      out.end_record();
      runner.restart();
      took_item = false;
      continue;
    }
    if (items.tag(i) != item_tag::integer) return raise(error_item_mismatch);
    put_integer(out, items.integer(i), entry.first, entry.second);
    runner.step();
    took_item = true;
    ++i;
  }
  // Literals after the last descriptor used belong to the record too.
  if (!runner.advance()) return;
  out.end_record();
}

}  // namespace listio::detail
