// Conversion of list-directed value texts into integers and reals.
//
// Both conversions read the text once. Integers of up to 9 digits cannot
// leave the 32-bit range and are accumulated without checks. A real whose
// significant digits form an integer of at most 2^53 with a decimal
// exponent of at most 22 either way is the quotient or product of two exact
// doubles, so one rounded division or multiplication gives the nearest
// double (Clinger's fast path). Every other real goes to fast_float, which
// rounds exactly however many digits the text has; the texts it does not
// read as they are (a D exponent, an exponent introduced by its sign alone)
// are rebuilt on the stack first.
#include "number_input.h"

#include <fast_float/fast_float.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "characters.h"
#include "digit_text.h"

namespace listio::detail {
namespace {

// The largest finite single-precision value, written as the decimal the
// range check is defined by.
constexpr double single_limit = 3.402823466385289e38;

constexpr std::uint32_t digit_of(char c) { return static_cast<std::uint32_t>(c - '0'); }

// Value of c as a digit of any base up to 36, or 36 when it is none.
std::uint32_t digit_value(char c) {
  if (c >= '0' && c <= '9') return digit_of(c);
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A') + 10;
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a') + 10;
  return 36;
}

// The value, negated as a 32-bit integer when `negative`, without a branch:
// (v ^ m) - m is v for the mask m = 0 and its unsigned negation for m = ~0.
conversion_result store_integer(const char* stop, bool negative, std::uint32_t value, std::int32_t& out) {
  const std::uint32_t mask = 0U - static_cast<std::uint32_t>(negative);
  out = static_cast<std::int32_t>((value ^ mask) - mask);
  return {stop, error_code::none};
}

// The digits after the # of a based integer at `hash`. Base 10 keeps the
// signed range; the others fill all 32 bits.
conversion_result convert_based(const char* hash, const char* last, std::uint32_t base, bool negative,
                                std::int32_t& out) {
  if (base < 2 || base > 36) return {hash, error_code::integer_bad_base};
  const std::uint32_t limit = base == 10 ? INT32_MAX : UINT32_MAX;
  std::uint32_t value = 0;
  const char* p = hash + 1;
  for (; p != last; ++p) {
    if (*p == '#') return {p, error_code::integer_second_hash};
    const std::uint32_t digit = digit_value(*p);
    if (digit >= base) return {p, error_code::integer_bad_character};
    if (value > (limit - digit) / base) return {p, error_code::integer_out_of_range};
    value = value * base + digit;
  }
  return store_integer(p, negative, value, out);
}

constexpr char most_negative_text[] = "-2147483648";
constexpr std::ptrdiff_t most_negative_length = sizeof most_negative_text - 1;

}  // namespace

// A leading sign also applies to the based form: the digits after # give a
// 32-bit pattern and the minus sign negates it as a 32-bit integer, so
// -16#F is -15 and -16#FFFFFFFF (the pattern of -1) is 1.
conversion_result convert_integer(const char* first, const char* last, std::int32_t& out) {
  const char* p = first;
  bool negative = false;
  if (p != last && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const char* const digits_begin = p;

  // 999999999 < 2^31: the first 9 digits need no check.
  const char* const unchecked_end = last - p > 9 ? p + 9 : last;
  std::uint32_t value = 0;
  for (; p != unchecked_end && is_digit(*p); ++p) value = value * 10 + digit_of(*p);
  if (p == last) return store_integer(p, negative, value, out);

  // Further decimal digits, or the base when a # follows.
  for (; p != last; ++p) {
    const char c = *p;
    if (c == ctrl_z) break;  // end of file mark typed on the console
    if (c == '#') return convert_based(p, last, p == digits_begin ? 16 : value, negative, out);
    if (!is_digit(c)) return {p, error_code::integer_bad_character};
    const std::uint32_t digit = digit_of(c);
    if (value > (INT32_MAX - digit) / 10) {
      // Only the exact text reaches the most negative value.
      if (last - first == most_negative_length &&
          std::memcmp(first, most_negative_text, sizeof most_negative_text - 1) == 0) {
        out = INT32_MIN;
        return {last, error_code::none};
      }
      return {p, error_code::integer_out_of_range};
    }
    value = value * 10 + digit;
  }
  return store_integer(p, negative, value, out);
}

namespace {

// Decimal exponents of the leading digit beyond which the outcome is known
// without converting: every value at or above 1e310 exceeds the double
// range, every value below 1e-331 rounds to zero.
constexpr std::int64_t overflow_magnitude = 310;
constexpr std::int64_t underflow_magnitude = -330;

// Exponents are only compared with the limits above and with the length of
// the text, so an exponent text of any length saturates here instead of
// overflowing.
constexpr std::int64_t exponent_cap = 1'000'000'000'000'000LL;

// fast_float reads exponents exactly below this; larger ones are rebuilt.
constexpr std::int64_t direct_exponent_limit = 0x1000'0000;

// Powers of ten that are exact doubles.
constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Where arithmetic is carried out in a wider format (the x87 unit, in
// whatever precision the program has set it to), one operation may round
// twice: there only exact integers take the step, as in fast_float.
#if FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1
constexpr std::int64_t largest_exact_power = 22;
#else
constexpr std::int64_t largest_exact_power = 0;
#endif
constexpr std::uint64_t largest_exact_integer = std::uint64_t{1} << 53;
constexpr std::int64_t max_exact_digits = 19;  // every 19-digit integer fits 64 bits

// The parts of a text that has the form of a real.
struct real_parts {
  const char* mantissa = nullptr;  // first character after the sign
  const char* point = nullptr;     // the point, or the end of the mantissa
  const char* mantissa_end = nullptr;
  const char* end = nullptr;         // the end of the text
  std::uint64_t digits = 0;          // the mantissa digits as an integer, while digit_count <= 19
  std::int64_t digit_count = 0;      // significant digits: from the first nonzero one
  std::int64_t fraction_digits = 0;  // digits after the point
  std::int64_t exponent = 0;         // saturated at exponent_cap
  bool negative = false;
  bool plain_exponent = true;  // no exponent, or one after E or e: fast_float reads the text as it is
};

// The digits from p on, added to `digits`; returns where they end.
const char* read_digits(const char* p, const char* last, std::uint64_t& digits) {
  for (; p != last && is_digit(*p); ++p) digits = digits * 10 + digit_of(*p);  // wraps past 19 digits
  return p;
}

const char* skip_zeros(const char* p, const char* last) {
  while (p != last && *p == '0') ++p;
  return p;
}

// Reads the digits and the point of the mantissa at p; returns where it
// ends, or null when it holds no digit.
const char* parse_mantissa(const char* p, const char* last, real_parts& parts) {
  parts.mantissa = p;
  const char* const significant = skip_zeros(p, last);
  p = read_digits(significant, last, parts.digits);
  parts.point = p;
  parts.digit_count = p - significant;
  bool any_digit = p != parts.mantissa;
  if (p != last && *p == '.') {
    const char* const fraction = ++p;
    // Zeros between the point and the first nonzero digit only scale.
    const char* const rest = parts.digit_count == 0 ? skip_zeros(p, last) : p;
    p = read_digits(rest, last, parts.digits);
    parts.fraction_digits = p - fraction;
    parts.digit_count += p - rest;
    any_digit = any_digit || p != fraction;
  }
  return any_digit ? p : nullptr;
}

// Reads the mantissa and the exponent; returns null when the whole text has
// the form of a real, and otherwise where it stops having it.
const char* parse_real(const char* first, const char* last, real_parts& parts) {
  const char* p = first;
  if (p != last && (*p == '+' || *p == '-')) {
    parts.negative = *p == '-';
    ++p;
  }
  parts.end = last;
  const char* const mantissa_end = parse_mantissa(p, last, parts);
  if (mantissa_end == nullptr) return p == last || *p != '.' ? p : p + 1;
  p = parts.mantissa_end = mantissa_end;
  if (p == last) return nullptr;

  // Exponent: a letter and an optional sign, or a sign alone.
  const char c = *p;
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    parts.plain_exponent = c == 'E' || c == 'e';
    ++p;
  } else if (c != '+' && c != '-') {
    return p;
  } else {
    parts.plain_exponent = false;  // the sign below is the exponent's
  }
  bool exponent_negative = false;
  if (p != last && (*p == '+' || *p == '-')) {
    exponent_negative = *p == '-';
    ++p;
  }
  const char* const exponent_begin = p;
  std::int64_t exponent = 0;
  for (; p != last && is_digit(*p); ++p) {
    if (exponent < exponent_cap) exponent = exponent * 10 + digit_of(*p);
  }
  if (p == exponent_begin || p != last) return p;
  parts.exponent = exponent_negative ? -exponent : exponent;
  return nullptr;
}

// Significant digits kept when a long text is rebuilt. The halfway point
// between two adjacent doubles has at most 768 significant digits, so two
// numbers that share the first 800 digits and both have nonzero digits
// after them round to the same double: the rest of a longer text counts
// only as a nonzero digit or none.
constexpr std::size_t kept_digits = 800;

// The kept digits and their point, a nonzero digit for the rest, "e" and
// an exponent below direct_exponent_limit.
constexpr std::size_t rebuilt_capacity = kept_digits + 16;

// Writes ".<digits>e<magnitude>" for the digits from the first nonzero one
// at `first` to the end of the mantissa; returns the end.
char* rebuild_long(const real_parts& parts, const char* first, std::int64_t magnitude, char* out) {
  char* p = out;
  *p++ = '.';
  char* const digits_end = p + kept_digits;
  char* last_nonzero = p;
  const char* q = first;
  for (; q != parts.mantissa_end && p != digits_end; ++q) {
    if (*q == '.') continue;
    if (*q != '0') last_nonzero = p;
    *p++ = *q;
  }
  p = last_nonzero + 1;  // trailing zeros change nothing
  for (; q != parts.mantissa_end; ++q) {
    if (*q != '0' && *q != '.') {
      *p++ = '1';
      break;
    }
  }
  *p++ = 'e';
  return std::to_chars(p, out + rebuilt_capacity, magnitude).ptr;
}

// |value| of a nonzero mantissa whose leading digit is at `first`, with a
// magnitude inside the double range, as fast_float reads it: from the text
// itself when its exponent is written with E or e, and otherwise from a
// copy on the stack with the exponent rewritten.
double magnitude_of(const real_parts& parts, const char* first, std::int64_t magnitude) {
  double result = 0.0;
  const bool exponent_fits =
      parts.exponent > -direct_exponent_limit && parts.exponent < direct_exponent_limit;
  if (parts.plain_exponent && exponent_fits) {
    fast_float::from_chars(parts.mantissa, parts.end, result);
    return result;
  }
  char buffer[rebuilt_capacity];
  const auto length = static_cast<std::size_t>(parts.mantissa_end - parts.mantissa);
  if (exponent_fits && length <= kept_digits) {
    std::memcpy(buffer, parts.mantissa, length);
    buffer[length] = 'e';
    const char* end = std::to_chars(buffer + length + 1, buffer + rebuilt_capacity, parts.exponent).ptr;
    fast_float::from_chars(buffer, end, result);
  } else {
    fast_float::from_chars(buffer, rebuild_long(parts, first, magnitude, buffer), result);
  }
  return result;
}

// Nearest double to the parts through fast_float, for the texts off the
// fast path; false when it lies beyond the double range.
bool general_double(const real_parts& parts, double& value) {
  const char* first = parts.mantissa;
  while (first != parts.mantissa_end && (*first == '0' || *first == '.')) ++first;
  if (first == parts.mantissa_end) {
    value = parts.negative ? -0.0 : 0.0;  // a zero mantissa, whatever its exponent
    return true;
  }
  // The value lies in [10^(magnitude-1), 10^magnitude).
  const std::int64_t magnitude =
      parts.exponent + (first < parts.point ? parts.point - first : -(first - parts.point - 1));
  if (magnitude > overflow_magnitude) return false;
  const double result = magnitude < underflow_magnitude ? 0.0 : magnitude_of(parts, first, magnitude);
  // fast_float sets an infinity from its bits: no overflow is raised.
  if (std::isinf(result)) return false;
  value = parts.negative ? -result : result;
  return true;
}

// The magnitude, negated when `negative` by an exact multiplication instead
// of a branch.
double with_sign(double magnitude, bool negative) {
  static constexpr double signs[] = {1.0, -1.0};
  return magnitude * signs[static_cast<int>(negative)];
}

// The value digits x 10^power when one rounded operation on exact doubles
// gives its nearest double; false otherwise.
bool exact_step(std::uint64_t digits, std::int64_t power, bool negative, double& value) {
  if (digits > largest_exact_integer || power < -largest_exact_power || power > largest_exact_power)
    return false;
  const auto mantissa = static_cast<double>(digits);
  const double magnitude = power < 0 ? mantissa / exact_powers[-power] : mantissa * exact_powers[power];
  value = with_sign(magnitude, negative);
  return true;
}

// Nearest double to the value of the parts; false when it lies beyond the
// double range.
bool nearest_double(const real_parts& parts, double& value) {
  if (parts.digit_count <= max_exact_digits &&
      exact_step(parts.digits, parts.exponent - parts.fraction_digits, parts.negative, value))
    return true;
  return general_double(parts, value);
}

// The quick shapes take their digits a word at a time: the quick_reach
// bytes at p are loaded as one word with the first in its lowest byte (on
// either byte order), so its leading digits are its lowest bytes.
constexpr std::uint64_t byte_ones = 0x0101'0101'0101'0101ULL;
static_assert(quick_reach == sizeof(std::uint64_t) && quick_reach == word_digits);

constexpr std::uint32_t word_powers[word_digits + 1] = {1,       10,        100,        1'000,      10'000,
                                                        100'000, 1'000'000, 10'000'000, 100'000'000};

// The leading digits of a word: how many (0 to 8) and the number they write.
struct digit_run {
  std::uint32_t value;
  int count;
};

digit_run leading_digits(const char* p) {
  // A digit becomes its value 0 to 9. Any other byte gets its top bit set,
  // by itself or by the addition of 0x76; a carry out of that addition
  // starts only at such a byte and only reaches the bytes after it.
  const std::uint64_t x = load_bytes(reinterpret_cast<const unsigned char*>(p)) ^ ascii_zeros;
  const std::uint64_t stops = (x | (x + byte_ones * 0x76)) & (byte_ones * 0x80);
  const int count = std::countr_zero(stops) / 8;  // 8 when every byte is a digit
  // The digits move to the top bytes with zeros below them, the other bytes
  // out of the word; two shifts, as one of 64 bits is undefined.
  const int half_shift = 4 * (word_digits - count);
  std::uint64_t v = (x << half_shift) << half_shift;
  // Adjacent lanes combine in place: digit pairs in the even bytes, then
  // 4-digit groups in the even 16-bit lanes, then the 8 digits in the top
  // 32 bits. No lane overflows: 99, 9'999, 99'999'999.
  v = (v * (10 * 0x100 + 1)) >> 8;
  v = ((v & 0x00FF'00FF'00FF'00FFULL) * (100 * 0x1'0000 + 1)) >> 16;
  v = ((v & 0x0000'FFFF'0000'FFFFULL) * (10'000 * 0x1'0000'0000ULL + 1)) >> 32;
  return {static_cast<std::uint32_t>(v), count};
}

// The digits from p on, added to the unsigned `value` (which wraps when they
// are too many); returns where they end. Every word is loaded from within
// the digits or from the byte that ends them.
template <class Value>
const char* accumulate_digits(const char* p, Value& value) {
  for (;;) {
    const digit_run run = leading_digits(p);
    value = static_cast<Value>(value * word_powers[run.count] + run.value);
    p += run.count;
    if (run.count < word_digits) return p;
  }
}

// The length of a leading sign: 1 for + or -, 0 for any other byte. The
// two signs lie two apart, so one test takes both.
int sign_length(char c) { return static_cast<int>(((static_cast<unsigned>(c) - '+') & ~2U) == 0); }

}  // namespace

const char* quick_integer(const char* first, std::int32_t& out) {
  const bool negative = *first == '-';
  const char* const p = first + sign_length(*first);
  std::uint32_t value = 0;
  const char* const end = accumulate_digits(p, value);  // wraps past 9 digits, which are refused
  if (end == p || end - p > 9) return nullptr;
  store_integer(end, negative, value, out);
  return end;
}

const char* quick_real(const char* first, float& out) {
  const bool negative = *first == '-';
  const char* p = first + sign_length(*first);
  std::uint64_t digits = 0;
  const char* const mantissa = p;
  p = accumulate_digits(p, digits);  // wraps past 19 digits, which are refused
  std::int64_t digit_count = p - mantissa;
  std::int64_t fraction_digits = 0;
  if (*p == '.') {
    const char* const fraction = ++p;
    p = accumulate_digits(p, digits);
    fraction_digits = p - fraction;
    digit_count += fraction_digits;
  }
  if (digit_count == 0 || digit_count > max_exact_digits) return nullptr;
  std::int64_t exponent = 0;
  if (*p == 'E' || *p == 'e') {
    ++p;
    const bool exponent_negative = *p == '-';
    p += sign_length(*p);
    const char* const exponent_digits = p;
    std::uint64_t magnitude = 0;
    p = accumulate_digits(p, magnitude);
    if (p == exponent_digits || p - exponent_digits > 4) return nullptr;
    exponent =
        exponent_negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  }
  double value = 0.0;
  if (!exact_step(digits, exponent - fraction_digits, negative, value) || std::fabs(value) > single_limit)
    return nullptr;
  out = static_cast<float>(value);
  return p;
}

conversion_result convert_real(const char* first, const char* last, float& out) {
  real_parts parts;
  if (const char* stop = parse_real(first, last, parts)) return {stop, error_code::real_bad_text};
  double value = 0.0;
  if (!nearest_double(parts, value)) return {last, error_code::real_out_of_range};
  // A comparison, not a narrowing, decides the single-precision range, so
  // no overflow is ever computed.
  if (std::fabs(value) > single_limit) return {last, error_code::real_beyond_single};
  out = static_cast<float>(value);
  return {last, error_code::none};
}

}  // namespace listio::detail
