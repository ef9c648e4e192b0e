// The F and E fields and the exact digits they come from, held against the
// plain decimal model in tests/reference over the reals where rounding is
// delicate and a random sample; tools/real_field_exhaustive holds every
// float against it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "format.h"
#include "number_text.h"
#include "record_output.h"
#include "reference/real_field_reference.h"

namespace {

using listio::detail::record_output;
using listio::detail::record_room;

record_room collect(void* destination, const char* bytes, std::size_t length) {
  static_cast<std::string*>(destination)->assign(bytes, length);
  return {};
}

// The library's field, alone in a record.
template <class Put>
std::string field(Put put) {
  std::string text;
  record_output out;
  out.direct_to(collect, &text);
  put(out);
  out.end_record();
  return text;
}

float from_text(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

// A value, its neighbours, and the same of opposite sign.
void add_around(std::vector<float>& values, float value) {
  for (float v :
       {value, std::nextafter(value, 0.0f), std::nextafter(value, std::numeric_limits<float>::infinity())}) {
    values.push_back(v);
    values.push_back(-v);
  }
}

std::vector<float> delicate_values() {
  std::vector<float> values = {0.0f,
                               -0.0f,
                               std::numeric_limits<float>::denorm_min(),
                               std::nextafter(std::numeric_limits<float>::min(), 0.0f),
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
  // Every power of ten.
  for (int k = -45; k <= 38; ++k) add_around(values, from_text("1e" + std::to_string(k)));
  // Ties: an odd number over a power of two ends in a 5, which some d cuts
  // at exactly.
  for (int k = 1; k <= 40; ++k)
    for (std::uint32_t odd : {1u, 3u, 5u, 7u, 15u, 99u, 12345u, 0xFFFFFFu})
      add_around(values, std::ldexp(static_cast<float>(odd), -k));
  // Just below a rounding that adds a digit: 9...95 x 10^k and the floats
  // around it, for E and for F at every magnitude.
  for (std::size_t nines = 1; nines <= 8; ++nines)
    for (int k = -46; k <= 38; ++k)
      add_around(values, from_text(std::string(nines, '9') + "5e" + std::to_string(k)));
  // Half a unit of a decimal place: the floats on both sides of (j + 0.5)
  // x 10^-d.
  std::mt19937 random(20270101);
  for (int d = 0; d <= 12; ++d)
    for (int n = 0; n < 40; ++n) {
      const auto j = static_cast<long long>(random() % 100000);
      add_around(values, from_text(std::to_string(j) + ".5e-" + std::to_string(d)));
    }
  return values;
}

std::vector<float> random_values(std::size_t count) {
  std::mt19937 random(1407);
  std::vector<float> values;
  while (values.size() < count) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

constexpr int fixed_places[] = {0, 1, 2, 3, 4, 6, 9, 12, 20, 45, 80, 148, 149, 150, 170};
constexpr int exponent_digits[] = {1, 2, 3, 4, 6, 7, 8, 9, 12, 17, 30, 60, 111, 112, 113, 130};

// The model's text of each field, in a field as long as the text and in one
// a column shorter: the text exactly fills the first and gives way to
// asterisks in the second.
void check_fields(float value) {
  SCOPED_TRACE(testing::Message() << "value bits " << std::hex << std::bit_cast<std::uint32_t>(value));
  const bool finite = std::isfinite(value);
  const reference::decimal_places places =
      finite ? reference::exact_places(value) : reference::decimal_places{};
  const auto check = [&](char letter, int d, const std::string& text, auto put) {
    for (int w : {static_cast<int>(text.size()), static_cast<int>(text.size()) - 1})
      ASSERT_EQ(field([&](record_output& out) { put(out, w); }), reference::justified(text, w))
          << letter << w << "." << d;
  };
  for (int d : fixed_places)
    check('F', d, finite ? reference::fixed_text(places, d) : reference::not_finite(value),
          [&](record_output& out, int w) { listio::detail::put_fixed_field(out, value, w, d); });
  for (int d : exponent_digits)
    check('E', d, finite ? reference::exponent_text(places, d) : reference::not_finite(value),
          [&](record_output& out, int w) { listio::detail::put_exponent_field(out, value, w, d); });
}

// The exact digits as the model's places show them.
void check_digits(float value) {
  SCOPED_TRACE(testing::Message() << "value bits " << std::hex << std::bit_cast<std::uint32_t>(value));
  listio::detail::exact_decimal exact;
  listio::detail::exact_decimal_digits(value, exact);
  const reference::decimal_places places = reference::exact_places(value);
  std::string expected;
  int first = 0;
  while (first < reference::places && places.digit[static_cast<std::size_t>(first)] == 0) ++first;
  int last = reference::places;
  while (last > first && places.digit[static_cast<std::size_t>(last - 1)] == 0) --last;
  for (int k = first; k < last; ++k) expected += reference::place(places, k);
  EXPECT_EQ(std::string(exact.digits, static_cast<std::size_t>(exact.count)), expected);
  EXPECT_EQ(exact.exponent, expected.empty() ? 0 : reference::whole_places - first);
  EXPECT_EQ(exact.negative, std::signbit(value));
}

TEST(RealFields, DelicateValuesMatchTheModel) {
  for (float value : delicate_values()) {
    check_fields(value);
    if (std::isfinite(value)) check_digits(value);
  }
}

TEST(RealFields, RandomValuesMatchTheModel) {
  for (float value : random_values(3000)) {
    check_fields(value);
    check_digits(value);
  }
}

// The longest expansion, which sizes the digits' buffer.
TEST(RealFields, LongestExpansionFillsTheCapacity) {
  listio::detail::exact_decimal exact;
  listio::detail::exact_decimal_digits(std::bit_cast<float>(0x00FFFFFFu), exact);
  EXPECT_EQ(exact.count, listio::detail::exact_digit_capacity);
}

// The model itself on values whose texts are known.
TEST(RealFields, ModelGivesKnownTexts) {
  EXPECT_EQ(reference::fixed_field(-0.0004f, 8, 3), "  -0.000");
  EXPECT_EQ(reference::fixed_field(0.125f, 5, 2), " 0.13");
  EXPECT_EQ(reference::fixed_field(9.9996f, 6, 3), "10.000");
  EXPECT_EQ(reference::exponent_field(0.0f, 10, 3), " 0.000E+00");
  EXPECT_EQ(reference::exponent_field(9.5f, 8, 1), " 0.1E+02");
  EXPECT_EQ(reference::exponent_field(std::numeric_limits<float>::denorm_min(), 10, 4), "0.1401E-44");
}

}  // namespace
