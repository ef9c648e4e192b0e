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
#include "listio/statements.h"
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
  for (const auto& [name, value] : opts.environment) ::setenv(name.c_str(), value.c_str(), 1);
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

// The run directory, `run` under the temporary root: the files of
// opts.files, then whatever opts.prepare does to it.
fs::path make_run_directory(const temp_root& root, const options& opts) {
  const fs::path dir = root.path() / "run";
  fs::create_directory(dir);
  for (const auto& [name, bytes] : opts.files) write_file(dir / name, bytes);
  if (opts.prepare) opts.prepare(dir.string());
  return dir;
}

// Options the harness cannot serve are test failures; the run goes on
// with the stream left closed.
void check_stream_options(const options& opts) {
  if (!opts.dialogue.empty() && opts.input == stream::file)
    ADD_FAILURE() << "harness: a dialogue needs standard input on a pipe or a terminal";
  if (opts.error != stream::pipe && opts.error != stream::closed)
    ADD_FAILURE() << "harness: standard error is a pipe or closed";
  if (opts.input == stream::broken_pipe) ADD_FAILURE() << "harness: a broken pipe is for standard output";
}

// The three standard streams of one run: the ends the child takes as 0, 1
// and 2, and the parent's ends, `in` written and `out` and `err` read. A
// terminal's master may serve as both the parent's in and out.
class child_streams {
 public:
  child_streams(const options& opts, const fs::path& root)
      : shared_terminal_(opts.input == stream::terminal && opts.output == stream::terminal) {
    if (shared_terminal_) {
      open_terminal(master_, slave_);
    } else {
      if (opts.output == stream::terminal) open_terminal(master_, slave_);
      if (opts.input == stream::terminal) open_terminal(in_master_, in_slave_);
    }
    open_input(opts, root);
    open_output(opts, root);
    if (opts.error == stream::pipe) make_pipe(err_parent_, err_child_);
  }

  // The child's ends (-1: that stream stays closed) and the terminal that
  // becomes its controlling terminal (-1: none).
  int child_in() const { return child_in_; }
  int child_out() const { return child_out_; }
  int child_err() const { return err_child_ ? err_child_.get() : -1; }
  int terminal() const { return terminal_; }

  // The parent's ends, -1 where the parent has none.
  int parent_in() const { return parent_in_; }
  int parent_out() const { return parent_out_; }
  int parent_err() const { return err_parent_ ? err_parent_.get() : -1; }

  // After the fork only the child holds its ends, so the parent sees the
  // end of each stream when the child is gone.
  void close_child_ends() {
    in_child_.reset();
    out_child_.reset();
    err_child_.reset();
    slave_.reset();
    in_slave_.reset();
  }

  // The end of input for the child, when its standard input is a pipe.
  void close_input_pipe() { in_parent_.reset(); }

 private:
  void open_input(const options& opts, const fs::path& root) {
    switch (opts.input) {
      case stream::pipe:
        make_pipe(in_child_, in_parent_);
        if (opts.nonblocking) set_nonblocking(in_child_.get());
        child_in_ = in_child_.get();
        parent_in_ = in_parent_.get();
        break;
      case stream::file: {
        const fs::path path = root / "stdin";
        write_file(path, opts.input_bytes);
        in_child_.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!in_child_) fail("open stdin file");
        child_in_ = in_child_.get();
        break;
      }
      case stream::terminal:
        child_in_ = shared_terminal_ ? slave_.get() : in_slave_.get();
        parent_in_ = shared_terminal_ ? master_.get() : in_master_.get();
        terminal_ = child_in_;
        break;
      case stream::closed:
      case stream::broken_pipe: break;
    }
  }

  void open_output(const options& opts, const fs::path& root) {
    switch (opts.output) {
      case stream::pipe:
        make_pipe(out_parent_, out_child_);
        if (opts.nonblocking) {
          set_nonblocking(out_child_.get());
          ::fcntl(out_child_.get(), F_SETPIPE_SZ, 4096);  // fills at once: the child's writes meet EAGAIN
        }
        child_out_ = out_child_.get();
        parent_out_ = out_parent_.get();
        break;
      case stream::file:
        // Outside the run directory, so it is not one of result.files.
        out_child_.reset(::open((root / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!out_child_) fail("open stdout file");
        child_out_ = out_child_.get();
        break;
      case stream::terminal:
        child_out_ = slave_.get();
        parent_out_ = master_.get();
        terminal_ = child_out_;
        break;
      case stream::closed: break;
      case stream::broken_pipe:
        make_pipe(out_parent_, out_child_);
        out_parent_.reset();  // nobody reads: every write fails
        child_out_ = out_child_.get();
        break;
    }
  }

  bool shared_terminal_;
  descriptor in_parent_, in_child_, out_parent_, out_child_, err_parent_, err_child_, master_, slave_;
  descriptor in_master_, in_slave_;
  int child_in_ = -1, child_out_ = -1, terminal_ = -1;
  int parent_in_ = -1, parent_out_ = -1;
};

// The child's argv: argv0, the options' arguments, a null pointer.
class argument_vector {
 public:
  argument_vector(const std::string& argv0, const std::vector<std::string>& args) : strings_{argv0} {
    strings_.insert(strings_.end(), args.begin(), args.end());
    for (std::string& a : strings_) pointers_.push_back(a.data());
    pointers_.push_back(nullptr);
  }
  argument_vector(const argument_vector&) = delete;
  argument_vector& operator=(const argument_vector&) = delete;
  int count() const { return static_cast<int>(strings_.size()); }
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// Forks; the child sets up its streams and directory and calls `start`,
// which does not return.
pid_t start_child(const child_streams& streams, const fs::path& dir, const options& opts,
                  argument_vector& argv, const std::function<void(int, char**)>& start) {
  // Buffered output of the test process would otherwise be written twice.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    child_setup(streams.child_in(), streams.child_out(), streams.child_err(), streams.terminal(), dir, opts);
    start(argv.count(), argv.get());
    ::_exit(127);
  }
  return pid;
}

// Kills the child's process group and the child, and reaps it.
int kill_child(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The parent's side of a run while the child's streams are open: it feeds
// standard input (the input bytes, then each dialogue answer once its
// prompt has appeared on standard output) and collects standard output and
// standard error, until both have ended or the deadline has passed.
class exchange {
 public:
  exchange(const options& opts, child_streams& streams, pid_t pid, steady::time_point deadline, result& r)
      : opts_(opts), streams_(streams), pid_(pid), deadline_(deadline), r_(r) {
    for (int fd : {streams.parent_in(), streams.parent_out(), streams.parent_err()})
      if (fd >= 0) set_nonblocking(fd);
    if (opts.input != stream::file) pending_ = opts.input_bytes;
    input_open_ = streams.parent_in() >= 0;
    out_open_ = streams.parent_out() >= 0;
    err_open_ = streams.parent_err() >= 0;
    advance_dialogue();
  }

  // Until both output streams have ended; sets r.timed_out at the deadline.
  void run() {
    for (;;) {
      if (input_open_ && sent_ == pending_.size() && step_ == opts_.dialogue.size() &&
          opts_.input == stream::pipe) {
        streams_.close_input_pipe();  // end of input for the child
        input_open_ = false;
      }
      if (!out_open_ && !err_open_) return;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - steady::now()).count();
      if (left <= 0) {
        r_.timed_out = true;
        return;
      }
      poll_once(static_cast<int>(std::min<long long>(left, 1000)));
    }
  }

  // What the streams still hold after the child was killed.
  void drain_open_streams() {
    if (out_open_) drain(streams_.parent_out(), r_.out);
    if (err_open_) drain(streams_.parent_err(), r_.err);
  }

  // A dialogue step that never matched is a test failure.
  void check_dialogue_finished() const {
    if (step_ >= opts_.dialogue.size()) return;
    ADD_FAILURE() << "harness: dialogue step " << step_ + 1 << " never saw "
                  << show(opts_.dialogue[step_].first)
                  << (r_.timed_out ? " (timed out)" : " (the child ended)")
                  << "; output after the previous step: "
                  << show(std::string_view(r_.out).substr(std::min(match_end_, r_.out.size())));
  }

 private:
  // Takes every dialogue step whose text standard output now shows.
  void advance_dialogue() {
    while (step_ < opts_.dialogue.size()) {
      const std::string& expect = opts_.dialogue[step_].first;
      std::size_t from = std::max(match_end_, scanned_);
      std::size_t pos = r_.out.find(expect, from);
      if (pos == std::string::npos) {
        if (r_.out.size() >= expect.size()) scanned_ = std::max(from, r_.out.size() - expect.size() + 1);
        return;
      }
      match_end_ = scanned_ = pos + expect.size();
      pending_ += opts_.dialogue[step_].second;
      ++step_;
    }
  }

  // One wait for the streams, at most `timeout_ms`, and what it found.
  void poll_once(int timeout_ms) {
    const int in = streams_.parent_in(), out = streams_.parent_out(), err = streams_.parent_err();
    const bool want_write = input_open_ && sent_ < pending_.size();
    pollfd fds[3];
    nfds_t count = 0;
    // A shared terminal is one descriptor polled for both directions.
    const bool write_on_out = want_write && out_open_ && in == out;
    if (out_open_) fds[count++] = {out, static_cast<short>(write_on_out ? POLLIN | POLLOUT : POLLIN), 0};
    if (err_open_) fds[count++] = {err, POLLIN, 0};
    if (want_write && !write_on_out) fds[count++] = {in, POLLOUT, 0};
    if (::poll(fds, count, timeout_ms) < 0) {
      if (errno == EINTR) return;
      const int error = errno;
      kill_child(pid_);
      errno = error;
      fail("poll");
    }
    for (nfds_t i = 0; i < count; ++i) {
      const pollfd& p = fds[i];
      if (p.revents == 0) continue;
      if (p.fd == out && out_open_ && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
        out_open_ = drain(out, r_.out);
        advance_dialogue();
      }
      if (p.fd == err && err_open_ && (p.revents & (POLLIN | POLLHUP | POLLERR)))
        err_open_ = drain(p.fd, r_.err);
      if (p.fd == in && input_open_ && sent_ < pending_.size() && (p.revents & (POLLOUT | POLLHUP | POLLERR)))
        write_input();
    }
  }

  // Hands the child the next part of the pending input.
  void write_input() {
    const ssize_t n = ::write(streams_.parent_in(), pending_.data() + sent_,
                              std::min<std::size_t>(pending_.size() - sent_, 65536));
    if (n > 0) {
      sent_ += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      // The child is gone or stopped reading: the rest cannot be sent.
      input_open_ = false;
      if (opts_.input == stream::pipe) streams_.close_input_pipe();
    }
  }

  const options& opts_;
  child_streams& streams_;
  const pid_t pid_;
  const steady::time_point deadline_;
  result& r_;
  std::string pending_;        // input for the child: the input bytes and the answers due so far
  std::size_t sent_ = 0;       // of pending_
  std::size_t step_ = 0;       // next dialogue step
  std::size_t match_end_ = 0;  // where the previous step's text ended
  std::size_t scanned_ = 0;    // output before this cannot start the next match
  bool input_open_ = false, out_open_ = false, err_open_ = false;
};

// The child's exit status, once its streams have ended: it has the rest of
// the time to exit. At the deadline (or when the streams did not end by
// then) it is killed with its process group, and `timed_out` is set.
int wait_for_exit(pid_t pid, steady::time_point deadline, bool& timed_out) {
  int status = 0;
  while (!timed_out) {
    const pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) return status;
    if (w < 0 && errno != EINTR) fail("waitpid");
    if (steady::now() >= deadline) {
      timed_out = true;
      break;
    }
    ::usleep(1000);
  }
  return kill_child(pid);
}

void record_status(int status, result& r) {
  if (WIFEXITED(status)) {
    r.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
  }
}

result run_child(const options& opts, const std::string& argv0,
                 const std::function<void(int, char**)>& start) {
  temp_root root;
  const fs::path dir = make_run_directory(root, opts);
  check_stream_options(opts);
  child_streams streams(opts, root.path());
  argument_vector argv(argv0, opts.args);

  ignore_sigpipe sigpipe_guard;
  report_channel reports;
  const pid_t pid = start_child(streams, dir, opts, argv, start);
  streams.close_child_ends();

  result r;
  const auto deadline = steady::now() + std::chrono::milliseconds(opts.timeout_ms);
  exchange talk(opts, streams, pid, deadline, r);
  talk.run();
  const int status = wait_for_exit(pid, deadline, r.timed_out);
  if (r.timed_out) talk.drain_open_streams();
  record_status(status, r);
  talk.check_dialogue_finished();

  if (opts.output == stream::file) read_file(root.path() / "stdout", r.out);
  if (opts.input == stream::file) read_file(root.path() / "stdin", r.in);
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

// A child unmasks the traps and overflows: only a trap that is delivered
// counts (qemu-user's x87 takes the unmasking but never traps).
bool hardware_traps_available() {
  static const bool available = [] {
    constexpr int trapped = 3;
    const pid_t child = ::fork();
    if (child < 0) fail("fork");
    if (child == 0) {
      if (!listio::detail::enable_floating_point_traps(
              [](listio::detail::fp_exception) { ::_exit(trapped); }))
        ::_exit(0);
      volatile double large = 1e308;
      large = large * 10.0;
      ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == trapped;
  }();
  return available;
}

result run_program(const options& opts, const std::string& path) {
  return run_child(opts, path, [&path](int, char** argv) {
    ::execv(path.c_str(), argv);
    child_message("harness: cannot execute the program\n");
    ::_exit(127);
  });
}

void say(std::string_view text) { listio::write(listio::default_output_unit, text); }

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

bool under_address_sanitizer() {
#if defined(__SANITIZE_ADDRESS__)  // GCC
  return true;
#elif defined(__has_feature)  // clang; GCC 12 cannot parse the call below
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

std::string show(std::string_view bytes) { return support::show(bytes); }

}  // namespace harness
