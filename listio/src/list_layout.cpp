#include "list_layout.h"

#include <cmath>

namespace listio::detail {

// Each real as real() places it: a real that is not finite goes the usual
// way, a finite one starts a record when it does not fit. From there, the
// finite reals that fit the record as it stands are placed in one run,
// each as place_real would, with the state updated once.
void list_layout::reals(record_output& out, const float* values, std::size_t count) {
  const float* const values_end = values + count;
  while (values != values_end) {
    if (!std::isfinite(*values)) {
      named_real(out, *values++);
      continue;
    }
    if (!real_fits()) start_record_for_number(out);
    const int first_field = real_field();
    constexpr int next_field = list_real_field + 1;  // after a number
    const std::size_t fitting = 1 + static_cast<std::size_t>(left_ - first_field - 1) / next_field;
    const auto remaining = static_cast<std::size_t>(values_end - values);
    const float* const run_end = values + (fitting < remaining ? fitting : remaining);
    char* field_start = out.list_end();
    char* field_end = field_start + pending_ + first_field;
    const float* value = values;
    do {
      put_blank_block(field_start);
      real_text_ending_at(*value, field_end);
      field_start = field_end;
      field_end += next_field;
    } while (++value != run_end && std::isfinite(*value));
    const int columns = first_field + static_cast<int>(value - values - 1) * next_field;
    const int placed = pending_ + columns;
    out.advance(static_cast<std::size_t>(placed));
    pending_ = 0;
    left_ -= columns;
    number_separator_ = true;
    values = value;
  }
}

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
