// Cost of one number text, beside the standard conversions on the same values.
// Each iteration converts one value, so the time column is per conversion.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "digit_text.h"
#include "number_text.h"

namespace {

// Size of each value set. The run() loop walks a set in order and starts over at its end, so
// longer runs convert the same values again.
constexpr std::size_t value_count = 1'000'000;

// Pressures ro*h*9.81 as the programs compute them: double arithmetic,
// stored as 4-byte reals.
const std::vector<float>& pressures() {
  // Built on the first call and shared by the benchmarks that use this set. The fixed seed repeats
  // the values from run to run with the same standard library.
  static const std::vector<float> values = [] {
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> density(500.0f, 14000.0f);
    std::uniform_real_distribution<float> height(0.05f, 120.0f);
    std::vector<float> v(value_count);
    for (auto& x : v) {
      // The cast makes the whole product double, and it is rounded to a float just once, at the
      // end. The ranges give pressures from about 245 (500 * 0.05 * 9.81) to about 16.5 million
      // (14000 * 120 * 9.81).
      x = static_cast<float>(static_cast<double>(density(generator)) * height(generator) * 9.81);
    }
    return v;
  }();
  return values;
}

// Every finite magnitude alike: most are tiny or huge, exercising the long paths.
const std::vector<float>& random_bits() {
  static const std::vector<float> values = [] {
    std::mt19937 generator(11);
    std::vector<float> v;
    v.reserve(value_count);
    while (v.size() < value_count) {
      // Every 32-bit pattern is equally likely, so signs, zeros and subnormals occur too.
      // Infinities and NaNs, about one pattern in 256, are dropped below, and the loop draws again
      // until the set is full.
      const float x = std::bit_cast<float>(static_cast<std::uint32_t>(generator()));
      if (std::isfinite(x)) {
        v.push_back(x);
      }
    }
    return v;
  }();
  return values;
}

const std::vector<std::int32_t>& integers() {
  static const std::vector<std::int32_t> values = [] {
    std::mt19937 generator(13);
    std::vector<std::int32_t> v(value_count);
    // Half small counts and indices, half full-range values.
    for (std::size_t i = 0; i < v.size(); ++i) {
      const auto r = static_cast<std::int32_t>(generator());
      // The remainder keeps the sign of r, so even positions hold -999 to 999: -1234567 becomes
      // -567. Odd positions keep all 32 bits.
      v[i] = i % 2 == 0 ? r % 1000 : r;
    }
    return v;
  }();
  return values;
}

// 64-bit magnitudes of every width alike, as the reports' counts may be.
const std::vector<std::uint64_t>& magnitudes() {
  static const std::vector<std::uint64_t> values = [] {
    std::mt19937_64 generator(17);
    std::vector<std::uint64_t> v(value_count);
    // The shift is 0 to 63, never 64, which would be undefined for this type. A shift of 60 leaves
    // at most 4 bits, a value up to 15.
    for (auto& x : v) x = generator() >> (generator() % 64);
    return v;
  }();
  return values;
}

// Times one conversion per iteration. Here convert(value, text) writes into the buffer and returns
// the length. The set must not be empty, since an element is read before the index is checked.
template <class Convert, class Values>
void run(benchmark::State& state, const Values& values, Convert convert) {
  // The wrappers below pass 64 as the limit to to_chars and snprintf, so this size and those
  // limits must change together.
  char text[64];
  std::size_t i = 0;
  for (auto _ : state) {
    // Using the returned length keeps the conversion from being optimized away; ClobberMemory then
    // acts as a compiler barrier for pending memory writes.
    benchmark::DoNotOptimize(convert(values[i], text));
    benchmark::ClobberMemory();
    // Compare and reset rather than a modulo, which would put a division into the timed loop.
    if (++i == values.size()) {
      i = 0;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

int listio_real(float x, char* out) { return listio::detail::real_text(x, out); }
// As the list layout places it: ending at its field's end.
int listio_placed_real(float x, char* out) {
  // The conversion works back from the end and returns where the text starts, so the length is the
  // distance between them: a start at end - 12 means 12 characters.
  char* const end = out + listio::detail::list_real_field;
  return static_cast<int>(end - listio::detail::real_text_ending_at(x, end));
}
// Without a precision, to_chars writes the fewest digits that read back as the same float, so the
// text length varies with the value: 0.1f gives just 0.1.
int shortest_real(float x, char* out) { return static_cast<int>(std::to_chars(out, out + 64, x).ptr - out); }
// Seven significant digits in exponent form: 98100 becomes 9.810000E+04.
int printf_real(float x, char* out) { return std::snprintf(out, 64, "%.6E", static_cast<double>(x)); }
int listio_integer(std::int32_t x, char* out) { return listio::detail::integer_text(x, out); }
int listio_unsigned(std::uint64_t x, char* out) { return listio::detail::unsigned_text(x, out); }
int chars_unsigned(std::uint64_t x, char* out) {
  return static_cast<int>(std::to_chars(out, out + 64, x).ptr - out);
}
int chars_integer(std::int32_t x, char* out) {
  return static_cast<int>(std::to_chars(out, out + 64, x).ptr - out);
}

// The set is an argument of run(), so it is built before the timed loop begins and its cost stays
// out of the result.
void BM_real_text_pressures(benchmark::State& s) { run(s, pressures(), listio_real); }
void BM_placed_real_text_pressures(benchmark::State& s) { run(s, pressures(), listio_placed_real); }
void BM_to_chars_shortest_pressures(benchmark::State& s) { run(s, pressures(), shortest_real); }
void BM_snprintf_E_pressures(benchmark::State& s) { run(s, pressures(), printf_real); }
void BM_real_text_random_bits(benchmark::State& s) { run(s, random_bits(), listio_real); }
void BM_placed_real_text_random_bits(benchmark::State& s) { run(s, random_bits(), listio_placed_real); }
void BM_to_chars_shortest_random_bits(benchmark::State& s) { run(s, random_bits(), shortest_real); }
void BM_snprintf_E_random_bits(benchmark::State& s) { run(s, random_bits(), printf_real); }
void BM_integer_text(benchmark::State& s) { run(s, integers(), listio_integer); }
void BM_to_chars_integer(benchmark::State& s) { run(s, integers(), chars_integer); }
void BM_unsigned_text_64(benchmark::State& s) { run(s, magnitudes(), listio_unsigned); }
void BM_to_chars_unsigned_64(benchmark::State& s) { run(s, magnitudes(), chars_unsigned); }

}  // namespace

BENCHMARK(BM_real_text_pressures);
BENCHMARK(BM_placed_real_text_pressures);
BENCHMARK(BM_to_chars_shortest_pressures);
BENCHMARK(BM_snprintf_E_pressures);
BENCHMARK(BM_real_text_random_bits);
BENCHMARK(BM_placed_real_text_random_bits);
BENCHMARK(BM_to_chars_shortest_random_bits);
BENCHMARK(BM_snprintf_E_random_bits);
BENCHMARK(BM_integer_text);
BENCHMARK(BM_to_chars_integer);
BENCHMARK(BM_unsigned_text_64);
BENCHMARK(BM_to_chars_unsigned_64);
