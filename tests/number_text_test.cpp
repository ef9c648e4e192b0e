// Integer and real texts of list-directed output.
#include "number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "digit_text.h"
#include "reference/real_text_reference.h"
#include "wide_arithmetic.h"

namespace {

using listio::detail::decimal_digits;
using listio::detail::integer_text;
using listio::detail::integer_text_capacity;
using listio::detail::layout_real;
using listio::detail::layout_room;
using listio::detail::real_digits;
using listio::detail::real_text;
using listio::detail::real_text_capacity;
using listio::detail::uint128;
using listio::detail::unsigned_text;

constexpr char untouched = '#';

// The text, after checking that nothing was written past the capacity.
std::string real_string(float value) {
  char buffer[64];
  std::memset(buffer, untouched, sizeof buffer);
  const int length = real_text(value, buffer);
  EXPECT_GT(length, 0);
  EXPECT_LE(length, real_text_capacity);
  for (int i = layout_room; i < static_cast<int>(sizeof buffer); ++i) {
    EXPECT_EQ(buffer[i], untouched) << "written past the scratch block at " << i;
  }
  return std::string(buffer, static_cast<std::size_t>(length < 0 ? 0 : length));
}

std::string integer_string(std::int32_t value) {
  char buffer[64];
  std::memset(buffer, untouched, sizeof buffer);
  const int length = integer_text(value, buffer);
  EXPECT_LE(length, integer_text_capacity);
  EXPECT_EQ(buffer[layout_room], untouched);
  return std::string(buffer, static_cast<std::size_t>(length < 0 ? 0 : length));
}

std::string unsigned_string(std::uint64_t value) {
  char buffer[64];
  std::memset(buffer, untouched, sizeof buffer);
  const int length = unsigned_text(value, buffer);
  for (int i = layout_room; i < static_cast<int>(sizeof buffer); ++i) {
    EXPECT_EQ(buffer[i], untouched) << "written past the room at " << i;
  }
  return std::string(buffer, static_cast<std::size_t>(length < 0 ? 0 : length));
}

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

struct RealCase {
  float value;
  const char* text;
};

void expect_texts(const RealCase* begin, const RealCase* end) {
  for (const RealCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(testing::Message() << "value " << std::hexfloat << c->value);
    EXPECT_EQ(real_string(c->value), c->text);
    EXPECT_EQ(reference::real_text(c->value), c->text);  // the model agrees
  }
}

TEST(IntegerText, DigitsSignAndExtremes) {
  const struct {
    std::int32_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {10, "10"},
      {99, "99"},
      {-100, "-100"},
      {500, "500"},
      {1'000'000'000, "1000000000"},
      {std::numeric_limits<std::int32_t>::max(), "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(integer_string(c.value), c.text) << c.value;
  }
}

// Every digit count, at both of its ends and for both signs.
TEST(IntegerText, EveryDigitCount) {
  for (std::int64_t power = 1; power <= 1'000'000'000; power *= 10) {
    for (std::int64_t value : {power, power - 1, power + 1, 2 * power - 1, 9 * power}) {
      for (std::int64_t signed_value : {value, -value}) {
        if (signed_value > INT32_MAX) continue;
        const auto v = static_cast<std::int32_t>(signed_value);
        ASSERT_EQ(integer_string(v), std::to_string(v));
      }
    }
  }
}

TEST(IntegerText, AgreesWithDecimalConversionOnRandomValues) {
  std::mt19937 generator(20240607);
  for (int i = 0; i < 100'000; ++i) {
    const auto value = static_cast<std::int32_t>(generator());
    ASSERT_EQ(integer_string(value), std::to_string(value));
  }
}

// The one integer-to-text routine: the 32-bit values take one path, wider
// ones another, up to the largest 64-bit value.
TEST(UnsignedText, DigitsAcrossThePaths) {
  const struct {
    std::uint64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {4'294'967'295, "4294967295"},  // the largest of the 32-bit path
      {4'294'967'296, "4294967296"},
      {100'000'000'000, "100000000000"},
      {9'999'999'999'999'999, "9999999999999999"},
      {10'000'000'000'000'000, "10000000000000000"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unsigned_string(c.value), c.text) << c.value;
  }
}

TEST(UnsignedText, EveryDigitCount) {
  for (std::uint64_t power = 1;; power *= 10) {
    for (std::uint64_t value : {power - 1, power, power + 1, 2 * power - 1}) {
      ASSERT_EQ(unsigned_string(value), std::to_string(value));
    }
    if (power > std::numeric_limits<std::uint64_t>::max() / 10) break;
  }
}

TEST(UnsignedText, AgreesWithDecimalConversionOnRandomValues) {
  std::mt19937_64 generator(20261222);
  for (int i = 0; i < 100'000; ++i) {
    const auto value = generator() >> (generator() % 64);  // every width alike
    ASSERT_EQ(unsigned_string(value), std::to_string(value));
  }
}

// In a checked build a digit pair or word out of range ends the process.
TEST(UnsignedText, PreconditionsAreChecked) {
#if defined(LISTIO_CHECKED)
  volatile unsigned pair = 100;  // not known to the compiler
  volatile std::uint32_t eight = 100'000'000;
  char out[8] = {};
  EXPECT_DEATH(listio::detail::write_pair(out, pair), "");
  EXPECT_DEATH(static_cast<void>(listio::detail::eight_digits(eight)), "");
  listio::detail::write_pair(out, pair - 1);
  EXPECT_EQ(std::string(out, 2), "99");
#else
  GTEST_SKIP() << "the preconditions are checked in Debug and sanitizer builds";
#endif
}

// The capacities are the longest texts: the most negative integer, and the
// negative whole number just below the fixed form's bound.
TEST(NumberLayout, CapacitiesAreTheLongestTexts) {
  EXPECT_EQ(integer_string(std::numeric_limits<std::int32_t>::min()).size(),
            static_cast<std::size_t>(integer_text_capacity));
  const auto widest = -static_cast<float>(listio::detail::real_digit_scale - 1);
  EXPECT_EQ(real_string(widest).size(), static_cast<std::size_t>(real_text_capacity));
  EXPECT_EQ(real_string(-1.0e-10f).size(),
            static_cast<std::size_t>(listio::detail::exponent_form_length + 1));
}

TEST(RealText, DocumentedValues) {
  const RealCase cases[] = {
      {9.81f, "9.810000"},
      {1000.0f, "1000.000000"},
      {0.5f, "5.000000E-01"},
      {98100.0f, "98100.000000"},
      {1234567.0f, "1234567.000000"},
      {0.001f, "1.000000E-03"},
      {0.0f, "0.000000E+00"},
      {-0.0f, "0.000000E+00"},
      {-9.81f, "-9.810000"},
      {12345678.0f, "1.234568E+07"},
      {10.0f, "10.000000"},
      {1.0e10f, "1.000000E+10"},
      {-0.001f, "-1.000000E-03"},
      // Digits past the 7th significant one print as zeros.
      {98100.004f, "98100.010000"},  // 98100.0078125
      {100552.5078125f, "100552.500000"},
      {10055.25f, "10055.250000"},
      {-3.4028235e38f, "-3.402823E+38"},
      {0.1f, "1.000000E-01"},          // 0.100000001490116...
      {123456.789f, "123456.800000"},  // 123456.7890625
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(RealText, FormBoundaries) {
  const RealCase cases[] = {
      {1.0f, "1.000000"},
      {std::nextafter(1.0f, 0.0f), "9.999999E-01"},  // 0.99999994...
      {1.0e7f, "1.000000E+07"},
      {9999999.0f, "9999999.000000"},             // the float just below 10^7
      {std::nextafter(10.0f, 0.0f), "9.999999"},  // 9.99999904..., also 9.9999995f
      {999999.97f, "1000000.000000"},             // rounds to 10^6 as a float
      {999999.9375f, "999999.900000"},            // the float just below 10^6
      {-1.0f, "-1.000000"},
      {-9999999.0f, "-9999999.000000"},  // the longest text: 15 characters
      {16777215.0f, "1.677722E+07"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(RealText, RangeExtremes) {
  const RealCase cases[] = {
      {std::numeric_limits<float>::max(), "3.402823E+38"},
      {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
      {-std::numeric_limits<float>::denorm_min(), "-1.401298E-45"},
      {std::numeric_limits<float>::min(), "1.175494E-38"},  // smallest normal
      {from_bits(0x007FFFFF), "1.175494E-38"},              // largest subnormal
      {from_bits(0x00000003), "4.203895E-45"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(RealText, SevenDigitRoundingIsHalfUpWithCarry) {
  const RealCase cases[] = {
      // Exact ties on the 8th digit go up, where round-half-even would not.
      {1234566.5f, "1234567.000000"},
      {4194318.5f, "4194319.000000"},
      {2.5f, "2.500000"},
      // A carry out of the first digit raises the exponent in the exponent form.
      {1.0e11f, "1.000000E+11"},                        // 99999997952
      {std::nextafter(1.0e11f, 0.0f), "9.999999E+10"},  // 99999989760
      {from_bits(0x02081CEA), "1.000000E-37"},          // 9.99999991e-38
      {1.0e-23f, "1.000000E-23"},                       // 9.9999999982e-24
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(RealText, NonFiniteValuesStayWithinTheField) {
  EXPECT_EQ(real_string(std::numeric_limits<float>::infinity()), "Infinity");
  EXPECT_EQ(real_string(-std::numeric_limits<float>::infinity()), "-Infinity");
  EXPECT_EQ(real_string(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(real_string(from_bits(0xFFC00001)), "NaN");
}

// Both sides of every change of the decimal exponent, and of every binary one.
TEST(RealText, AgreesWithReferenceAroundEveryPowerOfTenAndTwo) {
  for (int k = -45; k <= 38; ++k) {
    const auto near = static_cast<float>(std::pow(10.0L, k));
    for (float f :
         {std::nextafter(near, 0.0f), near, std::nextafter(near, std::numeric_limits<float>::infinity())}) {
      ASSERT_EQ(real_string(f), reference::real_text(f)) << std::hexfloat << f;
    }
  }
  for (std::uint32_t biased = 0; biased < 255; ++biased) {
    for (std::uint32_t bits : {biased << 23, (biased << 23) | 0x7FFFFF}) {
      for (std::uint32_t sign : {0U, 0x80000000U}) {
        const float f = from_bits(bits | sign);
        ASSERT_EQ(real_string(f), reference::real_text(f)) << std::hexfloat << f;
      }
    }
  }
}

TEST(RealText, AgreesWithReferenceOnAMillionRandomBitPatterns) {
  std::mt19937 generator(1975);
  int compared = 0;
  int mismatches = 0;
  char buffer[64];
  while (compared < 1'000'000) {
    const float f = from_bits(static_cast<std::uint32_t>(generator()));
    if (!std::isfinite(f)) {
      continue;
    }
    ++compared;
    std::memset(buffer, untouched, sizeof buffer);
    const int length = real_text(f, buffer);
    ASSERT_GT(length, 0);
    ASSERT_LE(length, real_text_capacity);
    ASSERT_EQ(buffer[layout_room], untouched);
    const std::string expected = reference::real_text(f);
    if (std::string(buffer, static_cast<std::size_t>(length)) != expected && ++mismatches <= 10) {
      ADD_FAILURE() << std::hexfloat << f << ": " << std::string(buffer, static_cast<std::size_t>(length))
                    << " expected " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// A text placed at a field's end is the same text. From 1 to 2^32 it is
// made by a path of its own there: every whole number below 10^6 and a
// spread of the larger ones, both sides of every power of ten and of two,
// the exact ties and random reals up to 10^18 are compared
// (tools/real_text_exhaustive compares every float).
TEST(RealText, PlacedAtTheFieldEndAlike) {
  char placed[64];
  char text[64];
  char* const end = placed + 32;
  int mismatches = 0;
  const auto compare = [&](float value) {
    std::memset(placed, untouched, sizeof placed);
    char* start = listio::detail::real_text_ending_at(value, end);
    const int length = real_text(value, text);
    const bool alike = end - start == length &&
                       std::memcmp(start, text, static_cast<std::size_t>(length)) == 0 &&
                       start[-1] == untouched &&  // nothing written before the text
                       end[listio::detail::real_text_overshoot] == untouched;  // nor beyond the overshoot
    if (!alike && ++mismatches <= 5)
      ADD_FAILURE() << std::hexfloat << value << ": " << std::string(start, end);
  };
  for (std::int32_t whole = 1; whole < 10'000'000; whole += whole < 1'000'000 ? 1 : 7) {
    compare(static_cast<float>(whole));
    compare(-static_cast<float>(whole));
  }
  constexpr float infinity = std::numeric_limits<float>::infinity();
  for (int k = 0; k <= 18; ++k) {
    const auto power = static_cast<float>(std::pow(10.0L, k));
    for (float f : {std::nextafter(std::nextafter(power, 0.0F), 0.0F), std::nextafter(power, 0.0F), power,
                    std::nextafter(power, infinity)})
      compare(f);
  }
  for (std::uint32_t biased = 127; biased <= 187; ++biased) {  // 1 to 2^61
    compare(from_bits(biased << 23));
    compare(from_bits((biased << 23) | 0x7FFFFF));
  }
  // Ties of the 7-digit rounding: halves, and whole numbers of eight digits
  // ending in 5.
  for (float value : {1.5F, 2.5F, 1234566.5F, 4194318.5F, 10000005.0F, 12345675.0F, 16777215.0F}) {
    compare(value);
    compare(-value);
  }
  std::mt19937 generator(20261221);
  std::uniform_int_distribution<std::uint32_t> from_one_bits(std::bit_cast<std::uint32_t>(1.0F),
                                                             std::bit_cast<std::uint32_t>(1.0e18F));
  for (int i = 0; i < 200'000; ++i)
    compare(from_bits(from_one_bits(generator) | (i % 2 == 0 ? 0 : 0x80000000U)));
  for (float value : {0.0F, -0.0F, 0.5F, 0.999999F, 1e-45F, 3.4e38F}) compare(value);
  EXPECT_EQ(mismatches, 0);
}

// The first step alone: the rounded digits, the exponent after the rounding
// and the one the form is chosen on.
TEST(DecimalDigits, DigitsAndExponents) {
  const struct {
    float value;
    real_digits digits;
  } cases[] = {
      {9.81f, {9'810'000, 1, 1, false}},
      {0.5f, {5'000'000, 0, 0, false}},
      {-0.001f, {1'000'000, -2, -2, true}},
      {0.0f, {0, 0, 0, false}},
      {-0.0f, {0, 0, 0, false}},
      {1234566.5f, {1'234'567, 7, 7, false}},
      {98100.004f, {9'810'001, 5, 5, false}},
      // 99999997952: the carry raises the exponent after the form is chosen.
      {1.0e11f, {1'000'000, 12, 11, false}},
      {std::numeric_limits<float>::max(), {3'402'823, 39, 39, false}},
      {-std::numeric_limits<float>::denorm_min(), {1'401'298, -44, -44, true}},
  };
  for (const auto& c : cases) {
    const real_digits d = decimal_digits(c.value);
    SCOPED_TRACE(testing::Message() << "value " << std::hexfloat << c.value);
    EXPECT_EQ(d.digits, c.digits.digits);
    EXPECT_EQ(d.exponent, c.digits.exponent);
    EXPECT_EQ(d.form_exponent, c.digits.form_exponent);
    EXPECT_EQ(d.negative, c.digits.negative);
  }
}

// The second step on digits of every shape the layout distinguishes,
// including the carries across a form boundary that no float produces.
TEST(LayoutReal, FormsFromDigits) {
  const struct {
    real_digits digits;
    const char* text;
  } cases[] = {
      {{9'810'000, 1, 1, false}, "9.810000"},
      {{1'234'567, 7, 7, true}, "-1234567.000000"},
      {{5'000'000, 0, 0, false}, "5.000000E-01"},
      {{1'000'000, 8, 8, false}, "1.000000E+07"},
      {{0, 0, 0, false}, "0.000000E+00"},
      {{3'402'823, 39, 39, true}, "-3.402823E+38"},
      {{1'401'298, -44, -44, false}, "1.401298E-45"},
      // The form follows the exponent before the 7-digit rounding.
      {{1'000'000, 8, 7, false}, "10000000.000000"},
      {{1'000'000, 1, 0, false}, "1.000000E+00"},
      {{1'000'000, 12, 11, false}, "1.000000E+11"},
  };
  for (const auto& c : cases) {
    char buffer[32];
    const int length = layout_real(c.digits, buffer);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(length)), c.text);
  }
}

// The exhaustive comparison is only as good as the model: it has to keep
// rounding twice, to 17 digits and then to 7, as the rule says, and choose
// the form between the two. These digit strings (which no float has) come
// out differently when rounded once.
TEST(ReferenceModel, RoundsTo17DigitsBefore7) {
  const struct {
    std::string exact;
    int exponent;
    int form_exponent;  // after the 17-digit rounding
    const char* rounded;
    int rounded_exponent;
  } cases[] = {
      // The 17-digit step carries into the 8th digit, which then rounds up.
      {"123456749999999999", 1, 1, "1234568", 1},
      {"123456749999999995", 1, 1, "1234568", 1},
      {"123456749999999994", 1, 1, "1234567", 1},
      {"1234567499999999949", 1, 1, "1234567", 1},
      // All 17 digits 9: the first step already makes the power of ten,
      // and the form is chosen on its exponent.
      {std::string(17, '9') + "5", 0, 1, "1", 1},
      {std::string(17, '9') + "4", 7, 7, "1", 8},
  };
  for (const auto& c : cases) {
    reference::Digits<reference::float_limbs> d{};
    d.count = static_cast<int>(c.exact.size());
    std::memcpy(d.digit, c.exact.data(), c.exact.size());
    d.exponent = c.exponent;
    reference::round_half_up(d, 17);
    EXPECT_EQ(d.exponent, c.form_exponent) << c.exact;
    reference::round_half_up(d, 7);
    EXPECT_EQ(std::string(d.digit, static_cast<std::size_t>(d.count)), c.rounded) << c.exact;
    EXPECT_EQ(d.exponent, c.rounded_exponent) << c.exact;
  }
}

namespace portable = listio::detail::portable;
constexpr std::uint64_t all_ones = ~std::uint64_t{0};

// Products, shifts and quotients with known results, on the path the
// library takes and on the portable one.
TEST(WideArithmetic, ProductsOfKnownValues) {
  const struct {
    std::uint64_t a, b;
    uint128 product;
  } cases[] = {
      {0, all_ones, {0, 0}},
      {1, all_ones, {0, all_ones}},
      {all_ones, all_ones, {all_ones - 1, 1}},
      {std::uint64_t{1} << 32, std::uint64_t{1} << 32, {1, 0}},
      {0xFFFF'FFFF, 0xFFFF'FFFF, {0, 0xFFFF'FFFE'0000'0001}},
      {0x1'0000'0001, all_ones, {0x1'0000'0000, 0xFFFF'FFFE'FFFF'FFFF}},
      {10'000'000'000'000'000'000ULL,
       5'000'000'000'000'000'000ULL,
       {0x259D'A654'2D43'623D, 0x04C5'1120'0000'0000}},
      {0x1234'5678'9ABC'DEF0, 0x0FED'CBA9'8765'4321, {0x0121'FA00'AD77'D742, 0x2236'D88F'E561'8CF0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listio::detail::multiply_64x64(c.a, c.b), c.product) << c.a << " * " << c.b;
    EXPECT_EQ(portable::multiply(c.a, c.b), c.product) << c.a << " * " << c.b;
  }
}

TEST(WideArithmetic, ShiftsOfKnownValues) {
  const uint128 value{0x0123'4567'89AB'CDEF, 0xFEDC'BA98'7654'3210};
  const struct {
    int count;
    uint128 right, left;
  } cases[] = {
      {0, value, value},
      {1, {0x0091'A2B3'C4D5'E6F7, 0xFF6E'5D4C'3B2A'1908}, {0x0246'8ACF'1357'9BDF, 0xFDB9'7530'ECA8'6420}},
      {4, {0x0012'3456'789A'BCDE, 0xFFED'CBA9'8765'4321}, {0x1234'5678'9ABC'DEFF, 0xEDCB'A987'6543'2100}},
      {63, {0, 0x0246'8ACF'1357'9BDF}, {0xFF6E'5D4C'3B2A'1908, 0}},
      {64, {0, 0x0123'4567'89AB'CDEF}, {0xFEDC'BA98'7654'3210, 0}},
      {100, {0, 0x0000'0000'0012'3456}, {0x6543'2100'0000'0000, 0}},
      {127, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listio::detail::shift_right(value, c.count), c.right) << c.count;
    EXPECT_EQ(portable::shift_right(value, c.count), c.right) << c.count;
    EXPECT_EQ(listio::detail::shift_left(value, c.count), c.left) << c.count;
    EXPECT_EQ(portable::shift_left(value, c.count), c.left) << c.count;
  }
}

TEST(WideArithmetic, QuotientsOfKnownValues) {
  const struct {
    uint128 dividend;
    std::uint64_t divisor, quotient;
  } cases[] = {
      {{0, 0}, 1, 0},
      {{0, all_ones}, 1, all_ones},
      {{0, 12345}, 7, 1763},
      {{0x8000'0000'0000'0000, 0x3039}, all_ones, 0x8000'0000'0000'0000},
      // The largest quotient, with and without a remainder.
      {{all_ones - 1, all_ones}, all_ones, all_ones},
      {{all_ones - 1, 1}, all_ones, all_ones},
      {{0x0785'EE10'D5DA'46D9, 0x00F4'36A0'0000'0000},
       10'000'000'000'000'000'000ULL,
       1'000'000'000'000'000'000ULL},
      {{0xCDB6'259C, 0x5788'813D'B215'B5A7}, 0x1'B1AE'4D6E'2EF5, 0x796E'3EA3'F8AB},
      {{0x27E4'1B32, 0x46BE'C9B1'6E39'8115}, 10'000'000'000ULL, 0x1122'10F4'7DE9'8115},
      // Divisors whose upper half is small, where the first estimate of a
      // quotient digit is furthest off.
      {{0x7FFF'FFFF, 0x8000'0000'0000'0000}, 0x8000'0000'0000'0001, 0xFFFF'FFFE},
      {{0, 0xFFFF'FFFF'0000'0000}, 0x1'0000'0001, 0xFFFF'FFFE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listio::detail::divide_128_by_64(c.dividend, c.divisor), c.quotient) << c.divisor;
    EXPECT_EQ(portable::divide(c.dividend, c.divisor), c.quotient) << c.divisor;
  }
}

// In a checked build a broken precondition ends the process at once.
TEST(WideArithmetic, PreconditionsAreChecked) {
#if defined(LISTIO_CHECKED)
  volatile int count = 128;  // not known to the compiler
  EXPECT_DEATH(listio::detail::shift_right(uint128{1, 1}, count), "");
  EXPECT_DEATH(listio::detail::shift_left(uint128{1, 1}, count - 129), "");
  EXPECT_DEATH(listio::detail::shift_right(uint128{1, 1}, count - 129), "");
  EXPECT_DEATH(listio::detail::shift_left(uint128{1, 1}, count), "");
  EXPECT_DEATH(listio::detail::divide_128_by_64(uint128{7, 0}, 7), "");  // the quotient needs 65 bits
  EXPECT_EQ(listio::detail::shift_right(uint128{1, 0}, count - 1), (uint128{0, 0}));
#else
  GTEST_SKIP() << "the preconditions are checked in Debug and sanitizer builds";
#endif
}

TEST(WideArithmetic, MultiplyOverflowsTellsOverflow) {
  constexpr std::size_t max = std::numeric_limits<std::size_t>::max();
  constexpr std::size_t root = std::size_t{1} << (std::numeric_limits<std::size_t>::digits / 2);
  constexpr std::size_t untouched_value = 77;
  const struct {
    std::size_t a, b;
    bool overflows;
    std::size_t product;
  } cases[] = {
      {0, max, false, 0},
      {max, 0, false, 0},
      {1, max, false, max},
      {2, max / 2, false, max - 1},
      {2, max / 2 + 1, true, untouched_value},
      {max, max, true, untouched_value},
      {root, root, true, untouched_value},
      {root - 1, root + 1, false, max},
      {root, root - 1, false, max - root + 1},
      {3, 5, false, 15},
  };
  for (const auto& c : cases) {
    for (const bool portable_path : {false, true}) {
      std::size_t out = untouched_value;
      const bool overflowed = portable_path ? portable::multiply_overflows(c.a, c.b, out)
                                            : listio::detail::multiply_overflows(c.a, c.b, out);
      EXPECT_EQ(overflowed, c.overflows) << c.a << " * " << c.b;
      EXPECT_EQ(out, c.product) << c.a << " * " << c.b;
    }
  }
}

#if defined(LISTIO_HAS_NATIVE_WIDE_ARITHMETIC)
// A 64-bit value of random width, so that small and large operands, and
// the carries between their halves, all come up.
std::uint64_t random_word(std::mt19937_64& generator) {
  const auto width = static_cast<int>(generator() % 65);
  return width == 64 ? generator() : generator() & ((std::uint64_t{1} << width) - 1);
}

TEST(WideArithmetic, PortablePathAgreesWithTheNativeOne) {
  namespace native = listio::detail::native;
  std::mt19937_64 generator(2718);
  for (int i = 0; i < 1'000'000; ++i) {
    const std::uint64_t a = random_word(generator);
    const std::uint64_t b = random_word(generator);
    ASSERT_EQ(portable::multiply(a, b), native::multiply(a, b)) << a << " * " << b;
    const uint128 value{a, b};
    const auto count = static_cast<int>(generator() % 128);
    ASSERT_EQ(portable::shift_right(value, count), native::shift_right(value, count));
    ASSERT_EQ(portable::shift_left(value, count), native::shift_left(value, count));
    const std::uint64_t divisor = random_word(generator) | 1;
    const uint128 dividend{random_word(generator) % divisor, generator()};
    ASSERT_EQ(portable::divide(dividend, divisor), native::divide(dividend, divisor))
        << dividend.high << ":" << dividend.low << " / " << divisor;
    std::size_t portable_product = 0;
    std::size_t native_product = 0;
    const auto x = static_cast<std::size_t>(random_word(generator));
    const auto y = static_cast<std::size_t>(random_word(generator));
    ASSERT_EQ(portable::multiply_overflows(x, y, portable_product),
              native::multiply_overflows(x, y, native_product));
    ASSERT_EQ(portable_product, native_product);
  }
}
#endif

}  // namespace
