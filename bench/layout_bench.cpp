// List-directed record layout through the statement operations: one write
// statement of 100000 reals (or integers) to a file unit and to the console,
// pritisak's labelled records one statement each, and the layout alone
// without a unit; beside fprintf writing the same records.
//
// The console's bytes go to /dev/null through the platform layer's write,
// and standard output counts as no terminal, so the console collects blocks
// as it does for a file, while the benchmark's own report still reaches
// standard output.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "list_layout.h"
#include "listio/io.h"
#include "platform.h"
#include "record_output.h"

namespace {

namespace detail = listio::detail;

constexpr int item_count = 100'000;
constexpr std::int32_t file_unit = 20;

detail::native_handle null_device = -1;

detail::os_error write_console_to_null(detail::native_handle handle, const void* bytes, std::size_t count,
                                       std::size_t* done) {
  if (handle == detail::standard_output) handle = null_device;
  return detail::system_platform().write(handle, bytes, count, done);
}

bool no_terminal(detail::native_handle) { return false; }

void start() {
  static bool started = [] {
    null_device = ::open("/dev/null", O_WRONLY);
    if (null_device < 0) std::abort();
    detail::platform().write = write_console_to_null;
    detail::platform().is_terminal = no_terminal;
    listio::start_run(0, nullptr);
    char path[] = "/tmp/listio-layout-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) std::abort();
    close(fd);
    listio::open_unit(file_unit, path, static_cast<std::int32_t>(std::string(path).size()));
    unlink(path);  // the unit keeps the file while the run lasts
    return true;
  }();
  (void)started;
}

// Pressures ro * h * 9.81 as pritisak computes them.
const std::vector<float>& pressures() {
  static const std::vector<float> values = [] {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> density(500, 14000);
    std::uniform_int_distribution<int> height(1, 2000);
    std::vector<float> v(item_count);
    for (float& p : v)
      p = static_cast<float>(static_cast<double>(density(rng)) * height(rng) * static_cast<double>(9.81f));
    return v;
  }();
  return values;
}

const std::vector<std::int32_t>& integers() {
  static const std::vector<std::int32_t> values = [] {
    std::mt19937 rng(6);
    std::vector<std::int32_t> v(item_count);
    for (std::size_t i = 0; i < v.size(); ++i) {
      auto r = static_cast<std::int32_t>(rng());
      v[i] = i % 2 == 0 ? r % 100000 : r;
    }
    return v;
  }();
  return values;
}

void write_reals(std::int32_t unit) {
  listio::begin_write(unit);
  for (float p : pressures()) listio::write_real(p);
  listio::end_write();
}

void write_integers(std::int32_t unit) {
  listio::begin_write(unit);
  for (std::int32_t v : integers()) listio::write_integer(v);
  listio::end_write();
}

void count_items(benchmark::State& state, std::int64_t per_iteration) {
  state.SetItemsProcessed(state.iterations() * per_iteration);
}

// --- one statement of 100000 items

void BM_reals_to_file(benchmark::State& state) {
  start();
  for (auto _ : state) {
    write_reals(file_unit);
    listio::rewind_unit(file_unit);  // writes out the buffer
  }
  count_items(state, item_count);
}

void BM_reals_to_console(benchmark::State& state) {
  start();
  for (auto _ : state) write_reals(listio::default_output_unit);
  count_items(state, item_count);
}

void BM_integers_to_file(benchmark::State& state) {
  start();
  for (auto _ : state) {
    write_integers(file_unit);
    listio::rewind_unit(file_unit);
  }
  count_items(state, item_count);
}

void BM_integers_to_console(benchmark::State& state) {
  start();
  for (auto _ : state) write_integers(listio::default_output_unit);
  count_items(state, item_count);
}

// --- pritisak's labelled records: one statement of five items per record

void BM_labelled_records_to_console(benchmark::State& state) {
  start();
  const auto& p = pressures();
  constexpr int records = 10'000;
  for (auto _ : state) {
    for (int j = 0; j < records; ++j) {
      listio::begin_write(listio::default_output_unit);
      listio::write_text("pritisak na visini h=", 21);
      listio::write_real(static_cast<float>(j % 2000 + 1));
      listio::write_text("m iznosi ", 9);
      listio::write_real(p[static_cast<std::size_t>(j)]);
      listio::write_text("Pa", 2);
      listio::end_write();
    }
  }
  count_items(state, records);
}

// --- the layout alone: items into records, no unit

detail::record_room discard_record(void*, const char* bytes, std::size_t length) {
  benchmark::DoNotOptimize(bytes);
  benchmark::DoNotOptimize(length);
  return {};
}

template <class Place>
void lay_out_only(benchmark::State& state, Place place) {
  detail::record_output out;
  out.direct_to(discard_record, nullptr);
  detail::list_layout layout;
  for (auto _ : state) {
    layout.start();
    place(layout, out);
    layout.finish(out);
  }
  count_items(state, item_count);
}

void BM_layout_only_reals(benchmark::State& state) {
  lay_out_only(state, [](detail::list_layout& layout, detail::record_output& out) {
    for (float p : pressures()) layout.real(out, p);
  });
}

void BM_layout_only_integers(benchmark::State& state) {
  lay_out_only(state, [](detail::list_layout& layout, detail::record_output& out) {
    for (std::int32_t v : integers()) layout.integer(out, v);
  });
}

// --- the same records with fprintf (%f in the fixed form's range, %E
// otherwise), every field one column wider than a real's: the first as the
// file record keeps its leading blank, the others after a number

void BM_fprintf_reals_to_file(benchmark::State& state) {
  FILE* out = std::tmpfile();
  if (!out) std::abort();
  for (auto _ : state) {
    std::rewind(out);
    int column = 0;
    for (float p : pressures()) {
      constexpr int width = detail::list_real_field + 1;
      constexpr int places = detail::real_fraction_digits;
      const double v = p;
      if (std::fabs(v) >= 1.0 && std::fabs(v) < static_cast<double>(detail::real_digit_scale))
        std::fprintf(out, "%*.*f", width, places, v);
      else
        std::fprintf(out, "%*.*E", width, places, v);
      if (++column == 4) {
        std::fputs("\r\n", out);
        column = 0;
      }
    }
    std::fputs("\r\n", out);
    std::fflush(out);
  }
  std::fclose(out);
  count_items(state, item_count);
}

}  // namespace

BENCHMARK(BM_reals_to_file)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reals_to_console)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_integers_to_file)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_integers_to_console)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_labelled_records_to_console)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_layout_only_reals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_layout_only_integers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fprintf_reals_to_file)->Unit(benchmark::kMillisecond);
