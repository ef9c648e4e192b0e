// Text of numbers in output records.
#pragma once

#include <cstdint>

namespace listio::detail {

inline constexpr int integer_text_capacity = 11;  // "-2147483648"
inline constexpr int real_text_capacity = 15;     // "-9999999.000000"; "-1.234568E+38" is shorter

// The texts are built with whole-word stores, so the functions below may
// write up to this many bytes at `out`, of which the returned length is
// the text.
inline constexpr int number_text_block = 32;

// Decimal digits of the magnitude, "-" for negatives; returns the length.
// `out` has room for number_text_block bytes, as for the functions below.
int integer_text(std::int32_t value, char* out);

// A real rounded to 7 significant digits: |value| is digits x 10^(exponent-7),
// that is 0.d1d2...d7 x 10^exponent. Zero has digits 0 and exponent 0.
struct real_digits {
  std::uint32_t digits = 0;  // 1000000..9999999, or 0 for zero
  int exponent = 0;          // after the rounding
  int form_exponent = 0;     // before the rounding, which a carry can raise; chooses the form
  bool negative = false;
};

// The 7 significant digits of a finite 4-byte real, rounded half up from its
// exact decimal value.
real_digits decimal_digits(float value);

// Whether layout_real shows the digits in the fixed form.
inline bool fixed_form(const real_digits& digits) {
  return digits.form_exponent >= 1 && digits.form_exponent <= 7;
}

// The length of the text layout_real makes of the digits.
inline int layout_length(const real_digits& digits) {
  return (digits.negative ? 1 : 0) + (fixed_form(digits) ? digits.exponent + 7 : 12);
}

// Lays the digits out: the fixed form with 6 digits after the point when
// 1 <= form_exponent <= 7, the exponent form otherwise; returns the length.
// Digits from decimal_digits take at most real_text_capacity characters; a
// carry in the fixed form of form_exponent 7 would take one more. The
// exponent form is defined for exponents -98..100.
int layout_real(const real_digits& digits, char* out);

// The text of a finite 4-byte real, as real_text makes it, placed so that it
// ends at `end`; returns where it starts. It may write 2 bytes past `end`.
char* real_text_ending_at(float value, char* end);

// The text of a 4-byte real: decimal_digits laid out by layout_real, or a
// name for a value that is not finite; returns the length.
int real_text(float value, char* out);

}  // namespace listio::detail
