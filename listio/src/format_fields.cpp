// The fields of the data descriptors. F and E round the exact decimal value
// of the real once, at the last digit the field shows, half away from zero:
// the expansion is finite, so the first digit dropped decides.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "compiler.h"
#include "digit_text.h"
#include "format.h"
#include "number_text.h"

namespace listio::detail {
namespace {

// Room for a text of `length` right-justified in `width` columns, or null
// when it is longer and the field has been filled with asterisks.
char* field_room(record_output& out, std::int64_t length, std::int32_t width) {
  const auto columns = static_cast<std::size_t>(width);
  if (length > width) {
    std::memset(out.room(columns), '*', columns);
    return nullptr;
  }
  out.put_blanks(columns - static_cast<std::size_t>(length));
  return out.room(static_cast<std::size_t>(length));
}

// Cuts the digits to their first `kept` (none when kept <= 0), rounded half
// away from zero. A carry out of the first digit makes them "1" and raises
// the exponent.
void round_to(exact_decimal& number, std::int64_t kept) {
  if (kept >= number.count) return;
  const bool up = kept >= 0 && number.digits[kept] >= '5';
  number.count = kept > 0 ? static_cast<int>(kept) : 0;
  if (!up) return;
  int last = number.count - 1;
  while (last >= 0 && number.digits[last] == '9') --last;
  if (last < 0) {
    number.digits[0] = '1';
    number.count = 1;
    ++number.exponent;
    return;
  }
  ++number.digits[last];
  number.count = last + 1;
}

// The digits at places [from, from + length) of the number (place 0 holds
// its first digit), with zeros outside its digits; returns the end.
char* put_places(char* at, const exact_decimal& number, std::int64_t from, std::int64_t length) {
  const std::int64_t zeros_before = from < 0 ? std::min(-from, length) : 0;
  std::memset(at, '0', static_cast<std::size_t>(zeros_before));
  at += zeros_before;
  from += zeros_before;
  length -= zeros_before;
  const std::int64_t shown = std::clamp(std::int64_t{number.count} - from, std::int64_t{0}, length);
  if (shown > 0) std::memcpy(at, number.digits + from, static_cast<std::size_t>(shown));
  std::memset(at + shown, '0', static_cast<std::size_t>(length - shown));
  return at + length;
}

// Inf, -Inf or NaN in a real's field.
void put_not_finite(record_output& out, float value, std::int32_t width) {
  const std::string_view name = std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf";
  char* at = field_room(out, static_cast<std::int64_t>(name.size()), width);
  if (at) std::memcpy(at, name.data(), name.size());
}

}  // namespace

void put_integer_field(record_output& out, std::int32_t value, std::int32_t width, std::int32_t min_digits) {
  auto magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0U - magnitude;
  char digits[decimal_text_room];
  // Zero has no digit of its own: the zeros below give it the m it asks for.
  const std::size_t count = magnitude == 0 ? 0 : static_cast<std::size_t>(unsigned_text(magnitude, digits));
  std::size_t zeros =
      static_cast<std::size_t>(min_digits) > count ? static_cast<std::size_t>(min_digits) - count : 0;
  std::size_t length = zeros + count + (value < 0 ? 1u : 0u);
  auto columns = static_cast<std::size_t>(width);
  if (length > columns) {
    std::memset(out.room(columns), '*', columns);
    return;
  }
  out.put_blanks(columns - length);
  if (value < 0) out.put("-", 1);
  if (zeros > 0) std::memset(out.room(zeros), '0', zeros);
  out.put(digits, count);
}

void put_fixed_field(record_output& out, float value, std::int32_t width, std::int32_t places) {
  if (!std::isfinite(value)) return put_not_finite(out, value, width);
  exact_decimal number;
  exact_decimal_digits(value, number);
  round_to(number, std::int64_t{number.exponent} + places);
  const bool minus = value < 0;  // -0.0 is not below zero
  const std::int64_t before = number.exponent > 0 ? number.exponent : 1;
  char* at = field_room(out, (minus ? 1 : 0) + before + 1 + places, width);
  if (!at) return;
  if (minus) *at++ = '-';
  if (number.exponent > 0)
    at = put_places(at, number, 0, before);
  else
    *at++ = '0';
  *at++ = '.';
  put_places(at, number, number.exponent, places);
}

void put_exponent_field(record_output& out, float value, std::int32_t width, std::int32_t digits) {
  if (!std::isfinite(value)) return put_not_finite(out, value, width);
  exact_decimal number;
  exact_decimal_digits(value, number);
  round_to(number, digits);
  const bool minus = value < 0;
  // "0." and the digits, then E, the sign and two digits: a float's
  // exponent lies in -44..39.
  constexpr std::int64_t around_digits = 2 + 4;
  char* at = field_room(out, (minus ? 1 : 0) + around_digits + digits, width);
  if (!at) return;
  if (minus) *at++ = '-';
  *at++ = '0';
  *at++ = '.';
  at = put_places(at, number, 0, digits);
  const int exponent = number.count == 0 ? 0 : number.exponent;
  LISTIO_ASSERT(exponent > -100 && exponent < 100);
  *at++ = 'E';
  *at++ = exponent < 0 ? '-' : '+';
  write_pair(at, static_cast<unsigned>(exponent < 0 ? -exponent : exponent));
}

void put_text_field(record_output& out, std::string_view text, std::int32_t width) {
  if (width == whole_text) return out.put(text.data(), text.size());
  const auto columns = static_cast<std::size_t>(width);
  if (text.size() >= columns) return out.put(text.data(), columns);
  out.put_blanks(columns - text.size());
  out.put(text.data(), text.size());
}

}  // namespace listio::detail
