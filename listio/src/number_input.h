// Conversion of list-directed value texts into integers and reals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "characters.h"
#include "error_list.h"

namespace listio::detail {

// The outcome of a conversion: `ec` is error_code::none when the value was
// stored, and otherwise the run-time error, with the item left unchanged.
// `ptr` is where the conversion stopped: the end of the text when the whole
// of it was read (also for a value out of range), the Ctrl-Z that ended
// the digits of an integer, or the character that made the text invalid
// (the end of the text when it ends too early, as in 1e+).
struct conversion_result {
  const char* ptr;
  error_code ec;
};

// Integer value text [first, last): decimal or based form, stored as a
// 32-bit signed integer. Errors: integer_out_of_range, integer_bad_character,
// integer_second_hash, integer_bad_base.
conversion_result convert_integer(const char* first, const char* last, std::int32_t& out);

// Real value text [first, last), converted to the nearest double and then to
// the nearest 4-byte real. Errors: real_bad_text, real_out_of_range (beyond
// the double range), real_beyond_single.
conversion_result convert_real(const char* first, const char* last, float& out);

// Whether `c` ends every shape the quick readers below take: it is no
// digit, point, letter or sign.
constexpr bool ends_quick_shapes(char c) {
  const auto lower = static_cast<unsigned char>(c | 0x20);
  return !is_digit(c) && c != '.' && c != '+' && c != '-' && !(lower >= 'a' && lower <= 'z');
}

// The quick readers below load their digits quick_reach bytes at a time,
// from the text or from the byte that ends it.
inline constexpr std::size_t quick_reach = 8;

// The usual shapes, read in one pass straight from an input buffer whose
// held bytes are followed by a byte that ends_quick_shapes (the LF after
// them) and which holds quick_reach bytes from that byte on, so that they
// need no bound. An integer of a sign and 1 to 9
// digits; a real of a sign, at most 19 digits with an optional point, and an
// exponent after E or e, whose value is exact by one multiplication or
// division. Each returns where the number stops, having stored the value
// the conversions above give for the text up to there; or null, with
// nothing stored, when the text does not begin with that shape.
const char* quick_integer(const char* first, std::int32_t& out);
const char* quick_real(const char* first, float& out);

}  // namespace listio::detail
