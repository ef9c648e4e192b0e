#include "number_input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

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

using listio::detail::convert_integer;
using listio::detail::convert_real;

constexpr char kCtrlZ[] = "\x1a";
constexpr std::int32_t kIntSentinel = 12345;
constexpr float kRealSentinel = -777.25f;

struct IntegerCase {
  std::string text;
  int error;
  std::int32_t value;
};

void check_integers(const std::vector<IntegerCase>& cases) {
  for (const auto& c : cases) {
    std::int32_t out = kIntSentinel;
    EXPECT_EQ(convert_integer(c.text, out), c.error) << "text: " << c.text;
    EXPECT_EQ(out, c.error == 0 ? c.value : kIntSentinel) << "text: " << c.text;
  }
}

TEST(ConvertInteger, DecimalRangeAndSigns) {
  check_integers({
      {"0", 0, 0},
      {"7", 0, 7},
      {"+42", 0, 42},
      {"-42", 0, -42},
      {"2147483647", 0, INT32_MAX},
      {"+2147483647", 0, INT32_MAX},
      {"2147483648", 6100, 0},
      {"-2147483647", 0, -INT32_MAX},
      {"-2147483648", 0, INT32_MIN},
      {"-2147483649", 6100, 0},
      // Only the exact text reaches the most negative value.
      {"-02147483648", 6100, 0},
      {"+", 0, 0},
      {"-", 0, 0},
      {"", 0, 0},
      {"0000000000000000000000000000042", 0, 42},
      {std::string(600, '0') + "5", 0, 5},
      {std::string(600, '9'), 6100, 0},
      {"99999999999", 6100, 0},
  });
}

TEST(ConvertInteger, RejectsCharactersOutsideTheForm) {
  check_integers({
      {"1.5", 6101, 0},
      {"1E3", 6101, 0},
      {"abc", 6101, 0},
      {"1 2", 6101, 0},
      {"--1", 6101, 0},
      {"1-", 6101, 0},
      {"1+2", 6101, 0},
  });
}

TEST(ConvertInteger, CtrlZEndsDecimalDigits) {
  check_integers({
      {std::string("5") + kCtrlZ + "abc", 0, 5},
      {std::string("-7") + kCtrlZ + "1.5", 0, -7},
      {kCtrlZ, 0, 0},
      {std::string("-") + kCtrlZ, 0, 0},
      // After # the digits are those of the base, and Ctrl-Z is none.
      {std::string("16#F") + kCtrlZ, 6101, 0},
  });
}

TEST(ConvertInteger, BasedForm) {
  check_integers({
      {"16#FF", 0, 255},
      {"16#ff", 0, 255},
      {"#ff", 0, 255},
      {"2#101", 0, 5},
      {"8#777", 0, 511},
      {"36#Z", 0, 35},
      {"36#z", 0, 35},
      {"16#7FFFFFFF", 0, INT32_MAX},
      {"16#FFFFFFFF", 0, -1},
      {"16#80000000", 0, INT32_MIN},
      {"2#" + std::string(32, '1'), 0, -1},
      {"16#000000000000FFFFFFFF", 0, -1},
      {"16#100000000", 6100, 0},
      {"2#1" + std::string(32, '0'), 6100, 0},
      // Base 10 keeps the signed range.
      {"10#2147483647", 0, INT32_MAX},
      {"10#2147483648", 6100, 0},
      {"16#", 0, 0},
      {"1#1", 6303, 0},
      {"0#1", 6303, 0},
      {"37#1", 6303, 0},
      {"16#F#F", 6302, 0},
      {"#F#", 6302, 0},
      {"8#9", 6101, 0},
      {"2#2", 6101, 0},
      {"16#G", 6101, 0},
      {"16#-1", 6101, 0},
      {"16#F.0", 6101, 0},
      // An invalid digit met before the second # is the error reported.
      {"8#8#1", 6101, 0},
  });
}

TEST(ConvertInteger, SignNegatesTheBasedValue) {
  check_integers({
      {"-16#F", 0, -15},
      {"+16#F", 0, 15},
      {"-#ff", 0, -255},
      {"-2#101", 0, -5},
      {"-10#2147483647", 0, -INT32_MAX},
      // The digits give a 32-bit pattern; the sign negates that integer.
      {"-16#FFFFFFFF", 0, 1},
      {"-16#80000000", 0, INT32_MIN},
  });
}

struct RealCase {
  std::string text;
  int error;
  float value;
};

void check_reals(const std::vector<RealCase>& cases) {
  for (const auto& c : cases) {
    float out = kRealSentinel;
    EXPECT_EQ(convert_real(c.text, out), c.error) << "text: " << c.text;
    // Compared bit for bit, so the sign of a zero counts.
    const float expected = c.error == 0 ? c.value : kRealSentinel;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(out), std::bit_cast<std::uint32_t>(expected))
        << "text: " << c.text << " got " << out << " expected " << expected;
  }
}

TEST(ConvertReal, MantissaAndExponentForms) {
  check_reals({
      {"1.5E3", 0, 1500.0f},
      {"1.5e3", 0, 1500.0f},
      {"1.5D3", 0, 1500.0f},
      {"1.5d3", 0, 1500.0f},
      {"1.5+3", 0, 1500.0f},
      {"1.5E+3", 0, 1500.0f},
      {"1500", 0, 1500.0f},
      {"15000e-1", 0, 1500.0f},
      {"1.5-3", 0, 0.0015f},
      {"1.5e-3", 0, 0.0015f},
      {"1.5D-3", 0, 0.0015f},
      {"5", 0, 5.0f},
      {"5.", 0, 5.0f},
      {".5", 0, 0.5f},
      {"0.5", 0, 0.5f},
      {"+.5", 0, 0.5f},
      {"-.5", 0, -0.5f},
      {"-5.e1", 0, -50.0f},
      {"9.81", 0, 9.81f},
      {"-1000.125", 0, -1000.125f},
      {"0.1", 0, 0.1f},
      {"1e-50", 0, 0.0f},
      {"-1e-50", 0, -0.0f},
      {"0", 0, 0.0f},
      {"-0.0", 0, -0.0f},
      {"0e999999", 0, 0.0f},
      {"0.000e-999999", 0, 0.0f},
      {"1e99999999999999999999", 6102, 0},
      {"1e-99999999999999999999", 0, 0.0f},
      {"0e99999999999999999999", 0, 0.0f},
  });
}

TEST(ConvertReal, RejectsTextsThatAreNotReals) {
  check_reals({
      {"", 6103, 0},
      {".", 6103, 0},
      {"+", 6103, 0},
      {"-", 6103, 0},
      {"+.", 6103, 0},
      {"1.5abc", 6103, 0},
      {"1e", 6103, 0},
      {"1e+", 6103, 0},
      {"1+", 6103, 0},
      {"1.5e+-3", 6103, 0},
      {"1.5ee3", 6103, 0},
      {"1.5e3.0", 6103, 0},
      {"1..5", 6103, 0},
      {"1.5.", 6103, 0},
      {"e3", 6103, 0},
      {".e3", 6103, 0},
      {"--1", 6103, 0},
      {"1 ", 6103, 0},
      {"1,5", 6103, 0},
      {"16#F", 6103, 0},
      {"inf", 6103, 0},
      {"nan", 6103, 0},
      {"0x10", 6103, 0},
      {kCtrlZ, 6103, 0},
      {std::string("5") + kCtrlZ, 6103, 0},
  });
}

// The double range is exceeded at the halfway point above the largest
// double; the single range by anything above the limit 3.402823466385289e38,
// even where rounding to single precision would still give a finite value.
std::vector<RealCase> range_cases() {
  return {
      {"1e39", 6104, 0},
      {"-1e39", 6104, 0},
      {"3.4028234663852886e38", 0, 3.40282347e38f},
      {"-3.4028234663852886e38", 0, -3.40282347e38f},
      {"3.402823466385289e38", 0, 3.40282347e38f},
      {"3.40282347e38", 6104, 0},
      {"3.4028235e38", 6104, 0},
      {"3.4028236e38", 6104, 0},
      {"1.7976931348623157e308", 6104, 0},
      {"1.7976931348623158e308", 6104, 0},
      {"1.7976931348623159e308", 6102, 0},
      {"1e308", 6104, 0},
      {"1e309", 6102, 0},
      {"1e400", 6102, 0},
      {"-1e400", 6102, 0},
      {"1" + std::string(400, '0'), 6102, 0},
      {"1e99999999999999999999", 6102, 0},
      {"1e-400", 0, 0.0f},
      {"-1e-400", 0, -0.0f},
      {"2e-324", 0, 0.0f},
      {"5e-324", 0, 0.0f},
      {"1e-310", 0, 0.0f},
      {"1.4e-45", 0, 1.4e-45f},
      {"1.1754944e-38", 0, 1.1754944e-38f},
  };
}

TEST(ConvertReal, RangeLimits) { check_reals(range_cases()); }

// The library runs with these traps on; a conversion must never compute
// an overflow or an invalid operation, even on the way to an error.
class FloatingPointTraps {
 public:
  FloatingPointTraps() : previous_(fegetexcept()) {
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
  }
  ~FloatingPointTraps() {
    fedisableexcept(FE_ALL_EXCEPT);
    feenableexcept(previous_);
  }
  FloatingPointTraps(const FloatingPointTraps&) = delete;
  FloatingPointTraps& operator=(const FloatingPointTraps&) = delete;

 private:
  int previous_;
};

TEST(ConvertReal, OutOfRangeValuesRaiseNoFloatingPointTrap) {
  const auto cases = range_cases();
  std::vector<int> errors;
  std::vector<float> values;
  {
    FloatingPointTraps traps;
    for (const auto& c : cases) {
      float out = kRealSentinel;
      errors.push_back(convert_real(c.text, out));
      values.push_back(out);
    }
  }
  for (std::size_t k = 0; k < cases.size(); ++k) {
    EXPECT_EQ(errors[k], cases[k].error) << "text: " << cases[k].text;
    const float expected = cases[k].error == 0 ? cases[k].value : kRealSentinel;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(values[k]), std::bit_cast<std::uint32_t>(expected))
        << "text: " << cases[k].text;
  }
}

// 1 + 2^-24 is halfway between 1 and the next single-precision value.
constexpr char kSingleHalfway[] = "1.000000059604644775390625";
constexpr float kAboveOne = 1.00000012f;

TEST(ConvertReal, RoundsToDoubleBeforeSingle) {
  // Just above the halfway point, but nearer to it than to any other
  // double: the double is the halfway point itself, which then rounds to
  // even (1), where a direct rounding to single would give the value above.
  check_reals({
      {std::string(kSingleHalfway) + "00001", 0, 1.0f},
      {kSingleHalfway, 0, 1.0f},
      // Far enough above for the double to lie above the halfway point.
      {"1.0000000596046449", 0, kAboveOne},
  });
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
  check_reals({
      {double_halfway, 0, 1.0f},
      {above, 0, kAboveOne},
      {below, 0, 1.0f},
      {above + "e0", 0, kAboveOne},
      {"-" + above, 0, -kAboveOne},
  });
}

TEST(ConvertReal, LeadingAndTrailingZerosOnlyShiftTheValue) {
  check_reals({
      {"0." + std::string(399, '0') + "1e400", 0, 1.0f},
      {"0." + std::string(399, '0') + "15e401", 0, 15.0f},
      {"-0." + std::string(399, '0') + "15+401", 0, -15.0f},
      {std::string(500, '0') + "2.5", 0, 2.5f},
      {"1" + std::string(400, '0') + "e-400", 0, 1.0f},
      {"1" + std::string(400, '0') + ".000e-399", 0, 10.0f},
      {"0." + std::string(400, '0') + "1", 0, 0.0f},
      {"0." + std::string(330, '0') + "1e330", 0, 0.1f},
  });
}

TEST(ConvertReal, ShortTextsDoNotAllocate) {
  const std::vector<std::string> texts = {"9.81", "-1.5D3", "1.2345678901234567890123456789e-5",
                                          "1e400", "1.5abc"};
  for (const auto& text : texts) {
    float out = 0;
    const int before = allocations;
    convert_real(text, out);
    EXPECT_EQ(allocations, before) << "text: " << text;
  }
  // A long text may grow the conversion buffer once; another of the same
  // length reuses it.
  const std::string long_text = "1." + std::string(300, '3');
  float out = 0;
  convert_real(long_text, out);
  const int before = allocations;
  convert_real(long_text, out);
  EXPECT_EQ(allocations, before);
}

}  // namespace
