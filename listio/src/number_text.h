// Text of numbers in output records.
#pragma once

#include <cstdint>

namespace listio::detail {

inline constexpr int integer_text_capacity = 11;  // "-2147483648"
inline constexpr int real_text_capacity = 15;     // "-1.234568E+38" and friends fit

// Decimal digits of the magnitude, "-" for negatives; returns the length.
int integer_text(std::int32_t value, char* out);

// The 7-significant-digit text of a 4-byte real: fixed form for
// 1 <= |v| < 10^7, exponent form otherwise; returns the length.
int real_text(float value, char* out);

}  // namespace listio::detail
