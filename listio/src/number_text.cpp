// Text of numbers in output records.
//
// A real is printed in two steps: decimal_digits finds its significant
// digits (real_significant_digits of them) and decimal exponent,
// layout_real writes them in the fixed or the exponent form. The digits come
// from the exact decimal value rounded half up, so ties go away from zero
// and the text cannot come from a correctly rounded conversion such as
// printf or to_chars.
//
// The rule as documented rounds the exact value to 17 digits first and the
// result to 7. Rounding straight from the exact value to 7 gives the same
// text for every float, so that is what is done here. The two roundings
// could differ only where the first one carries into the 8th digit or
// beyond: when the exact digits 8 to 17 are 4999999999 and the 18th is 5 or
// more (the 8th digit would become 5 and round up), or when the first 17
// digits are all 9 (the carry makes a power of ten whose exponent would
// choose the form). No finite float has either digit pattern:
// tools/real_text_exhaustive holds every one of them against the model in
// tests/reference, which rounds twice as documented.
//
// The leading digits, one more than the significant ones, are taken from
// the first 18 of the exact value, which are obtained exactly with a product
// of at most three 64-bit words and a shift, or for values of 10^18 and more
// with a 128-bit by 64-bit division. No heap and no tables bigger than the
// powers of five.
//
// A real placed at a field's end with 1 <= |v| < 2^32 takes a shorter way:
// the digit count E of its 32-bit whole part chooses the form, and its
// digits are the truncation of v x 10^(7-E) + 0.5 in doubles, which rounds
// the exact value half up. Below 10^7 that is exact: v is a 24-bit mantissa
// times 2^x with x >= -23, and 5^(7-E) <= 5^6 < 2^14, so the product needs
// at most 38 bits above its lowest one, and the sum (below 2^24 with at most
// 23 places) 47. From 10^7 on v is a whole number, and 10^(7-E) is taken
// as the double just above it: the product and the sum then lie within
// 2^-27 of t = v / 10^(E-7) + 0.5, and never below t when t is whole (v /
// 10^(E-7) is then a half, which is a double, and rounding keeps the
// order); otherwise t is a multiple of 10^(7-E) >= 10^-3 away from the
// whole numbers around it, so the truncation is that of t either way.
#include "number_text.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "compiler.h"
#include "digit_text.h"
#include "wide_arithmetic.h"

namespace listio::detail {
namespace {

static_assert(power_of_ten(word_digits) == word_digit_scale);

// 5^p for 0 <= p <= 62 as three 64-bit words, least significant first.
// 5^62 < 2^144, and 62 is the largest scale the smallest subnormal needs.
constexpr int max_scale = 62;
struct power_of_five {
  std::uint64_t word[3];
};

consteval std::array<power_of_five, max_scale + 1> make_powers_of_five() {
  std::array<power_of_five, max_scale + 1> powers{};
  power_of_five value{{1, 0, 0}};
  for (auto& power : powers) {
    power = value;
    std::uint64_t carry = 0;
    for (auto& word : value.word) {
      const uint128 product = multiply_64x64(word, 5);
      word = product.low + carry;
      carry = product.high + (word < carry ? 1 : 0);
    }
  }
  return powers;
}

constexpr std::array<power_of_five, max_scale + 1> powers_of_five = make_powers_of_five();

// The largest scale whose power of five times a 24-bit mantissa fits a
// word: 5^17 < 2^40.
constexpr int one_word_scale = 17;

// The exact value is scaled to its first leading_digits digits, truncated;
// the significant digits are rounded from them at the next digit, which
// takes the leading digits down to one more than the significant ones.
constexpr int leading_digits = 18;
constexpr std::uint64_t leading_scale = power_of_ten(leading_digits);
constexpr std::uint64_t rounding_divisor = power_of_ten(leading_digits - real_significant_digits - 1);
static_assert(real_significant_digits + 1 < leading_digits, "the leading digits hold the rounding digit");

// floor(mantissa * 5^scale / 2^right) for 18 <= scale <= 62 and right > 0:
// the product takes three words, of which the shift keeps one.
LISTIO_NOINLINE std::uint64_t shifted_product(std::uint32_t mantissa, const power_of_five& power, int right) {
  const uint128 p0 = multiply_64x64(mantissa, power.word[0]);
  uint128 p1 = multiply_64x64(mantissa, power.word[1]);
  p1.low += p0.high;
  p1.high += p1.low < p0.high ? 1 : 0;
  const std::uint64_t r2 = p1.high + mantissa * power.word[2];
  // The result is below 2^64: for a shift of less than 64 bits the top word
  // is zero, for more the bottom word is shifted out.
  if (right < 64) return shift_right(uint128{p1.low, p0.low}, right).low;
  return shift_right(uint128{r2, p1.low}, right - 64).low;
}

// floor(mantissa * 2^exponent / 10^-scale) for scale < 0: the value is an
// integer of 10^18 or more (exponent >= -scale); dividing by 10^n is
// dividing by 2^n, which is a shift, and 5^n.
LISTIO_NOINLINE std::uint64_t divided_integer(std::uint32_t mantissa, int exponent, int scale) {
  const std::uint64_t divisor = powers_of_five[static_cast<std::size_t>(-scale)].word[0];
  return divide_128_by_64(shift_left(uint128{0, mantissa}, exponent + scale), divisor);
}

// floor(mantissa * 2^exponent * 10^scale), known to lie below 10^19.
std::uint64_t scaled_floor(std::uint32_t mantissa, int exponent, int scale) {
  if (scale < 0) return divided_integer(mantissa, exponent, scale);
  const power_of_five& power = powers_of_five[static_cast<std::size_t>(scale)];
  const int shift = exponent + scale;  // mantissa * 5^scale * 2^shift
  if (shift >= 0) {
    // The result is below 2^64, so 5^scale fits one word.
    return (static_cast<std::uint64_t>(mantissa) * power.word[0]) << shift;
  }
  if (scale <= one_word_scale) return (static_cast<std::uint64_t>(mantissa) * power.word[0]) >> -shift;
  // Over the float range the shift stays within 1..94 bits.
  return shifted_product(mantissa, power, -shift);
}

// Rounded digits that reached real_digit_scale are a power of ten of one
// more digit.
std::uint32_t carried(std::uint32_t digits, int& exponent) {
  if (digits != real_digit_scale) return digits;
  ++exponent;
  return real_digit_scale / 10;
}

// The digits rounded from the leading ones, and the exponent before and
// after the carry that makes them a power of ten.
real_digits rounded(std::uint32_t digits, int decimal_exponent, real_digits& result) {
  result.form_exponent = decimal_exponent;
  result.digits = carried(digits, decimal_exponent);
  result.exponent = decimal_exponent;
  return result;
}

// For 2^(top-1) <= x < 2^top the decimal exponent of x is this estimate or
// one more; the multiplier is exact for the whole float range.
int decimal_exponent_estimate(int top) { return (((top - 1) * 78913) >> 18) + 1; }

// The reals whose text is made from their whole part: 1 <= |v| < 2^32,
// whose whole part is a 32-bit word of at most whole_part_digits digits
// (real_text_ending_at tells them by their binary exponent).
constexpr int whole_part_digits = std::numeric_limits<std::uint32_t>::digits10 + 1;
constexpr int largest_dropped_digits = whole_part_digits - real_significant_digits;

// The digit count of a whole number x of 32 bits, 2^b <= x < 2^(b+1), is
// (x + step) >> 32 with the b-th step: the digit count of 2^b times 2^32,
// and 2^32 - 10^d on top when 10^d, d that count, lies in the range, so
// that the sum carries one more from 10^d on.
consteval std::array<std::uint64_t, 32> make_digit_count_steps() {
  std::array<std::uint64_t, 32> steps{};
  for (std::size_t b = 0; b < steps.size(); ++b) {
    std::uint64_t count = 0;
    for (std::uint64_t power = std::uint64_t{1} << b; power > 0; power /= 10) ++count;
    const std::uint64_t next_power = power_of_ten(static_cast<int>(count));
    steps[b] =
        (count << 32) + (next_power < (std::uint64_t{2} << b) ? (std::uint64_t{1} << 32) - next_power : 0);
  }
  return steps;
}

// The scale that takes a real of k whole digits to its significant digits,
// 10^(real_significant_digits - k): exact for k <= real_significant_digits,
// the double nearest it above that.
consteval std::array<double, whole_part_digits + 1> make_digit_scales() {
  std::array<double, whole_part_digits + 1> scales{};
  for (int k = 0; k <= whole_part_digits; ++k) {
    scales[static_cast<std::size_t>(k)] =
        k <= real_significant_digits ? static_cast<double>(power_of_ten(real_significant_digits - k))
                                     : 1.0 / static_cast<double>(power_of_ten(k - real_significant_digits));
  }
  return scales;
}

// The fixed form of digits with `before` of them before the point
// (1..fixed_form_largest_exponent, or one more after a carry), the places
// after it filled with zeros; returns where it starts.
char* fixed_text_ending_at(std::uint32_t digits, int before, char* end) {
  LISTIO_ASSERT(before >= 1 && before <= fixed_form_largest_exponent + 1);
  static_assert(power_of_ten(real_significant_digits + 1) <= word_digit_scale &&
                    fixed_form_largest_exponent + 1 <= word_digits && 1 + real_fraction_digits <= word_digits,
                "the digits and a zero fill a word, as do the point and the places");
  const std::uint64_t shown = eight_digits(digits * 10);  // the digits and a zero
  char* const point = end - 1 - real_fraction_digits;
  char* const start = point - before;
  store_bytes(start, shown);  // the digits, of which those after the point are overwritten next
  // From the last digit before the point on: the digits after it, then
  // zeros where the shift brought in zero bytes (digits keep their bits
  // under the zeros' mask); the point then takes the place of that digit.
  static_assert(word_digits - 1 - real_fraction_digits <= real_text_overshoot,
                "the places end within the overshoot");
  store_bytes(point, (shown >> (8 * before - 8)) | ascii_zeros);
  *point = '.';
  return start;
}

// "E-99" to "E+99": the ends of the exponent form, from the shown exponent
// -max_shown_exponent up.
constexpr int max_shown_exponent = 99;
consteval std::array<std::array<char, 4>, 2 * max_shown_exponent + 1> make_exponent_ends() {
  std::array<std::array<char, 4>, 2 * max_shown_exponent + 1> ends{};
  for (int shown = -max_shown_exponent; shown <= max_shown_exponent; ++shown) {
    const int magnitude = shown < 0 ? -shown : shown;
    const int index = shown + max_shown_exponent;
    ends[static_cast<std::size_t>(index)] = {'E', shown < 0 ? '-' : '+',
                                             static_cast<char>('0' + magnitude / 10),
                                             static_cast<char>('0' + magnitude % 10)};
  }
  return ends;
}

// The tables of the short way, in one object, which one address reaches.
struct short_way_tables {
  std::array<std::uint64_t, 32> digit_count_steps;
  std::array<double, whole_part_digits + 1> digit_scales;
  std::array<std::array<char, 4>, 2 * max_shown_exponent + 1> exponent_ends;
};
constexpr short_way_tables short_way{make_digit_count_steps(), make_digit_scales(), make_exponent_ends()};

// The decimal digits of a whole number 1 <= whole < 2^32 whose highest one
// is bit `highest`.
constexpr std::size_t whole_digit_count(std::uint32_t whole, std::size_t highest) {
  return static_cast<std::size_t>((whole + short_way.digit_count_steps[highest]) >> 32);
}

// Within the range of one step the count grows with x, by one at most: it
// is exact when it is at both ends of every range and on both sides of
// every power of ten.
consteval bool digit_counts_exact() {
  const auto exact = [](std::uint32_t x) {
    int count = 0;
    for (std::uint32_t rest = x; rest > 0; rest /= 10) ++count;
    const auto highest = static_cast<std::size_t>(std::bit_width(x)) - 1;
    return whole_digit_count(x, highest) == static_cast<std::size_t>(count);
  };
  for (int b = 0; b < 32; ++b) {
    const std::uint32_t low = std::uint32_t{1} << b;
    if (!exact(low) || !exact(low + (low - 1))) return false;
  }
  for (int d = 1; d < whole_part_digits; ++d) {
    const auto power = static_cast<std::uint32_t>(power_of_ten(d));
    if (!exact(power - 1) || !exact(power)) return false;
  }
  return true;
}
static_assert(digit_counts_exact());

// Whether each inexact scale lies above 10^-k by less than 2^-52 of it: the
// double is mantissa / 2^scale_bits, and mantissa x 10^k / 2^scale_bits is
// compared with 1 exactly.
consteval bool inexact_scales_just_above() {
  constexpr int fraction_bits = std::numeric_limits<double>::digits - 1;
  constexpr int exponent_bias = std::numeric_limits<double>::max_exponent - 1;
  for (int k = 1; k <= largest_dropped_digits; ++k) {
    const int count = real_significant_digits + k;
    const auto bits = std::bit_cast<std::uint64_t>(short_way.digit_scales[static_cast<std::size_t>(count)]);
    const std::uint64_t mantissa =
        (bits & ((std::uint64_t{1} << fraction_bits) - 1)) | (std::uint64_t{1} << fraction_bits);
    const int scale_bits = exponent_bias + fraction_bits - static_cast<int>(bits >> fraction_bits);
    const std::uint64_t one = std::uint64_t{1} << scale_bits;
    const std::uint64_t scaled = mantissa * power_of_ten(k);  // below 2^64 for these k
    if (scaled < one || scaled - one >= one >> fraction_bits) return false;
  }
  return true;
}
static_assert(inexact_scales_just_above());

// The exponent form of digits whose exponent is shown as `shown`
// (-99..99); returns where it starts.
char* exponent_text_ending_at(std::uint32_t digits, int shown, char* end) {
  LISTIO_ASSERT(shown >= -max_shown_exponent && shown <= max_shown_exponent);
  static_assert(real_significant_digits < word_digits && 2 + real_fraction_digits == word_digits,
                "a zero and the digits fill a word, as do the first digit, the point and the places");
  const std::uint64_t leading = eight_digits(digits);  // a zero, then the digits
  char* const start = end - exponent_form_length;
  // The zero gives way to the first digit, the first digit to the point.
  store_bytes(start,
              (leading & ~std::uint64_t{0xFFFF}) | ((leading >> 8) & 0xFF) | (std::uint64_t{'.'} << 8));
  const auto& ends = short_way.exponent_ends;
  static_assert(word_digits + sizeof ends[0] == exponent_form_length);
  const auto* const from_zero = ends.data() + max_shown_exponent;  // "E+00"
  std::memcpy(start + word_digits, from_zero[shown].data(), sizeof ends[0]);
  return start;
}

// The text of a real outside 1 <= |value| < 2^32,
// ending at `end`.
LISTIO_NOINLINE char* laid_out_ending_at(float value, char* end) {
  const real_digits digits = decimal_digits(value);
  char* const start = end - layout_length(digits);
  layout_real(digits, start);
  return start;
}

int copy_text(const char* text, int length, char* out) {
  std::memcpy(out, text, static_cast<std::size_t>(length));
  return length;
}

}  // namespace

static_assert(1 + decimal_text_room <= layout_room, "a sign and the digits are within the room");

int integer_text(std::int32_t value, char* out) {
  auto magnitude = static_cast<std::uint32_t>(value);
  char* p = out;
  if (value < 0) {
    magnitude = 0U - magnitude;  // well defined for INT32_MIN too
    *p++ = '-';
  }
  return static_cast<int>(p - out) + unsigned_text(magnitude, p);
}

real_digits decimal_digits(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const auto biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  real_digits result;
  if (biased == 0 && fraction == 0) return result;
  result.negative = (bits >> 31) != 0;

  // |value| = mantissa * 2^exponent exactly.
  const std::uint32_t mantissa = biased == 0 ? fraction : (fraction | 0x800000);
  const int exponent = biased == 0 ? -149 : biased - 150;

  // 2^(top-1) <= |value| < 2^top
  const int top = exponent + static_cast<int>(std::bit_width(mantissa));
  int decimal_exponent = decimal_exponent_estimate(top);

  std::uint64_t leading = scaled_floor(mantissa, exponent, leading_digits - decimal_exponent);
  if (leading >= leading_scale) {
    leading /= 10;
    ++decimal_exponent;
  }
  return rounded(static_cast<std::uint32_t>((leading / rounding_divisor + 5) / 10), decimal_exponent, result);
}

int layout_real(const real_digits& number, char* out) {
  const int length = layout_length(number);
  char* const end = out + length;
  const int shown = number.digits == 0 ? 0 : number.exponent - 1;  // -45..38 for floats
  char* const start = fixed_form(number) ? fixed_text_ending_at(number.digits, number.exponent, end)
                                         : exponent_text_ending_at(number.digits, shown, end);
  if (number.negative) start[-1] = '-';
  return length;
}

// From 1 to 2^32 the digits come from the whole part, the form from its
// digit count.
char* real_text_ending_at(float value, char* end) {
  // 1 <= |value| < 2^32 when the binary exponent lies in 0..31 (those of
  // infinities and NaNs lie above); it is then the bit index of the highest
  // one of the whole part.
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::size_t highest = ((bits << 1) >> 24) - 127U;  // the sign shifted out; wraps below 0
  if (highest >= std::numeric_limits<std::uint32_t>::digits) return laid_out_ending_at(value, end);
  const float magnitude = std::fabs(value);
  const auto whole = static_cast<std::uint32_t>(magnitude);
  const std::size_t count = whole_digit_count(whole, highest);
  const double scale = short_way.digit_scales[count];
  int before = static_cast<int>(count);
  const bool fixed = before <= fixed_form_largest_exponent;                    // chosen before a carry
  const double raised_by_half = static_cast<double>(magnitude) * scale + 0.5;  // truncating rounds half up
  const std::uint32_t digits = carried(static_cast<std::uint32_t>(raised_by_half), before);
  char* start =
      fixed ? fixed_text_ending_at(digits, before, end) : exponent_text_ending_at(digits, before - 1, end);
  if ((bits >> 31) != 0) *--start = '-';
  return start;
}

int real_text(float value, char* out) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  if ((bits & 0x7F800000) == 0x7F800000) {
    // Never written by the programs; kept readable and within the field.
    static_assert(sizeof "-Infinity" - 1 <= real_text_capacity);
    if ((bits & 0x7FFFFF) != 0) return copy_text("NaN", 3, out);
    return (bits >> 31) != 0 ? copy_text("-Infinity", 9, out) : copy_text("Infinity", 8, out);
  }
  return layout_real(decimal_digits(value), out);
}

}  // namespace listio::detail
