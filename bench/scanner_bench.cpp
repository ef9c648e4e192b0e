// The value scanner through the statement operations: a million integers and
// a million reals read from files with begin_read / read_integer / read_real /
// end_read, beside strtol, strtod, std::from_chars and fscanf on the same
// text. Each iteration reads the whole file, so items/s is values per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "listio/io.h"

namespace {

constexpr int value_count = 1'000'000;

// Integers as data files hold them: mostly a few digits, some signed, now
// and then a large one.
std::string integer_value(std::mt19937_64& rng) {
  const bool large = rng() % 10 == 0;
  const int digits = std::uniform_int_distribution<int>(large ? 7 : 1, large ? 9 : 5)(rng);
  const auto low = static_cast<std::int64_t>(std::pow(10.0, digits - 1));
  const std::int64_t value = std::uniform_int_distribution<std::int64_t>(low, low * 10 - 1)(rng);
  return std::to_string(rng() % 5 == 0 ? -value : value);
}

// Reals as coordinates and measurements are written: a few decimals, some
// whole numbers, some with an exponent.
std::string real_value(std::mt19937_64& rng) {
  char text[32];
  const double value = std::uniform_real_distribution<double>(-50000.0, 50000.0)(rng);
  const unsigned form = static_cast<unsigned>(rng() % 20);
  if (form < 12)
    std::snprintf(text, sizeof text, "%.3f", value);
  else if (form < 17)
    std::snprintf(text, sizeof text, "%.0f", value);
  else
    std::snprintf(text, sizeof text, "%.4E", value);
  return text;
}

// A data file: its text, a listio unit and a stdio stream on it. The file
// is unlinked once both are open, so nothing is left behind.
struct data_file {
  std::string text;
  std::int32_t unit = 0;
  FILE* stream = nullptr;
};

data_file make_file(std::int32_t unit, std::string (*value)(std::mt19937_64&), int per_record,
                    std::uint64_t seed) {
  static bool started = [] {
    listio::start_run(0, nullptr);
    return true;
  }();
  (void)started;
  data_file file;
  file.unit = unit;
  std::mt19937_64 rng(seed);
  for (int i = 0; i < value_count; ++i) {
    file.text += value(rng);
    file.text += (i + 1) % per_record == 0 ? '\n' : ' ';
  }
  char path[] = "/tmp/listio-scanner-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0 || write(fd, file.text.data(), file.text.size()) != static_cast<ssize_t>(file.text.size()))
    std::abort();
  close(fd);
  listio::open_unit(unit, path, static_cast<std::int32_t>(std::string(path).size()));
  file.stream = std::fopen(path, "r");
  unlink(path);
  if (!file.stream) std::abort();
  return file;
}

const data_file& integers_per_line() {  // eight to a record
  static const data_file file = make_file(10, integer_value, 8, 1);
  return file;
}
const data_file& integer_records() {  // one to a record, as the counting passes read
  static const data_file file = make_file(11, integer_value, 1, 2);
  return file;
}
const data_file& real_points() {  // two to a record, as pointscan reads
  static const data_file file = make_file(12, real_value, 2, 3);
  return file;
}
const data_file& reals_per_line() {  // eight to a record
  static const data_file file = make_file(13, real_value, 8, 4);
  return file;
}

void finish(benchmark::State& state, const data_file& file) {
  state.SetItemsProcessed(state.iterations() * value_count);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.text.size()));
}

// --- listio statements

void BM_listio_integers_one_statement(benchmark::State& state) {
  const data_file& file = integers_per_line();
  std::int32_t value = 0;
  for (auto _ : state) {
    listio::rewind_unit(file.unit);
    listio::begin_read(file.unit, 0);
    for (int i = 0; i < value_count; ++i) listio::read_integer(&value);
    listio::end_read();
    benchmark::DoNotOptimize(value);
  }
  finish(state, file);
}

void BM_listio_integers_statement_per_record(benchmark::State& state) {
  const data_file& file = integer_records();
  std::int32_t value = 0;
  for (auto _ : state) {
    listio::rewind_unit(file.unit);
    for (int i = 0; i < value_count; ++i) {
      listio::begin_read(file.unit, 0);
      listio::read_integer(&value);
      listio::end_read();
    }
    benchmark::DoNotOptimize(value);
  }
  finish(state, file);
}

// The counting pass: every condition caught, every status tested.
void BM_listio_integers_counting_statements(benchmark::State& state) {
  const data_file& file = integer_records();
  std::int32_t value = 0;
  for (auto _ : state) {
    listio::rewind_unit(file.unit);
    int count = 0;
    while (listio::begin_read(file.unit, -1) == 0 && listio::read_integer(&value) == 0 &&
           listio::end_read() == 0)
      ++count;
    listio::end_read();
    if (count != value_count) state.SkipWithError("counting pass miscounted");
    benchmark::DoNotOptimize(value);
  }
  finish(state, file);
}

void BM_listio_reals_one_statement(benchmark::State& state) {
  const data_file& file = reals_per_line();
  float value = 0;
  for (auto _ : state) {
    listio::rewind_unit(file.unit);
    listio::begin_read(file.unit, 0);
    for (int i = 0; i < value_count; ++i) listio::read_real(&value);
    listio::end_read();
    benchmark::DoNotOptimize(value);
  }
  finish(state, file);
}

void BM_listio_reals_statement_per_point(benchmark::State& state) {
  const data_file& file = real_points();
  float x = 0;
  float y = 0;
  for (auto _ : state) {
    listio::rewind_unit(file.unit);
    for (int i = 0; i < value_count / 2; ++i) {
      listio::begin_read(file.unit, 0);
      listio::read_real(&x);
      listio::read_real(&y);
      listio::end_read();
    }
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
  }
  finish(state, file);
}

// --- the C library and std::from_chars on the same text in memory

void BM_strtol_integers(benchmark::State& state) {
  const data_file& file = integers_per_line();
  for (auto _ : state) {
    const char* p = file.text.c_str();
    char* end = nullptr;
    long sum = 0;
    for (int i = 0; i < value_count; ++i, p = end) sum += std::strtol(p, &end, 10);
    benchmark::DoNotOptimize(sum);
  }
  finish(state, file);
}

void BM_strtod_reals(benchmark::State& state) {
  const data_file& file = reals_per_line();
  for (auto _ : state) {
    const char* p = file.text.c_str();
    char* end = nullptr;
    float sum = 0;
    for (int i = 0; i < value_count; ++i, p = end) sum += static_cast<float>(std::strtod(p, &end));
    benchmark::DoNotOptimize(sum);
  }
  finish(state, file);
}

template <class Value>
void from_chars_values(benchmark::State& state, const data_file& file) {
  for (auto _ : state) {
    const char* p = file.text.data();
    const char* end = p + file.text.size();
    Value sum = 0;
    for (int i = 0; i < value_count; ++i) {
      while (*p == ' ' || *p == '\n') ++p;
      Value value = 0;
      p = std::from_chars(p, end, value).ptr;
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  finish(state, file);
}

void BM_from_chars_integers(benchmark::State& state) {
  from_chars_values<std::int32_t>(state, integers_per_line());
}
void BM_from_chars_reals(benchmark::State& state) { from_chars_values<float>(state, reals_per_line()); }

// --- fscanf from the same file

void BM_fscanf_integers(benchmark::State& state) {
  const data_file& file = integers_per_line();
  int value = 0;
  for (auto _ : state) {
    std::rewind(file.stream);
    for (int i = 0; i < value_count; ++i)
      if (std::fscanf(file.stream, "%d", &value) != 1) state.SkipWithError("fscanf failed");
    benchmark::DoNotOptimize(value);
  }
  finish(state, file);
}

void BM_fscanf_reals(benchmark::State& state) {
  const data_file& file = reals_per_line();
  float value = 0;
  for (auto _ : state) {
    std::rewind(file.stream);
    for (int i = 0; i < value_count; ++i)
      if (std::fscanf(file.stream, "%f", &value) != 1) state.SkipWithError("fscanf failed");
    benchmark::DoNotOptimize(value);
  }
  finish(state, file);
}

}  // namespace

BENCHMARK(BM_listio_integers_one_statement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_listio_integers_statement_per_record)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_listio_integers_counting_statements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_strtol_integers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_from_chars_integers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fscanf_integers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_listio_reals_one_statement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_listio_reals_statement_per_point)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_strtod_reals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_from_chars_reals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fscanf_reals)->Unit(benchmark::kMillisecond);
