#include "list_layout.h"

namespace listio::detail {

// A text that reaches the end of the record is split there.
void list_layout::split_text(record_output& out, std::string_view characters) {
  for (;;) {
    const auto left = static_cast<std::size_t>(left_);
    if (left > characters.size()) {
      place(out, characters.data(), characters.size());
      left_ -= static_cast<int>(characters.size());
      break;
    }
    place(out, characters.data(), static_cast<std::size_t>(left_));
    characters.remove_prefix(static_cast<std::size_t>(left_));
    end_record(out);
    left_ = list_record_columns;
    pending_ = 1;
    if (characters.empty()) break;
  }
  number_separator_ = false;
}

// The name of a real that is not finite, placed as a number.
void list_layout::named_real(record_output& out, float value) {
  char text[layout_room];
  number(out, text, real_text(value, text), list_real_field);
}

// A number that does not fit the record starts the next one with its field.
// After a number the separator blank becomes that record's leading blank;
// after a text there is none, so the record gets its own: a continued line
// looks like a first line, and a number filling its field keeps its first
// character out of the console's line control.
void list_layout::start_record_for_number(record_output& out) {
  end_record(out);
  left_ = list_record_columns;
  pending_ = number_separator_ ? 0 : 1;
}

// Every field, with its separator, fits a record.
static_assert(list_integer_field + 1 < list_record_columns && list_real_field + 1 < list_record_columns);

void list_layout::number(record_output& out, const char* digits, int length, int field) {
  if (number_separator_) ++field;
  if (field >= left_) start_record_for_number(out);
  char* at = out.list_end();
  put_blank_block(at);
  const int blanks = pending_ + field - length;
  std::memcpy(at + blanks, digits, static_cast<std::size_t>(length));
  const int placed = blanks + length;
  out.advance(static_cast<std::size_t>(placed));
  pending_ = 0;
  left_ -= field;
  number_separator_ = true;
}

void list_layout::place(record_output& out, const char* characters, std::size_t length) {
  auto pending = static_cast<std::size_t>(pending_);
  char* at = out.room(pending + length);
  std::memset(at, ' ', pending);
  std::memcpy(at + pending, characters, length);
  pending_ = 0;
}

}  // namespace listio::detail
