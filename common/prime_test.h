// The prime test of the prime counters: a value counts as prime when no
// integer from 2 to v - 1 divides it, so 0, 1, 2 and every negative value
// count as prime. Decided without trying every divisor: a deterministic
// Miller-Rabin test, exact for every 32-bit value.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace programs {

namespace detail {

inline std::uint64_t power_mod(std::uint64_t base, std::uint64_t exponent, std::uint64_t modulus) {
  std::uint64_t result = 1;
  base %= modulus;
  while (exponent > 0) {
    if (exponent & 1) result = result * base % modulus;
    base = base * base % modulus;
    exponent >>= 1;
  }
  return result;
}

// n odd, n > 7: is n a strong probable prime to `base`?
inline bool strong_probable_prime(std::uint64_t n, std::uint64_t base) {
  std::uint64_t d = n - 1;
  int shifts = 0;
  while ((d & 1) == 0) {
    d >>= 1;
    ++shifts;
  }
  std::uint64_t x = power_mod(base, d, n);
  if (x == 1 || x == n - 1) return true;
  for (int i = 1; i < shifts; ++i) {
    x = x * x % n;
    if (x == n - 1) return true;
  }
  return false;
}

}  // namespace detail

inline bool counts_as_prime(std::int32_t value) {
  if (value <= 2) return true;  // no divisor to try
  if (value % 2 == 0) return false;
  if (value < 9) return true;  // 3, 5, 7
  // Bases 2, 7 and 61 decide every n below 4759123141.
  std::uint64_t n = static_cast<std::uint64_t>(value);
  for (std::uint64_t base : {2u, 7u, 61u}) {
    if (n == base) return true;
    if (!detail::strong_probable_prime(n, base)) return false;
  }
  return true;
}

}  // namespace programs
