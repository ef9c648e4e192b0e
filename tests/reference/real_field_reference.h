// Plain model of the F and E fields, used to check the library.
//
// It shares nothing with the library: the value is held as one decimal digit
// per place, 40 places before the point and 149 after it (every float is
// exact there), built from the mantissa's digits by doubling or halving the
// whole array digit by digit, and rounded half away from zero on those
// digits. Adding the unit of the last place to a value gives the next float
// of the same exponent, which the exhaustive check walks through.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace reference {

constexpr int whole_places = 40;  // 2^128 has 39 digits
constexpr int fraction_places = 149;
constexpr int places = whole_places + fraction_places;

// |value| as its decimal places: place k stands for 10^(whole_places - 1 - k).
struct decimal_places {
  std::array<std::uint8_t, places> digit{};
  bool negative = false;  // the sign bit

  bool is_zero() const {
    for (std::uint8_t d : digit)
      if (d != 0) return false;
    return true;
  }

  void double_it() {
    int carry = 0;
    for (int k = places - 1; k >= 0; --k) {
      const int twice = 2 * digit[static_cast<std::size_t>(k)] + carry;
      digit[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(twice % 10);
      carry = twice / 10;
    }
  }

  void halve() {
    int rest = 0;
    for (std::uint8_t& d : digit) {
      const int current = rest * 10 + d;
      d = static_cast<std::uint8_t>(current / 2);
      rest = current % 2;
    }
  }

  void add(const decimal_places& other) {
    int carry = 0;
    for (int k = places - 1; k >= 0; --k) {
      const int sum = digit[static_cast<std::size_t>(k)] + other.digit[static_cast<std::size_t>(k)] + carry;
      digit[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(sum % 10);
      carry = sum / 10;
    }
  }
};

// The places of a whole number times 2^exponent.
inline decimal_places scaled_places(std::uint32_t whole, int exponent) {
  decimal_places value;
  for (int k = whole_places - 1; whole != 0; --k, whole /= 10)
    value.digit[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(whole % 10);
  for (; exponent > 0; --exponent) value.double_it();
  for (; exponent < 0; ++exponent) value.halve();
  return value;
}

// The exact value of a finite float.
inline decimal_places exact_places(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const auto biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  decimal_places places_of_value =
      biased == 0 ? scaled_places(fraction, -149) : scaled_places(fraction | 0x800000, biased - 150);
  places_of_value.negative = (bits >> 31) != 0;
  return places_of_value;
}

// The difference between a float and the next one of larger magnitude with
// the same exponent field.
inline decimal_places unit_in_last_place(float value) {
  const auto biased = static_cast<int>((std::bit_cast<std::uint32_t>(value) >> 23) & 0xFF);
  return scaled_places(1, biased == 0 ? -149 : biased - 150);
}

// Rounds half away from zero to the places before `cut` (0 <= cut <= places):
// the place at `cut` decides, and is cleared with those after it.
inline void round_before(decimal_places& value, int cut) {
  if (cut >= places) return;
  const bool up = value.digit[static_cast<std::size_t>(cut)] >= 5;
  for (int k = cut; k < places; ++k) value.digit[static_cast<std::size_t>(k)] = 0;
  for (int k = cut - 1; up && k >= 0; --k) {
    auto& d = value.digit[static_cast<std::size_t>(k)];
    d = static_cast<std::uint8_t>((d + 1) % 10);
    if (d != 0) break;
  }
}

// The digit at place k, 0 beyond the places.
inline char place(const decimal_places& value, long long k) {
  return static_cast<char>('0' + (k >= 0 && k < places ? value.digit[static_cast<std::size_t>(k)] : 0));
}

inline std::string justified(const std::string& text, int width) {
  if (text.size() > static_cast<std::size_t>(width)) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

inline std::string not_finite(float value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Inf" : "Inf";
}

// The text of Fw.d before it is justified.
inline std::string fixed_text(decimal_places value, int d) {
  const bool minus = value.negative && !value.is_zero();
  round_before(value, whole_places + d);
  std::string text = minus ? "-" : "";
  int first = 0;
  while (first < whole_places - 1 && value.digit[static_cast<std::size_t>(first)] == 0) ++first;
  for (int k = first; k < whole_places; ++k) text += place(value, k);
  text += '.';
  for (long long k = whole_places; k < whole_places + static_cast<long long>(d); ++k) text += place(value, k);
  return text;
}

// The text of Ew.d (d >= 1) before it is justified.
inline std::string exponent_text(decimal_places value, int d) {
  const bool minus = value.negative && !value.is_zero();
  int exponent = 0;
  std::string digits;
  if (value.is_zero()) {
    digits.assign(static_cast<std::size_t>(d), '0');
  } else {
    int first = 0;
    while (value.digit[static_cast<std::size_t>(first)] == 0) ++first;
    round_before(value, first + d < places ? first + d : places);
    if (first > 0 && value.digit[static_cast<std::size_t>(first - 1)] != 0)
      --first;  // carried into a new digit
    exponent = whole_places - first;
    for (long long k = first; k < first + static_cast<long long>(d); ++k) digits += place(value, k);
  }
  const int shown = exponent < 0 ? -exponent : exponent;
  return std::string(minus ? "-" : "") + "0." + digits + "E" + (exponent < 0 ? "-" : "+") +
         static_cast<char>('0' + shown / 10) + static_cast<char>('0' + shown % 10);
}

inline std::string fixed_field(float value, int w, int d) {
  if (!std::isfinite(value)) return justified(not_finite(value), w);
  return justified(fixed_text(exact_places(value), d), w);
}

inline std::string exponent_field(float value, int w, int d) {
  if (!std::isfinite(value)) return justified(not_finite(value), w);
  return justified(exponent_text(exact_places(value), d), w);
}

}  // namespace reference
