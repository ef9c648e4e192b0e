// Conversion of value texts into integers and reals, beside the C library's
// strtol and strtod on the same texts. Each iteration converts one text.
// The measurement reals take the fast path; the long and D-exponent sets
// take the general conversion.

#include "number_input.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t text_count = 1'000'000;

// Integers as the data files hold them: mostly a few digits, some signed,
// now and then a large one.
const std::vector<std::string>& integer_texts() {
  static const std::vector<std::string> texts = [] {
    std::mt19937_64 rng(1);
    std::vector<std::string> v;
    v.reserve(text_count);
    for (std::size_t k = 0; k < text_count; ++k) {
      const bool large = rng() % 10 == 0;
      const int digits = std::uniform_int_distribution<int>(large ? 7 : 1, large ? 10 : 6)(rng);
      const auto low = static_cast<std::int64_t>(std::pow(10.0, digits - 1));
      const std::int64_t high = std::min<std::int64_t>(low * 10 - 1, INT32_MAX);
      const std::int64_t value = std::uniform_int_distribution<std::int64_t>(low, high)(rng);
      std::string text;
      if (rng() % 5 == 0) text += '-';
      text += std::to_string(value);
      v.push_back(std::move(text));
    }
    return v;
  }();
  return texts;
}

// Reals as measurements are written: a few decimals, sometimes with an
// exponent, now and then with all the digits of a single.
const std::vector<std::string>& real_texts() {
  static const std::vector<std::string> texts = [] {
    std::mt19937_64 rng(2);
    std::vector<std::string> v;
    v.reserve(text_count);
    char buffer[64];
    for (std::size_t k = 0; k < text_count; ++k) {
      const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-3, 5)(rng));
      const double value = rng() % 4 == 0 ? -magnitude : magnitude;
      const unsigned form = static_cast<unsigned>(rng() % 10);
      if (form < 6) {
        std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(rng() % 4), value);
      } else if (form < 8) {
        std::snprintf(buffer, sizeof buffer, "%.3E", value);
      } else {
        std::snprintf(buffer, sizeof buffer, "%.9g", value);
      }
      v.emplace_back(buffer);
    }
    return v;
  }();
  return texts;
}

// Doubles written with all 17 digits and a wide exponent: too many digits
// for the fast path, in a form the general conversion reads as it is.
const std::vector<std::string>& long_real_texts() {
  static const std::vector<std::string> texts = [] {
    std::mt19937_64 rng(3);
    std::vector<std::string> v;
    v.reserve(text_count);
    char buffer[64];
    for (std::size_t k = 0; k < text_count; ++k) {
      const double value = std::pow(10.0, std::uniform_real_distribution<double>(-40, 38)(rng));
      std::snprintf(buffer, sizeof buffer, "%.16E", rng() % 4 == 0 ? -value : value);
      v.emplace_back(buffer);
    }
    return v;
  }();
  return texts;
}

// The same with a D exponent, which the general conversion rebuilds.
const std::vector<std::string>& d_exponent_texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> v = long_real_texts();
    for (auto& text : v) text[text.find('E')] = 'D';
    return v;
  }();
  return texts;
}

template <class Value>
void run_conversions(benchmark::State& state, const std::vector<std::string>& texts) {
  std::size_t i = 0;
  for (auto _ : state) {
    Value out = 0;
    const std::string& text = texts[i];
    if constexpr (std::is_same_v<Value, float>) {
      benchmark::DoNotOptimize(listio::detail::convert_real(text.data(), text.data() + text.size(), out));
    } else {
      benchmark::DoNotOptimize(listio::detail::convert_integer(text.data(), text.data() + text.size(), out));
    }
    benchmark::DoNotOptimize(out);
    if (++i == texts.size()) i = 0;
  }
}

void BM_convert_integer(benchmark::State& state) { run_conversions<std::int32_t>(state, integer_texts()); }
BENCHMARK(BM_convert_integer);

void BM_strtol(benchmark::State& state) {
  const auto& texts = integer_texts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::strtol(texts[i].c_str(), nullptr, 10));
    if (++i == texts.size()) i = 0;
  }
}
BENCHMARK(BM_strtol);

void BM_convert_real(benchmark::State& state) { run_conversions<float>(state, real_texts()); }
BENCHMARK(BM_convert_real);

void BM_strtod(benchmark::State& state) {
  const auto& texts = real_texts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::strtod(texts[i].c_str(), nullptr));
    if (++i == texts.size()) i = 0;
  }
}
BENCHMARK(BM_strtod);

void BM_convert_real_17_digits(benchmark::State& state) { run_conversions<float>(state, long_real_texts()); }
BENCHMARK(BM_convert_real_17_digits);

void BM_strtod_17_digits(benchmark::State& state) {
  const auto& texts = long_real_texts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::strtod(texts[i].c_str(), nullptr));
    if (++i == texts.size()) i = 0;
  }
}
BENCHMARK(BM_strtod_17_digits);

void BM_convert_real_D_exponent(benchmark::State& state) {
  run_conversions<float>(state, d_exponent_texts());
}
BENCHMARK(BM_convert_real_D_exponent);

}  // namespace
