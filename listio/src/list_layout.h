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
#include <type_traits>
#include <utility>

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

  // The reals of an array item, in order, each as real() places it.
  void reals(record_output& out, const float* values, std::size_t count);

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

  // Lays a whole record out at once, before any other item of the
  // statement: texts[0], values[0], texts[1], ... texts[n], exactly as the
  // item calls would place them one by one (an empty text places nothing),
  // when they fit the first record and every real is finite. Otherwise it
  // places nothing and returns false, leaving the items to those calls.
  // The state is updated before anything is stored, as in place_text.
  template <class... Numbers>
  bool place_record(record_output& out, const std::string_view (&texts)[sizeof...(Numbers) + 1],
                    Numbers... values) {
    LISTIO_ASSERT(out.size() == 0 && pending_ == 1 && left_ == list_record_columns);
    const std::size_t length = planned_length(texts, values...);
    if (length == 0) return false;
    char* const at = out.list_end();
    out.advance(length);
    pending_ = 0;
    left_ -= static_cast<int>(length - 1);
    number_separator_ = sizeof...(Numbers) > 0 && texts[sizeof...(Numbers)].empty();
    char* const end = lay_out_planned(at, texts, values...);
    LISTIO_ASSERT(end == at + length);
    return true;
  }

  // The length of the record that place_record lays out for these items,
  // its leading blank included, or 0 when it lays out none.
  template <class... Numbers>
  static std::size_t planned_length(const std::string_view (&texts)[sizeof...(Numbers) + 1],
                                    Numbers... values) {
    return planned_length(texts, std::index_sequence_for<Numbers...>(), values...);
  }

  // Stores the record of planned_length's items at `at`, which has room for
  // a list-directed record (record_output::list_end); returns its end.
  template <class... Numbers>
  static char* lay_out_planned(char* at, const std::string_view (&texts)[sizeof...(Numbers) + 1],
                               Numbers... values) {
    return lay_out_planned(at, texts, std::index_sequence_for<Numbers...>(), values...);
  }

  // Ends the statement's last record.
  void finish(record_output& out) { end_record(out); }

 private:
  int real_field() const { return list_real_field + (number_separator_ ? 1 : 0); }

  template <std::size_t... K, class... Numbers>
  static std::size_t planned_length(const std::string_view (&texts)[sizeof...(Numbers) + 1],
                                    std::index_sequence<K...> /*numbers*/, Numbers... values) {
    // Below a power of two, the lengths' bits together show that each is
    // short, so that their sum cannot wrap.
    constexpr std::size_t short_text_limit = 128;
    static_assert(short_text_limit > list_record_columns);
    std::size_t text_bits = 0;
    std::size_t columns = 0;
    for (const std::string_view& text : texts) {
      text_bits |= text.size();
      columns += text.size();
    }
    columns += (std::size_t{0} + ... + field_width<Numbers>(separated(texts, K)));
    if (text_bits >= short_text_limit || columns >= static_cast<std::size_t>(list_record_columns) ||
        !(true && ... && finite(values)))
      return 0;
    return 1 + columns;
  }

  // Every store lies in the record's columns and the room past them.
  template <std::size_t... K, class... Numbers>
  static char* lay_out_planned(char* at, const std::string_view (&texts)[sizeof...(Numbers) + 1],
                               std::index_sequence<K...> /*numbers*/, Numbers... values) {
    at[0] = ' ';  // the record's leading blank
    char* next = place_text_at(at + 1, texts[0]);
    ((next = place_text_at(place_field(next, values, separated(texts, K)), texts[K + 1])), ...);
    return next;
  }

  // Whether the number after texts[k] takes the separator blank: when that
  // text is empty and a number came before it.
  template <std::size_t Count>
  static bool separated(const std::string_view (&texts)[Count], std::size_t k) {
    return k > 0 && texts[k].empty();
  }

  template <class Number>
  static std::size_t field_width(bool separated) {
    return static_cast<std::size_t>(std::is_same_v<Number, float> ? list_real_field : list_integer_field) +
           (separated ? 1 : 0);
  }
  static bool finite(float value) { return std::isfinite(value); }
  static bool finite(std::int32_t /*value*/) { return true; }

  static char* place_text_at(char* at, std::string_view text) {
    copy_text(at, text.data(), text.size());
    return at + text.size();
  }

  // A number of a planned record in its field, which begins at `at`;
  // returns the field's end. What is stored past the end, the next item
  // overwrites or the record leaves out.
  static char* place_field(char* at, float value, bool separated) {
    put_blank_block(at);
    char* const field_end = at + list_real_field + (separated ? 1 : 0);
    real_text_ending_at(value, field_end);
    return field_end;
  }
  static char* place_field(char* at, std::int32_t value, bool separated) {
    put_blank_block(at);
    char* const field_end = at + list_integer_field + (separated ? 1 : 0);
    char digits[layout_room];
    const int length = integer_text(value, digits);
    std::memcpy(field_end - length, digits, static_cast<std::size_t>(length));
    return field_end;
  }

  // Stores blanks over the widest field and the blank before it (the
  // separator or the record's leading blank, never both: a record's leading
  // blank is pending only while no number precedes it), as a fixed-size
  // copy; the number's text overwrites the end of its field.
  static constexpr std::size_t blanked_columns = list_real_field + 1;
  static_assert(list_integer_field <= list_real_field && blanked_columns <= layout_room);
  static void put_blank_block(char* at) { std::memcpy(at, blank_block.data(), blank_block.size()); }
  static constexpr std::array<char, blanked_columns> blank_block = [] {
    std::array<char, blanked_columns> blanks{};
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
