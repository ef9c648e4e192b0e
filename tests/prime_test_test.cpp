// counts_as_prime must decide exactly what the prime counters' trial
// division decides: a value is prime when no d from 2 to v - 1 divides it.
#include "../common/prime_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using programs::counts_as_prime;

// The trial division as the programs describe it: every divisor from 2 to
// v - 1 is tried, none is skipped, and the loop does not stop early. The
// bound is 64-bit so that it does not wrap for the most negative values.
bool literal_rule(std::int32_t v) {
  bool prime = true;
  for (std::int64_t d = 2; d <= std::int64_t{v} - 1; ++d)
    if (v % d == 0) prime = false;
  return prime;
}

// An independent check for large values: a composite v has a divisor no
// larger than its square root.
bool trial_division_to_root(std::int64_t v) {
  if (v <= 2) return true;
  for (std::int64_t d = 2; d * d <= v; ++d)
    if (v % d == 0) return false;
  return true;
}

TEST(CountsAsPrime, MatchesTheLiteralLoopOnSmallValues) {
  // The literal loop costs v - 2 divisions per value, so it runs over the
  // start of the range; the whole range follows below by the same pairs.
  for (std::int32_t v = -1000; v <= 20000; ++v) ASSERT_EQ(counts_as_prime(v), literal_rule(v)) << "v = " << v;
}

TEST(CountsAsPrime, MatchesEveryDivisorPairUpTo100000) {
  // The literal loop's verdict through the same (v, d) pairs, enumerated
  // divisor by divisor: v is not prime when some d in 2..v-1 divides it.
  constexpr std::int32_t top = 100000;
  std::vector<bool> divided(top + 1, false);
  for (std::int32_t d = 2; d <= top / 2; ++d)
    for (std::int32_t v = 2 * d; v <= top; v += d) divided[static_cast<std::size_t>(v)] = true;
  for (std::int32_t v = -1000; v <= top; ++v) {
    bool expected = v < 0 || !divided[static_cast<std::size_t>(v)];
    ASSERT_EQ(counts_as_prime(v), expected) << "v = " << v;
  }
}

TEST(CountsAsPrime, MatchesTheLiteralLoopOnSampledValuesUpTo10Million) {
  std::vector<std::int32_t> values = {
      INT32_MIN,   INT32_MIN + 1, -2147483000,  // the plain rule: every negative value counts
      1373653,                                  // strong pseudoprime to bases 2 and 3
      25326001,                                 // strong pseudoprime to bases 2, 3 and 5
      314821,      2269093,       5489641,      // strong pseudoprimes to bases 2 and 7
      9999991,                                  // prime
      3001 * 3001,                              // square of a prime
      2999 * 3001,                              // product of twin primes
      999983 * 7,                               // a large prime times a small one
  };
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::int32_t> pick(100001, 10000000);
  while (values.size() < 40) values.push_back(pick(random));
  for (std::int32_t v : values) EXPECT_EQ(counts_as_prime(v), literal_rule(v)) << "v = " << v;
}

TEST(CountsAsPrime, MatchesTrialDivisionOnLargeValues) {
  std::vector<std::int64_t> values = {
      2147483647,                              // 2^31 - 1, prime
      2147483629,                              // the largest prime below it
      2147483646,                              // even
      46337LL * 46337,                         // square of the largest prime below the root of 2^31
      46337LL * 46327,                         // product of two primes near the root
      65521LL * 32749,                         // product of a 16-bit and a 15-bit prime
      2147483647LL - 2, 414368641, 773131927,  // strong pseudoprimes to bases 2 and 7
  };
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int64_t> pick(INT32_MAX - (1 << 24), INT32_MAX);
  while (values.size() < 200) values.push_back(pick(random));
  int primes = 0;
  for (std::int64_t v : values) {
    bool expected = trial_division_to_root(v);
    primes += expected;
    EXPECT_EQ(counts_as_prime(static_cast<std::int32_t>(v)), expected) << "v = " << v;
  }
  // About one value in 21 near 2^31 is prime: the sample holds both kinds.
  EXPECT_GT(primes, 2);
  EXPECT_LT(primes, 100);
}

}  // namespace
