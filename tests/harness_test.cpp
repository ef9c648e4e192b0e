// Self-tests of the child-process harness. The bodies use plain POSIX reads
// and writes only, so what they check is the harness, not the library.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "harness/expect.h"
#include "harness/harness.h"

namespace {

using harness::options;
using harness::put;
using harness::report;
using harness::result;
using harness::run_body;
using harness::show;
using harness::stream;
using harness::stream_name;

// One read; empty at the end of input.
std::string read_once(int fd) {
  // One byte more than the 4095 that a terminal line can hold, so a single read takes a whole
  // line.
  char buf[4096];
  ssize_t n = ::read(fd, buf, sizeof buf);
  // A failed read also gives an empty string, so a loop that stops at an empty chunk ends on an
  // error as well as at the end of input.
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// 't' terminal, 'p' pipe, 'f' regular file.
char kind(int fd) {
  // Terminals are sorted out first: they are character devices, which the mode tests below would
  // turn into '?'. A descriptor that is not open ends as '?' too, because fstat fails and leaves
  // the mode zero.
  if (::isatty(fd)) return 't';
  struct stat st {};
  ::fstat(fd, &st);
  return S_ISFIFO(st.st_mode) ? 'p' : S_ISREG(st.st_mode) ? 'f' : '?';
}

TEST(Harness, OutputBytesAndExitStatusAreExact) {
  for (stream s : {stream::pipe, stream::file, stream::terminal}) {
    SCOPED_TRACE(stream_name(s));
    options o;
    o.output = s;
    result r = run_body(o, [] {
      // The braces build a string of two characters, such as "pt" for piped input and terminal
      // output. Parentheses would select the constructor that takes a count and a character.
      put(1, std::string{kind(0), kind(1)} + " a \r\n\rb\n");
      put(2, "err\r\n");
      return 3;
    });
    const char k = s == stream::pipe ? 'p' : s == stream::file ? 'f' : 't';
    EXPECT_EQ(r.out, std::string("p") + k + " a \r\n\rb\n") << show(r.out);
    EXPECT_EQ(r.err, "err\r\n") << show(r.err);
    EXPECT_EQ(r.exit_status, 3);
    EXPECT_EQ(r.signal, 0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(r.files.empty());  // a standard output file lives elsewhere
  }
}

TEST(Harness, InputArrivesUnchangedAndTerminalReadsLines) {
  for (stream s : {stream::pipe, stream::file, stream::terminal}) {
    SCOPED_TRACE(stream_name(s));
    options o;
    o.input = s;
    o.input_bytes = "12 34\r\nsecond\x1a\n";
    // Closing is what ends a pipe, but a terminal needs Ctrl-D. It follows a line end here, so the
    // read returns 0 bytes; without it the body's loop would wait until the timeout.
    if (s == stream::terminal) o.input_bytes += "\x04";
    result r = run_body(o, [] {
      std::string seen(1, kind(0));
      // The bar after each chunk makes the read boundaries visible. A pipe or file hands over all
      // 15 bytes at once, while the terminal gives 7 bytes for the first line and 8 for the
      // second.
      for (std::string chunk; !(chunk = read_once(0)).empty();) seen += chunk + "|";
      put(1, seen);
      return 0;
    });
    const std::string expected = s == stream::pipe   ? "p12 34\r\nsecond\x1a\n|"
                                 : s == stream::file ? "f12 34\r\nsecond\x1a\n|"
                                                     : "t12 34\r\n|second\x1a\n|";
    EXPECT_EQ(r.out, expected) << show(r.out);
    EXPECT_EQ(r.exit_status, 0);
  }
}

TEST(Harness, SharedTerminalPassesEveryByteButCtrlCAndCtrlD) {
  std::string line;
  // A line of 253 bytes: the two special bytes are left out, and so is the line feed, which would
  // end the line early. CR and the zero byte stay in.
  for (int c = 0; c < 256; ++c)
    if (c != 3 && c != 4 && c != '\n') line += static_cast<char>(c);
  options o;
  o.input = o.output = stream::terminal;
  o.input_bytes = line + "\n\x04";
  result r = run_body(o, [] {
    struct stat in {
    }, out{};
    ::fstat(0, &in);
    ::fstat(1, &out);
    // The first read returns the line with its line feed, 254 bytes; the second meets the Ctrl-D
    // at the start of the next line and comes back empty.
    std::string first = read_once(0);
    std::string second = read_once(0);
    // Equal st_rdev values mean that both descriptors refer to the same terminal device.
    put(1, std::string(in.st_rdev == out.st_rdev && ::isatty(0) ? "shared " : "separate ") + first +
               (second.empty() ? "EOF" : "more"));
    return 0;
  });
  // The line appears once, from the body's own write; with echo on, the typed input would be in
  // the output as well.
  EXPECT_EQ(r.out, "shared " + line + "\nEOF") << show(r.out);
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
}

TEST(Harness, DialogueAnswersOnlyAfterThePromptAppears) {
  options o;
  o.input = o.output = stream::terminal;
  o.dialogue = {{"Name? ", "Ana\n"}, {"Age? ", "7\n"}};
  result r = run_body(o, [] {
    put(1, "Name? ");
    std::string name = read_once(0);
    // The terminal read returns "Ana\n", so the last character is dropped before the name is
    // written back.
    put(1, "Hi " + name.substr(0, name.size() - 1) + "\r\nAge? ");
    put(1, "ok " + read_once(0));
    return 0;
  });
  EXPECT_EQ(r.out, "Name? Hi Ana\r\nAge? ok 7\n") << show(r.out);
  EXPECT_EQ(r.exit_status, 0);

  // Waiting before prompting gets no answer: the run times out and is killed.
  o.timeout_ms = 300;
  // The unmatched step raises a failure inside run_body. This macro expects exactly that one, with
  // the awaited text in its message, and keeps it from failing this test. The child waits for
  // input and the parent for the prompt, so only the 300 ms limit ends the run.
  EXPECT_NONFATAL_FAILURE(r = run_body(o,
                                       [] {
                                         read_once(0);
                                         put(1, "Name? ");
                                         return 0;
                                       }),
                          "Name? ");
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.signal, SIGKILL);
  EXPECT_EQ(r.exit_status, -1);
  EXPECT_EQ(r.out, "");
}

TEST(Harness, CtrlCInterruptsWithoutLosingOutput) {
  options o;
  o.input = o.output = stream::terminal;
  // Ctrl-C goes out only after the line has been seen, so the child cannot be interrupted before
  // it has written it.
  o.dialogue = {{"waiting\r\n", "\x03"}};
  result r = run_body(o, [] {
    put(1, "waiting\r\n");
    read_once(0);
    put(1, "not interrupted");
    return 0;
  });
  EXPECT_EQ(r.signal, SIGINT);
  EXPECT_EQ(r.exit_status, -1);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, "waiting\r\n") << show(r.out);
}

TEST(Harness, FreshDirectoryWithFilesBeforeAndAfter) {
  // Filled through a reference by prepare, which works because prepare runs in the parent. An
  // assignment in the body would change only the child's copy.
  std::string prepared;
  options o;
  o.files = {{"a.dat", "1\r\n2\r\n"}, {"sub/b.dat", "x"}};
  o.prepare = [&prepared](const std::string& dir) {
    prepared = dir;
    std::filesystem::create_symlink("/dev/zero", dir + "/zero.lnk");
    std::filesystem::create_hard_link(dir + "/a.dat", dir + "/hard.dat");
  };
  result r = run_body(o, [] {
    int fd = ::open("a.dat", O_RDONLY);
    std::string a = read_once(fd);
    ::close(fd);
    fd = ::open("out.dat", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    put(fd, a + "3\r\n");
    ::close(fd);
    ::unlink("sub/b.dat");
    char cwd[4096];
    put(1, ::getcwd(cwd, sizeof cwd) ? cwd : "?");
    return 0;
  });
  // sub/b.dat is missing because the child removed it, and zero.lnk because links are skipped;
  // following it would read without end. The hard link is a regular file and is listed under its
  // own name.
  const std::map<std::string, std::string> expected = {
      {"a.dat", "1\r\n2\r\n"}, {"hard.dat", "1\r\n2\r\n"}, {"out.dat", "1\r\n2\r\n3\r\n"}};
  EXPECT_EQ(r.files, expected);
  // getcwd returns a path with symbolic links resolved, so this equality also needs the path given
  // to prepare to be a resolved one.
  EXPECT_EQ(r.out, prepared);
  EXPECT_NE(r.out, std::filesystem::current_path().string());
  EXPECT_FALSE(std::filesystem::exists(prepared)) << "run directory left behind";
}

TEST(Harness, LargeOutputWhileInputIsPending) {
  std::string pattern;
  // The period of 251 does not divide block sizes such as 4096, so a block lost or moved inside
  // the pattern changes the bytes at its place.
  for (int i = 0; i < 65536; ++i) pattern += static_cast<char>(i % 251);
  for (stream s : {stream::pipe, stream::terminal}) {
    SCOPED_TRACE(stream_name(s));
    options o;
    o.output = s;
    // 5 MiB of input against 20 MiB of output, both far beyond what a pipe normally holds. A
    // parent that wrote all the input before reading any output would block forever against this
    // body, so it has to serve both directions in turn.
    o.input_bytes.assign(5 << 20, 'i');
    // The body writes everything before it reads anything.
    result r = run_body(o, [&pattern] {
      for (int i = 0; i < 320; ++i) {
        put(1, pattern);
        // True for i = 0, 64, 128, 192 and 256, which gives the five blocks of 'e' expected below.
        if (i % 64 == 0) put(2, std::string(65536, 'e'));
      }
      std::size_t got = 0;
      for (std::string chunk; !(chunk = read_once(0)).empty();) got += chunk.size();
      put(2, "|" + std::to_string(got));
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0);
    ASSERT_EQ(r.out.size(), 320 * pattern.size());
    // Comparing block by block lets a failure name its offset instead of printing 20 MiB.
    for (std::size_t i = 0; i < r.out.size(); i += pattern.size())
      ASSERT_EQ(r.out.compare(i, pattern.size(), pattern), 0) << "at byte " << i;
    EXPECT_EQ(r.err, std::string(5 * 65536, 'e') + "|" + std::to_string(5 << 20));
  }
}

TEST(Harness, RunProgramPassesArgumentsAndStatus) {
  options o;
  // The shell takes the first word after the script, "sh", as $0, so "$@" holds only the last two.
  // printf repeats its format for each, and the bar shows that "two words" stayed one argument.
  o.args = {"-c", "printf '%s|' \"$@\"; cat; exit 4", "sh", "one", "two words"};
  o.input_bytes = "in\r\n";
  result r = harness::run_program(o, "/bin/sh");
  EXPECT_EQ(r.out, "one|two words|in\r\n") << show(r.out);
  EXPECT_EQ(r.exit_status, 4);

  r = harness::run_program(options{}, "/nonexistent/program");
  EXPECT_EQ(r.exit_status, 127);
}

TEST(Harness, ShowMakesBytesVisible) {
  EXPECT_EQ(show(std::string_view("a \r\n\t\x01\x1a\"\\\xff", 10)), R"("a \r\n\t\x01\x1A\"\\\xFF")");
}

// Values reach the parent in order, whatever way the child ends.
TEST(Harness, ReportedValuesSurviveAKilledChild) {
  result r = run_body({}, [] {
    report("a", 1);
    // The explicit length is needed because the zero byte would end a plain C string after three
    // bytes.
    report("b", std::string_view("x\r\n\0y", 5));
    report("a", std::int64_t{-2});
    ::raise(SIGKILL);
    report("c", 3);
    return 0;
  });
  EXPECT_EQ(r.signal, SIGKILL);
  // value gives the latest of the two reports under this name, while values keeps both in order.
  EXPECT_EQ(r.value("a"), -2);
  EXPECT_EQ(r.values("a"), (std::vector<std::string>{"1", "-2"}));
  EXPECT_EQ(r.value("b"), std::string_view("x\r\n\0y", 5));  // every byte
  EXPECT_FALSE(r.value("c").present);
  EXPECT_EQ(r.out, "");
}

// Which of the standard streams can be used in their direction, e.g. "0-2"
// for 0 and 2. A closed one stays unusable inside a run, where the library
// occupies its descriptor so that no file takes it.
std::string open_streams() {
  std::string open;
  char byte = 0;
  for (int fd = 0; fd < 3; ++fd) {
    // A transfer of zero bytes consumes nothing and does not wait, yet it still fails when the
    // descriptor is not open in that direction.
    bool usable = fd == 0 ? ::read(fd, &byte, 0) >= 0 : ::write(fd, &byte, 0) >= 0;
    open += usable ? static_cast<char>('0' + fd) : '-';
  }
  return open;
}

TEST(Harness, ClosedStandardStreams) {
  struct row {
    stream input, output, error;
    const char* open;
  };
  const row rows[] = {
      {stream::closed, stream::pipe, stream::pipe, "-12"},
      {stream::pipe, stream::closed, stream::pipe, "0-2"},
      {stream::pipe, stream::pipe, stream::closed, "01-"},
      {stream::closed, stream::closed, stream::closed, "---"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.open);
    options o;
    o.input = c.input;
    o.output = c.output;
    o.error = c.error;
    result r = run_body(o, [] {
      // The finding goes through report because standard output and standard error are themselves
      // closed in some rows.
      report("open", open_streams());
      return 0;
    });
    EXPECT_EQ(r.value("open"), c.open);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_FALSE(r.timed_out);
  }
}

TEST(Harness, BrokenPipeOnStandardOutput) {
  options o;
  o.output = stream::broken_pipe;
  result r = run_body(o, [] {
    ::signal(SIGPIPE, SIG_IGN);
    errno = 0;
    report("written", ::write(1, "x", 1));
    report("error", errno == EPIPE ? "EPIPE" : "other");
    ::signal(SIGPIPE, SIG_DFL);
    // With the default action restored, this write kills the child, so the return below is not
    // reached. While the signal was ignored, the same write only failed with EPIPE.
    put(1, "x");
    return 0;
  });
  EXPECT_EQ(r.value("written"), -1);
  EXPECT_EQ(r.value("error"), "EPIPE");
  EXPECT_EQ(r.signal, SIGPIPE);  // a fresh program's default action
}

TEST(Harness, ResourceLimitsAreSetInTheChild) {
  options o;
  o.limits = {{RLIMIT_FSIZE, 1024}, {RLIMIT_NOFILE, 16}};
  result r = run_body(o, [] {
    for (int resource : {RLIMIT_FSIZE, RLIMIT_NOFILE}) {
      rlimit limit{};
      ::getrlimit(resource, &limit);
      // Soft and hard limit are reported under one name, so the parent gets them as a pair in this
      // order.
      report(resource == RLIMIT_FSIZE ? "fsize" : "nofile", limit.rlim_cur);
      report(resource == RLIMIT_FSIZE ? "fsize" : "nofile", limit.rlim_max);
    }
    return 0;
  });
  EXPECT_EQ(r.values("fsize"), (std::vector<std::string>{"1024", "1024"}));
  EXPECT_EQ(r.values("nofile"), (std::vector<std::string>{"16", "16"}));
  rlimit mine{};
  ::getrlimit(RLIMIT_FSIZE, &mine);
  EXPECT_NE(mine.rlim_cur, 1024u) << "the limit leaked into the test process";
}

TEST(Harness, ReadOnlyNamesInAMountNamespaceOfTheChild) {
  if (!harness::private_mounts_available()) GTEST_SKIP() << "no mount namespace of the child's own here";
  options o;
  o.files = {{"ro.dat", "stari\r\n"}, {"rw.dat", "stari\r\n"}, {"dir/a.dat", ""}};
  // Binding a directory covers what is inside it, so even creating the new file dir/b.dat is
  // refused.
  o.read_only = {"ro.dat", "dir"};
  result r = run_body(o, [] {
    for (const char* name : {"ro.dat", "rw.dat", "dir/b.dat"}) {
      errno = 0;
      // On a read-only mount the open fails before O_TRUNC takes effect, which is why ro.dat keeps
      // its bytes. On rw.dat it succeeds and leaves the file empty.
      int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      report(name, fd >= 0 ? "written" : errno == EROFS ? "read-only" : "other");
      if (fd >= 0) ::close(fd);
    }
    return 0;
  });
  EXPECT_EQ(r.value("ro.dat"), "read-only");
  EXPECT_EQ(r.value("rw.dat"), "written");
  EXPECT_EQ(r.value("dir/b.dat"), "read-only");
  EXPECT_EQ(r.files["ro.dat"], "stari\r\n");
  EXPECT_EQ(r.files["rw.dat"], "");
}

}  // namespace
