#include "number_input.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "connection.h"

// Counts heap allocations of this thread so the tests can tell whether a
// conversion touched the heap. Kept out of line so that the compiler does
// not pair the inlined malloc and free with new and delete expressions.
namespace {
thread_local int allocations = 0;
}

[[gnu::noinline]] void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using listio::detail::conversion_result;
using listio::detail::convert_integer;
using listio::detail::convert_real;
using listio::detail::error_code;
using enum listio::detail::error_code;

constexpr char ctrl_z_text[] = {listio::detail::ctrl_z, '\0'};
constexpr std::int32_t int_sentinel = 12345;
constexpr float real_sentinel = -777.25f;

// Offset of the character where a conversion stops; at_end for the end of
// the text.
constexpr std::ptrdiff_t at_end = -1;

std::ptrdiff_t stop_offset(const std::string& text, const conversion_result& result) {
  const std::ptrdiff_t offset = result.ptr - text.data();
  return offset == static_cast<std::ptrdiff_t>(text.size()) ? at_end : offset;
}

struct IntegerCase {
  std::string text;
  error_code error;
  std::int32_t value;
  std::ptrdiff_t stop = at_end;
};

void check_integers(const std::vector<IntegerCase>& cases) {
  for (const auto& c : cases) {
    std::int32_t out = int_sentinel;
    const conversion_result result = convert_integer(c.text.data(), c.text.data() + c.text.size(), out);
    EXPECT_EQ(result.ec, c.error) << "text: " << c.text;
    EXPECT_EQ(stop_offset(c.text, result), c.stop) << "text: " << c.text;
    EXPECT_EQ(out, c.error == none ? c.value : int_sentinel) << "text: " << c.text;
  }
}

// In a checked build a held input that does not end in the sentinel ends
// the process at the next byte taken.
TEST(HeldInput, TheSentinelAtItsEndIsChecked) {
#if defined(LISTIO_CHECKED)
  listio::detail::connection conn;
  unsigned char bytes[] = {'5', 'x'};
  conn.rpos = bytes;
  conn.rend = bytes + 1;
  EXPECT_DEATH(listio::detail::take_byte(conn), "");
  bytes[1] = listio::detail::held_input_sentinel;
  EXPECT_EQ(listio::detail::take_byte(conn), '5');
#else
  GTEST_SKIP() << "the held input is checked in Debug and sanitizer builds";
#endif
}

TEST(ConvertInteger, DecimalRangeAndSigns) {
  check_integers({
      {"0", none, 0},
      {"7", none, 7},
      {"+42", none, 42},
      {"-42", none, -42},
      {"2147483647", none, INT32_MAX},
      {"+2147483647", none, INT32_MAX},
      {"2147483648", integer_out_of_range, 0, 9},
      {"-2147483647", none, -INT32_MAX},
      {"-2147483648", none, INT32_MIN},
      {"-2147483649", integer_out_of_range, 0, 10},
      // Only the exact text reaches the most negative value.
      {"-02147483648", integer_out_of_range, 0, 11},
      {"-2147483648" + std::string(ctrl_z_text), integer_out_of_range, 0, 10},
      {"+", none, 0},
      {"-", none, 0},
      {"", none, 0},
      {"0000000000000000000000000000042", none, 42},
      {std::string(600, '0') + "5", none, 5},
      {std::string(600, '9'), integer_out_of_range, 0, 9},
      {"99999999999", integer_out_of_range, 0, 9},
  });
}

// Nine digits are taken without range checks; the tenth and later ones are
// checked, whatever leading zeros or signs come before them.
TEST(ConvertInteger, AroundTheNinthDigit) {
  check_integers({
      {"999999999", none, 999'999'999},
      {"-999999999", none, -999'999'999},
      {"+999999999", none, 999'999'999},
      {"1000000000", none, 1'000'000'000},
      {"1999999999", none, 1'999'999'999},
      {"-1999999999", none, -1'999'999'999},
      {"2147483646", none, 2'147'483'646},
      {"2147483650", integer_out_of_range, 0, 9},
      {"4294967295", integer_out_of_range, 0, 9},
      {"9999999999", integer_out_of_range, 0, 9},
      {"21474836470", integer_out_of_range, 0, 10},
      {"0000000002147483647", none, INT32_MAX},
      {"000000000", none, 0},
      {"+000000001", none, 1},
      {"-0000000001", none, -1},
      {"123456789a", integer_bad_character, 0, 9},
      {"12345678a", integer_bad_character, 0, 8},
      {"1234567890a", integer_bad_character, 0, 10},
      {"123456789#1", integer_bad_base, 0, 9},
      {"000000016#F", none, 15},
  });
}

TEST(ConvertInteger, RejectsCharactersOutsideTheForm) {
  check_integers({
      {"1.5", integer_bad_character, 0, 1},
      {"1E3", integer_bad_character, 0, 1},
      {"abc", integer_bad_character, 0, 0},
      {"1 2", integer_bad_character, 0, 1},
      {"--1", integer_bad_character, 0, 1},
      {"1-", integer_bad_character, 0, 1},
      {"1+2", integer_bad_character, 0, 1},
  });
}

TEST(ConvertInteger, CtrlZEndsDecimalDigits) {
  check_integers({
      {std::string("5") + ctrl_z_text + "abc", none, 5, 1},
      {std::string("-7") + ctrl_z_text + "1.5", none, -7, 2},
      {std::string("1234567890") + ctrl_z_text, none, 1'234'567'890, 10},
      {ctrl_z_text, none, 0, 0},
      {std::string("-") + ctrl_z_text, none, 0, 1},
      // After # the digits are those of the base, and Ctrl-Z is none.
      {std::string("16#F") + ctrl_z_text, integer_bad_character, 0, 4},
  });
}

TEST(ConvertInteger, BasedForm) {
  check_integers({
      {"16#FF", none, 255},
      {"16#ff", none, 255},
      {"#ff", none, 255},
      {"2#101", none, 5},
      {"8#777", none, 511},
      {"36#Z", none, 35},
      {"36#z", none, 35},
      {"36#z{", integer_bad_character, 0, 4},
      {"16#7FFFFFFF", none, INT32_MAX},
      {"16#FFFFFFFF", none, -1},
      {"16#80000000", none, INT32_MIN},
      {"2#" + std::string(32, '1'), none, -1},
      {"16#000000000000FFFFFFFF", none, -1},
      {"16#100000000", integer_out_of_range, 0, 11},
      {"2#1" + std::string(32, '0'), integer_out_of_range, 0, 34},
      // Base 10 keeps the signed range.
      {"10#2147483647", none, INT32_MAX},
      {"10#2147483648", integer_out_of_range, 0, 12},
      {"16#", none, 0},
      {"1#1", integer_bad_base, 0, 1},
      {"0#1", integer_bad_base, 0, 1},
      {"37#1", integer_bad_base, 0, 2},
      {"16#F#F", integer_second_hash, 0, 4},
      {"#F#", integer_second_hash, 0, 2},
      {"8#9", integer_bad_character, 0, 2},
      {"2#2", integer_bad_character, 0, 2},
      {"16#G", integer_bad_character, 0, 3},
      {"16#-1", integer_bad_character, 0, 3},
      {"16#F.0", integer_bad_character, 0, 4},
      // An invalid digit met before the second # is the error reported.
      {"8#8#1", integer_bad_character, 0, 2},
  });
}

TEST(ConvertInteger, SignNegatesTheBasedValue) {
  check_integers({
      {"-16#F", none, -15},
      {"+16#F", none, 15},
      {"-#ff", none, -255},
      {"-2#101", none, -5},
      {"-10#2147483647", none, -INT32_MAX},
      // The digits give a 32-bit pattern; the sign negates that integer.
      {"-16#FFFFFFFF", none, 1},
      {"-16#80000000", none, INT32_MIN},
  });
}

// Decimal texts of every length from 1 to 12 digits, with and without
// signs and leading zeros, against their value computed in 64 bits.
TEST(ConvertInteger, AgreesWithWideArithmeticOnRandomDecimalTexts) {
  std::mt19937_64 rng(61);
  for (int k = 0; k < 200'000; ++k) {
    std::string text;
    const auto sign = rng() % 3;
    if (sign != 0) text += sign == 1 ? '-' : '+';
    text.append(rng() % 8 == 0 ? rng() % 4 : 0, '0');
    const auto digits = 1 + rng() % 12;
    std::int64_t magnitude = 0;
    for (std::uint64_t d = 0; d < digits; ++d) {
      const auto digit = static_cast<int>(rng() % 10);
      text += static_cast<char>('0' + digit);
      magnitude = magnitude * 10 + digit;
    }
    const std::int64_t value = sign == 1 ? -magnitude : magnitude;
    const bool fits = value >= -INT32_MAX && value <= INT32_MAX;
    std::int32_t out = int_sentinel;
    const conversion_result result = convert_integer(text.data(), text.data() + text.size(), out);
    ASSERT_EQ(result.ec, fits ? none : integer_out_of_range) << "text: " << text;
    ASSERT_EQ(out, fits ? value : int_sentinel) << "text: " << text;
  }
}

struct RealCase {
  std::string text;
  error_code error;
  float value;
  std::ptrdiff_t stop = at_end;
};

void check_real(const RealCase& c) {
  float out = real_sentinel;
  const conversion_result result = convert_real(c.text.data(), c.text.data() + c.text.size(), out);
  EXPECT_EQ(result.ec, c.error) << "text: " << c.text;
  EXPECT_EQ(stop_offset(c.text, result), c.stop) << "text: " << c.text;
  // Compared bit for bit, so the sign of a zero counts.
  const float expected = c.error == none ? c.value : real_sentinel;
  EXPECT_EQ(std::bit_cast<std::uint32_t>(out), std::bit_cast<std::uint32_t>(expected))
      << "text: " << c.text << " got " << out << " expected " << expected;
}

void check_reals(const std::vector<RealCase>& cases) {
  for (const auto& c : cases) check_real(c);
}

TEST(ConvertReal, MantissaAndExponentForms) {
  check_reals({
      {"1.5E3", none, 1500.0f},
      {"1.5e3", none, 1500.0f},
      {"1.5D3", none, 1500.0f},
      {"1.5d3", none, 1500.0f},
      {"1.5+3", none, 1500.0f},
      {"1.5E+3", none, 1500.0f},
      {"1500", none, 1500.0f},
      {"15000e-1", none, 1500.0f},
      {"1.5-3", none, 0.0015f},
      {"1.5e-3", none, 0.0015f},
      {"1.5D-3", none, 0.0015f},
      {"5", none, 5.0f},
      {"5.", none, 5.0f},
      {".5", none, 0.5f},
      {"0.5", none, 0.5f},
      {"+.5", none, 0.5f},
      {"-.5", none, -0.5f},
      {"-5.e1", none, -50.0f},
      {"9.81", none, 9.81f},
      {"-1000.125", none, -1000.125f},
      {"0.1", none, 0.1f},
      {"1e-50", none, 0.0f},
      {"-1e-50", none, -0.0f},
      {"0", none, 0.0f},
      {"-0.0", none, -0.0f},
      {"0e999999", none, 0.0f},
      {"0.000e-999999", none, 0.0f},
      {"1e99999999999999999999", real_out_of_range, 0},
      {"1e-99999999999999999999", none, 0.0f},
      {"0e99999999999999999999", none, 0.0f},
  });
}

TEST(ConvertReal, RejectsTextsThatAreNotReals) {
  check_reals({
      {"", real_bad_text, 0, at_end},
      {".", real_bad_text, 0, at_end},
      {"+", real_bad_text, 0, at_end},
      {"-", real_bad_text, 0, at_end},
      {"+.", real_bad_text, 0, at_end},
      {"1.5abc", real_bad_text, 0, 3},
      {"1e", real_bad_text, 0, at_end},
      {"1e+", real_bad_text, 0, at_end},
      {"1+", real_bad_text, 0, at_end},
      {"1.5e+-3", real_bad_text, 0, 5},
      {"1.5ee3", real_bad_text, 0, 4},
      {"1.5e3.0", real_bad_text, 0, 5},
      {"1..5", real_bad_text, 0, 2},
      {"1.5.", real_bad_text, 0, 3},
      {"e3", real_bad_text, 0, 0},
      {".e3", real_bad_text, 0, 1},
      {"--1", real_bad_text, 0, 1},
      {"1 ", real_bad_text, 0, 1},
      {"1,5", real_bad_text, 0, 1},
      {"16#F", real_bad_text, 0, 2},
      {"inf", real_bad_text, 0, 0},
      {"nan", real_bad_text, 0, 0},
      {"0x10", real_bad_text, 0, 1},
      {ctrl_z_text, real_bad_text, 0, 0},
      {std::string("5") + ctrl_z_text, real_bad_text, 0, 1},
      {"1.5D", real_bad_text, 0, at_end},
      {"1.5-+3", real_bad_text, 0, 4},
      {"1" + std::string(600, '0') + "x", real_bad_text, 0, 601},
  });
}

// The double range is exceeded at the halfway point above the largest
// double; the single range by anything above the limit 3.402823466385289e38,
// even where rounding to single precision would still give a finite value.
std::vector<RealCase> range_cases() {
  return {
      {"1e39", real_beyond_single, 0},
      {"-1e39", real_beyond_single, 0},
      {"3.4028234663852886e38", none, 3.40282347e38f},
      {"-3.4028234663852886e38", none, -3.40282347e38f},
      {"3.402823466385289e38", none, 3.40282347e38f},
      {"3.402823466385289D38", none, 3.40282347e38f},
      {"3.40282347e38", real_beyond_single, 0},
      {"3.4028235e38", real_beyond_single, 0},
      {"3.4028236e38", real_beyond_single, 0},
      {"1.7976931348623157e308", real_beyond_single, 0},
      {"1.7976931348623158e308", real_beyond_single, 0},
      {"1.7976931348623159e308", real_out_of_range, 0},
      {"1.7976931348623159D308", real_out_of_range, 0},
      {"1.7976931348623159+308", real_out_of_range, 0},
      {"1e308", real_beyond_single, 0},
      {"1e309", real_out_of_range, 0},
      {"1e400", real_out_of_range, 0},
      {"-1e400", real_out_of_range, 0},
      {"1" + std::string(400, '0'), real_out_of_range, 0},
      {"1e99999999999999999999", real_out_of_range, 0},
      {"1e-400", none, 0.0f},
      {"-1e-400", none, -0.0f},
      {"2e-324", none, 0.0f},
      {"5e-324", none, 0.0f},
      {"1e-310", none, 0.0f},
      {"1.4e-45", none, 1.4e-45f},
      {"1.4D-45", none, 1.4e-45f},
      {"1.1754944e-38", none, 1.1754944e-38f},
  };
}

TEST(ConvertReal, RangeLimits) { check_reals(range_cases()); }

// The library runs with the traps of these exceptions on where the hardware
// has them; a conversion must never compute an overflow or an invalid
// operation, even on the way to an error. The exception flags tell it on
// every machine, trapping or not.
constexpr int trapped_exceptions = FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO;

TEST(ConvertReal, OutOfRangeValuesRaiseNoFloatingPointTrap) {
  const auto cases = range_cases();
  std::vector<conversion_result> results;
  std::vector<float> values;
  std::feclearexcept(FE_ALL_EXCEPT);
  for (const auto& c : cases) {
    float out = real_sentinel;
    results.push_back(convert_real(c.text.data(), c.text.data() + c.text.size(), out));
    values.push_back(out);
  }
  EXPECT_EQ(std::fetestexcept(trapped_exceptions), 0);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    EXPECT_EQ(results[k].ec, cases[k].error) << "text: " << cases[k].text;
    const float expected = cases[k].error == none ? cases[k].value : real_sentinel;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(values[k]), std::bit_cast<std::uint32_t>(expected))
        << "text: " << cases[k].text;
  }
}

// 1 + 2^-24 is halfway between 1 and the next single-precision value.
constexpr char single_halfway[] = "1.000000059604644775390625";
constexpr float above_one = 1.00000012f;

TEST(ConvertReal, RoundsToDoubleBeforeSingle) {
  // Just above the halfway point, but nearer to it than to any other
  // double: the double is the halfway point itself, which then rounds to
  // even (1), where a direct rounding to single would give the value above.
  check_reals({
      {std::string(single_halfway) + "00001", none, 1.0f},
      {single_halfway, none, 1.0f},
      // Far enough above for the double to lie above the halfway point.
      {"1.0000000596046449", none, above_one},
  });
}

// Each value in a shape the fast path takes (at most 19 significant digits
// forming an integer up to 2^53, a decimal exponent of at most 22 either
// way) and in shapes it leaves to the general conversion: more digits,
// a larger exponent compensated by the digits, D and sign-alone exponents.
struct ShapesCase {
  std::vector<std::string> texts;
  float value;
};

TEST(ConvertReal, FastPathShapesAgreeWithTheGeneralConversion) {
  const std::vector<ShapesCase> cases = {
      // On either side of the single halfway point above 1.
      {{"1.000000059604645", "1.000000059604645000000", "1000000059604645D-15", "0.1000000059604645+1"},
       above_one},
      {{"1.000000059604644", "1.000000059604644000000", "1000000059604644-15"}, 1.0f},
      // 2^24 + 1 is a double and a tie between two singles: even wins.
      {{"16777217", "16777217.000000000000000001", "1677721700000000000000e-14"}, 16777216.0f},
      {{"16777219", "1677721900000000000000e-14", "16777219d0"}, 16777220.0f},
      {{"33554434.99999999", "33554434.999999990000000", "3355443499999999-8"}, 33554436.0f},
      // The largest mantissa and the largest powers the fast path takes.
      {{"9007199254740992", "9007199254740992.0000", "9007199254740993"}, 9007199254740992.0f},
      {{"9007199254740991e22", "90071992547409910000000000000000000000"}, 9.00719925e37f},
      {{"4e22", "40000000000000000000000", "4+22"}, 4e22f},
      {{"1e22", "1D22", "0.1e23"}, 1e22f},
      {{"123456789e-22", "12345678900000000000000e-36", "123456789d-22"}, 1.23456788e-14f},
      {{"9007199254740991e-22", "9.007199254740991e-7", "9007199254740991000000e-28"}, 9.00719954e-7f},
      {{"1e23", "100000000000000000000000"}, 1e23f},
      // Near a single halfway point, one power beyond the exact ones: 10^23
      // is no double, and dividing by its nearest double gives the wrong side.
      {{"1.269793381553086e-08", "1269793381553086D-23", "12697933815530860000000e-30"}, 0x1.b44c34p-27f},
      {{"5.642162470564926-8", "5642162470564926-23"}, 0x1.e4a876p-25f},
      {{"1.2345678901234567e-20", "12345678901234567-36"}, 1.23456787e-20f},
      {{"-9.81", "-9.81000000000000000000", "-981-2", "-0.981D1"}, -9.81f},
      {{"-0e5", "-0.000000000000000000000000", "-0D-99999"}, -0.0f},
      // Leading zeros do not count as digits.
      {{"0000000000000000000000001.5", "0.0000000000000000000000015e24", "15-1"}, 1.5f},
  };
  for (const auto& c : cases) {
    for (const auto& text : c.texts) check_real({text, none, c.value});
  }
}

TEST(ConvertReal, LongMantissasAreConvertedExactly) {
  // 1 + 2^-24 + 2^-53 is halfway between the double at the single halfway
  // point and the double above it: a nonzero 800th digit decides which,
  // and so whether the single result is 1 or the value above.
  const std::string double_halfway = "1.00000005960464488641292746251565404236316680908203125";
  const std::string above = double_halfway + std::string(745, '0') + "1";
  ASSERT_EQ(above.size(), 801u);
  std::string below = double_halfway;
  below.back() = '4';
  below += std::string(745, '9');
  // Far beyond the digits that decide any rounding of a double.
  const std::string far_above = double_halfway + std::string(3000, '0') + "1";
  // The same 800 digits before the point: a point among the dropped digits
  // is no nonzero digit.
  const std::string halfway_digits = "1" + double_halfway.substr(2) + std::string(746, '0');
  ASSERT_EQ(halfway_digits.size(), 800u);
  check_reals({
      {double_halfway, none, 1.0f},
      {above, none, above_one},
      {below, none, 1.0f},
      {above + "e0", none, above_one},
      {"-" + above, none, -above_one},
      {above + "D0", none, above_one},
      {below + "d0", none, 1.0f},
      {above + "+0", none, above_one},
      {far_above, none, above_one},
      {far_above + "D0", none, above_one},
      {double_halfway + std::string(3000, '0') + "D0", none, 1.0f},
      {"-" + below + std::string(3000, '9') + "-0", none, -1.0f},
      {halfway_digits + ".000d-799", none, 1.0f},
      {halfway_digits + ".001d-799", none, above_one},
  });
}

TEST(ConvertReal, LeadingAndTrailingZerosOnlyShiftTheValue) {
  check_reals({
      {"0." + std::string(399, '0') + "1e400", none, 1.0f},
      {"0." + std::string(399, '0') + "15e401", none, 15.0f},
      {"-0." + std::string(399, '0') + "15+401", none, -15.0f},
      {std::string(500, '0') + "2.5", none, 2.5f},
      {"1" + std::string(400, '0') + "e-400", none, 1.0f},
      {"1" + std::string(400, '0') + ".000e-399", none, 10.0f},
      {"1" + std::string(400, '0') + ".000D-399", none, 10.0f},
      {"0." + std::string(400, '0') + "1", none, 0.0f},
      {"0." + std::string(330, '0') + "1e330", none, 0.1f},
      {"0." + std::string(330, '0') + "1D330", none, 0.1f},
  });
}

TEST(ConvertReal, NoTextAllocates) {
  const std::vector<std::string> texts = {
      "9.81",
      "-1.5D3",
      "1.2345678901234567890123456789e-5",
      "1.2345678901234567890123456789-5",
      "1e400",
      "1.5abc",
      "1." + std::string(300, '3'),
      "1." + std::string(300, '3') + "D5",
      "-1." + std::string(5000, '7') + "-5",
  };
  for (const auto& text : texts) {
    float out = 0;
    const int before = allocations;
    convert_real(text.data(), text.data() + text.size(), out);
    EXPECT_EQ(allocations, before) << "text: " << text.substr(0, 40);
  }
}

}  // namespace

namespace {

// The quick shapes are read from a buffer: the text, then the LF that
// follows held input, then stale bytes up to the readers' reach from the
// LF, where the buffer ends (so that a sanitizer sees any load past it).
std::vector<char> buffered(const std::string& text) {
  const std::string stale = "\x7f\x80 9e.-+";
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\n');
  buffer.insert(buffer.end(), stale.begin(),
                stale.begin() + static_cast<std::ptrdiff_t>(listio::detail::quick_reach - 1));
  return buffer;
}

// Whatever prefix a quick reader takes, the general conversion of that
// prefix gives the same value; a text of the quick shape is taken whole.
template <class Value, class Convert>
void expect_quick_agrees(const char* (*quick)(const char*, Value&), Convert convert, const std::string& text,
                         bool taken_whole) {
  const std::vector<char> buffer = buffered(text);
  Value quick_value{};
  const char* end = quick(buffer.data(), quick_value);
  if (taken_whole) {
    ASSERT_EQ(end, buffer.data() + text.size()) << "text: " << text;
  }
  if (!end) return;
  Value general_value{};
  const conversion_result result = convert(buffer.data(), end, general_value);
  ASSERT_EQ(result.ec, none) << "text: " << text;
  ASSERT_EQ(std::bit_cast<std::uint32_t>(quick_value), std::bit_cast<std::uint32_t>(general_value))
      << "text: " << text;
}

// The bytes that end every quick shape, and so may follow the held bytes of
// an input buffer: the buffer's own sentinel among them.
TEST(QuickShapes, EndAtNoDigitPointLetterOrSign) {
  for (char c : std::string("0123456789.+-EeDdAZaz")) EXPECT_FALSE(listio::detail::ends_quick_shapes(c)) << c;
  for (char c : {'\n',   '\r',   '\t',   ' ',   ',', '/', '*', '#',  '\'',
                 '"',    '(',    '@',    '[',   '_', '`', '{', '\0', listio::detail::ctrl_z,
                 '\x7f', '\x80', '\xc1', '\xff'})
    EXPECT_TRUE(listio::detail::ends_quick_shapes(c)) << static_cast<int>(c);
  EXPECT_TRUE(listio::detail::ends_quick_shapes(static_cast<char>(listio::detail::held_input_sentinel)));
}

// Where arithmetic is wider than double (the x87 unit), one scaling would
// round twice: there only integral texts take the quick step.
constexpr bool scaling_rounds_once = FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1;

TEST(QuickShapes, TakeTheUsualTextsWhole) {
  for (const char* text : {"0", "7", "-7", "+7", "12345678", "123456789", "-987654321"})
    expect_quick_agrees(listio::detail::quick_integer, convert_integer, text, true);
  for (const char* text : {"0", "1.", "000000000000012345", "9007199254740992"})
    expect_quick_agrees(listio::detail::quick_real, convert_real, text, true);
  for (const char* text : {"-0.0", ".5", "-12345.678", "+3.25", "1.2345E+05", "-9.8765e-03",
                           "12345678.12345678", "1e22", "1e-22", "6.0221e0023"})
    expect_quick_agrees(listio::detail::quick_real, convert_real, text, scaling_rounds_once);
}

// The digits are taken a word at a time: every byte that is no digit ends
// them, wherever it lies in the word, and so does the word's end.
TEST(QuickShapes, DigitsEndAtTheFirstByteThatIsNone) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto stop = static_cast<char>(byte);
    if (listio::detail::is_digit(stop)) continue;
    for (std::size_t count = 1; count <= 9; ++count) {
      const std::string digits(count, '7');
      const std::vector<char> buffer = buffered(digits + stop + "99999999");
      std::int32_t value = 0;
      EXPECT_EQ(listio::detail::quick_integer(buffer.data(), value), buffer.data() + count)
          << "byte " << byte << " after " << count << " digits";
      EXPECT_EQ(value, std::stoi(digits)) << "byte " << byte << " after " << count << " digits";
    }
  }
}

TEST(QuickShapes, LeaveOtherTextsToTheGeneralConversion) {
  const auto integer_refused = [](const std::string& text) {
    std::int32_t value = int_sentinel;
    return listio::detail::quick_integer(buffered(text).data(), value) == nullptr && value == int_sentinel;
  };
  for (const char* text : {"", "-", "+", "1234567890", "0000000001", ",5", "/"})
    EXPECT_TRUE(integer_refused(text)) << "text: " << text;
  const auto real_refused = [](const std::string& text) {
    float value = real_sentinel;
    return listio::detail::quick_real(buffered(text).data(), value) == nullptr && value == real_sentinel;
  };
  for (const char* text : {"", ".", "-.", "E5", "1E", "1e+", "1e12345", "12345678901234567890", "1e23",
                           "9007199254740993", "1e39", "3.5e38", "-1e-23"})
    EXPECT_TRUE(real_refused(text)) << "text: " << text;
}

TEST(QuickShapes, AgreeWithTheGeneralConversionOnRandomTexts) {
  std::mt19937 generator(20261221);
  const std::string alphabet = "0123456789012345678901234567890123456789.+-eEdD";
  std::uniform_int_distribution<std::size_t> length(1, 28);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int i = 0; i < 200'000; ++i) {
    std::string text;
    for (std::size_t n = length(generator); n > 0; --n) text += alphabet[pick(generator)];
    expect_quick_agrees(listio::detail::quick_integer, convert_integer, text, false);
    expect_quick_agrees(listio::detail::quick_real, convert_real, text, false);
  }
}

}  // namespace
