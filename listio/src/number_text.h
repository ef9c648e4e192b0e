// Text of numbers in output records: the shape of the texts and of the
// list-directed records that hold them, in one place, and the functions that
// make the texts. The texts, the layout, the test models, the benchmark
// references, the README and the man pages all take their widths from here
// (tests/number_layout_documents_test.cpp holds the documents to them). It
// includes nothing of the library, so that the benchmark references, which
// link none of it, can include it too.
#pragma once

#include <cstdint>
#include <limits>

namespace listio::detail {

constexpr std::uint64_t power_of_ten(int exponent) {
  std::uint64_t power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

// A real is shown with this many significant digits; everything below
// follows from it.
inline constexpr int real_significant_digits = 7;

// The rounded digits of a nonzero real, as an integer, lie in
// [real_digit_scale / 10, real_digit_scale).
inline constexpr auto real_digit_scale = static_cast<std::uint32_t>(power_of_ten(real_significant_digits));
static_assert(power_of_ten(real_significant_digits) <= std::numeric_limits<std::uint32_t>::max());

// The fixed form shows a real whose decimal exponent (|value| =
// 0.d1d2... x 10^exponent) lies in 1..fixed_form_largest_exponent, that is
// 1 <= |value| < real_digit_scale; the exponent form shows the others.
inline constexpr int fixed_form_largest_exponent = real_significant_digits;

// Both forms show this many places after the point.
inline constexpr int real_fraction_digits = real_significant_digits - 1;

// "1.234568E+07": a digit, the point, the places, E, the sign and two digits.
inline constexpr int exponent_form_length = 1 + 1 + real_fraction_digits + 4;
// "9999999.000000"
inline constexpr int longest_fixed_form_length = fixed_form_largest_exponent + 1 + real_fraction_digits;

// The longest texts, with a sign: "-9999999.000000" and "-2147483648".
inline constexpr int real_text_capacity =
    1 + (longest_fixed_form_length > exponent_form_length ? longest_fixed_form_length : exponent_form_length);
inline constexpr int integer_decimal_digits = std::numeric_limits<std::int32_t>::digits10 + 1;
inline constexpr int integer_text_capacity = 1 + integer_decimal_digits;

// A list-directed record: a leading blank and at most this many columns.
inline constexpr int list_record_columns = 79;
inline constexpr int list_record_length = 1 + list_record_columns;

// A number is right-justified in a field as wide as its longest text, one
// column wider after another number.
inline constexpr int list_integer_field = integer_text_capacity;
inline constexpr int list_real_field = real_text_capacity;

// Number texts and fields are built with whole-word stores and fixed-size
// blocks, which may reach past what is kept. Each such store lies within
// this many bytes of where the text or field begins: a buffer given to the
// functions below, and a list record's end where the layout places a field,
// must have them writable (list_layout.h checks the sizes).
inline constexpr int layout_room = 32;

// The functions below may write up to layout_room bytes at `out`, of which
// the returned length is the text.

// The digits of the magnitude, from unsigned_text, after a "-" for a
// negative value; returns the length.
int integer_text(std::int32_t value, char* out);

// A real rounded to real_significant_digits digits: |value| is digits x
// 10^(exponent - real_significant_digits), that is 0.d1d2... x 10^exponent.
// Zero has digits 0 and exponent 0.
struct real_digits {
  std::uint32_t digits = 0;  // real_digit_scale / 10 to real_digit_scale - 1, or 0 for zero
  int exponent = 0;          // after the rounding
  int form_exponent = 0;     // before the rounding, which a carry can raise; chooses the form
  bool negative = false;
};

// The significant digits of a finite 4-byte real, rounded half up from its
// exact decimal value.
real_digits decimal_digits(float value);

// Whether layout_real shows the digits in the fixed form.
inline bool fixed_form(const real_digits& digits) {
  return digits.form_exponent >= 1 && digits.form_exponent <= fixed_form_largest_exponent;
}

// The length of the text layout_real makes of the digits.
inline int layout_length(const real_digits& digits) {
  return (digits.negative ? 1 : 0) +
         (fixed_form(digits) ? digits.exponent + 1 + real_fraction_digits : exponent_form_length);
}

// Lays the digits out: the fixed form with real_fraction_digits places after
// the point when 1 <= form_exponent <= fixed_form_largest_exponent, the
// exponent form otherwise; returns the length. Digits from decimal_digits
// take at most real_text_capacity characters; a carry in the fixed form of
// the largest form_exponent would take one more. The exponent form is
// defined for exponents -98..100.
int layout_real(const real_digits& digits, char* out);

// The places after the point are stored as one 8-byte word, which reaches
// this many bytes past the end of the text.
inline constexpr int real_text_overshoot = 8 - real_fraction_digits;

// The text of a finite 4-byte real, as real_text makes it, placed so that it
// ends at `end`; returns where it starts. It may write real_text_overshoot
// bytes past `end`.
char* real_text_ending_at(float value, char* end);

// The text of a 4-byte real: decimal_digits laid out by layout_real, or a
// name for a value that is not finite; returns the length.
int real_text(float value, char* out);

// A finite 4-byte real is m x 2^e with m < 2^24 and -149 <= e <= 104: at
// most 39 digits before the point and 149 after it, of which at most 112
// are significant (as many as 2^24 x 5^149 has).
inline constexpr int exact_digit_capacity = 112;

// Every decimal digit of a finite 4-byte real, from the first nonzero one to
// the last: |value| = 0.d1d2...dcount x 10^exponent. Zero has no digits.
struct exact_decimal {
  int count = 0;
  int exponent = 0;
  bool negative = false;                            // the sign bit: also for -0.0
  char digits[exact_digit_capacity + layout_room];  // whole-word stores reach past the digits
};

// The exact decimal value of a finite 4-byte real, with no rounding.
void exact_decimal_digits(float value, exact_decimal& out);

}  // namespace listio::detail
