// Layout of a list-directed write statement into records, item by item.
//
// An item that fits the record is placed inline, straight into the record's
// storage; a record end, and a real that is not finite, take the
// out-of-line path.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "number_text.h"
#include "record_output.h"

namespace listio::detail {

// Every record begins with a blank and holds at most list_record_columns
// further columns; numbers are right-justified in fields of fixed width
// (number_text.h) and never split.
class list_layout {
 public:
  void start() {
    pending_ = 1;
    left_ = list_record_columns;
    number_separator_ = false;
  }

  void text(record_output& out, std::string_view characters) {
    if (characters.empty()) return;
    if (!text_fits(characters.size())) return split_text(out, characters);
    place_text(out, characters);
  }

  void integer(record_output& out, std::int32_t value) {
    char digits[layout_room];
    number(out, digits, integer_text(value, digits), list_integer_field);
  }

  void real(record_output& out, float value) {
    if (!std::isfinite(value)) return named_real(out, value);
    if (!real_fits()) start_record_for_number(out);
    place_real(out, value);
  }

  // Whether an item goes into the record as it stands, with nothing to end
  // and nothing that can fail: then place_text and place_real put it there.
  bool text_fits(std::size_t length) const { return length < static_cast<std::size_t>(left_); }
  bool real_fits() const { return real_field() < left_; }

  // The state is updated before the text is stored, so that nothing is
  // kept across the copy or the conversion.
  void place_text(record_output& out, std::string_view characters) {
    const auto length = static_cast<int>(characters.size());
    char* at = out.list_end();
    at[0] = ' ';  // the record's leading blank, kept only when pending
    char* const text_at = at + pending_;
    const int placed = pending_ + length;
    out.advance(static_cast<std::size_t>(placed));
    pending_ = 0;
    left_ -= length;
    number_separator_ = false;
    copy_text(text_at, characters.data(), characters.size());
  }

  void place_real(record_output& out, float value) {
    const int field = real_field();
    char* at = out.list_end();
    put_blank_block(at);
    char* const field_end = at + pending_ + field;
    const int placed = pending_ + field;
    out.advance(static_cast<std::size_t>(placed));
    pending_ = 0;
    left_ -= field;
    number_separator_ = true;
    real_text_ending_at(value, field_end);
  }

  // Ends the statement's last record.
  void finish(record_output& out) { end_record(out); }

 private:
  int real_field() const { return list_real_field + (number_separator_ ? 1 : 0); }

  // Stores layout_room blanks at `at`, more than the widest field has before
  // its text, as a fixed-size copy.
  static void put_blank_block(char* at) { std::memcpy(at, blank_block.data(), blank_block.size()); }
  static constexpr std::array<char, layout_room> blank_block = [] {
    std::array<char, layout_room> blanks{};
    blanks.fill(' ');
    return blanks;
  }();

  // Copies a text as two fixed-size blocks that overlap in the middle, so
  // that the usual short text takes no call and no loop.
  static void copy_text(char* to, const char* from, std::size_t length) {
    if (length > 32) {
      std::memcpy(to, from, length);
    } else if (length >= 16) {
      std::memcpy(to, from, 16);
      std::memcpy(to + length - 16, from + length - 16, 16);
    } else if (length >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + length - 8, from + length - 8, 8);
    } else if (length >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + length - 4, from + length - 4, 4);
    } else if (length >= 2) {
      std::memcpy(to, from, 2);
      std::memcpy(to + length - 2, from + length - 2, 2);
    } else if (length == 1) {
      to[0] = from[0];
    }
  }

  void split_text(record_output& out, std::string_view characters);
  void named_real(record_output& out, float value);
  void start_record_for_number(record_output& out);
  void number(record_output& out, const char* digits, int length, int field);
  void place(record_output& out, const char* characters, std::size_t length);
  // A record holds at least its leading blank.
  static void end_record(record_output& out) {
    if (out.size() == 0) out.put_blanks(1);
    out.end_record();
  }

  int pending_ = 1;  // blanks still to place; the 1 is the record's leading blank
  int left_ = 0;     // columns left in the record
  bool number_separator_ = false;
};

// The room the layout stores in past a record's end (layout_room): the widest
// field, after the record's leading blank or a separator, with the bytes its
// text is stored past the field's end; and the longest record leaves it in
// the record's storage.
static_assert(list_real_field + 1 + real_text_overshoot <= layout_room &&
              list_integer_field + 1 <= layout_room &&
              record_output::minimum_capacity >= list_record_length + layout_room);

}  // namespace listio::detail
