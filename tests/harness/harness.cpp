#include "harness/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include <gtest/gtest.h>

#include "listio/io.h"
#include "support/files.h"

#include "platform.h"

namespace harness {
namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), "harness: " + what);
}

class descriptor {
 public:
  descriptor() = default;
  explicit descriptor(int fd) : fd_(fd) {}
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  ~descriptor() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

void make_pipe(descriptor& read_end, descriptor& write_end) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) fail("pipe");
  read_end.reset(fds[0]);
  write_end.reset(fds[1]);
}

void set_nonblocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) fail("fcntl");
}

// A pseudo-terminal that shows the test exactly the bytes the child writes
// and hands it exactly the bytes the test types, line by line.
void open_terminal(descriptor& master, descriptor& slave) {
  int m = -1, s = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  if (::openpty(&m, &s, nullptr, nullptr, &size) != 0) fail("openpty");
  master.reset(m);
  slave.reset(s);
  ::fcntl(m, F_SETFD, FD_CLOEXEC);
  ::fcntl(s, F_SETFD, FD_CLOEXEC);

  termios t{};
  if (::tcgetattr(s, &t) != 0) fail("tcgetattr");
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | INPCK | PARMRK |
                                      IMAXBEL | IUCLC);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &=
      ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOPRT | ECHOKE | IEXTEN | TOSTOP);
  // NOFLSH: an interrupt must not discard output the test has not read yet.
  t.c_lflag |= ICANON | ISIG | NOFLSH;
  t.c_cc[VEOF] = 4;
  t.c_cc[VINTR] = 3;
  // Everything else passes as typed (Ctrl-Z in particular must reach the
  // program instead of stopping it).
  for (int c :
       {VQUIT, VERASE, VKILL, VSUSP, VEOL, VEOL2, VSTART, VSTOP, VREPRINT, VWERASE, VLNEXT, VDISCARD}) {
    t.c_cc[c] = _POSIX_VDISABLE;
  }
  if (::tcsetattr(s, TCSANOW, &t) != 0) fail("tcsetattr");
}

void write_file(const fs::path& path, const std::string& bytes) {
  if (!support::write_file(path.string(), bytes)) fail("cannot write " + path.string());
}

bool read_file(const fs::path& path, std::string& bytes) {
  std::optional<std::string> got = support::read_file(path);
  if (!got && errno == EACCES) {
    // A test may have taken the permission away; the bytes are still wanted.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) ::chmod(path.c_str(), st.st_mode | S_IRUSR);
    got = support::read_file(path);
  }
  if (!got) return false;
  bytes = std::move(*got);
  return true;
}

// Regular files only; symlinks are neither followed nor listed.
void collect_files(const fs::path& dir, std::map<std::string, std::string>& files) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    if (!fs::is_regular_file(it->symlink_status(sec)) || sec) continue;
    std::string bytes;
    if (read_file(it->path(), bytes)) files[it->path().lexically_relative(dir).string()] = std::move(bytes);
  }
}

// Removes the whole tree even when a test took away directory permissions.
class temp_root {
 public:
  temp_root() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/listio-test-XXXXXX";
    if (!::mkdtemp(templ.data())) fail("mkdtemp");
    path_ = templ;
  }
  temp_root(const temp_root&) = delete;
  temp_root& operator=(const temp_root&) = delete;
  ~temp_root() {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code sec;
      if (fs::is_directory(it->symlink_status(sec)))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, sec);
    }
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The test process must survive writing to a child that stopped reading.
class ignore_sigpipe {
 public:
  ignore_sigpipe() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    ::sigemptyset(&ign.sa_mask);
    ::sigaction(SIGPIPE, &ign, &saved_);
  }
  ignore_sigpipe(const ignore_sigpipe&) = delete;
  ignore_sigpipe& operator=(const ignore_sigpipe&) = delete;
  ~ignore_sigpipe() { ::sigaction(SIGPIPE, &saved_, nullptr); }

 private:
  struct sigaction saved_ {};
};

void child_message(const char* text) {
  ssize_t ignored = ::write(2, text, std::strlen(text));
  (void)ignored;
}

[[noreturn]] void child_fails(const char* text) {
  child_message(text);
  ::_exit(126);
}

// Binds each name onto itself read-only in a mount namespace of the
// child's own, so that nothing outside the child sees the change.
void bind_read_only(const std::vector<std::string>& names) {
  if (names.empty()) return;
  if (::unshare(CLONE_NEWNS) != 0) child_fails("harness: no mount namespace of its own\n");
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    child_fails("harness: cannot make the mounts private\n");
  for (const std::string& name : names) {
    if (::mount(name.c_str(), name.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, name.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      child_fails("harness: cannot bind a name read-only\n");
  }
}

// In the child, before the body or program starts: the given descriptors
// become 0, 1 and 2 (-1: that one stays closed), nothing else stays open,
// and the signal state is the one a freshly started program has.
void child_setup(int in, int out, int err, int terminal, const fs::path& dir, const options& opts) {
  ::setsid();
  if (terminal >= 0) ::ioctl(terminal, TIOCSCTTY, 0);
  // Move the sources above 2 first so dup2 cannot overwrite one of them.
  const int given[3] = {in, out, err};
  int src[3];
  for (int i = 0; i < 3; ++i) {
    src[i] = given[i] >= 0 ? ::fcntl(given[i], F_DUPFD, 3) : -1;
    if (given[i] >= 0 && src[i] < 0) child_fails("harness: cannot set up the standard streams\n");
  }
  for (int i = 0; i < 3; ++i) {
    if (src[i] < 0)
      ::close(i);
    else if (::dup2(src[i], i) != i)
      child_fails("harness: cannot set up the standard streams\n");
  }
  if (::close_range(3, ~0U, 0) != 0) {
    for (int fd = 3; fd < 65536; ++fd) ::close(fd);
  }
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGXFSZ}) {
    ::signal(sig, SIG_DFL);
  }
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::chdir(dir.c_str()) != 0) child_fails("harness: cannot enter the run directory\n");
  bind_read_only(opts.read_only);
  for (const resource_limit& limit : opts.limits) {
    const rlimit value{limit.value, limit.value};
    if (::setrlimit(limit.resource, &value) != 0) child_fails("harness: cannot set a resource limit\n");
  }
}

// The values reported by a body: records of a name and a value, each
// preceded by its length, in a shared anonymous mapping made before the
// fork, so that they reach the parent whatever way the child ends.
constexpr std::size_t channel_size = std::size_t{1} << 20;

struct channel_header {
  std::size_t used;
  bool overflowed;
};

char* channel = nullptr;  // the mapping while a child runs

class report_channel {
 public:
  report_channel() {
    void* area = ::mmap(nullptr, channel_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) fail("mmap");
    area_ = static_cast<char*>(area);
    *reinterpret_cast<channel_header*>(area_) = {sizeof(channel_header), false};
    channel = area_;
  }
  report_channel(const report_channel&) = delete;
  report_channel& operator=(const report_channel&) = delete;
  ~report_channel() {
    channel = nullptr;
    ::munmap(area_, channel_size);
  }

  std::vector<std::pair<std::string, std::string>> values() const {
    const auto& header = *reinterpret_cast<const channel_header*>(area_);
    if (header.overflowed)
      ADD_FAILURE() << "harness: the body reported more than " << channel_size << " bytes";
    std::vector<std::pair<std::string, std::string>> values;
    std::size_t at = sizeof(channel_header);
    auto field = [&]() {
      std::uint32_t length;
      std::memcpy(&length, area_ + at, sizeof length);
      at += sizeof length;
      std::string text(area_ + at, length);
      at += length;
      return text;
    };
    while (at < header.used && at < channel_size) {
      std::string name = field();
      std::string value = field();
      values.emplace_back(std::move(name), std::move(value));
    }
    return values;
  }

 private:
  char* area_ = nullptr;
};

// Appends everything readable now; false once the stream has ended (a pty
// master reports the end as EIO).
bool drain(int fd, std::string& sink) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      sink.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
}

result run_child(const options& opts, const std::string& argv0,
                 const std::function<void(int, char**)>& start) {
  temp_root root;
  const fs::path dir = root.path() / "run";
  fs::create_directory(dir);
  for (const auto& [name, bytes] : opts.files) write_file(dir / name, bytes);
  if (opts.prepare) opts.prepare(dir.string());

  const bool shared_terminal = opts.input == stream::terminal && opts.output == stream::terminal;
  if (!opts.dialogue.empty() && opts.input == stream::file)
    ADD_FAILURE() << "harness: a dialogue needs standard input on a pipe or a terminal";

  // Parent ends: `in` is written, `out` and `err` are read; child ends are
  // passed to child_setup. The terminal's master may serve as both in and out.
  descriptor in_parent, in_child, out_parent, out_child, err_parent, err_child, master, slave;
  descriptor in_master, in_slave;
  if (shared_terminal) {
    open_terminal(master, slave);
  } else {
    if (opts.output == stream::terminal) open_terminal(master, slave);
    if (opts.input == stream::terminal) open_terminal(in_master, in_slave);
  }
  int child_in = -1, child_out = -1, terminal = -1;
  int parent_in = -1, parent_out = -1;
  if (opts.error != stream::pipe && opts.error != stream::closed)
    ADD_FAILURE() << "harness: standard error is a pipe or closed";

  switch (opts.input) {
    case stream::pipe:
      make_pipe(in_child, in_parent);
      child_in = in_child.get();
      parent_in = in_parent.get();
      break;
    case stream::file: {
      const fs::path path = root.path() / "stdin";
      write_file(path, opts.input_bytes);
      in_child.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
      if (!in_child) fail("open stdin file");
      child_in = in_child.get();
      break;
    }
    case stream::terminal:
      child_in = shared_terminal ? slave.get() : in_slave.get();
      parent_in = shared_terminal ? master.get() : in_master.get();
      terminal = child_in;
      break;
    case stream::closed: break;
    case stream::broken_pipe: ADD_FAILURE() << "harness: a broken pipe is for standard output"; break;
  }
  switch (opts.output) {
    case stream::pipe:
      make_pipe(out_parent, out_child);
      child_out = out_child.get();
      parent_out = out_parent.get();
      break;
    case stream::file:
      // Outside the run directory, so it is not one of result.files.
      out_child.reset(
          ::open((root.path() / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
      if (!out_child) fail("open stdout file");
      child_out = out_child.get();
      break;
    case stream::terminal:
      child_out = slave.get();
      parent_out = master.get();
      terminal = child_out;
      break;
    case stream::closed: break;
    case stream::broken_pipe:
      make_pipe(out_parent, out_child);
      out_parent.reset();  // nobody reads: every write fails
      child_out = out_child.get();
      break;
  }
  if (opts.error == stream::pipe) make_pipe(err_parent, err_child);

  std::vector<std::string> arg_strings{argv0};
  arg_strings.insert(arg_strings.end(), opts.args.begin(), opts.args.end());
  std::vector<char*> argv;
  for (auto& a : arg_strings) argv.push_back(a.data());
  argv.push_back(nullptr);

  ignore_sigpipe sigpipe_guard;
  report_channel reports;
  // Buffered output of the test process would otherwise be written twice.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    child_setup(child_in, child_out, err_child ? err_child.get() : -1, terminal, dir, opts);
    start(static_cast<int>(arg_strings.size()), argv.data());
    ::_exit(127);
  }

  // Only the child holds its ends now, so the parent sees the end of each
  // stream when the child is gone.
  in_child.reset();
  out_child.reset();
  err_child.reset();
  slave.reset();
  in_slave.reset();

  for (int fd : {parent_in, parent_out, err_parent.get()})
    if (fd >= 0) set_nonblocking(fd);

  result r;
  const auto deadline = steady::now() + std::chrono::milliseconds(opts.timeout_ms);
  std::string pending = opts.input_bytes;
  if (opts.input == stream::file) pending.clear();
  std::size_t sent = 0;
  std::size_t step = 0;       // next dialogue step
  std::size_t match_end = 0;  // where the previous step's text ended
  std::size_t scanned = 0;    // output before this cannot start the next match

  auto advance_dialogue = [&] {
    while (step < opts.dialogue.size()) {
      const std::string& expect = opts.dialogue[step].first;
      std::size_t from = std::max(match_end, scanned);
      std::size_t pos = r.out.find(expect, from);
      if (pos == std::string::npos) {
        if (r.out.size() >= expect.size()) scanned = std::max(from, r.out.size() - expect.size() + 1);
        return;
      }
      match_end = scanned = pos + expect.size();
      pending += opts.dialogue[step].second;
      ++step;
    }
  };
  advance_dialogue();

  bool input_open = parent_in >= 0;
  bool out_open = parent_out >= 0;
  bool err_open = static_cast<bool>(err_parent);
  for (;;) {
    if (input_open && sent == pending.size() && step == opts.dialogue.size() && opts.input == stream::pipe) {
      in_parent.reset();  // end of input for the child
      input_open = false;
    }
    if (!out_open && !err_open) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now()).count();
    if (left <= 0) {
      r.timed_out = true;
      break;
    }

    const bool want_write = input_open && sent < pending.size();
    pollfd fds[3];
    nfds_t count = 0;
    // A shared terminal is one descriptor polled for both directions.
    const bool write_on_out = want_write && out_open && parent_in == parent_out;
    if (out_open)
      fds[count++] = {parent_out, static_cast<short>(write_on_out ? POLLIN | POLLOUT : POLLIN), 0};
    if (err_open) fds[count++] = {err_parent.get(), POLLIN, 0};
    if (want_write && !write_on_out) fds[count++] = {parent_in, POLLOUT, 0};
    if (::poll(fds, count, static_cast<int>(std::min<long long>(left, 1000))) < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      errno = error;
      fail("poll");
    }

    for (nfds_t i = 0; i < count; ++i) {
      const pollfd& p = fds[i];
      if (p.revents == 0) continue;
      if (p.fd == parent_out && out_open && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
        out_open = drain(parent_out, r.out);
        advance_dialogue();
      }
      if (p.fd == err_parent.get() && err_open && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
        err_open = drain(p.fd, r.err);
      }
      if (p.fd == parent_in && input_open && sent < pending.size() &&
          (p.revents & (POLLOUT | POLLHUP | POLLERR))) {
        ssize_t n =
            ::write(parent_in, pending.data() + sent, std::min<std::size_t>(pending.size() - sent, 65536));
        if (n > 0) {
          sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
          // The child is gone or stopped reading: the rest cannot be sent.
          input_open = false;
          if (opts.input == stream::pipe) in_parent.reset();
        }
      }
    }
  }

  int status = 0;
  if (!r.timed_out) {
    // Every stream has ended; give the child the rest of the time to exit.
    for (;;) {
      pid_t w = ::waitpid(pid, &status, WNOHANG);
      if (w == pid) break;
      if (w < 0 && errno != EINTR) fail("waitpid");
      if (steady::now() >= deadline) {
        r.timed_out = true;
        break;
      }
      ::usleep(1000);
    }
  }
  if (r.timed_out) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (out_open) drain(parent_out, r.out);
    if (err_open) drain(err_parent.get(), r.err);
  }
  if (WIFEXITED(status)) {
    r.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
  }

  if (step < opts.dialogue.size()) {
    ADD_FAILURE() << "harness: dialogue step " << step + 1 << " never saw " << show(opts.dialogue[step].first)
                  << (r.timed_out ? " (timed out)" : " (the child ended)")
                  << "; output after the previous step: "
                  << show(std::string_view(r.out).substr(std::min(match_end, r.out.size())));
  }

  if (opts.output == stream::file) read_file(root.path() / "stdout", r.out);
  collect_files(dir, r.files);
  r.reports = reports.values();
  return r;
}

}  // namespace

result run_body(const options& opts, const std::function<int()>& body) {
  return run_child(opts, "test", [&body](int argc, char** argv) {
    try {
      listio::run(argc, argv, body);
      child_message("harness: listio::run returned\n");
    } catch (const std::exception& e) {
      child_message("harness: the body threw: ");
      child_message(e.what());
      child_message("\n");
    } catch (...) {
      child_message("harness: the body threw\n");
    }
    ::_exit(125);
  });
}

bool hardware_traps_available() {
  bool available = listio::detail::enable_floating_point_traps([](listio::detail::fp_exception) {});
  listio::detail::disable_floating_point_traps();
  return available;
}

result run_program(const options& opts, const std::string& path) {
  return run_child(opts, path, [&path](int, char** argv) {
    ::execv(path.c_str(), argv);
    child_message("harness: cannot execute the program\n");
    ::_exit(127);
  });
}

void report(std::string_view name, std::string_view value) {
  if (!channel) {
    child_message("harness: report() is for bodies\n");
    return;
  }
  auto& header = *reinterpret_cast<channel_header*>(channel);
  const std::size_t need = 2 * sizeof(std::uint32_t) + name.size() + value.size();
  if (header.used + need > channel_size) {
    header.overflowed = true;
    return;
  }
  for (std::string_view part : {name, value}) {
    const auto length = static_cast<std::uint32_t>(part.size());
    std::memcpy(channel + header.used, &length, sizeof length);
    std::memcpy(channel + header.used + sizeof length, part.data(), part.size());
    header.used += sizeof length + part.size();
  }
}

std::ostream& operator<<(std::ostream& os, const reported_value& v) {
  return os << (v.present ? show(v.text) : std::string("(not reported)"));
}

reported_value result::value(std::string_view name) const {
  for (auto it = reports.rbegin(); it != reports.rend(); ++it)
    if (it->first == name) return {true, it->second};
  return {};
}

std::vector<std::string> result::values(std::string_view name) const {
  std::vector<std::string> found;
  for (const auto& [n, v] : reports)
    if (n == name) found.push_back(v);
  return found;
}

bool private_mounts_available() {
  static const bool available = [] {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
      bool ok =
          ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }();
  return available;
}

bool address_space_limits_work() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#else
  return true;
#endif
#else
  return true;
#endif
}

std::string show(std::string_view bytes) { return support::show(bytes); }

}  // namespace harness
