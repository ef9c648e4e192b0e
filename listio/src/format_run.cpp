// Running a compiled format against the items of a write statement, one
// item at a time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compiler.h"
#include "condition.h"
#include "format.h"

namespace listio::detail {
namespace {

// Each data descriptor's writer for each kind of item; an item it does not
// take raises 6207.
struct descriptor_writers {
  void (*integer)(record_output& out, const format_entry& entry, std::int32_t value);
  void (*real)(record_output& out, const format_entry& entry, float value);
  void (*text)(record_output& out, const format_entry& entry, std::string_view characters);
};

template <class Item>
void mismatch(record_output&, const format_entry&, Item) {
  raise(error_code::item_mismatch);
}

// In the order of the data descriptors' kinds.
constexpr descriptor_writers writers[data_descriptor_kinds] = {
    {[](record_output& out, const format_entry& e, std::int32_t v) {
       put_integer_field(out, v, e.first, e.second);
     },
     mismatch<float>, mismatch<std::string_view>},
    {mismatch<std::int32_t>,
     [](record_output& out, const format_entry& e, float v) { put_fixed_field(out, v, e.first, e.second); },
     mismatch<std::string_view>},
    {mismatch<std::int32_t>,
     [](record_output& out, const format_entry& e, float v) {
       put_exponent_field(out, v, e.first, e.second);
     },
     mismatch<std::string_view>},
    {mismatch<std::int32_t>, mismatch<float>,
     [](record_output& out, const format_entry& e, std::string_view v) { put_text_field(out, v, e.first); }},
};
static_assert(static_cast<int>(format_entry_kind::integer) == 0 &&
              static_cast<int>(format_entry_kind::fixed) == 1 &&
              static_cast<int>(format_entry_kind::exponent) == 2 &&
              static_cast<int>(format_entry_kind::text) == 3);

const descriptor_writers& writers_of(format_entry_kind kind) {
  return writers[static_cast<std::size_t>(kind)];
}

void write_with(const descriptor_writers& w, record_output& out, const format_entry& e, std::int32_t value) {
  w.integer(out, e, value);
}
void write_with(const descriptor_writers& w, record_output& out, const format_entry& e, float value) {
  w.real(out, e, value);
}
void write_with(const descriptor_writers& w, record_output& out, const format_entry& e,
                std::string_view value) {
  w.text(out, e, value);
}

}  // namespace

void format_runner::start(const compiled_format& format) {
  format_ = &format;
  position_ = 0;
  depth_ = 0;
  took_item_ = false;
  has_descriptor_ = std::any_of(format.entries.begin(), format.entries.end(),
                                [](const format_entry& e) { return is_data_descriptor(e.kind); });
}

// Runs entries up to the next data descriptor or the end entry and
// leaves the position on it; a fault entry raises its condition.
bool format_runner::advance(record_output& out) {
  for (;;) {
    // A compiled format ends with an end or a fault entry, which stop the run.
    LISTIO_ASSERT(position_ < format_->entries.size());
    const format_entry& entry = format_->entries[position_];
    switch (entry.kind) {
      case format_entry_kind::literal:
        out.put(format_->literals.data() + entry.first, static_cast<std::size_t>(entry.second));
        ++position_;
        break;
      case format_entry_kind::blanks:
        out.put_blanks(static_cast<std::size_t>(entry.first));
        ++position_;
        break;
      case format_entry_kind::record_end:
        for (std::int32_t k = 0; k < entry.first; ++k) out.end_record();
        ++position_;
        break;
      case format_entry_kind::group_begin:
        LISTIO_ASSERT(depth_ < max_group_depth + 1);  // the compiler refuses deeper nesting (6986)
        repeats_[depth_++] = entry.first;
        ++position_;
        break;
      case format_entry_kind::group_end:
        LISTIO_ASSERT(depth_ > 0);  // every group's end follows its begin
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
      case format_entry_kind::integer:
      case format_entry_kind::fixed:
      case format_entry_kind::exponent:
      case format_entry_kind::text: return true;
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

template <class Item>
void format_runner::take(record_output& out, Item item) {
  const format_entry& entry = next_descriptor(out);
  write_with(writers_of(entry.kind), out, entry, item);
  ++position_;
  took_item_ = true;
}

void format_runner::integer(record_output& out, std::int32_t value) { take(out, value); }
void format_runner::real(record_output& out, float value) { take(out, value); }
void format_runner::text(record_output& out, std::string_view characters) { take(out, characters); }

void format_runner::finish(record_output& out) {
  advance(out);  // what follows the last descriptor used belongs to the record too
  out.end_record();
}

}  // namespace listio::detail
