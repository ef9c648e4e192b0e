// Conversion of value texts into integers and reals, beside the C library's
// strtol and strtod on the same texts. Each iteration converts one text.

#include "number_input.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kTexts = 1'000'000;

// Integers as the data files hold them: mostly a few digits, some signed,
// now and then a large one.
const std::vector<std::string>& integer_texts() {
  static const std::vector<std::string> texts = [] {
    std::mt19937_64 rng(1);
    std::vector<std::string> v;
    v.reserve(kTexts);
    for (std::size_t k = 0; k < kTexts; ++k) {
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
    v.reserve(kTexts);
    char buffer[64];
    for (std::size_t k = 0; k < kTexts; ++k) {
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

void BM_convert_integer(benchmark::State& state) {
  const auto& texts = integer_texts();
  std::size_t i = 0;
  for (auto _ : state) {
    std::int32_t out = 0;
    benchmark::DoNotOptimize(listio::detail::convert_integer(texts[i], out));
    benchmark::DoNotOptimize(out);
    if (++i == texts.size()) i = 0;
  }
}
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

void BM_convert_real(benchmark::State& state) {
  const auto& texts = real_texts();
  std::size_t i = 0;
  for (auto _ : state) {
    float out = 0;
    benchmark::DoNotOptimize(listio::detail::convert_real(texts[i], out));
    benchmark::DoNotOptimize(out);
    if (++i == texts.size()) i = 0;
  }
}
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

}  // namespace
