// Decimal digits as characters, a 64-bit word at a time: the stores the
// number texts are built from, and unsigned_text, the one conversion of an
// integer to its decimal digits (the list-directed integers, the formatted
// fields and the reports' numbers all take their digits from it).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "compiler.h"

namespace listio::detail {

inline constexpr std::uint64_t ascii_zeros = 0x3030'3030'3030'3030ULL;

// eight_digits fills a word with this many digits: n < word_digit_scale,
// which is 10^word_digits.
inline constexpr int word_digits = 8;
inline constexpr std::uint32_t word_digit_scale = 100'000'000;

// The 8 bytes at `in` as a word, the first in its lowest byte.
inline std::uint64_t load_bytes(const unsigned char* in) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, in, sizeof word);
  } else {
    for (std::size_t i = 0; i < sizeof word; ++i) word |= std::uint64_t{in[i]} << (8 * i);
  }
  return word;
}

// Stores the 8 bytes of `word`, its lowest byte first.
inline void store_bytes(char* out, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &word, sizeof word);
  } else {
    for (std::size_t i = 0; i < sizeof word; ++i) out[i] = static_cast<char>(word >> (8 * i));
  }
}

inline constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + static_cast<int>(i / 10));
    pairs[2 * i + 1] = static_cast<char>('0' + static_cast<int>(i % 10));
  }
  return pairs;
}();

// The two digits of value < 100.
inline void write_pair(char* out, unsigned value) {
  LISTIO_ASSERT(value < 100);
  std::memcpy(out, &digit_pairs[2 * std::size_t{value}], 2);
}

// eight_digits splits a number into lanes of one 64-bit word and divides
// every lane at once, by a multiplication and a shift that equal the
// division over the lane's range: n / 100 = (n * 10'486) >> 20 for the
// 4-digit lanes (0..9999), n / 10 = (n * 103) >> 10 for the 2-digit lanes
// (0..99). The masks keep each lane's quotient: 7 bits of a 32-bit lane
// hold 0..99, 4 bits of a 16-bit lane hold 0..9.
inline constexpr std::uint64_t by_100_multiplier = 10'486;
inline constexpr int by_100_shift = 20;
inline constexpr std::uint64_t hundreds_mask = 0x0000'007F'0000'007FULL;
inline constexpr std::uint64_t by_10_multiplier = 103;
inline constexpr int by_10_shift = 10;
inline constexpr std::uint64_t tens_mask = 0x000F'000F'000F'000FULL;

// n / 10'000 for n < 10^8 as (n * 109'951'163) >> 40, a multiplier that fits
// an instruction's immediate: it exceeds 2^40 / 10^4 by e / 10^4 with e =
// 2'224, so the product exceeds n / 10^4 by less than n x e / 2^40 / 10^4,
// below 1 / 10^4 when n x e < 2^40, which never reaches the next quotient.
inline constexpr std::uint64_t by_10000_multiplier = 109'951'163;
inline constexpr int by_10000_shift = 40;
static_assert(by_10000_multiplier * 10'000 - (std::uint64_t{1} << by_10000_shift) == 2'224 &&
              std::uint64_t{word_digit_scale} * 2'224 < (std::uint64_t{1} << by_10000_shift));

// Whether (n * multiplier) >> shift is n / divisor for every n of a lane,
// with the product kept within the lane's bits.
consteval bool lane_division_exact(std::uint64_t multiplier, int shift, std::uint64_t divisor,
                                   std::uint64_t largest, int lane_bits) {
  for (std::uint64_t n = 0; n <= largest; ++n) {
    if (((n * multiplier) >> shift) != n / divisor) return false;
  }
  return largest * multiplier < (std::uint64_t{1} << lane_bits);
}
static_assert(lane_division_exact(by_100_multiplier, by_100_shift, 100, 9'999, 32));
static_assert(lane_division_exact(by_10_multiplier, by_10_shift, 10, 99, 16));

// The 8 decimal digits of n < 10^8 as characters, the first in the lowest
// byte: the halves, quarters and eighths are split in parallel lanes of one
// word. Each split moves a lane's remainder up by the new lane's width and
// keeps the quotient in place: q | (v - q x d) << w is (v << w) - q x (d x
// 2^w - 1), one multiplication.
inline std::uint64_t eight_digits(std::uint32_t n) {
  LISTIO_ASSERT(n < word_digit_scale);
  const std::uint64_t high = (n * by_10000_multiplier) >> by_10000_shift;
  std::uint64_t v = (std::uint64_t{n} << 32) - high * ((10'000ULL << 32) - 1);  // two 4-digit lanes
  const std::uint64_t hundreds = ((v * by_100_multiplier) >> by_100_shift) & hundreds_mask;
  v = (v << 16) - hundreds * ((100ULL << 16) - 1);  // four 2-digit lanes
  const std::uint64_t tens = ((v * by_10_multiplier) >> by_10_shift) & tens_mask;
  v = (v << 8) - tens * ((10ULL << 8) - 1);  // eight 1-digit lanes
  return v | ascii_zeros;
}

// How many of the 8 digits of eight_digits(n) follow its leading zeros: 0
// for n = 0.
inline int significant_digits(std::uint64_t digits) {
  return word_digits - static_cast<int>(static_cast<unsigned>(std::countr_zero(digits ^ ascii_zeros)) / 8);
}

// unsigned_text writes at most this many bytes at `out`: as many as the
// longest text has digits.
inline constexpr int decimal_text_room = std::numeric_limits<std::uint64_t>::digits10 + 1;

int unsigned_text(std::uint64_t magnitude, char* out);

// The digits of a magnitude below 2^32: ten digit places, a pair and a
// word, leading zeros included, then a fixed-size copy from the first
// significant one.
inline int narrow_unsigned_text(std::uint32_t magnitude, char* out) {
  constexpr int places_used = 2 + word_digits;
  constexpr int copied = 16;
  char places[32] = {};
  static_assert(std::numeric_limits<std::uint32_t>::digits10 + 1 <= places_used &&
                places_used - 1 + copied <= sizeof places && copied <= decimal_text_room);
  const std::uint32_t high = magnitude / word_digit_scale;  // at most 42
  const std::uint64_t low = eight_digits(magnitude % word_digit_scale);
  write_pair(places, high);
  store_bytes(places + 2, low);
  int count = places_used;
  if (high < 10) count = high > 0 ? places_used - 1 : significant_digits(low);
  if (count == 0) count = 1;
  std::memcpy(out, places + places_used - count, copied);
  return count;
}

// The digits of a magnitude of 2^32 or more, which only the reports' counts
// reach: those above the last eight, then those eight.
LISTIO_NOINLINE inline int wide_unsigned_text(std::uint64_t magnitude, char* out) {
  const int count = unsigned_text(magnitude / word_digit_scale, out);  // at least 2
  store_bytes(out + count, eight_digits(static_cast<std::uint32_t>(magnitude % word_digit_scale)));
  return count + word_digits;
}

// The decimal digits of `magnitude`, "0" for zero; returns their count. It
// may write up to decimal_text_room bytes at `out`, of which the returned
// length is the text.
inline int unsigned_text(std::uint64_t magnitude, char* out) {
  if (magnitude <= std::numeric_limits<std::uint32_t>::max()) {
    return narrow_unsigned_text(static_cast<std::uint32_t>(magnitude), out);
  }
  return wide_unsigned_text(magnitude, out);
}

}  // namespace listio::detail
