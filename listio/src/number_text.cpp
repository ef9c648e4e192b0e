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
// A real shown in the fixed form, 1 <= |v| < 10^7 with E digits before the
// point, takes a shorter way: v x 10^(7-E) is exact in a double (v is a
// 24-bit mantissa times 2^x with x >= -23, and 5^(7-E) <= 5^6 < 2^14, so the
// product needs at most 38 bits above its lowest one), and so is the same
// plus 0.5 (below 2^24 with at most 23 places: 47 bits); truncating it
// rounds the exact value half up. From 10^7 on every float is a whole
// number, whose digits are rounded half up in 64-bit integers.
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

constexpr std::array<power_of_five, max_scale + 1> make_powers_of_five() {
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

// 10^k, exact doubles, for the scaling of the fixed form.
constexpr std::array<double, real_significant_digits + 1> double_powers = [] {
  std::array<double, real_significant_digits + 1> powers{};
  for (std::size_t k = 0; k < powers.size(); ++k)
    powers[k] = static_cast<double>(power_of_ten(static_cast<int>(k)));
  return powers;
}();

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

// The digits rounded from the leading ones, and the exponent before and
// after the carry that makes them a power of ten.
real_digits rounded(std::uint32_t digits, int decimal_exponent, real_digits& result) {
  result.form_exponent = decimal_exponent;
  if (digits == real_digit_scale) {
    digits = real_digit_scale / 10;
    ++decimal_exponent;
  }
  result.digits = digits;
  result.exponent = decimal_exponent;
  return result;
}

// The largest decimal exponent of a whole number that digits_from_one takes:
// 10^18 < 2^63, so adding half of 10^11 cannot wrap.
constexpr int digits_from_one_exponent = 18;

constexpr std::array<std::uint64_t, digits_from_one_exponent + 1> whole_powers = [] {
  std::array<std::uint64_t, digits_from_one_exponent + 1> powers{};
  for (std::size_t k = 0; k < powers.size(); ++k) powers[k] = power_of_ten(static_cast<int>(k));
  return powers;
}();

// The digits of a real with 1 <= |value| < 10^digits_from_one_exponent, the
// decimal exponent from the binary one and one comparison: below 10^7 from
// one exact product, above from the whole number (see above).
real_digits digits_from_one(float value, float magnitude) {
  const auto biased = static_cast<int>((std::bit_cast<std::uint32_t>(magnitude) >> 23) & 0xFF);
  const int top = biased - 126;  // 2^(top-1) <= |value| < 2^top
  int decimal_exponent = (((top - 1) * 78913) >> 18) + 1;
  real_digits result;
  result.negative = value < 0;
  const double exact = magnitude;
  if (exact >= static_cast<double>(whole_powers[static_cast<std::size_t>(decimal_exponent)]))
    ++decimal_exponent;
  if (decimal_exponent <= fixed_form_largest_exponent) {
    const auto scale = static_cast<std::size_t>(real_significant_digits - decimal_exponent);
    const double raised_by_half = exact * double_powers[scale] + 0.5;  // exact: truncating rounds half up
    return rounded(static_cast<std::uint32_t>(raised_by_half), decimal_exponent, result);
  }
  const std::uint64_t unit =
      whole_powers[static_cast<std::size_t>(decimal_exponent - real_significant_digits)];
  const auto whole = static_cast<std::uint64_t>(magnitude);
  return rounded(static_cast<std::uint32_t>((whole + unit / 2) / unit), decimal_exponent, result);
}

int copy_text(const char* text, int length, char* out) {
  std::memcpy(out, text, static_cast<std::size_t>(length));
  return length;
}

// A whole number below real_digit_scale is its own significant digits: its
// digits, a point and real_fraction_digits zeros, without rounding.
char* whole_number_ending_at(std::uint32_t whole, bool negative, char* end) {
  const std::uint64_t digits = eight_digits(whole);
  const int count = significant_digits(digits);  // whole > 0
  char* const point = end - 1 - real_fraction_digits;
  char* start = point - count;
  // The bytes after the digits are overwritten next.
  store_bytes(start, digits >> (8 * (word_digits - count)));
  static_assert(1 + real_fraction_digits <= word_digits &&
                    word_digits - 1 - real_fraction_digits <= real_text_overshoot,
                "the point and the zeros after it are one word, which ends within the overshoot");
  store_bytes(point, (ascii_zeros & ~std::uint64_t{0xFF}) | '.');
  if (negative) *--start = '-';
  return start;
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

  // 2^(top-1) <= |value| < 2^top, so the decimal exponent is either
  // floor((top-1)*log10 2) + 1 or one more; the multiplier is exact for
  // the whole float range.
  const int top = exponent + static_cast<int>(std::bit_width(mantissa));
  int decimal_exponent = (((top - 1) * 78913) >> 18) + 1;

  std::uint64_t leading = scaled_floor(mantissa, exponent, leading_digits - decimal_exponent);
  if (leading >= leading_scale) {
    leading /= 10;
    ++decimal_exponent;
  }
  return rounded(static_cast<std::uint32_t>((leading / rounding_divisor + 5) / 10), decimal_exponent, result);
}

int layout_real(const real_digits& number, char* out) {
  char* p = out;
  if (number.negative) *p++ = '-';
  // The digits and a zero, in the order they are shown: the first word of
  // either form.
  static_assert(power_of_ten(real_significant_digits + 1) <= word_digit_scale,
                "the digits and a zero fill a word");
  const std::uint64_t digits = eight_digits(number.digits * 10);
  if (fixed_form(number)) {
    // A carry makes one digit more before the point only for a value just
    // below real_digit_scale, where floats are integers.
    // The digits before the point, the point, then the rest of the digits
    // and enough zeros for the places after it: two words.
    static_assert(fixed_form_largest_exponent + 1 <= word_digits && real_fraction_digits <= word_digits,
                  "the digits before the point, with a carry, and the places after it are a word each");
    const int before = number.exponent;
    const std::uint64_t after =
        ((digits >> (8 * before - 8)) >> 8) | (ascii_zeros << (64 - 8 * before));  // defined up to 8
    store_bytes(p, digits);
    p[before] = '.';
    store_bytes(p + before + 1, after);
    return layout_length(number);
  }
  // The first digit, the point and the places after it, as one word.
  static_assert(2 + real_fraction_digits <= word_digits,
                "the first digit, the point and the places fill a word");
  store_bytes(p, (digits & 0xFF) | (std::uint64_t{'.'} << 8) | ((digits >> 8) << 16));
  char* const exponent = p + 2 + real_fraction_digits;
  exponent[0] = 'E';
  int shown = number.digits == 0 ? 0 : number.exponent - 1;  // -45..38 for floats
  exponent[1] = shown < 0 ? '-' : '+';
  if (shown < 0) shown = -shown;
  write_pair(exponent + 2, static_cast<unsigned>(shown));
  return layout_length(number);
}

char* real_text_ending_at(float value, char* end) {
  const float magnitude = std::fabs(value);
  if (magnitude >= 1.0F && magnitude < static_cast<float>(real_digit_scale)) {
    const auto whole = static_cast<std::uint32_t>(magnitude);
    if (static_cast<float>(whole) == magnitude) return whole_number_ending_at(whole, value < 0, end);
  }
  const bool from_one =
      magnitude >= 1.0F && magnitude < static_cast<float>(whole_powers[digits_from_one_exponent]);
  const real_digits digits = from_one ? digits_from_one(value, magnitude) : decimal_digits(value);
  char* start = end - layout_length(digits);
  layout_real(digits, start);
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
