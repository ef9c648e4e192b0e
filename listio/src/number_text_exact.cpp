// The exact decimal digits of a real, for the fields that show as many
// digits as they are asked for. |value| = m x 2^e is the whole number N =
// m x 2^e when e >= 0, and N / 10^-e with N = m x 5^-e when e < 0. N is
// built in limbs of eight decimal digits, multiplying m by powers of 2 or 5
// that fit 32 bits, so that its limbs are its digits, eight at a time.
#include <array>
#include <bit>
#include <cstdint>

#include "compiler.h"
#include "digit_text.h"
#include "number_text.h"

namespace listio::detail {
namespace {

constexpr int limb_count = (exact_digit_capacity + word_digits - 1) / word_digits;

// The largest powers of 2 and 5 below 2^32: a limb times one, plus the
// carry, stays below 2^64.
constexpr int two_step = 31;
constexpr int five_step = 13;

constexpr std::array<std::uint32_t, five_step + 1> powers_of_five = [] {
  std::array<std::uint32_t, five_step + 1> powers{};
  std::uint64_t power = 1;
  for (auto& p : powers) {
    p = static_cast<std::uint32_t>(power);
    power *= 5;
  }
  return powers;
}();
static_assert(std::uint64_t{powers_of_five[five_step]} * 5 > 0xFFFF'FFFFULL, "the largest that fits");

// A whole number in base 10^8, least significant limb first.
class decimal_integer {
 public:
  explicit decimal_integer(std::uint32_t value) : limbs_{value}, used_(1) {
    LISTIO_ASSERT(value < word_digit_scale);
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < used_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[static_cast<std::size_t>(i)]} * factor + carry;
      limbs_[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(product % word_digit_scale);
      carry = product / word_digit_scale;
    }
    while (carry != 0) {
      LISTIO_ASSERT(used_ < limb_count);
      limbs_[static_cast<std::size_t>(used_++)] = static_cast<std::uint32_t>(carry % word_digit_scale);
      carry /= word_digit_scale;
    }
  }

  // Times 2^exponent or 5^exponent.
  void multiply_by_two_to(int exponent) {
    for (; exponent >= two_step; exponent -= two_step) multiply(std::uint32_t{1} << two_step);
    if (exponent > 0) multiply(std::uint32_t{1} << exponent);
  }
  void multiply_by_five_to(int exponent) {
    for (; exponent >= five_step; exponent -= five_step) multiply(powers_of_five[five_step]);
    if (exponent > 0) multiply(powers_of_five[static_cast<std::size_t>(exponent)]);
  }

  // The digits, without leading zeros; returns their count. Writes up to
  // decimal_text_room bytes past them.
  int digits(char* out) const {
    int count = unsigned_text(limbs_[static_cast<std::size_t>(used_ - 1)], out);
    for (int i = used_ - 2; i >= 0; --i) {
      store_bytes(out + count, eight_digits(limbs_[static_cast<std::size_t>(i)]));
      count += word_digits;
    }
    return count;
  }

 private:
  std::array<std::uint32_t, limb_count> limbs_;
  int used_;
};

static_assert(decimal_text_room <= layout_room, "the digits' stores stay within the buffer");

}  // namespace

void exact_decimal_digits(float value, exact_decimal& out) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const auto biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  LISTIO_ASSERT(biased != 0xFF);
  out.negative = (bits >> 31) != 0;
  out.count = 0;
  out.exponent = 0;
  if (biased == 0 && fraction == 0) return;
  const std::uint32_t mantissa = biased == 0 ? fraction : (fraction | 0x800000);
  const int exponent = biased == 0 ? -149 : biased - 150;

  decimal_integer whole(mantissa);
  if (exponent >= 0)
    whole.multiply_by_two_to(exponent);
  else
    whole.multiply_by_five_to(-exponent);
  const int count = whole.digits(out.digits);
  out.exponent = exponent >= 0 ? count : count + exponent;
  out.count = count;
  while (out.digits[out.count - 1] == '0') --out.count;  // N > 0 has a nonzero digit
}

}  // namespace listio::detail
