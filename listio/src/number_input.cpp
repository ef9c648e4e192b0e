#include "number_input.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <system_error>

namespace listio::detail {

namespace {

constexpr int kIntegerTooLarge = 6100;
constexpr int kBadIntegerCharacter = 6101;
constexpr int kBeyondDouble = 6102;
constexpr int kNotAReal = 6103;
constexpr int kBeyondSingle = 6104;
constexpr int kSecondHash = 6302;
constexpr int kBadBase = 6303;

constexpr char kCtrlZ = 26;

// The largest finite single-precision value, written as the decimal the
// range check is defined by.
constexpr double kSingleLimit = 3.402823466385289e38;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Value of c as a digit of any base up to 36, or 36 when it is none.
unsigned digit_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A') + 10;
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 10;
  return 36;
}

}  // namespace

// A leading sign also applies to the based form: the digits after # give a
// 32-bit pattern and the minus sign negates it as a 32-bit integer, so
// -16#F is -15 and -16#FFFFFFFF (the pattern of -1) is 1.
int convert_integer(std::string_view text, std::int32_t& out) {
  if (text == "-2147483648") {
    out = INT32_MIN;
    return 0;
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // Decimal digits: the value itself, or the base when a # follows.
  const std::size_t digits_begin = i;
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == kCtrlZ) break;  // end of file mark typed on the console
    if (c == '#') break;
    if (!is_digit(c)) return kBadIntegerCharacter;
    const auto digit = static_cast<std::uint32_t>(c - '0');
    if (value > (INT32_MAX - digit) / 10) return kIntegerTooLarge;
    value = value * 10 + digit;
  }

  if (i < text.size() && text[i] == '#') {
    const std::uint32_t base = i == digits_begin ? 16 : value;
    if (base < 2 || base > 36) return kBadBase;
    // Base 10 keeps the signed range; the others fill all 32 bits.
    const std::uint32_t limit = base == 10 ? INT32_MAX : UINT32_MAX;
    value = 0;
    for (++i; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '#') return kSecondHash;
      const unsigned digit = digit_value(c);
      if (digit >= base) return kBadIntegerCharacter;
      if (value > (limit - digit) / base) return kIntegerTooLarge;
      value = value * base + digit;
    }
  }

  // Unsigned negation wraps, which is the 32-bit negation described above.
  out = static_cast<std::int32_t>(negative ? 0u - value : value);
  return 0;
}

namespace {

// Decimal exponents of the leading digit beyond which the outcome is known
// without converting: every value at or above 1e309 exceeds the double
// range, every value below 1e-330 rounds to zero.
constexpr long long kOverflowMagnitude = 310;
constexpr long long kUnderflowMagnitude = -330;

// Exponents are only compared with the limits above, so an exponent text
// of any length saturates here instead of overflowing.
constexpr long long kExponentCap = 1'000'000'000'000'000LL;

// Texts whose significant digits fit are rebuilt on the stack; longer ones
// reuse one growing buffer per thread.
constexpr std::size_t kStackDigits = 40;

// Powers of ten that are exact doubles.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr long long kLargestExactPower = 22;
constexpr std::uint64_t kLargestExactInteger = std::uint64_t{1} << 53;

// The parts of a text that has the form of a real.
struct RealParts {
  bool negative = false;
  std::size_t point = 0;   // position of the point, or the end of the mantissa
  std::size_t first = std::string_view::npos;  // first nonzero digit
  std::size_t last = 0;    // last nonzero digit
  std::uint64_t leading = 0;  // the mantissa digits as an integer, while they fit
  std::size_t leading_digits = 0;  // digits in `leading` from the first nonzero one
  std::size_t fraction_digits = 0;
  long long exponent = 0;
};

bool parse_real(std::string_view text, RealParts& parts) {
  const std::size_t size = text.size();
  std::size_t i = 0;
  if (i < size && (text[i] == '+' || text[i] == '-')) {
    parts.negative = text[i] == '-';
    ++i;
  }

  // Mantissa: digits with at most one point.
  bool has_point = false;
  std::size_t digits = 0;
  for (; i < size; ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      ++digits;
      if (has_point) ++parts.fraction_digits;
      if (c != '0') {
        if (parts.first == std::string_view::npos) parts.first = i;
        parts.last = i;
      }
      if (parts.first != std::string_view::npos && parts.leading_digits++ < 19) {
        parts.leading = parts.leading * 10 + static_cast<std::uint64_t>(c - '0');
      }
    } else if (c == '.' && !has_point) {
      has_point = true;
      parts.point = i;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (!has_point) parts.point = i;

  // Exponent: a letter and an optional sign, or a sign alone.
  if (i == size) return true;
  char c = text[i];
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++i;
    if (i < size) c = text[i];
  }
  bool exponent_negative = false;
  if (i < size && (c == '+' || c == '-')) {
    exponent_negative = c == '-';
    ++i;
  }
  const std::size_t exponent_begin = i;
  long long exponent = 0;
  for (; i < size && is_digit(text[i]); ++i) {
    if (exponent < kExponentCap) exponent = exponent * 10 + (text[i] - '0');
  }
  if (i == exponent_begin || i != size) return false;
  parts.exponent = exponent_negative ? -exponent : exponent;
  return true;
}

// Nearest double to the nonzero value of the parts; false when it lies
// beyond the double range.
bool nearest_double(std::string_view text, const RealParts& parts, double& value) {
  // Few digits and a small exponent: both factors are exact doubles, so
  // one rounded multiplication or division gives the nearest value.
  const long long power = parts.exponent - static_cast<long long>(parts.fraction_digits);
  if (parts.leading_digits <= 19 && parts.leading <= kLargestExactInteger &&
      power >= -kLargestExactPower && power <= kLargestExactPower) {
    const auto mantissa = static_cast<double>(parts.leading);
    value = power < 0 ? mantissa / kExactPowers[-power] : mantissa * kExactPowers[power];
    if (parts.negative) value = -value;
    return true;
  }

  // Position of a digit relative to the point, counted in digits.
  auto offset = [&parts](std::size_t position) {
    return static_cast<long long>(position) - static_cast<long long>(parts.point) -
           (position > parts.point ? 1 : 0);
  };
  // The value lies in [10^(magnitude-1), 10^magnitude).
  const long long magnitude = parts.exponent - offset(parts.first);
  if (magnitude > kOverflowMagnitude) return false;
  if (magnitude < kUnderflowMagnitude) {
    value = parts.negative ? -0.0 : 0.0;
    return true;
  }

  // Rebuild the number as [-]digits e scale, the significant digits read
  // as an integer, for std::from_chars, which rounds exactly.
  const long long scale = parts.exponent - offset(parts.last) - 1;
  const std::size_t needed = parts.last - parts.first + 24;
  char stack_buffer[kStackDigits + 24];
  char* buffer = stack_buffer;
  if (needed > sizeof stack_buffer) {
    thread_local std::string long_buffer;
    if (long_buffer.size() < needed) long_buffer.resize(needed);
    buffer = long_buffer.data();
  }
  char* p = buffer;
  if (parts.negative) *p++ = '-';
  for (std::size_t k = parts.first; k <= parts.last; ++k) {
    if (text[k] != '.') *p++ = text[k];
  }
  *p++ = 'e';
  p = std::to_chars(p, buffer + needed, scale).ptr;

  const auto result = std::from_chars(buffer, p, value);
  if (result.ec == std::errc::result_out_of_range) {
    if (magnitude > 0) return false;
    value = parts.negative ? -0.0 : 0.0;
  }
  return true;
}

}  // namespace

int convert_real(std::string_view text, float& out) {
  RealParts parts;
  if (!parse_real(text, parts)) return kNotAReal;
  if (parts.first == std::string_view::npos) {
    out = parts.negative ? -0.0f : 0.0f;
    return 0;
  }
  double value = 0.0;
  if (!nearest_double(text, parts, value)) return kBeyondDouble;
  // A comparison, not a narrowing, decides the single-precision range, so
  // no overflow is ever computed.
  if (std::fabs(value) > kSingleLimit) return kBeyondSingle;
  out = static_cast<float>(value);
  return 0;
}

}  // namespace listio::detail
