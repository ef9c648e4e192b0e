// The programs in hostile surroundings: closed standard streams, a broken
// pipe, a file size limit, endless or huge input, a FIFO, a read-only file
// and too little memory. Whatever happens, a program must leave its input
// files as they were, write what its result files should hold, write
// exactly one report (or none), end with the right status and never hang.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/statements.h"
#include "support/files.h"

namespace {

using harness::blanks;
using harness::field;
using harness::general_report;
using harness::lines;
using harness::options;
using harness::result;
using harness::show;
using harness::stream;
using harness::unit_report;
using files = std::map<std::string, std::string>;

constexpr rlim_t mebibyte = rlim_t{1} << 20;

// A writer that feeds a FIFO as a shell's "cat data > fifo" would: it opens
// the FIFO for writing (waiting for a reader), writes everything, closes.
class fifo_writer {
 public:
  fifo_writer() = default;
  fifo_writer(const fifo_writer&) = delete;
  fifo_writer& operator=(const fifo_writer&) = delete;
  ~fifo_writer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);  // still waiting for a reader, or already done
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }

  // The writer opens the FIFO after `delay_ms`, as one started later would.
  void start(const std::string& path, const std::string& data, int delay_ms = 0) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::usleep(static_cast<useconds_t>(delay_ms) * 1000);
      int fd = ::open(path.c_str(), O_WRONLY);
      bool written = fd >= 0 && support::write_all(fd, data);
      ::_exit(written && ::close(fd) == 0 ? 0 : 1);
    }
  }

 private:
  pid_t pid_ = -1;
};

// primefile's console for these 500 values, and its prost.dat.
struct primefile_output {
  std::string console, prost;
};

primefile_output primefile_for(const std::vector<std::int32_t>& values) {
  std::vector<std::int32_t> primes;
  for (std::int32_t v : values) {
    bool prime = true;
    for (std::int32_t d = 2; d < v; ++d)
      if (v % d == 0) prime = false;
    if (prime) primes.push_back(v);
  }
  primefile_output o;
  o.console = lines({"niz ima " + blanks(8) + "500 clanova",
                     "U zadatom nizu od " + blanks(8) + "500 brojeva ima " +
                         harness::right(static_cast<std::int64_t>(primes.size()), 11) + " prostih brojeva.",
                     "Niz prostih brojeva je:"});
  for (std::int32_t p : primes) {
    o.console += field(p) + "\r\n";
    o.prost += harness::right(p, 4) + "\r\n";
  }
  return o;
}

std::vector<std::int32_t> one_to_500() {
  std::vector<std::int32_t> v;
  for (std::int32_t i = 1; i <= 500; ++i) v.push_back(i);
  return v;
}

std::string one_to_500_text() {
  std::string text;
  for (std::int32_t v : one_to_500()) text += std::to_string(v) + "\n";
  return text;
}

const primefile_output normal = primefile_for(one_to_500());
const std::string header_lines =
    lines({"niz ima " + blanks(8) + "500 clanova",
           "U zadatom nizu od " + blanks(8) + "500 brojeva ima " + blanks(9) + "96 prostih brojeva.",
           "Niz prostih brojeva je:"});

// 500 sevens: 500 records of prost.dat, 3000 bytes.
const primefile_output sevens = primefile_for(std::vector<std::int32_t>(500, 7));

std::string repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

struct row {
  const char* name = "";
  std::string label;  // a name made up for a row of a family
  const char* program = "";
  std::function<void(options&)> set_up;
  std::string fifo_data;  // a FIFO, niz.dat unless named, is fed with these bytes
  bool fifo = false;
  int fifo_delay_ms = 0;  // before its writer opens it
  std::string fifo_name = "niz.dat";
  bool needs_private_mounts = false;
  bool needs_address_limits = false;
  // Expected:
  std::string out;
  std::string err;
  std::string input_after;  // standard input afterwards, when it is a file
  int reports = 1;          // "run-time error" in standard error
  int exit_status = 1;
  files after;  // every regular file of the run directory
};

row named(const char* name, const char* program) {
  row r;
  r.name = name;
  r.program = program;
  return r;
}

std::vector<row> rows() {
  std::vector<row> all;
  const std::string points = repeated("1 2\n", 6000);
  const std::string three_values = "1 2 3\r\n";

  {
    // With standard output closed, the data file must not take its number
    // and receive the console records.
    row r = named("pointscan: standard output closed, 6000 points", POINTSCAN_PATH);
    r.set_up = [points](options& o) {
      o.output = stream::closed;
      o.files["ulaz.dat"] = points;
    };
    r.err = unit_report(6423, "WRITE", "CON");
    r.after = {{"ulaz.dat", points}};
    all.push_back(r);
  }
  // A data file that is the file behind a standard handle is connected
  // already: to the console. Nothing is cut or written.
  for (const char* target : {"/dev/stdin", "/dev/stdout", "/dev/stderr"}) {
    for (stream kind : {stream::file, stream::terminal}) {
      if (kind == stream::terminal && std::string(target) == "/dev/stderr") continue;  // a pipe only
      row r = named("", PRIMEFILE_PATH);
      r.label = std::string("primefile: prost.dat a link to ") + target +
                (kind == stream::file ? ", the handles files" : ", the handles a terminal");
      r.set_up = [kind, target](options& o) {
        o.files["niz.dat"] = one_to_500_text();
        o.input = o.output = kind;
        o.input_bytes = "standard input\n";
        o.prepare = [target](const std::string& dir) {
          std::filesystem::create_symlink(target, std::filesystem::path(dir) / "prost.dat");
        };
      };
      r.err = unit_report(6413, "OPEN", "prost.dat");
      r.after = {{"niz.dat", one_to_500_text()}};
      if (kind == stream::file) r.input_after = "standard input\n";
      all.push_back(r);
    }
  }
  {
    // With standard error closed, the report must not end up in niz.dat.
    row r = named("primefile: standard error closed, three values", PRIMEFILE_PATH);
    r.set_up = [three_values](options& o) {
      o.error = stream::closed;
      o.files["niz.dat"] = three_values;
    };
    r.reports = 0;
    r.after = {{"niz.dat", three_values}, {"prost.dat", ""}, {"nizA.dat", ""}};
    all.push_back(r);
  }
  {
    // One report, for the prompt's write statement; none for the closing.
    row r = named("primeask: standard output closed", PRIMEASK_PATH);
    r.set_up = [](options& o) {
      o.output = stream::closed;
      o.input_bytes = "2\n7\n8\n";
    };
    r.err = unit_report(6423, "WRITE", "CON");
    all.push_back(r);
  }
  {
    // Reading a closed standard input fails like any read.
    row r = named("primeask: standard input closed", PRIMEASK_PATH);
    r.set_up = [](options& o) { o.input = stream::closed; };
    r.out = lines({"Koliko clanova zelite u nizu?"});
    r.err = unit_report(6500, "READ", "CON");
    all.push_back(r);
  }
  {
    row r = named("primefile: standard input closed", PRIMEFILE_PATH);
    r.set_up = [](options& o) {
      o.input = stream::closed;
      o.files["niz.dat"] = one_to_500_text();
    };
    r.out = normal.console;
    r.reports = 0;
    r.exit_status = 0;
    r.after = {{"niz.dat", one_to_500_text()}, {"prost.dat", normal.prost}, {"nizA.dat", ""}};
    all.push_back(r);
  }
  {
    // The console output goes out at the end of the run, after the files
    // are written out; it is still the write statements' output that failed.
    row r = named("primefile: standard output closed", PRIMEFILE_PATH);
    r.set_up = [](options& o) {
      o.output = stream::closed;
      o.files["niz.dat"] = one_to_500_text();
    };
    r.err = unit_report(6423, "WRITE", "CON");
    r.after = {{"niz.dat", one_to_500_text()}, {"prost.dat", normal.prost}, {"nizA.dat", ""}};
    all.push_back(r);
  }
  {
    // No death by SIGPIPE: the console output fails when it is written out
    // at the end, after prost.dat has been written out.
    row r = named("primefile: standard output a broken pipe", PRIMEFILE_PATH);
    r.set_up = [](options& o) {
      o.output = stream::broken_pipe;
      o.files["niz.dat"] = one_to_500_text();
    };
    r.err = unit_report(6423, "WRITE", "CON");
    r.after = {{"niz.dat", one_to_500_text()}, {"prost.dat", normal.prost}, {"nizA.dat", ""}};
    all.push_back(r);
  }
  {
    // No death by SIGXFSZ. The first block of prost.dat, up to the end of the
    // 170th record, fits; the second, up to the end of the 340th, is written
    // when the 341st fills the buffer, and fails after 4 bytes.
    row r = named("primefile: file size limit of 1024 bytes", PRIMEFILE_PATH);
    r.set_up = [](options& o) {
      o.files["niz.dat"] = "500*7\n";
      o.limits = {{RLIMIT_FSIZE, 1024}};
    };
    r.out = sevens.console.substr(0, sevens.console.size() - 160 * 13);  // 340 of the 500 lines
    r.err = unit_report(6422, "WRITE", "prost.dat");
    r.after = {{"niz.dat", "500*7\n"}, {"prost.dat", sevens.prost.substr(0, 1024)}, {"nizA.dat", ""}};
    all.push_back(r);
  }
  {
    // An endless value of zero bytes is refused at the value length limit
    // as a value with characters no integer has.
    row r = named("primefile: niz.dat a link to /dev/zero", PRIMEFILE_PATH);
    r.set_up = [](options& o) {
      o.prepare = [](const std::string& dir) {
        std::filesystem::create_symlink("/dev/zero", std::filesystem::path(dir) / "niz.dat");
      };
      o.limits = {{RLIMIT_AS, 256 * mebibyte}};
    };
    r.needs_address_limits = true;
    r.err = unit_report(6101, "READ", "niz.dat");
    r.after = {{"prost.dat", ""}, {"nizA.dat", ""}};
    all.push_back(r);
  }
  {
    // A value of 64 MiB digits is refused at the value length limit, as a
    // number too large, without holding the whole value.
    const std::string digits = std::string(64 * mebibyte, '1') + "\n";
    row r = named("primefile: a 64 MiB line of digits", PRIMEFILE_PATH);
    r.set_up = [digits](options& o) {
      o.files["niz.dat"] = digits;
      o.limits = {{RLIMIT_AS, 32 * mebibyte}};  // a normal run needs less than 16 MiB
    };
    r.needs_address_limits = true;
    r.err = unit_report(6100, "READ", "niz.dat");
    r.after = {{"niz.dat", digits}, {"prost.dat", ""}, {"nizA.dat", ""}};
    all.push_back(r);
  }
  {
    row r = named("primefile: niz.dat a FIFO with 500 values", PRIMEFILE_PATH);
    r.fifo = true;
    r.fifo_data = one_to_500_text();
    r.out = normal.console;
    r.reports = 0;
    r.exit_status = 0;
    r.after = {{"prost.dat", normal.prost}, {"nizA.dat", ""}};
    all.push_back(r);
  }
  {
    // The program waits for a writer that comes after it has started.
    row r = named("primefile: niz.dat a FIFO whose writer comes half a second later", PRIMEFILE_PATH);
    r.fifo = true;
    r.fifo_delay_ms = 500;
    r.fifo_data = one_to_500_text();
    r.out = normal.console;
    r.reports = 0;
    r.exit_status = 0;
    r.after = {{"prost.dat", normal.prost}, {"nizA.dat", ""}};
    all.push_back(r);
  }
  {
    // The counting pass ends when the writer has gone; rewinding the FIFO
    // then fails.
    row r = named("pointscan: ulaz.dat a FIFO whose writer comes later", POINTSCAN_PATH);
    r.fifo = true;
    r.fifo_name = "ulaz.dat";
    r.fifo_delay_ms = 300;
    r.fifo_data = "1 2\n3 4\n";
    r.out = lines({"ukupno tacaka " + field(2)});
    r.err = unit_report(6424, "REWIND", "ulaz.dat");
    all.push_back(r);
  }
  {
    // The end of the data arrives when the writer closes the FIFO.
    row r = named("primefile: niz.dat a FIFO with three values", PRIMEFILE_PATH);
    r.fifo = true;
    r.fifo_data = three_values;
    r.err = unit_report(6501, "READ", "niz.dat");
    r.after = {{"prost.dat", ""}, {"nizA.dat", ""}};
    all.push_back(r);
  }
  {
    // Opened read-only after read-write is refused; the cut of the first
    // write statement is then refused.
    row r = named("primefile: prost.dat on a read-only file system", PRIMEFILE_PATH);
    r.set_up = [](options& o) {
      o.files["niz.dat"] = one_to_500_text();
      o.files["prost.dat"] = "stari\r\n";
      o.read_only = {"prost.dat"};
    };
    r.needs_private_mounts = true;
    r.out = header_lines;
    r.err = unit_report(6421, "WRITE", "prost.dat");
    r.after = {{"niz.dat", one_to_500_text()}, {"prost.dat", "stari\r\n"}, {"nizA.dat", ""}};
    all.push_back(r);
  }
  {
    // Every write to the pipe that holds one page meets EAGAIN: the console
    // output waits for the reader and goes on.
    std::vector<std::string> shown{harness::primeask::count_prompt};
    std::string answers = "20000\n";
    for (int i = 1; i <= 20000; ++i) {
      shown.push_back(harness::primeask::value_prompt(i));
      answers += "7\n";
    }
    shown.push_back("U zadatom nizu od " + field(20000) + " brojeva ima " + field(20000) +
                    " prostih brojeva.");
    shown.push_back("Niz prostih brojeva je:");
    for (int i = 1; i <= 20000; ++i) shown.push_back(field(7));
    row r =
        named("primeask: standard input and output pipes that do not block, 20000 answers", PRIMEASK_PATH);
    r.set_up = [answers](options& o) {
      o.nonblocking = true;
      o.input_bytes = answers;
    };
    r.out = lines(shown);
    r.reports = 0;
    r.exit_status = 0;
    all.push_back(r);
  }
  {
    // Each answer comes only after its prompt: every read of the standard
    // input pipe that does not block first meets EAGAIN, waits and reads.
    row r = named("primeask: a standard input pipe that does not block, answers after the prompts",
                  PRIMEASK_PATH);
    r.set_up = [](options& o) {
      o.nonblocking = true;
      o.dialogue = {{harness::primeask::count_prompt, "3\n"},
                    {harness::primeask::value_prompt(1), "7\n"},
                    {harness::primeask::value_prompt(2), "8\n"},
                    {harness::primeask::value_prompt(3), "1\n"}};
    };
    r.out = lines({harness::primeask::count_prompt, harness::primeask::value_prompt(1),
                   harness::primeask::value_prompt(2), harness::primeask::value_prompt(3),
                   "U zadatom nizu od " + field(3) + " brojeva ima " + field(2) + " prostih brojeva.",
                   "Niz prostih brojeva je:", field(7), field(1)});
    r.reports = 0;
    r.exit_status = 0;
    all.push_back(r);
  }
  {
    // A failure of the file in the counting pass is no end of the data.
    row r = named("pointscan: reading ulaz.dat fails", POINTSCAN_PATH);
    r.set_up = [](options& o) {
      o.prepare = [](const std::string& dir) {
        // Opened for reading and writing, it answers every read with EINVAL.
        std::filesystem::create_symlink("/proc/self/clear_refs", std::filesystem::path(dir) / "ulaz.dat");
      };
    };
    r.err = unit_report(6500, "READ", "ulaz.dat");
    all.push_back(r);
  }
  {
    const std::string ones = repeated("1\n", 3);
    row r = named("pritisak: reading h.dat fails", PRITISAK_PATH);
    r.set_up = [ones](options& o) {
      o.files["ro.dat"] = ones;
      o.prepare = [](const std::string& dir) {
        std::filesystem::create_symlink("/proc/self/clear_refs", std::filesystem::path(dir) / "h.dat");
      };
    };
    r.err = unit_report(6500, "READ", "h.dat");
    r.after = {{"ro.dat", ones}};
    all.push_back(r);
  }
  {
    // 10000 by 10000 pressures take 400 MB.
    const std::string ones = repeated("1\n", 10000);
    row r = named("pritisak: too little memory for the table", PRITISAK_PATH);
    r.set_up = [ones](options& o) {
      o.files = {{"ro.dat", ones}, {"h.dat", ones}};
      o.limits = {{RLIMIT_AS, 256 * mebibyte}};
    };
    r.needs_address_limits = true;
    r.out = lines({blanks(6) + "10000" + blanks(7) + "10000"});
    r.err = general_report(6772);
    r.after = {{"ro.dat", ones}, {"h.dat", ones}};
    all.push_back(r);
  }
  return all;
}

void check(const row& c) {
  SCOPED_TRACE(c.label.empty() ? std::string(c.name) : c.label);
  options o;
  o.timeout_ms = 20000;
  if (c.set_up) c.set_up(o);
  fifo_writer writer;
  if (c.fifo) {
    o.prepare = [&writer, &c](const std::string& dir) {
      writer.start(dir + "/" + c.fifo_name, c.fifo_data, c.fifo_delay_ms);
    };
  }
  result r = harness::run_program(o, c.program);
  EXPECT_FALSE(r.timed_out) << "killed after " << o.timeout_ms << " ms";
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, c.exit_status);
  EXPECT_EQ(harness::count_reports(r.err), c.reports) << show(r.err.substr(0, 2000));
  EXPECT_EQ(show(r.err.substr(0, 2000)), show(c.err));
  EXPECT_EQ(show(r.in), show(c.input_after));
  EXPECT_EQ(r.out.size(), c.out.size());
  EXPECT_TRUE(r.out == c.out) << "standard output differs: " << show(r.out.substr(0, 2000));
  for (const auto& [name, bytes] : c.after) {
    auto found = r.files.find(name);
    if (found == r.files.end()) {
      ADD_FAILURE() << name << " is missing";
      continue;
    }
    EXPECT_EQ(found->second.size(), bytes.size()) << name;
    EXPECT_TRUE(found->second == bytes) << name << " holds " << show(found->second.substr(0, 2000));
  }
  for (const auto& [name, bytes] : r.files)
    EXPECT_EQ(c.after.count(name), 1u) << "unexpected file " << name << ": " << show(bytes.substr(0, 200));
}

TEST(Hostile, ProgramsKeepTheirFilesAndReportOnce) {
  for (const row& c : rows()) {
    if (c.needs_private_mounts || c.needs_address_limits) continue;
    check(c);
  }
}

TEST(Hostile, ReadOnlyFileSystem) {
  if (!harness::private_mounts_available()) GTEST_SKIP() << "no mount namespace of the child's own here";
  for (const row& c : rows())
    if (c.needs_private_mounts) check(c);
}

// A FIFO data file is read only: a write statement on it is refused as on a
// read-only file, and nothing is written into the FIFO.
TEST(Hostile, WriteToAFifoIsRefused) {
  fifo_writer writer;
  options o;
  o.prepare = [&writer](const std::string& dir) { writer.start(dir + "/niz.dat", "1 2\n"); };
  o.timeout_ms = 10000;
  result r = harness::run_body(o, [] {
    listio::open(10, "niz.dat");
    listio::write(10, 5);
    listio::write(listio::default_output_unit, "not reached");
    return 0;
  });
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, unit_report(6421, "WRITE", "niz.dat")) << show(r.err);
  EXPECT_EQ(r.out, "") << show(r.out);
}

TEST(Hostile, LimitedAddressSpace) {
  if (!harness::address_space_limits_work())
    GTEST_SKIP() << "address-space limits do not hold under the sanitizer";
  for (const row& c : rows())
    if (c.needs_address_limits) check(c);
}

}  // namespace
