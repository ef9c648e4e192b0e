// program_fuzz: runs pointscan, pritisak or primefile on data files taken
// from the input, each run in a fresh directory.
//
// Input layout:
//   byte 0        the program: 0 pointscan, 1 pritisak, 2 primefile (modulo 3)
//   byte 1        bit 0: the first data file is missing, bit 1: the second
//   pritisak      byte 2 is the length of ro.dat; h.dat is what follows
//   the rest      the data file (ulaz.dat or niz.dat)
// Data files are cut to a few hundred bytes for pritisak (it prints ND * NH
// lines) and a few kilobytes for the others.
//
// The programs are separate processes, so their coverage does not reach the
// fuzzer; the kind of outcome (exit status, error number, how many lines)
// is fed back through extra counters instead.
//
// Checks: exit status 0 or 1 within the time bound; standard error empty, or
// one well-formed report of a read of one of its data files (or pointscan's
// overflow report); the data files unchanged (a missing one created empty);
// standard output made of CR LF ended lines, as many as the counts shown in
// its first lines call for; for primefile, prost.dat holding the listed
// primes in four-column records and nizA.dat empty.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected_messages.h"
#include "support/files.h"

extern char** environ;

using support::read_file;
using support::write_all;

namespace {

std::string shown(std::string_view bytes) { return support::show(bytes, 2000); }

enum program { pointscan, pritisak, primefile };

constexpr const char* program_path[] = {POINTSCAN_PATH, PRITISAK_PATH, PRIMEFILE_PATH};
constexpr std::size_t max_file = 4096;
constexpr std::size_t max_heights = 192;

constexpr int status_sanitizer = 86;

// Outcome classes per program, seen by the fuzzer as coverage.
__attribute__((used, section("__libfuzzer_extra_counters"))) std::uint8_t outcomes[3][64];

constexpr int read_reports[] = {6100, 6101, 6102, 6103, 6104, 6302, 6303, 6405, 6501, 6502, 6503, 6504};

int read_report_index(int number) {
  for (std::size_t i = 0; i < std::size(read_reports); ++i)
    if (read_reports[i] == number) return static_cast<int>(i);
  return -1;
}

struct data_file {
  std::string name;
  bool missing = false;
  std::string bytes;
};

struct run_input {
  program which = pointscan;
  std::vector<data_file> files;
};

run_input parse(const std::uint8_t* bytes, std::size_t size) {
  auto at = [&](std::size_t i) -> unsigned { return i < size ? bytes[i] : 0u; };
  auto part = [&](std::size_t from, std::size_t length) {
    if (from >= size) return std::string();
    return std::string(reinterpret_cast<const char*>(bytes) + from, std::min(length, size - from));
  };
  run_input in;
  in.which = static_cast<program>(at(0) % 3);
  const unsigned missing = at(1);
  switch (in.which) {
    case pointscan: in.files.push_back({"ulaz.dat", (missing & 1) != 0, part(2, max_file)}); break;
    case pritisak: {
      std::size_t densities = at(2);
      in.files.push_back({"ro.dat", (missing & 1) != 0, part(3, densities)});
      in.files.push_back({"h.dat", (missing & 2) != 0, part(3 + densities, max_heights)});
      break;
    }
    case primefile: in.files.push_back({"niz.dat", (missing & 1) != 0, part(2, max_file)}); break;
  }
  for (data_file& f : in.files)
    if (f.missing) f.bytes.clear();
  return in;
}

struct run_result {
  int wait_status = 0;
  bool timed_out = false;  // killed at the time bound
  std::string out, err;
  std::map<std::string, std::string> files;
};

[[noreturn]] void finding(const char* what, const run_input& in, const run_result& r) {
  static const char* names[] = {"pointscan", "pritisak", "primefile"};
  std::fprintf(stderr, "\nprogram_fuzz: %s: %s, wait status 0x%x\n", names[in.which], what,
               static_cast<unsigned>(r.wait_status));
  for (const data_file& f : in.files)
    std::fprintf(stderr, "  %s%s %s\n", f.name.c_str(), f.missing ? " (missing)" : "",
                 shown(f.bytes).c_str());
  std::fprintf(stderr, "  standard error %s\n  standard output %s\n", shown(r.err).c_str(),
               shown(r.out).c_str());
  std::abort();
}

// ---- running ---------------------------------------------------------------

std::string base_dir;
std::vector<std::string> child_environment;
std::vector<char*> child_env;
unsigned long run_counter = 0;

// Reads the directory's files and removes them and the directory.
std::map<std::string, std::string> take_files(const std::string& dir) {
  std::map<std::string, std::string> files;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      std::string path = dir + "/" + name;
      files[name] = read_file(path).value_or("<unreadable>");
      ::unlink(path.c_str());
    }
    ::closedir(d);
  }
  ::rmdir(dir.c_str());
  return files;
}

[[noreturn]] void fatal(const char* what) {
  std::perror(what);
  std::abort();
}

run_result run(const run_input& in) {
  const std::string dir = base_dir + "/run" + std::to_string(run_counter++);
  if (::mkdir(dir.c_str(), 0755) != 0) fatal("program_fuzz: mkdir");
  for (const data_file& f : in.files) {
    if (f.missing) continue;
    int fd = ::open((dir + "/" + f.name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fatal("program_fuzz: writing a data file");
    write_all(fd, f.bytes);
    ::close(fd);
  }
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) fatal("program_fuzz: pipe");
  const char* path = program_path[in.which];
  // posix_spawn does not copy the fuzzer's page tables as fork does. The
  // child starts with the signal state of a fresh program.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char* argv[] = {const_cast<char*>(path), nullptr};
  pid_t pid = -1;
  int spawned = ::posix_spawn(&pid, path, &actions, &attributes, argv, child_env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    errno = spawned;
    fatal("program_fuzz: posix_spawn");
  }
  ::close(out[1]);
  ::close(err[1]);
  run_result r;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open_streams = 2;
  char buf[65536];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(SECONDS_PER_INPUT);
  while (open_streams > 0) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0) {
      if (errno == EINTR) continue;
      fatal("program_fuzz: poll");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  for (pollfd& p : fds)
    if (p.fd >= 0) ::close(p.fd);
  while (::waitpid(pid, &r.wait_status, 0) < 0 && errno == EINTR) {
  }
  r.files = take_files(dir);
  return r;
}

// ---- checking --------------------------------------------------------------

// The lines of standard output, or nothing when it is not made of lines
// each ended by CR LF with no other CR or LF.
std::optional<std::vector<std::string_view>> output_lines(std::string_view out) {
  std::vector<std::string_view> lines;
  while (!out.empty()) {
    std::size_t end = out.find_first_of("\r\n");
    if (end == std::string_view::npos || out.substr(end, 2) != "\r\n") return std::nullopt;
    lines.push_back(out.substr(0, end));
    out.remove_prefix(end + 2);
  }
  return lines;
}

// An integer right-justified in a field of exactly `width` columns.
std::optional<std::int64_t> field_value(std::string_view field, std::size_t width) {
  if (field.size() != width) return std::nullopt;
  std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::string digits(field.substr(first));
  char* end = nullptr;
  long long value = std::strtoll(digits.c_str(), &end, 10);
  if (*end != '\0' || std::to_string(value) != digits) return std::nullopt;
  return value;
}

std::string field(std::int64_t value, std::size_t width = 11) {
  std::string text = std::to_string(value);
  return std::string(width - text.size(), ' ') + text;
}

std::int64_t distance_lines(std::int64_t reals) { return reals == 0 ? 1 : (reals + 3) / 4; }

std::string four_columns(std::int64_t value) {
  std::string text = std::to_string(value);
  return text.size() > 4 ? "****" : std::string(4 - text.size(), ' ') + text;
}

// The error number of a report, or -1 when `err` is not exactly one report
// that the program may write.
int report_number(std::string_view err, const run_input& in) {
  if (in.which == pointscan &&
      err == "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n")
    return 0;
  constexpr std::string_view head = "\r\nrun-time error F";
  if (!err.starts_with(head)) return -1;
  err.remove_prefix(head.size());
  int number = 0;
  for (int i = 0; i < 4; ++i) {
    if (err.size() <= static_cast<std::size_t>(i) || err[i] < '0' || err[i] > '9') return -1;
    number = number * 10 + (err[i] - '0');
  }
  err.remove_prefix(4);
  if (read_report_index(number) < 0) return -1;
  for (const data_file& f : in.files) {
    if (err == ": READ(" + f.name + ")\r\n- " + support::message(number) + "\r\n") return number;
  }
  return -1;
}

// What a normal end shows must agree with the counts it reports.
void check_normal_end(const run_input& in, const run_result& r, const std::vector<std::string_view>& lines) {
  if (lines.empty()) finding("no output", in, r);
  std::string_view first = lines[0];
  switch (in.which) {
    case pointscan: {
      constexpr std::string_view text = "ukupno tacaka ";
      auto n = first.starts_with(text) ? field_value(first.substr(text.size()), 11) : std::nullopt;
      if (!n) finding("the count line is malformed", in, r);
      if (static_cast<std::int64_t>(lines.size()) != 7 + distance_lines(*n))
        finding("the number of lines does not match the point count", in, r);
      break;
    }
    case pritisak: {
      auto nd = field_value(first.substr(0, 11), 11);
      auto nh = first.size() > 11 ? field_value(first.substr(11), 12) : std::nullopt;
      if (!nd || !nh) finding("the count line is malformed", in, r);
      if (static_cast<std::int64_t>(lines.size()) != 1 + *nd * (2 + *nh) + distance_lines(*nd * *nh))
        finding("the number of lines does not match the counts", in, r);
      break;
    }
    case primefile: {
      const std::string text = "U zadatom nizu od " + field(500) + " brojeva ima ";
      if (lines.size() < 3 || lines[0] != "niz ima " + field(500) + " clanova" ||
          !lines[1].starts_with(text) || !lines[1].ends_with(" prostih brojeva.") ||
          lines[2] != "Niz prostih brojeva je:")
        finding("the report lines are malformed", in, r);
      auto k = field_value(lines[1].substr(text.size(), 11), 11);
      if (!k || static_cast<std::int64_t>(lines.size()) != 3 + *k)
        finding("the number of lines does not match the prime count", in, r);
      std::string records;
      for (std::size_t i = 3; i < lines.size(); ++i) {
        auto value = field_value(lines[i], 11);
        if (!value) finding("a prime line is malformed", in, r);
        records += four_columns(*value) + "\r\n";
      }
      auto prost = r.files.find("prost.dat");
      if (prost == r.files.end() || prost->second != records)
        finding("prost.dat does not hold the listed primes", in, r);
      break;
    }
  }
}

void check(const run_input& in, const run_result& r) {
  if (r.timed_out) finding("the run exceeded its time bound", in, r);
  if (WIFSIGNALED(r.wait_status)) finding("the run ended by a signal", in, r);
  const int status = WEXITSTATUS(r.wait_status);
  if (status == status_sanitizer) finding("a sanitizer report", in, r);
  if (status != 0 && status != 1) finding("unexpected exit status", in, r);

  std::map<std::string, std::string> expected_files;
  for (const data_file& f : in.files) expected_files[f.name] = f.bytes;
  if (in.which == primefile) {
    expected_files["nizA.dat"] = "";
    auto prost = r.files.find("prost.dat");
    expected_files["prost.dat"] = prost != r.files.end() && status == 0 ? prost->second : "";
  }
  if (r.files != expected_files) finding("the files afterwards are not the data files unchanged", in, r);

  auto lines = output_lines(r.out);
  if (!lines) finding("standard output is not made of CR LF ended lines", in, r);
  int feature;
  if (status == 0) {
    if (!r.err.empty()) finding("standard error written by a run that ended normally", in, r);
    check_normal_end(in, r, *lines);
    feature = std::bit_width(lines->size());
  } else {
    int number = report_number(r.err, in);
    if (number < 0) finding("the report is not one well-formed report of a data file read", in, r);
    // Every failure comes from the read statements (or the distances) after
    // the first record, except primefile's, which comes before any record.
    std::size_t lines_before = in.which == primefile ? 0 : 1;
    if (lines->size() != lines_before) finding("lines after the point of failure", in, r);
    feature = 32 + (number == 0 ? 31 : read_report_index(number));
  }
  outcomes[in.which][feature & 63] = 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/program_fuzz-XXXXXX";
  if (!::mkdtemp(templ.data())) fatal("program_fuzz: mkdtemp");
  base_dir = templ;
  std::atexit([] { ::rmdir(base_dir.c_str()); });
  // The programs are instrumented: a sanitizer finding gets its own status.
  for (char** e = environ; *e; ++e) {
    std::string_view entry = *e;
    if (!entry.starts_with("ASAN_OPTIONS=") && !entry.starts_with("UBSAN_OPTIONS="))
      child_environment.emplace_back(entry);
  }
  child_environment.push_back("ASAN_OPTIONS=exitcode=86:detect_leaks=0:abort_on_error=0");
  child_environment.push_back("UBSAN_OPTIONS=halt_on_error=1:exitcode=86:print_stacktrace=1");
  for (std::string& e : child_environment) child_env.push_back(e.data());
  child_env.push_back(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const run_input in = parse(bytes, size);
  check(in, run(in));
  return 0;
}
