// The fault sweep inside the library: for a few statement sequences, the
// n-th call of each entry of the platform table fails in each way, for
// n = 1, 2, ... until the sequence completes without reaching n. Each run
// must end as the clean run did, or with exactly one report of the failure
// in its statement's context, nothing beyond the clean run's output and no
// input file changed.
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/statements.h"
#include "platform.h"

namespace {

using harness::cat;
using harness::options;
using harness::result;
using harness::show;
using harness::unit_report;
using listio::detail::native_handle;
using listio::detail::os_error;
using listio::detail::platform;
using listio::detail::platform_calls;
using listio::detail::system_platform;

constexpr int same = 0;       // byte-identical to the clean run
constexpr int fallback = -1;  // the open falls back to one direction: the sequence's own outcome

struct fault_row {
  const char* name;
  os_error error;
  bool short_count;
  int outcome;  // a report number, or one of the above
};

// One table per entry: what each failure gives.
const std::vector<fault_row> open_faults = {{"interrupted", os_error::interrupted, false, same},
                                            {"access_denied", os_error::access_denied, false, fallback},
                                            {"locked", os_error::locked, false, 6414},
                                            {"no_space", os_error::no_space, false, 6415},
                                            {"no_memory", os_error::no_memory, false, 6700},
                                            {"other", os_error::other, false, 6415}};
const std::vector<fault_row> read_faults = {{"interrupted", os_error::interrupted, false, same},
                                            {"short", os_error::none, true, same},
                                            {"access_denied", os_error::access_denied, false, 6500},
                                            {"locked", os_error::locked, false, 6500},
                                            {"no_space", os_error::no_space, false, 6500},
                                            {"no_memory", os_error::no_memory, false, 6500},
                                            {"other", os_error::other, false, 6500}};
const std::vector<fault_row> write_faults = {{"interrupted", os_error::interrupted, false, same},
                                             {"short", os_error::none, true, same},
                                             {"access_denied", os_error::access_denied, false, 6421},
                                             {"locked", os_error::locked, false, 6421},
                                             {"no_space", os_error::no_space, false, 6422},
                                             {"no_memory", os_error::no_memory, false, 6423},
                                             {"other", os_error::other, false, 6423}};
const std::vector<fault_row> seek_faults = {{"interrupted", os_error::interrupted, false, same},
                                            {"access_denied", os_error::access_denied, false, 6424},
                                            {"no_space", os_error::no_space, false, 6424},
                                            {"no_memory", os_error::no_memory, false, 6424},
                                            {"other", os_error::other, false, 6424}};
const std::vector<fault_row> truncate_faults = {{"interrupted", os_error::interrupted, false, same},
                                                {"access_denied", os_error::access_denied, false, 6421},
                                                {"locked", os_error::locked, false, 6421},
                                                {"no_space", os_error::no_space, false, 6422},
                                                {"no_memory", os_error::no_memory, false, 6423},
                                                {"other", os_error::other, false, 6423}};
// Linux releases the handle whatever close answers: an interrupted close is done.
const std::vector<fault_row> close_faults = {{"interrupted", os_error::interrupted, false, same},
                                             {"access_denied", os_error::access_denied, false, 6425},
                                             {"no_space", os_error::no_space, false, 6425},
                                             {"no_memory", os_error::no_memory, false, 6425},
                                             {"other", os_error::other, false, 6425}};
// A handle whose identity cannot be read may be the file's: the open is
// refused as connected already.
const std::vector<fault_row> identify_faults = {{"interrupted", os_error::interrupted, false, same},
                                                {"access_denied", os_error::access_denied, false, 6413},
                                                {"no_memory", os_error::no_memory, false, 6413},
                                                {"other", os_error::other, false, 6413}};

// The plan, set in the child before the sequence starts.
struct plan {
  int entry = -1;
  int n = 0;
  fault_row fault{};
};
plan the_plan;
int calls[16];
std::string step;  // "KIND name" of the statement in progress

os_error shortened(os_error (*real)(native_handle, void*, std::size_t, std::size_t*), native_handle handle,
                   void* bytes, std::size_t count, std::size_t* done) {
  return real(handle, bytes, count > 1 ? count / 2 : count, done);
}
os_error shortened(os_error (*real)(native_handle, const void*, std::size_t, std::size_t*),
                   native_handle handle, const void* bytes, std::size_t count, std::size_t* done) {
  return real(handle, bytes, count > 1 ? count / 2 : count, done);
}
template <typename F, typename... A>
os_error shortened(F real, A... args) {
  return real(args...);
}

// The entry `member` of the table, counted; its n-th call fails as planned.
template <int index, auto member>
struct counted;
template <int index, typename... A, os_error (*platform_calls::*member)(A...)>
struct counted<index, member> {
  static os_error call(A... args) {
    harness::report("call", index);
    if (++calls[index] != the_plan.n || the_plan.entry != index) return (system_platform().*member)(args...);
    // A transfer on a standard handle is the console's.
    constexpr bool reading = std::is_same_v<decltype(member), decltype(&platform_calls::read)>;
    constexpr bool writing = std::is_same_v<decltype(member), decltype(&platform_calls::write)>;
    const native_handle handle = first_handle(args...);
    const bool console = (reading || writing) && handle >= 0 && handle <= 2;
    harness::report("fault", console ? (reading ? "READ CON" : "WRITE CON") : step);
    if (the_plan.fault.short_count) return shortened(system_platform().*member, args...);
    return the_plan.fault.error;
  }
  template <typename B, typename... R>
  static native_handle first_handle(B first, R...) {
    if constexpr (std::is_same_v<B, native_handle>) return first;
    return -1;
  }
};

template <int index, auto member>
void install() {
  platform().*member = counted<index, member>::call;
}

// The table's entries that the sweep fails; an entry that joins the table
// is one more line here with its table of failures.
struct table_entry {
  const char* name;
  void (*install)();
  const std::vector<fault_row>* faults;
};
const table_entry entries[] = {
    {"open", install<0, &platform_calls::open>, &open_faults},
    {"read", install<1, &platform_calls::read>, &read_faults},
    {"write", install<2, &platform_calls::write>, &write_faults},
    {"seek", install<3, &platform_calls::seek>, &seek_faults},
    {"truncate", install<4, &platform_calls::truncate>, &truncate_faults},
    {"close", install<5, &platform_calls::close>, &close_faults},
    {"identify", install<6, &platform_calls::identify>, &identify_faults},
};

void at(const std::string& statement) { step = statement; }

// The statement sequences, each with its files and what the fallback of
// its open leads to.
struct sequence {
  const char* name;
  std::map<std::string, std::string> files;
  void (*body)();
  std::string fallback_report;  // empty: the fallback runs as the clean run
};

std::string block_lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(i * 37 % 1000) + "   , 1, 2\n";
  return text;
}

// A new file written over several blocks, rewound and read back.
void write_read_back() {
  at("OPEN prost.dat");
  listio::open(20, "prost.dat");
  at("WRITE prost.dat");
  for (std::int32_t i = 0; i < 400; ++i) listio::write(20, i);
  at("REWIND prost.dat");
  listio::rewind_unit(20);
  at("READ prost.dat");
  std::int32_t sum = 0;
  for (std::int32_t i = 0, value = 0; i < 400; ++i) {
    listio::read(20, listio::catch_none, value);
    sum += value;
  }
  at("WRITE CON");
  listio::write(listio::default_output_unit, "zbir ", sum);
  at("CLOSE prost.dat");
}

// An existing file read part-way, then cut where reading stopped.
void read_then_cut() {
  at("OPEN ulaz.dat");
  listio::open(10, "ulaz.dat");
  at("READ ulaz.dat");
  std::int32_t value = 0;
  for (int i = 0; i < 150; ++i) listio::read(10, listio::catch_none, value);
  at("WRITE ulaz.dat");
  listio::write(10, "novo ", value);
  at("WRITE CON");
  listio::write(listio::default_output_unit, "kraj");
  at("CLOSE ulaz.dat");
}

const std::vector<sequence>& sequences() {
  static const std::vector<sequence> all = {
      {"write_read_back", {}, write_read_back, unit_report(6500, "READ", "prost.dat")},
      {"read_then_cut",
       {{"ulaz.dat", block_lines(300)}},
       read_then_cut,
       unit_report(6421, "WRITE", "ulaz.dat")},
  };
  return all;
}

result run_planned(const sequence& s, const plan& p) {
  options o;
  o.files = s.files;
  o.timeout_ms = 10000;
  return harness::run_body(o, [&] {
    the_plan = p;
    for (const table_entry& e : entries) e.install();
    s.body();
    return 0;
  });
}

bool prefix_of(const std::string& part, const std::string& whole) {
  return whole.compare(0, part.size(), part) == 0;
}

std::string check(const sequence& s, const result& clean, const result& r, int outcome,
                  const std::string& report) {
  if (r.timed_out) return "did not end (timed out)";
  if (r.signal != 0) return "ended by signal " + std::to_string(r.signal);
  if (outcome == same) {
    if (r.exit_status != 0 || !r.err.empty())
      return "status " + std::to_string(r.exit_status) + ", err " + show(r.err);
    if (r.out != clean.out) return "console output " + show(r.out);
    if (r.files != clean.files) return "files differ";
    return "";
  }
  if (r.err != report) return "err " + show(r.err) + ", wanted " + show(report);
  if (r.exit_status != 1) return "status " + std::to_string(r.exit_status);
  if (!prefix_of(r.out, clean.out)) return "console output " + show(r.out);
  for (const auto& [name, bytes] : r.files) {
    const auto input = s.files.find(name);
    const bool old = input != s.files.end() && bytes == input->second;
    if (!old && !prefix_of(bytes, clean.files.at(name))) return name + " holds " + show(bytes.substr(0, 80));
  }
  return "";
}

// The expected report of a failure at "KIND name".
std::string report_at(int number, const std::string& where) {
  const std::size_t blank = where.find(' ');
  return unit_report(number, where.substr(0, blank), where.substr(blank + 1));
}

struct sweep_case {
  std::size_t sequence;
  std::size_t entry;
};

class PlatformSweep : public testing::TestWithParam<sweep_case> {};

TEST_P(PlatformSweep, EveryCallOfTheEntryFailsInTurn) {
  const sequence& s = sequences()[GetParam().sequence];
  const int index = static_cast<int>(GetParam().entry);
  const table_entry& e = entries[index];
  const result clean = run_planned(s, {});
  ASSERT_EQ(clean.exit_status, 0) << show(clean.err);
  int count = 0;
  for (const std::string& call : clean.values("call")) count += call == std::to_string(index);
  for (const fault_row& row : *e.faults) {
    std::vector<std::string> failures;
    for (int n = 1; n <= count + 1; ++n) {
      const result r = run_planned(s, {index, n, row});
      const harness::reported_value where = r.value("fault");
      int outcome = where.present ? row.outcome : same;
      std::string report;
      if (outcome == fallback) {
        outcome = s.fallback_report.empty() ? same : 1;
        report = s.fallback_report;
      } else if (outcome != same) {
        report = report_at(outcome, where.text);
      }
      if (std::string wrong = check(s, clean, r, outcome, report); !wrong.empty())
        failures.push_back(cat({"n=", std::to_string(n), " (", where.text, "): ", wrong}));
    }
    if (!failures.empty()) {
      std::string list;
      for (const std::string& failure : failures) list += "\n  " + failure;
      ADD_FAILURE() << s.name << ", " << e.name << " " << row.name << ": " << failures.size() << " of "
                    << count + 1 << " runs wrong:" << list;
    }
  }
}

std::vector<sweep_case> all_cases() {
  std::vector<sweep_case> cases;
  for (std::size_t i = 0; i < sequences().size(); ++i)
    for (std::size_t j = 0; j < std::size(entries); ++j) cases.push_back({i, j});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, PlatformSweep, testing::ValuesIn(all_cases()),
    [](const testing::TestParamInfo<sweep_case>& info) {
      return cat({sequences()[info.param.sequence].name, "_", entries[info.param.entry].name});
    });

}  // namespace
