// read_fuzz: list-directed read statements on a data file, or on redirected
// console input, in a shape chosen by the first bytes of the input.
//
// Input layout:
//   byte 0        bits 0-2: statement count minus 1; bit 3: read the console
//                 (standard input holds the data) instead of unit 10
//   2 bytes per statement
//     first       bit 0: catch flags -1 (else 0); bit 1: rewind_unit before it
//                 (file only); bits 2-4: number of items, 0 to 7
//     second      bit k set: item k is a real, else an integer
//   the rest      the data
//
// An input that may end the run (a statement that catches nothing, or the
// console) runs in a forked child under listio::run, since an uncaught error
// ends the process by design. The children are forked by a small process
// started before the fuzzer grows (forking the fuzzer itself costs much
// more), and their coverage counters are shared back to the fuzzer. The
// parent checks how the child ended, its standard error, and that the data
// file is unchanged.
//
// An input on the file whose statements all catch everything cannot end the
// run: it runs in process, on one connection opened at start and rewound for
// each input. There a report on standard error, or any write or cut of a
// file, is a finding at once. The floating-point traps stay off in process
// (the fuzzer's own arithmetic must not trap); a conversion that computed an
// overflow would show as a real item that is not finite.
//
// In both, the statuses and items are checked against the statement rules.
#include <fcntl.h>
#include <fenv.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sanitizer/common_interface_defs.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "listio/io.h"
#include "platform.h"
#include "support/expected_messages.h"
#include "support/files.h"

// The bounds of this program's coverage counters (coverage_bounds.cpp).
extern "C" std::uint8_t* coverage_counters_begin();
extern "C" std::uint8_t* coverage_counters_end();

using support::read_file;
using support::write_all;
using support::write_file;

namespace {

std::string shown(std::string_view bytes) { return support::show(bytes, 2000); }

constexpr int max_statements = 8;
constexpr int data_unit = 10;
constexpr char data_name[] = "fuzz.dat";
constexpr int in_process_unit = 20;

// Child exit statuses besides the library's 0 and 1.
constexpr int status_check_failed = 3;  // the child's own checks
constexpr int status_setup_failed = 4;
constexpr int status_sanitizer = 86;  // a sanitizer found something

struct statement_shape {
  bool catch_all = false;
  bool rewind = false;
  int items = 0;
  unsigned reals = 0;
};

struct shape {
  bool console = false;
  int count = 0;
  statement_shape statements[max_statements];
  std::string_view data;

  bool catches_everything() const {
    for (int k = 0; k < count; ++k)
      if (!statements[k].catch_all) return false;
    return true;
  }
};

shape parse(const std::uint8_t* bytes, std::size_t size) {
  auto at = [&](std::size_t i) -> unsigned { return i < size ? bytes[i] : 0u; };
  shape s;
  s.console = (at(0) & 8) != 0;
  s.count = static_cast<int>(at(0) & 7) + 1;
  for (int k = 0; k < s.count; ++k) {
    unsigned first = at(1 + 2 * static_cast<std::size_t>(k));
    statement_shape& st = s.statements[k];
    st.catch_all = (first & 1) != 0;
    st.rewind = (first & 2) != 0;
    st.items = static_cast<int>((first >> 2) & 7);
    st.reals = at(2 + 2 * static_cast<std::size_t>(k));
  }
  std::size_t header = 1 + 2 * static_cast<std::size_t>(s.count);
  if (header < size) s.data = std::string_view(reinterpret_cast<const char*>(bytes) + header, size - header);
  return s;
}

// Errors of a value; a statement that catches everything returns them.
bool is_value_error(int number) {
  switch (number) {
    case 6100:
    case 6101:
    case 6102:
    case 6103:
    case 6104:
    case 6302:
    case 6303:
    case 6502:
    case 6503:
    case 6504: return true;
    default: return false;
  }
}

// What an uncaught read statement may report: also the end of file.
bool is_read_report(int number) { return is_value_error(number) || number == 6501 || number == 6405; }

bool read_all(int fd, void* bytes, std::size_t size) {
  auto* p = static_cast<char*>(bytes);
  while (size > 0) {
    ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

[[noreturn]] void fatal(const char* what) {
  std::fprintf(stderr, "read_fuzz: %s: %s\n", what, std::strerror(errno));
  std::abort();
}

// ---- the statements ---------------------------------------------------------

bool in_child = false;

[[noreturn]] void check_failed(const char* what, int statement, int item, int status) {
  char line[256];
  int n = std::snprintf(line, sizeof line, "read_fuzz: %s (statement %d, item %d, status %d)\n", what,
                        statement + 1, item + 1, status);
  write_all(2, std::string_view(line, static_cast<std::size_t>(n)));
  if (in_child) ::_exit(status_check_failed);
  std::abort();
}

constexpr std::uint32_t real_sentinel = 0x7FC0BEEFu;  // a NaN no read can store
std::int32_t integer_sentinel(int item) { return 0x5EED0000 + item; }

// One statement as a program that tests every call would run it, except
// that the calls after a caught condition are still made: they must do
// nothing and return the same status.
void run_statement(std::int32_t unit, const statement_shape& st, int index) {
  const int flags = st.catch_all ? -1 : 0;
  if (int status = listio::begin_read(unit, flags)) check_failed("begin_read failed", index, -1, status);
  std::int32_t integers[8];
  float reals[8];
  for (int i = 0; i < 8; ++i) {
    integers[i] = integer_sentinel(i);
    reals[i] = std::bit_cast<float>(real_sentinel);
  }
  int status = 0;
  int stopped_at = st.items;  // the item whose call first returned nonzero
  for (int i = 0; i < st.items; ++i) {
    bool real = (st.reals >> i) & 1;
    int r = real ? listio::read_real(&reals[i]) : listio::read_integer(&integers[i]);
    if (status == 0 && r != 0) {
      status = r;
      stopped_at = i;
    } else if (r != status) {
      check_failed("a call after a caught condition returned another status", index, i, r);
    }
  }
  int r = listio::end_read();
  if (status == 0)
    status = r;
  else if (r != status)
    check_failed("end_read after a caught condition returned another status", index, -1, r);

  if (status != 0 && !st.catch_all) check_failed("an uncaught condition returned", index, stopped_at, status);
  if (status != 0 && status != -1 && !is_value_error(status))
    check_failed("a caught status that no read statement returns", index, stopped_at, status);
  for (int i = 0; i < st.items; ++i) {
    bool real = (st.reals >> i) & 1;
    bool changed =
        real ? std::bit_cast<std::uint32_t>(reals[i]) != real_sentinel : integers[i] != integer_sentinel(i);
    if (changed && i >= stopped_at)
      check_failed("an item changed at or after the caught condition", index, i, status);
    if (changed && real && !std::isfinite(reals[i]))
      check_failed("a real item is not finite", index, i, status);
  }
}

void run_statements(const shape& s, std::int32_t unit) {
  for (int k = 0; k < s.count; ++k) {
    if (s.statements[k].rewind && unit != listio::default_input_unit) listio::rewind_unit(unit);
    run_statement(unit, s.statements[k], k);
  }
}

// ---- coverage of the children ------------------------------------------------

// A child's coverage counters reach the fuzzer through a shared copy of the
// pages that hold them: the child maps the copy over its own pages, and the
// parent folds it into its counters once the child has ended.
class shared_counters {
 public:
  void create() {
    std::uint8_t* first = coverage_counters_begin();
    std::uint8_t* last = coverage_counters_end();
    if (!first || last <= first) return;
    counters_ = first;
    count_ = static_cast<std::size_t>(last - first);
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    begin_ = reinterpret_cast<std::uintptr_t>(first) & ~(page - 1);
    std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(last) + page - 1) & ~(page - 1);
    length_ = end - begin_;
    fd_ = ::memfd_create("read_fuzz_counters", MFD_CLOEXEC);
    if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(length_)) != 0) return;
    void* view = ::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (view != MAP_FAILED) view_ = static_cast<std::uint8_t*>(view);
  }

  // In the child, first thing after the fork. The counters start from zero:
  // the forking process's own counts are not the child's.
  __attribute__((no_sanitize("address"))) void attach() const {
    if (!view_) return;
    // The kernel copies the pages: other globals with ASan's redzones share
    // them, so the copy must not pass through an intercepted call.
    auto copied = ::syscall(SYS_pwrite64, fd_, begin_, length_, 0);
    if (copied != static_cast<long>(length_)) ::_exit(status_setup_failed);
    void* at = reinterpret_cast<void*>(begin_);
    if (::mmap(at, length_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd_, 0) != at)
      ::_exit(status_setup_failed);
    for (std::size_t i = 0; i < count_; ++i) counters_[i] = 0;
  }

  // In the parent, after the child has ended.
  __attribute__((no_sanitize("address"))) void collect() const {
    if (!view_) return;
    const std::uint8_t* child = view_ + (reinterpret_cast<std::uintptr_t>(counters_) - begin_);
    for (std::size_t i = 0; i < count_; ++i)
      if (child[i] > counters_[i]) counters_[i] = child[i];
  }

 private:
  std::uint8_t* counters_ = nullptr;
  std::size_t count_ = 0;
  std::uintptr_t begin_ = 0;  // the pages that hold the counters
  std::size_t length_ = 0;
  int fd_ = -1;
  std::uint8_t* view_ = nullptr;
};

shared_counters counters;
std::string run_dir;
std::string data_path;    // the forked runs' data file, also their standard input
std::string stderr_path;  // a forked run's standard error
std::string in_process_path;

// ---- the forked runs -----------------------------------------------------------

void sanitizer_death() { ::_exit(status_sanitizer); }

[[noreturn]] void run_child(const shape& s) {
  in_child = true;
  counters.attach();
  __sanitizer_set_death_callback(sanitizer_death);
  int in = s.console ? ::open(data_path.c_str(), O_RDONLY) : ::open("/dev/null", O_RDONLY);
  int out = ::open("/dev/null", O_WRONLY);
  int err = ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) != 0 || ::dup2(out, 1) != 1 || ::dup2(err, 2) != 2 ||
      ::chdir(run_dir.c_str()) != 0)
    ::_exit(status_setup_failed);
  ::signal(SIGALRM, SIG_DFL);  // not the fuzzer's handler: the bound kills the child
  ::alarm(SECONDS_PER_INPUT);
  char name[] = "read_fuzz";
  char* argv[] = {name, nullptr};
  listio::run(1, argv, [&s] {
    if (!s.console) {
      if (int status = listio::open_unit(data_unit, data_name, sizeof data_name - 1))
        check_failed("open_unit failed", -1, -1, status);
    }
    run_statements(s, s.console ? listio::default_input_unit : data_unit);
    return 0;
  });
  ::_exit(status_setup_failed);
}

// The process that forks the children: it takes an input (its length, then
// its bytes) and answers with the child's wait status.
[[noreturn]] void serve_forks(int requests, int answers) {
  std::string input;
  for (;;) {
    std::uint64_t size = 0;
    if (!read_all(requests, &size, sizeof size)) ::_exit(0);  // the fuzzer is gone
    input.resize(size);
    if (!read_all(requests, input.data(), size)) ::_exit(0);
    pid_t pid = ::fork();
    if (pid < 0) ::_exit(status_setup_failed);
    if (pid == 0) {
      ::close(requests);
      ::close(answers);
      run_child(parse(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
    }
    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (!write_all(answers,
                   std::string_view(reinterpret_cast<const char*>(&wait_status), sizeof wait_status)))
      ::_exit(0);
  }
}

int fork_requests = -1;
int fork_answers = -1;

void start_fork_server() {
  int requests[2], answers[2];
  if (::pipe2(requests, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) fatal("pipe");
  pid_t pid = ::fork();
  if (pid < 0) fatal("fork");
  if (pid == 0) {
    ::close(requests[1]);
    ::close(answers[0]);
    ::signal(SIGINT, SIG_IGN);  // it ends when the fuzzer closes its requests
    serve_forks(requests[0], answers[1]);
  }
  ::close(requests[0]);
  ::close(answers[1]);
  fork_requests = requests[1];
  fork_answers = answers[0];
}

[[noreturn]] void finding(const char* what, const shape& s, int wait_status, const std::string& err) {
  std::fprintf(stderr, "\nread_fuzz: %s\n  source %s, %d statements, wait status 0x%x\n  standard error %s\n",
               what, s.console ? "console" : "file", s.count, static_cast<unsigned>(wait_status),
               shown(err).c_str());
  std::abort();
}

// The number of the report that `err` consists of, or 0 when it is not
// exactly one well-formed read report naming `name` with its message.
int report_number(std::string_view err, std::string_view name) {
  constexpr std::string_view head = "\r\nrun-time error F";
  if (!err.starts_with(head)) return 0;
  err.remove_prefix(head.size());
  int number = 0;
  for (int i = 0; i < 4; ++i) {
    if (err.size() <= static_cast<std::size_t>(i) || err[i] < '0' || err[i] > '9') return 0;
    number = number * 10 + (err[i] - '0');
  }
  err.remove_prefix(4);
  std::string rest = ": READ(" + std::string(name) + ")\r\n- " + support::message(number) + "\r\n";
  return err == rest ? number : 0;
}

void run_forked(const std::uint8_t* bytes, std::size_t size, const shape& s) {
  if (!write_file(data_path, s.data)) fatal("writing the data file");
  std::uint64_t length = size;
  if (!write_all(fork_requests, std::string_view(reinterpret_cast<const char*>(&length), sizeof length)) ||
      !write_all(fork_requests, std::string_view(reinterpret_cast<const char*>(bytes), size)))
    fatal("the fork server is gone");
  int wait_status = 0;
  if (!read_all(fork_answers, &wait_status, sizeof wait_status)) fatal("the fork server is gone");
  counters.collect();
  const std::string err = read_file(stderr_path).value_or("<missing>");

  if (WIFSIGNALED(wait_status)) {
    finding(
        WTERMSIG(wait_status) == SIGALRM ? "the run exceeded its time bound" : "the run ended by a signal", s,
        wait_status, err);
  }
  const int status = WEXITSTATUS(wait_status);
  if (status == 0 && !err.empty())
    finding("standard error written by a run that ended normally", s, wait_status, err);
  if (status == 1 && !is_read_report(report_number(err, s.console ? "CON" : data_name)))
    finding("the report is not one well-formed read report", s, wait_status, err);
  if (status != 0 && status != 1) finding("the run ended with an unexpected status", s, wait_status, err);
  if (read_file(data_path) != std::optional<std::string>(s.data))
    finding("the data file changed", s, wait_status, err);
}

// ---- the runs in process ---------------------------------------------------------

// Nothing may be written or cut while reading with everything caught.
listio::detail::os_error refuse_write(int handle, const void* bytes, std::size_t count, std::size_t*) {
  std::fprintf(stderr, "\nread_fuzz: in process, %zu bytes written to descriptor %d: %s\n", count, handle,
               shown(std::string_view(static_cast<const char*>(bytes), count)).c_str());
  std::abort();
}

listio::detail::os_error refuse_truncate(int handle, listio::detail::file_offset size) {
  std::fprintf(stderr, "\nread_fuzz: in process, descriptor %d cut to %lld bytes\n", handle,
               static_cast<long long>(size));
  std::abort();
}

void start_in_process() {
  // The library's floating-point set-up and trap handler are for a program;
  // the fuzzer keeps its own.
  struct sigaction fpe {};
  ::sigaction(SIGFPE, nullptr, &fpe);
  fenv_t environment;
  ::fegetenv(&environment);
  char name[] = "read_fuzz";
  char* argv[] = {name, nullptr};
  listio::start_run(1, argv);
  ::fesetenv(&environment);
  ::sigaction(SIGFPE, &fpe, nullptr);

  if (!write_file(in_process_path, "")) fatal("creating the in-process data file");
  if (listio::open_unit(in_process_unit, in_process_path.data(),
                        static_cast<std::int32_t>(in_process_path.size())))
    fatal("open_unit");
  listio::detail::platform().write = refuse_write;
  listio::detail::platform().truncate = refuse_truncate;
}

void run_in_process(const shape& s) {
  // Rewritten in place: the connection keeps its handle on the same file.
  if (!write_file(in_process_path, s.data)) fatal("writing the in-process data file");
  listio::rewind_unit(in_process_unit);
  run_statements(s, in_process_unit);
  if (read_file(in_process_path) != std::optional<std::string>(s.data)) {
    std::fprintf(stderr, "\nread_fuzz: in process, the data file changed\n");
    std::abort();
  }
}

pid_t fuzzer_pid = 0;

// The run ends through exit, so a forked run also calls this at its end:
// only the fuzzer's own process removes the directory.
void remove_run_dir() {
  if (::getpid() != fuzzer_pid) return;
  for (const std::string& path : {data_path, stderr_path, in_process_path}) ::unlink(path.c_str());
  ::rmdir(run_dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/read_fuzz-XXXXXX";
  if (!::mkdtemp(templ.data())) fatal("mkdtemp");
  run_dir = templ;
  data_path = run_dir + "/" + data_name;
  stderr_path = run_dir + "/stderr";
  in_process_path = run_dir + "/in-process.dat";
  fuzzer_pid = ::getpid();
  std::atexit(remove_run_dir);
  counters.create();
  start_fork_server();  // before the library's state exists in this process
  start_in_process();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const shape s = parse(bytes, size);
  if (!s.console && s.catches_everything())
    run_in_process(s);
  else
    run_forked(bytes, size, s);
  return 0;
}
