// Slow, plain model of the real text, used to check the library.
//
// It shares nothing with the library's conversion but the shape of the text
// (number_text.h: the significant digits and the fixed form's bounds): the
// exact value of the float is expanded into all of its decimal digits with a
// base-10^9 big integer, and the two half-up roundings are done on the digit
// characters.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "number_text.h"

namespace reference {

using listio::detail::fixed_form_largest_exponent;
using listio::detail::real_fraction_digits;
using listio::detail::real_significant_digits;

// Base-10^9 limbs enough for the longest expansion of a float, (2^24 - 1) x
// 5^149 (112 digits), and of a 64-bit significand down to 2^-1139, (2^64 -
// 1) x 5^1139 (816 digits); the digit array holds every digit that many
// limbs can give.
constexpr std::size_t float_limbs = 13;
constexpr std::size_t double_limbs = 91;
constexpr int limb_digits = 9;

// All decimal digits of a finite nonzero |value|: value = 0.d1d2... x 10^exponent.
template <std::size_t Limbs>
struct Digits {
  char digit[Limbs * std::size_t{limb_digits}];
  int count;
  int exponent;
};

// value = mantissa * 2^binary_exponent, mantissa not 0.
template <std::size_t Limbs>
Digits<Limbs> exact_digits(std::uint64_t mantissa, int binary_exponent) {
  constexpr std::uint64_t base = 1'000'000'000;
  std::uint32_t limb[Limbs] = {};  // least significant first
  int used = 0;
  for (; mantissa != 0; mantissa /= base) limb[used++] = static_cast<std::uint32_t>(mantissa % base);
  auto multiply = [&](std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < used; ++i) {
      const std::uint64_t product = limb[i] * factor + carry;
      limb[i] = static_cast<std::uint32_t>(product % base);
      carry = product / base;
    }
    while (carry != 0) {
      limb[used++] = static_cast<std::uint32_t>(carry % base);
      carry /= base;
    }
  };

  // mantissa * 2^-k = mantissa * 5^k / 10^k: k digits lie after the point.
  int fraction_digits = 0;
  if (binary_exponent >= 0) {
    for (int left = binary_exponent; left > 0; left -= 16) {
      multiply(std::uint64_t{1} << (left < 16 ? left : 16));
    }
  } else {
    fraction_digits = -binary_exponent;
    for (int left = fraction_digits; left > 0; left -= 13) {
      std::uint64_t factor = 1;
      for (int i = 0; i < (left < 13 ? left : 13); ++i) {
        factor *= 5;
      }
      multiply(factor);
    }
  }

  // Nine digits from every limb, then the top limb's leading zeros dropped.
  Digits<Limbs> result{};
  int count = 0;
  for (int i = used - 1; i >= 0; --i) {
    std::uint32_t part = limb[i];
    for (int j = limb_digits - 1; j >= 0; --j) {
      result.digit[count + j] = static_cast<char>('0' + part % 10);
      part /= 10;
    }
    count += limb_digits;
  }
  int zeros = 0;
  while (result.digit[zeros] == '0') {
    ++zeros;
  }
  std::copy(result.digit + zeros, result.digit + count, result.digit);
  result.count = count - zeros;
  result.exponent = result.count - fraction_digits;
  return result;
}

// Keep `keep` digits, adding one to the last kept digit when the next one is
// 5 or more; then drop trailing zeros.
template <std::size_t Limbs>
void round_half_up(Digits<Limbs>& d, int keep) {
  if (d.count > keep) {
    const bool up = d.digit[keep] >= '5';
    d.count = keep;
    if (up) {
      int i = keep - 1;
      while (i >= 0 && d.digit[i] == '9') {
        d.digit[i] = '0';
        --i;
      }
      if (i < 0) {
        d.digit[0] = '1';
        d.count = 1;
        ++d.exponent;
      } else {
        ++d.digit[i];
      }
    }
  }
  while (d.count > 1 && d.digit[d.count - 1] == '0') {
    --d.count;
  }
}

// The text of a finite value.
inline std::string real_text(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (biased == 0 && fraction == 0) {
    return "0." + std::string(static_cast<std::size_t>(real_fraction_digits), '0') + "E+00";
  }
  const std::uint32_t mantissa = biased == 0 ? fraction : fraction + (1U << 23);
  const int binary_exponent = biased == 0 ? -149 : biased - 150;

  Digits<float_limbs> d = exact_digits<float_limbs>(mantissa, binary_exponent);
  round_half_up(d, 17);
  const bool fixed = d.exponent >= 1 && d.exponent <= fixed_form_largest_exponent;
  round_half_up(d, real_significant_digits);
  auto digit_at = [&](int i) { return i < d.count ? d.digit[i] : '0'; };

  std::string text;
  if (negative) {
    text += '-';
  }
  if (fixed) {
    for (int i = 0; i < d.exponent; ++i) {
      text += digit_at(i);
    }
    text += '.';
    for (int i = d.exponent; i < d.exponent + real_fraction_digits; ++i) {
      text += digit_at(i);
    }
  } else {
    text += digit_at(0);
    text += '.';
    for (int i = 1; i <= real_fraction_digits; ++i) {
      text += digit_at(i);
    }
    text += 'E';
    int shown = d.exponent - 1;
    text += shown < 0 ? '-' : '+';
    if (shown < 0) {
      shown = -shown;
    }
    const std::string number = std::to_string(shown);
    if (number.size() < 2) {
      text += '0';
    }
    text += number;
  }
  return text;
}

}  // namespace reference
