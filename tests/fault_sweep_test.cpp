// The fault sweep over the four programs: the fault shim (fault_shim/)
// makes the n-th call of one class of system call, or the n-th allocation,
// misbehave in one way, for n = 1, 2, ... until the run completes without
// reaching n. Each run must end as the clean run did, or with exactly one
// report of the failure, nothing of the output beyond the clean run's and
// no input file changed; and it must end.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "connection.h"
#include "console.h"
#include "fault_shim/fault_record.h"
#include "harness/expect.h"
#include "harness/harness.h"

namespace {

namespace fs = std::filesystem;
using fault_shim::call_class;
using fault_shim::call_entry;
using harness::cat;
using harness::general_report;
using harness::options;
using harness::result;
using harness::show;
using harness::unit_report;
using files = std::map<std::string, std::string>;

// The shim's interposed allocator and AddressSanitizer's exclude each other.
bool shim_works() { return !harness::under_address_sanitizer(); }

// The outcome a fault must have.
constexpr int same = 0;       // byte-identical to the clean run
constexpr int fallback = -1;  // the open falls back to one direction
constexpr int storage = -2;   // the storage report
struct fault_row {
  const char* fault;
  int outcome;  // a report number, or one of the above
};

// One table per class: what each fault gives on a regular file (the rules
// below say what differs on a pipe or for the file test by name).
const std::vector<fault_row> open_faults = {{"EIO", 6415},    {"ENOSPC", 6415},     {"EFBIG", 6415},
                                            {"ENOMEM", 6700}, {"EACCES", fallback}, {"EAGAIN", 6414},
                                            {"EINTR", same}};
const std::vector<fault_row> read_faults = {{"EIO", 6500},    {"ENOSPC", 6500}, {"EFBIG", 6500},
                                            {"ENOMEM", 6500}, {"EACCES", 6500}, {"EAGAIN", 6500},
                                            {"EINTR", same},  {"short", same}};
const std::vector<fault_row> write_faults = {{"EIO", 6423},    {"ENOSPC", 6422}, {"EFBIG", 6422},
                                             {"ENOMEM", 6423}, {"EACCES", 6421}, {"EAGAIN", 6421},
                                             {"EINTR", same},  {"short", same}};
const std::vector<fault_row> close_faults = {{"EIO", 6425},    {"ENOSPC", 6425}, {"EFBIG", 6425},
                                             {"ENOMEM", 6425}, {"EACCES", 6425}, {"EAGAIN", 6425},
                                             {"EINTR", same}};
const std::vector<fault_row> seek_faults = {{"EIO", 6424},    {"ENOSPC", 6424}, {"EFBIG", 6424},
                                            {"ENOMEM", 6424}, {"EACCES", 6424}, {"EAGAIN", 6424},
                                            {"EINTR", same}};
const std::vector<fault_row> truncate_faults = {{"EIO", 6423},    {"ENOSPC", 6422}, {"EFBIG", 6422},
                                                {"ENOMEM", 6423}, {"EACCES", 6421}, {"EAGAIN", 6421},
                                                {"EINTR", same}};
// A handle whose identity cannot be read may be the file's: the open is
// refused as connected already.
const std::vector<fault_row> identity_faults = {{"EIO", 6413},    {"ENOSPC", 6413}, {"EFBIG", 6413},
                                                {"ENOMEM", 6413}, {"EACCES", 6413}, {"EAGAIN", 6413},
                                                {"EINTR", same}};
// A wait for a pipe fails as the transfer it waits for (read or write
// table); the faults listed are the ones it is tried with.
const std::vector<fault_row> poll_faults = read_faults;
// dup2 occupies a closed standard stream; a failure leaves it closed.
const std::vector<fault_row> duplicate_faults = {{"EIO", same},    {"ENOSPC", same}, {"EFBIG", same},
                                                 {"ENOMEM", same}, {"EACCES", same}, {"EAGAIN", same},
                                                 {"EINTR", same}};
const std::vector<fault_row> malloc_faults = {{"null", storage}};

struct sweep_class {
  const char* name;
  call_class kind;
  const std::vector<fault_row>* faults;
};
const sweep_class classes[] = {
    {"open", call_class::open, &open_faults},
    {"read", call_class::read, &read_faults},
    {"write", call_class::write, &write_faults},
    {"close", call_class::close, &close_faults},
    {"seek", call_class::seek, &seek_faults},
    {"truncate", call_class::truncate, &truncate_faults},
    {"identity", call_class::identity, &identity_faults},
    {"poll", call_class::poll, &poll_faults},
    {"duplicate", call_class::duplicate, &duplicate_faults},
    {"malloc", call_class::malloc, &malloc_faults},
};

// The fixtures: each pass of a program over a data file spans a few input
// blocks, and the console output of pointscan and pritisak fills several
// output blocks (primefile's is bounded; primeask's goes out before each
// answer is read). Blanks after the values make the long records of
// pritisak and primefile, whose output grows with their values.
using listio::detail::console_output_block_size;
using listio::detail::file_input_block_size;

std::string ulaz() {
  std::string text;
  for (int i = 0; i < 34000; ++i) text += std::to_string(i % 97 - 40) + " " + std::to_string(i % 13) + ".5\n";
  return text;
}

std::string padded_lines(int count, int first, int step, std::size_t width) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string line = std::to_string(first + i * step) + ", 7, 8";
    text += line + std::string(width - line.size(), ' ') + "\n";
  }
  return text;
}

// Large primes, and values of 2 or less (which count as prime), among
// composites: 450 primes, 2700 bytes of prost.dat.
std::string niz() {
  const std::int32_t kinds[] = {2147483647, 1, -2147483645};
  std::string text;
  for (int i = 0; i < 500; ++i)
    text += std::to_string(i % 10 == 0 ? 1000 + i : kinds[i % 3]) + std::string(520, ' ') + "\n";
  return text;
}

std::string answers() {
  std::string text = "2200\n";
  for (int i = 0; i < 2200; ++i) text += std::to_string(i % 7 == 0 ? 7919 : i) + "\n";
  return text;
}

struct fixture {
  const char* name;
  const char* program;
  files inputs;
  std::vector<std::string> written;  // the result files the program writes
  std::string input_bytes;           // fed through a pipe
  bool fills_console_blocks = false;
};

const std::vector<fixture>& fixtures() {
  static const std::vector<fixture> all = {
      {"pointscan", POINTSCAN_PATH, {{"ulaz.dat", ulaz()}}, {}, "", true},
      {"pritisak",
       PRITISAK_PATH,
       {{"ro.dat", padded_lines(12, 1000, 25, 20000)}, {"h.dat", padded_lines(800, 1, 3, 330)}},
       {},
       "",
       true},
      {"primefile", PRIMEFILE_PATH, {{"niz.dat", niz()}}, {"prost.dat"}, ""},
      {"primefile_over_old_prost",
       PRIMEFILE_PATH,
       {{"niz.dat", niz()}, {"prost.dat", "stari zapis\r\n"}},
       {"prost.dat"},
       ""},
      {"primeask", PRIMEASK_PATH, {}, {}, answers()},
  };
  return all;
}

TEST(FaultSweepFixtures, EachDataFileSpansSeveralInputBlocks) {
  for (const fixture& f : fixtures()) {
    for (const auto& [name, bytes] : f.inputs) {
      if (bytes.size() < 100) continue;  // an old result file, cut at the first write
      EXPECT_GE(bytes.size(), 3 * file_input_block_size) << f.name << " " << name;
    }
  }
}

// What the shim recorded of one run.
struct recorded {
  std::uint64_t counts[fault_shim::class_count] = {};
  bool faulted = false;
  std::vector<call_entry> entries;
};

recorded read_record(const std::string& path, bool with_entries) {
  recorded r;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return r;
  fault_shim::record header{};
  const auto header_size =
      reinterpret_cast<const char*>(&header.entries) - reinterpret_cast<const char*>(&header);
  if (::pread(fd, &header, static_cast<std::size_t>(header_size), 0) == header_size) {
    for (int i = 0; i < fault_shim::class_count; ++i) r.counts[i] = header.counts[i];
    r.faulted = header.faulted != 0;
    if (with_entries) {
      r.entries.resize(header.entries_used);
      const auto bytes = static_cast<ssize_t>(r.entries.size() * sizeof(call_entry));
      if (::pread(fd, r.entries.data(), static_cast<std::size_t>(bytes), header_size) != bytes)
        r.entries.clear();
    }
  }
  ::close(fd);
  return r;
}

struct planned_run {
  result out;
  recorded record;
};

class sweeper {
 public:
  sweeper(const fixture& f, bool pipes_again) : fixture_(f), pipes_again_(pipes_again) {
    char pattern[] = "fault_sweep_XXXXXX";
    const std::string templ = (fs::temp_directory_path() / pattern).string();
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    if (::mkdtemp(name.data())) dir_ = name.data();
    record_path_ = (fs::path(dir_) / "record").string();
  }
  sweeper(const sweeper&) = delete;
  sweeper& operator=(const sweeper&) = delete;
  ~sweeper() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  planned_run run(const char* class_name, std::uint64_t at, const char* fault, bool with_entries) const {
    options o;
    o.files = fixture_.inputs;
    o.input_bytes = fixture_.input_bytes;
    o.timeout_ms = 10000;
    o.environment = {{"LD_PRELOAD", FAULT_SHIM_PATH},
                     {"LISTIO_FAULT_RECORD", record_path_},
                     {"LISTIO_FAULT_CLASS", class_name},
                     {"LISTIO_FAULT_AT", std::to_string(at)},
                     {"LISTIO_FAULT", fault}};
    if (pipes_again_) o.environment.emplace_back("LISTIO_FAULT_PIPES_AGAIN", "1");
    planned_run r{harness::run_program(o, fixture_.program), {}};
    r.record = read_record(record_path_, with_entries);
    return r;
  }

 private:
  const fixture& fixture_;
  bool pipes_again_;
  std::string dir_;
  std::string record_path_;
};

// The n to try for a class of `count` calls: all of them when few, else
// the first and last few and evenly between; then one past the last.
std::vector<std::uint64_t> sample(std::uint64_t count) {
  constexpr std::uint64_t all_up_to = 24, ends = 8, between = 8;
  std::vector<std::uint64_t> ns;
  if (count <= all_up_to) {
    for (std::uint64_t n = 1; n <= count; ++n) ns.push_back(n);
  } else {
    for (std::uint64_t n = 1; n <= ends; ++n) ns.push_back(n);
    for (std::uint64_t i = 1; i <= between; ++i) ns.push_back(ends + i * (count - 2 * ends) / (between + 1));
    for (std::uint64_t n = count - ends + 1; n <= count; ++n) ns.push_back(n);
  }
  ns.push_back(count + 1);
  return ns;
}

bool is_console(const call_entry& e) { return e.fd >= 0 && e.fd <= 2; }

// The n-th call of class `kind` in the clean run's record, and where it is.
std::size_t nth(const std::vector<call_entry>& entries, call_class kind, std::uint64_t n) {
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].kind == kind && ++seen == n) return i;
  return entries.size();
}

// A write that hands over a file's last bytes comes from the end of the
// run: no other write to the file follows it.
bool last_write_to_file(const std::vector<call_entry>& entries, std::size_t at) {
  for (std::size_t i = at + 1; i < entries.size(); ++i)
    if (entries[i].kind == call_class::write && entries[i].fd == entries[at].fd) return false;
  return true;
}

// The name of the file whose open made the identity check at `at`.
std::string file_being_opened(const std::vector<call_entry>& entries, std::size_t at) {
  for (std::size_t i = at; i-- > 0;)
    if (entries[i].kind == call_class::open) return entries[i].name;
  return "";
}

int number_in(const std::vector<fault_row>& table, std::string_view fault) {
  for (const fault_row& row : table)
    if (fault == row.fault) return row.outcome;
  return same;
}

struct expected {
  int outcome = same;  // same, fallback, storage or a report number
  std::string report;  // the exact bytes of standard error for a number
};

// What the fault on the call at `at` of the clean record must give.
expected expect(const fixture& f, const sweep_class& c, std::string_view fault, int outcome,
                const std::vector<call_entry>& entries, std::size_t at) {
  const call_entry& e = entries[at];
  const std::string name = e.name;
  const bool pipe = is_console(e);  // the fixtures' standard streams are pipes
  const bool transfer =
      c.kind == call_class::read || c.kind == call_class::write || c.kind == call_class::poll;
  if (fault == "EAGAIN" && pipe && transfer) return {};  // not ready yet: wait
  auto report = [](int number, const char* kind, const std::string& unit) {
    return expected{number, unit_report(number, kind, unit)};
  };
  switch (c.kind) {
    case call_class::open:
      if (outcome == fallback) {
        bool written = false;
        for (const std::string& w : f.written) written = written || w == name;
        if (written && f.inputs.count(name)) return report(6421, "WRITE", name);
        return {};
      }
      return outcome == same ? expected{} : report(outcome, "OPEN", name);
    case call_class::read: return outcome == same ? expected{} : report(outcome, "READ", name);
    case call_class::write:
      if (outcome == same) return {};
      return report(outcome, !pipe && last_write_to_file(entries, at) ? "CLOSE" : "WRITE", name);
    case call_class::close: return outcome == same ? expected{} : report(outcome, "CLOSE", name);
    case call_class::seek: return outcome == same ? expected{} : report(outcome, "REWIND", name);
    case call_class::truncate: return outcome == same ? expected{} : report(outcome, "WRITE", name);
    case call_class::identity:
      // The file test by name before an open only tells a FIFO.
      if (outcome == same || e.detail == 's') return {};
      if (!pipe) return report(outcome, "OPEN", name);
      // Before any open, the start of the run only looks for closed streams.
      if (const std::string opening = file_being_opened(entries, at); !opening.empty())
        return report(outcome, "OPEN", opening);
      return {};
    case call_class::poll: {
      const int transfer = number_in(e.detail == 'w' ? write_faults : read_faults, fault);
      if (transfer == same) return {};
      return report(transfer, e.detail == 'w' ? "WRITE" : "READ", name);
    }
    case call_class::malloc: return {storage, ""};
    default: return {};
  }
}

bool prefix_of(const std::string& part, const std::string& whole) {
  return whole.compare(0, part.size(), part) == 0;
}

// One report of no memory: without a unit, or naming the statement's.
bool storage_report(const std::string& err) {
  for (int number : {6700, 6763, 6772}) {
    if (err == general_report(number)) return true;
    const std::string head = cat({"\r\nrun-time error F", std::to_string(number), ": "});
    const std::size_t open = err.find('('), close = err.find(')');
    if (err.rfind(head, 0) != 0 || open == std::string::npos || close == std::string::npos || close < open)
      continue;
    const std::string kind = err.substr(head.size(), open - head.size());
    const std::string unit = err.substr(open + 1, close - open - 1);
    if (!unit.empty() && err == unit_report(number, kind, unit)) return true;
  }
  return false;
}

// Empty when the run is as expected, else what differs.
std::string check(const fixture& f, const result& clean, const result& r, const expected& want) {
  if (r.timed_out) return "did not end (timed out)";
  if (r.signal != 0) return "ended by signal " + std::to_string(r.signal);
  if (want.outcome == same) {
    if (r.exit_status != clean.exit_status)
      return "status " + std::to_string(r.exit_status) + ", err " + show(r.err);
    if (r.err != clean.err) return "err " + show(r.err);
    if (r.out != clean.out) return "console output differs (" + std::to_string(r.out.size()) + " bytes)";
    if (r.files != clean.files) return "result files differ";
    return "";
  }
  // An allocation that the C++ run-time can do without (an exception's,
  // from its emergency pool) leaves the run as it was.
  if (want.outcome == storage && r.exit_status == 0 && r.err.empty() && r.out == clean.out &&
      r.files == clean.files)
    return "";
  const bool report_right = want.outcome == storage ? storage_report(r.err) : r.err == want.report;
  if (!report_right)
    return "err " + show(r.err) + ", status " + std::to_string(r.exit_status) + ", wanted " +
           (want.outcome == storage ? std::string("a storage report naming its unit, if any")
                                    : show(want.report));
  if (r.exit_status != 1) return "status " + std::to_string(r.exit_status);
  if (!prefix_of(r.out, clean.out)) return "console output is no prefix of the clean run's";
  for (const auto& [name, bytes] : r.files) {
    const auto input = f.inputs.find(name);
    const auto done = clean.files.find(name);
    const bool old = input != f.inputs.end() && bytes == input->second;
    const bool partial = done != clean.files.end() && prefix_of(bytes, done->second);
    if (!old && !partial) return name + " holds " + show(bytes.substr(0, 80));
    bool result_file = false;
    for (const std::string& w : f.written) result_file = result_file || w == name;
    if (!result_file && input != f.inputs.end() && !old) return "input " + name + " changed";
  }
  return "";
}

struct sweep_case {
  std::size_t fixture;
  std::size_t sweep_class;
};

class FaultSweep : public testing::TestWithParam<sweep_case> {};

TEST_P(FaultSweep, EveryCallOfTheClassFailsInTurn) {
  if (!shim_works())
    GTEST_SKIP() << "the sanitizer's runtime in the programs defines the calls the shim would interpose";
  const fixture& f = fixtures()[GetParam().fixture];
  const sweep_class& c = classes[GetParam().sweep_class];
  // poll is reached only when a pipe is not ready: make every second
  // transfer on one answer EAGAIN.
  const sweeper sweep(f, c.kind == call_class::poll);
  const planned_run clean = sweep.run(c.name, 0, "", true);
  ASSERT_FALSE(clean.out.timed_out);
  ASSERT_EQ(clean.out.exit_status, 0) << show(clean.out.err);
  // Every program writes to the console: no write seen, no shim loaded.
  ASSERT_GT(clean.record.counts[static_cast<int>(call_class::write)], 0U) << "the fault shim was not loaded";
  if (f.fills_console_blocks) {
    EXPECT_GT(clean.out.out.size(), 2 * console_output_block_size);
  }
  const std::uint64_t count = clean.record.counts[static_cast<int>(c.kind)];
  std::cout << f.name << " " << c.name << ": " << count << " calls\n";
  int runs = 0;
  for (const fault_row& row : *c.faults) {
    std::vector<std::string> failures;
    for (std::uint64_t n : sample(count)) {
      const planned_run r = sweep.run(c.name, n, row.fault, false);
      ++runs;
      expected want;
      std::string where = "n=" + std::to_string(n);
      if (n <= count && r.record.faulted) {
        const std::size_t at = nth(clean.record.entries, c.kind, n);
        if (at < clean.record.entries.size()) {
          want = expect(f, c, row.fault, row.outcome, clean.record.entries, at);
          where += cat({" (", clean.record.entries[at].name, ", fd ",
                        std::to_string(clean.record.entries[at].fd), ")"});
        }
      } else if (n <= count) {
        where += " (not reached)";
      }
      if (std::string wrong = check(f, clean.out, r.out, want); !wrong.empty())
        failures.push_back(where + ": " + wrong);
    }
    if (!failures.empty()) {
      std::string list;
      for (const std::string& failure : failures) list += "\n  " + failure;
      ADD_FAILURE() << f.name << ", " << c.name << " " << row.fault << ": " << failures.size() << " of "
                    << sample(count).size() << " runs wrong:" << list;
    }
  }
  std::cout << f.name << " " << c.name << ": " << runs << " runs\n";
}

// A few faults with their reports pinned byte for byte.
TEST(FaultSweepReports, ExactBytes) {
  if (!shim_works())
    GTEST_SKIP() << "the sanitizer's runtime in the programs defines the calls the shim would interpose";
  struct row {
    std::size_t fixture;
    const char* class_name;
    std::uint64_t n;
    const char* fault;
    std::string err;
  };
  const row rows[] = {
      // The last block of prost.dat goes out at the end of the run.
      {2, "write", 3, "ENOSPC",
       "\r\nrun-time error F6422: CLOSE(prost.dat)\r\n- no space left on the device\r\n"},
      {2, "close", 2, "EIO", "\r\nrun-time error F6425: CLOSE(prost.dat)\r\n- closing the file failed\r\n"},
      // The counting pass's second read.
      {0, "read", 2, "EIO", "\r\nrun-time error F6500: READ(ulaz.dat)\r\n- reading input failed\r\n"},
      {1, "seek", 2, "EIO", "\r\nrun-time error F6424: REWIND(h.dat)\r\n- positioning the file failed\r\n"},
      {4, "read", 3, "EIO", "\r\nrun-time error F6500: READ(CON)\r\n- reading input failed\r\n"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(
        cat({fixtures()[c.fixture].name, " ", c.class_name, " ", std::to_string(c.n), " ", c.fault}));
    const sweeper sweep(fixtures()[c.fixture], false);
    const planned_run r = sweep.run(c.class_name, c.n, c.fault, false);
    EXPECT_TRUE(r.record.faulted);
    EXPECT_EQ(r.out.exit_status, 1);
    EXPECT_EQ(r.out.err, c.err) << show(r.out.err);
  }
}

std::vector<sweep_case> all_cases() {
  std::vector<sweep_case> cases;
  for (std::size_t i = 0; i < fixtures().size(); ++i)
    for (std::size_t j = 0; j < std::size(classes); ++j) cases.push_back({i, j});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, FaultSweep, testing::ValuesIn(all_cases()), [](const testing::TestParamInfo<sweep_case>& info) {
      return cat({fixtures()[info.param.fixture].name, "_", classes[info.param.sweep_class].name});
    });

}  // namespace
