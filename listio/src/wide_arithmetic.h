// Unsigned arithmetic wider than 64 bits, and a size product that reports
// overflow, for compilers with and without 128-bit integers.
//
// Every operation has two paths. The native one uses unsigned __int128 and
// the overflow builtins of GCC and clang; the portable one uses only 64-bit
// operations and is what compilers without them (MSVC) build. Defining
// LISTIO_PORTABLE_ARITHMETIC (the CMake option of the same name) makes the
// library take the portable path everywhere, so that it can be tested on a
// compiler that has both. The two namespaces stay visible for the tests,
// which hold one path against the other.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "compiler.h"

#if defined(__SIZEOF_INT128__)
#define LISTIO_HAS_NATIVE_WIDE_ARITHMETIC 1
#endif

namespace listio::detail {

// A 128-bit unsigned value as two halves.
struct uint128 {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend constexpr bool operator==(const uint128&, const uint128&) = default;
};

namespace portable {

constexpr std::uint64_t low_half_mask = 0xFFFF'FFFFULL;

// The full product of two 64-bit values, from four 32-bit partial products.
constexpr uint128 multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_low = a & low_half_mask, a_high = a >> 32;
  const std::uint64_t b_low = b & low_half_mask, b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t low_high = a_low * b_high;
  const std::uint64_t high_low = a_high * b_low;
  // Below 3 * 2^32, so the sum cannot wrap.
  const std::uint64_t middle = (low_low >> 32) + (low_high & low_half_mask) + (high_low & low_half_mask);
  return {a_high * b_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
          (middle << 32) | (low_low & low_half_mask)};
}

// value >> count for 0 <= count < 128.
constexpr uint128 shift_right(uint128 value, int count) {
  if (count == 0) return value;
  if (count < 64) {
    return {value.high >> count, (value.low >> count) | (value.high << (64 - count))};
  }
  return {0, value.high >> (count - 64)};
}

// value << count for 0 <= count < 128; bits shifted out are lost.
constexpr uint128 shift_left(uint128 value, int count) {
  if (count == 0) return value;
  if (count < 64) {
    return {(value.high << count) | (value.low >> (64 - count)), value.low << count};
  }
  return {value.low << (count - 64), 0};
}

// floor(dividend / divisor) when it fits 64 bits, that is when
// dividend.high < divisor. Long division of the normalized operands in two
// 32-bit quotient digits, each estimated from the divisor's upper half and
// corrected at most twice (Knuth's algorithm D with base 2^32).
constexpr std::uint64_t divide(uint128 dividend, std::uint64_t divisor) {
  constexpr std::uint64_t base = std::uint64_t{1} << 32;
  const int shift = std::countl_zero(divisor);
  const uint128 scaled = shift_left(dividend, shift);
  const std::uint64_t d = divisor << shift;
  const std::uint64_t d_high = d >> 32, d_low = d & low_half_mask;
  const std::uint64_t n_high = scaled.low >> 32, n_low = scaled.low & low_half_mask;

  std::uint64_t q_high = scaled.high / d_high;
  std::uint64_t rest = scaled.high - q_high * d_high;
  while (q_high >= base || q_high * d_low > ((rest << 32) | n_high)) {
    --q_high;
    rest += d_high;
    if (rest >= base) break;
  }
  // The partial remainder is below d, so the wrapping arithmetic is exact.
  const std::uint64_t middle = ((scaled.high << 32) | n_high) - q_high * d;

  std::uint64_t q_low = middle / d_high;
  rest = middle - q_low * d_high;
  while (q_low >= base || q_low * d_low > ((rest << 32) | n_low)) {
    --q_low;
    rest += d_high;
    if (rest >= base) break;
  }
  return (q_high << 32) | q_low;
}

// True when a * b overflows std::size_t; otherwise false with the product
// in `out`. On overflow `out` keeps its value.
constexpr bool multiply_overflows(std::size_t a, std::size_t b, std::size_t& out) {
  if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a) return true;
  out = a * b;
  return false;
}

}  // namespace portable

#if defined(LISTIO_HAS_NATIVE_WIDE_ARITHMETIC)
namespace native {

__extension__ typedef unsigned __int128 u128;

constexpr u128 to_wide(uint128 value) { return (static_cast<u128>(value.high) << 64) | value.low; }
constexpr uint128 from_wide(u128 value) {
  return {static_cast<std::uint64_t>(value >> 64), static_cast<std::uint64_t>(value)};
}

constexpr uint128 multiply(std::uint64_t a, std::uint64_t b) { return from_wide(static_cast<u128>(a) * b); }
constexpr uint128 shift_right(uint128 value, int count) { return from_wide(to_wide(value) >> count); }
constexpr uint128 shift_left(uint128 value, int count) { return from_wide(to_wide(value) << count); }
constexpr std::uint64_t divide(uint128 dividend, std::uint64_t divisor) {
  return static_cast<std::uint64_t>(to_wide(dividend) / divisor);
}

constexpr bool multiply_overflows(std::size_t a, std::size_t b, std::size_t& out) {
  std::size_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return true;
  out = product;
  return false;
}

}  // namespace native
#endif

#if defined(LISTIO_HAS_NATIVE_WIDE_ARITHMETIC) && !defined(LISTIO_PORTABLE_ARITHMETIC)
namespace wide = native;
inline constexpr bool portable_wide_arithmetic = false;
#else
namespace wide = portable;
inline constexpr bool portable_wide_arithmetic = true;
#endif

// The operations the library uses, on the path chosen above, with their
// preconditions checked.
constexpr uint128 multiply_64x64(std::uint64_t a, std::uint64_t b) { return wide::multiply(a, b); }
constexpr uint128 shift_right(uint128 value, int count) {
  LISTIO_ASSERT(count >= 0 && count < 128);
  return wide::shift_right(value, count);
}
constexpr uint128 shift_left(uint128 value, int count) {
  LISTIO_ASSERT(count >= 0 && count < 128);
  return wide::shift_left(value, count);
}
// The quotient must fit 64 bits.
constexpr std::uint64_t divide_128_by_64(uint128 dividend, std::uint64_t divisor) {
  LISTIO_ASSERT(dividend.high < divisor);
  return wide::divide(dividend, divisor);
}

// True when a * b overflows std::size_t (the convention of
// __builtin_mul_overflow); otherwise false with the product stored in
// `out`. On overflow `out` is left unchanged.
constexpr bool multiply_overflows(std::size_t a, std::size_t b, std::size_t& out) {
  return wide::multiply_overflows(a, b, out);
}

}  // namespace listio::detail
