// Units and files: connecting units, reading records, the cut at the first
// write, the end-of-file mark, the blank-name prompt and the console unit,
// observed from a child run as the bytes of its streams and files.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/statements.h"

namespace {

using harness::cat;
using harness::number;
using harness::options;
using harness::report;
using harness::result;
using harness::run_body;
using harness::say;
using harness::show;
using harness::stream;
using harness::stream_name;
using harness::unit_report;
using listio::default_input_unit;
using listio::default_output_unit;

TEST(Files, OnlyReadFileKeepsEveryByte) {
  const std::string data = "1 2\r\n\x1a 3\r4\n\n  5\t6,\r\n7";
  options o;
  o.files["ulaz.dat"] = data;
  result r = run_body(o, [] {
    listio::open(10, "ulaz.dat");
    std::int32_t value = 0, count = 0;
    while (listio::read(10, listio::catch_all, value) == 0) ++count;
    report("count", count);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("count"), 4);  // one value from each of: 1 2 / ^Z 3 CR 4 / (empty) 5 6, / 7
  EXPECT_EQ(r.files["ulaz.dat"], data) << show(r.files["ulaz.dat"]);
}

// A file of more than 4 GiB (sparse: values, then a hole) opens and reads
// like any other; a 32-bit file size would fail the open. The file lies
// beside the run directory, reached through a link, so that the run's files
// are not read back.
TEST(Files, FileBeyondFourGiBOpensAndReads) {
  options o;
  o.prepare = [](const std::string& dir) {
    const std::string large = dir + "/../large.dat";
    std::ofstream(large, std::ios::binary) << "17 -4\n";
    std::filesystem::resize_file(large, (std::uintmax_t{5} << 30) + 3);
    ASSERT_EQ(::symlink("../large.dat", (dir + "/ulaz.dat").c_str()), 0);
  };
  result r = run_body(o, [] {
    listio::open(10, "ulaz.dat");
    std::int32_t first = 0, second = 0;
    listio::read(10, listio::catch_all, first, second);
    report("first", first);
    report("second", second);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("first"), 17);
  EXPECT_EQ(r.value("second"), -4);
}

TEST(Files, FirstWriteCutsTheFileAtTheReadPosition) {
  struct row {
    const char* data;
    int statements_read;
    const char* expected;
  };
  const row rows[] = {
      {"1 2\r\n3 4\r\n", 0, " novo\r\n dalje\r\n"},
      {"1 2\r\n3 4\r\n", 1, "1 2\r\n novo\r\n dalje\r\n"},
      {"1 2\n3 4\n5 6\n", 2, "1 2\n3 4\n novo\r\n dalje\r\n"},
      // The line end supplied to a last record is no byte of the file: the
      // cut is at the file's end.
      {"1 2\n3 4", 2, "1 2\n3 4 novo\r\n dalje\r\n"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(show(c.data) + " after " + number(c.statements_read) + " reads");
    options o;
    o.files["ulaz.dat"] = c.data;
    result r = run_body(o, [&] {
      listio::open(10, "ulaz.dat");
      std::int32_t value = 0;
      for (int i = 0; i < c.statements_read; ++i) listio::read(10, listio::catch_none, value);
      listio::write(10, "novo");
      listio::write(10, "dalje");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.files["ulaz.dat"], c.expected) << show(r.files["ulaz.dat"]);
  }
}

TEST(Files, RewindAfterWritingReadsTheNewRecordsWithoutCutting) {
  options o;
  o.files["ulaz.dat"] = "99\r\n";
  result r = run_body(o, [] {
    listio::open(10, "ulaz.dat");
    listio::write(10, "5 6");
    listio::write(10, "7 8");
    listio::rewind_unit(10);
    std::int32_t a = 0, b = 0;
    listio::read(10, listio::catch_none, a);  // consumes the first record
    listio::rewind_unit(10);
    listio::read(10, listio::catch_none, b);
    listio::write(10, "9");  // cuts after the first record
    report("a", a);
    report("b", b);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("a"), 5);
  EXPECT_EQ(r.value("b"), 5);
  EXPECT_EQ(r.files["ulaz.dat"], " 5 6\r\n 9\r\n") << show(r.files["ulaz.dat"]);
}

TEST(Files, LongRecordsAreWrittenInPiecesAcrossBlocks) {
  const std::string long_record(1500, 'a');
  std::string expected = long_record + "\r\n";
  for (int i = 1; i <= 300; ++i) expected += cat({" ", number(i), "\r\n"});
  result r = run_body({}, [&] {
    listio::open(20, "prost.dat");
    listio::write_formatted(20, cat({"('", long_record, "')"}).c_str());
    for (int i = 1; i <= 300; ++i) listio::write(20, number(i));
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.files["prost.dat"], expected);
}

// The process is then killed: the records are in the file only if they were
// written out before (buffered output is lost, see the interrupt test).
TEST(Files, OutputIsWrittenOutWhenAReadStartsAndOnRewind) {
  for (bool rewind : {false, true}) {
    SCOPED_TRACE(rewind ? "rewind" : "read");
    result r = run_body({}, [rewind] {
      listio::open(10, "prost.dat");
      listio::write(10, "prvi");
      listio::write(10, "drugi");
      std::int32_t value = 0;
      if (rewind)
        listio::rewind_unit(10);
      else
        listio::read(10, listio::catch_all, value);  // after the written records: the end of the file
      ::raise(SIGKILL);
      return 0;
    });
    EXPECT_EQ(r.signal, SIGKILL);
    EXPECT_EQ(r.files["prost.dat"], " prvi\r\n drugi\r\n") << show(r.files["prost.dat"]);
  }
}

// Two records of two values each, padded with leading blanks to a total
// length that puts every byte of the values and line ends on a block
// boundary in turn.
TEST(Records, LineEndsReadTheSameAtEveryLength) {
  struct style {
    const char* name;
    const char* first_end;
    const char* last_end;
  };
  const style styles[] = {
      {"crlf", "\r\n", "\r\n"}, {"lf", "\n", "\n"}, {"crlf-open", "\r\n", ""}, {"lf-open", "\n", ""}};
  std::vector<int> lengths;
  for (int n = 19; n <= 40; ++n) lengths.push_back(n);
  for (int n = 1018; n <= 1048; ++n) lengths.push_back(n);
  for (int n = 2042; n <= 2072; ++n) lengths.push_back(n);

  for (const style& s : styles) {
    SCOPED_TRACE(s.name);
    const std::string body = std::string("12345 678") + s.first_end + "90123 45" + s.last_end;
    options o;
    std::vector<std::string> names;
    for (int length : lengths) {
      if (length < static_cast<int>(body.size())) continue;
      std::string name = cat({"f", number(length), ".dat"});
      o.files[name] = std::string(static_cast<std::size_t>(length) - body.size(), ' ') + body;
      names.push_back(name);
    }
    result r = run_body(o, [&] {
      for (const std::string& name : names) {
        listio::open(10, name);  // closes the previous file
        std::int32_t v[4] = {0, 0, 0, 0}, extra = 0;
        listio::read(10, listio::catch_none, v[0], v[1]);
        listio::read(10, listio::catch_none, v[2], v[3]);
        int status = listio::read(10, listio::catch_all, extra);
        for (std::int32_t value : v) report(name, value);
        report(name, status);
      }
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    for (const std::string& name : names)
      EXPECT_EQ(r.values(name), (std::vector<std::string>{"12345", "678", "90123", "45", "-1"})) << name;
  }
}

TEST(Records, LoneCarriageReturnEndsTheRecordAndTheRestIsSkipped) {
  options o;
  o.files["ulaz.dat"] = "1\r2 3\n4 5\n7 8\r9\n10\n";
  result r = run_body(o, [] {
    listio::open(10, "ulaz.dat");
    std::int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    listio::read(10, listio::catch_none, a, b, c);
    listio::read(10, listio::catch_none, d);
    listio::read(10, listio::catch_none, e);
    int status = listio::read(10, listio::catch_all, f);
    for (std::int32_t value : {a, b, c, d, e}) report("value", value);
    report("status", status);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.values("value"), (std::vector<std::string>{"1", "4", "5", "7", "10"}));
  EXPECT_EQ(r.value("status"), -1);
}

TEST(EndOfFile, MarkStaysUntilRewindThenTheFirstRecordIsReadAgain) {
  options o;
  o.files["ulaz.dat"] = "5\n";
  result r = run_body(o, [] {
    listio::open(10, "ulaz.dat");
    std::int32_t first = 0, again = 0, none = 77;
    report("status", listio::read(10, listio::catch_all, first));
    report("status", listio::read(10, listio::catch_end, none));  // meets the end
    report("status", listio::read(10, listio::catch_end, none));  // the mark
    report("status", listio::read(10, listio::catch_all, none));
    listio::rewind_unit(10);
    report("status", listio::read(10, listio::catch_none, again));
    report("first", first);
    report("none", none);
    report("again", again);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.values("status"), (std::vector<std::string>{"0", "-1", "-1", "-1", "0"}));
  EXPECT_EQ(r.value("first"), 5);
  EXPECT_EQ(r.value("none"), 77);
  EXPECT_EQ(r.value("again"), 5);
  EXPECT_EQ(r.files["ulaz.dat"], "5\n");
}

TEST(EndOfFile, MissingFileIsCreatedAndReadsAsEndOfFile) {
  result r = run_body({}, [] {
    ::umask(027);
    listio::open(10, "ulaz.dat");
    std::int32_t value = 0;
    int status = listio::read(10, listio::catch_end, value);
    struct stat st {};
    ::stat("ulaz.dat", &st);
    report("status", status);
    report("mode", st.st_mode & 0777);
    listio::read(10, listio::catch_none, value);  // now the mark: reported as end of file
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.value("status"), -1);
  EXPECT_EQ(r.value("mode"), 0640);
  EXPECT_EQ(r.err, unit_report(6405, "READ", "ulaz.dat")) << show(r.err);
  ASSERT_EQ(r.files.count("ulaz.dat"), 1u);
  EXPECT_EQ(r.files["ulaz.dat"], "");
}

TEST(EndOfFile, UncaughtEndOfFileIsReported) {
  result r = run_body({}, [] {
    listio::open(10, "ulaz.dat");
    std::int32_t value = 0;
    listio::read(10, listio::catch_none, value);
    say("not reached");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "\r\nrun-time error F6501: READ(ulaz.dat)\r\n- end of file\r\n") << show(r.err);
  EXPECT_EQ(r.out, "");
}

TEST(EndOfFile, WriteStatementAfterTheEndIsRefused) {
  options o;
  o.files["ulaz.dat"] = "1\r\n";
  result r = run_body(o, [] {
    listio::open(10, "ulaz.dat");
    std::int32_t value = 0;
    listio::read(10, listio::catch_none, value);
    listio::read(10, listio::catch_all, value);
    listio::write(10, "novo");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, unit_report(6405, "WRITE", "ulaz.dat")) << show(r.err);
  EXPECT_EQ(r.files["ulaz.dat"], "1\r\n");
}

TEST(Open, SameFileUnderAnotherNameIsRefused) {
  for (const char* other : {"veza.dat", "simbol.dat"}) {
    SCOPED_TRACE(other);
    options o;
    o.files["ulaz.dat"] = "1\n";
    o.prepare = [](const std::string& dir) {
      ASSERT_EQ(::link((dir + "/ulaz.dat").c_str(), (dir + "/veza.dat").c_str()), 0);
      ASSERT_EQ(::symlink("ulaz.dat", (dir + "/simbol.dat").c_str()), 0);
    };
    result r = run_body(o, [other] {
      listio::open(10, "ulaz.dat");
      listio::open(20, other);
      say("not reached");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, unit_report(6413, "OPEN", other)) << show(r.err);
    EXPECT_EQ(r.out, "");
  }
}

// The same index on two file systems names two files: two fresh tmpfs
// mounts give their first files the same index.
TEST(Open, SameIndexOnTwoFileSystemsIsTwoFiles) {
  if (!harness::private_mounts_available()) GTEST_SKIP() << "no mount namespace of its own here";
  result r = run_body({}, [] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      report("set-up", "no mount namespace");
      return 0;
    }
    for (const char* dir : {"a", "b"}) {
      if (::mkdir(dir, 0755) != 0 || ::mount("tmpfs", dir, "tmpfs", 0, "size=64k") != 0) {
        report("set-up", "no tmpfs");
        return 0;
      }
    }
    listio::open(10, "a/x.dat");
    listio::open(20, "b/x.dat");
    struct stat a = {};
    struct stat b = {};
    report("same index", ::stat("a/x.dat", &a) == 0 && ::stat("b/x.dat", &b) == 0 && a.st_ino == b.st_ino &&
                             a.st_dev != b.st_dev);
    listio::write(10, 1);
    listio::write(20, 2);
    for (std::int32_t unit : {10, 20}) {
      listio::rewind_unit(unit);
      std::int32_t value = 0;
      listio::read(unit, listio::catch_none, value);
      report("value", value);
    }
    return 0;
  });
  EXPECT_FALSE(r.value("set-up").present) << r.value("set-up");
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("same index"), 1);
  EXPECT_EQ(r.values("value"), (std::vector<std::string>{"1", "2"}));
}

// A name given with its length may hold a NUL byte, which no file name
// holds: it is refused, and no file is made of the part before it.
TEST(Open, NameWithANulByteIsRefused) {
  result r = run_body({}, [] {
    listio::open_unit(10, "a.dat\0b", 7);
    say("not reached");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, unit_report(6412, "OPEN", std::string("a.dat\0b", 7))) << show(r.err);
  EXPECT_TRUE(r.files.empty());
}

TEST(Open, NameInAMissingDirectoryIsReported) {
  result r = run_body({}, [] {
    listio::open(10, "nema/ulaz.dat");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, unit_report(6416, "OPEN", "nema/ulaz.dat")) << show(r.err);
  EXPECT_TRUE(r.files.empty());
}

TEST(Open, SixtySecondConnectionIsRefused) {
  result r = run_body({}, [] {
    for (int unit = 1; unit <= 61; ++unit) {
      listio::open(unit, cat({"f", number(unit), ".dat"}));
      listio::write(unit, number(unit));
    }
    listio::open(62, "f62.dat");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, unit_report(6418, "OPEN", "f62.dat")) << show(r.err);
  EXPECT_EQ(r.files.size(), 61u);
  for (int unit = 1; unit <= 61; ++unit)
    EXPECT_EQ(r.files[cat({"f", number(unit), ".dat"})], cat({" ", number(unit), "\r\n"})) << unit;
}

TEST(Open, ReconnectingTheSameFileKeepsThePosition) {
  options o;
  o.files["ulaz.dat"] = "1\n2\n3\n";
  o.files["drugi.dat"] = "9\n";
  o.prepare = [](const std::string& dir) {
    ASSERT_EQ(::symlink("ulaz.dat", (dir + "/alias.dat").c_str()), 0);
  };
  result r = run_body(o, [] {
    std::int32_t value = 0;
    auto open_and_read = [&value](const char* name) {
      report("open", listio::open(10, name));
      listio::read(10, listio::catch_none, value);
      report("value", value);
    };
    open_and_read("ulaz.dat");
    open_and_read("ulaz.dat");   // the same file: nothing changes
    open_and_read("alias.dat");  // the same file under another name
    open_and_read("drugi.dat");  // another file replaces the connection
    open_and_read("ulaz.dat");   // connected anew: from its start
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.values("open"), (std::vector<std::string>{"0", "0", "0", "0", "0"}));
  EXPECT_EQ(r.values("value"), (std::vector<std::string>{"1", "2", "3", "9", "1"}));
}

TEST(Open, BlanksAroundTheNameAreDropped) {
  for (const char* name : {"prost.dat   ", "   prost.dat", "  prost.dat  "}) {
    SCOPED_TRACE(show(name));
    result r = run_body({}, [name] {
      listio::open(20, name);
      listio::write(20, "7");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files["prost.dat"], " 7\r\n");
  }
}

// A blank argument also prompts on a line of its own, and the end of input
// at the prompt ends the run instead of asking for ever.
TEST(Open, PromptStartsItsOwnLineAndEndOfInputEndsIt) {
  const std::string prompt = "File name missing or blank - please enter file name\r\nUNIT 10? ";
  options o;
  o.args = {"  "};
  result r = run_body(o, [] {
    say("pitanje");
    listio::open(10, "");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "pitanje\r\n" + prompt) << show(r.out);
  EXPECT_EQ(r.err, unit_report(6501, "OPEN", "")) << show(r.err);
}

// The prompt of a blank name is console output: when it cannot be written,
// the report names the console's write, not the open, whatever the file.
TEST(Open, PromptThatCannotBeWrittenIsReportedAsTheConsolesWrite) {
  for (stream output : {stream::closed, stream::broken_pipe}) {
    SCOPED_TRACE(output == stream::closed ? "closed" : "a broken pipe");
    options o;
    o.output = output;
    o.input_bytes = "a.dat\n";
    result r = run_body(o, [] {
      listio::open(10, "");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, unit_report(6423, "WRITE", "CON")) << show(r.err);
    EXPECT_TRUE(r.files.empty());
  }
}

// No name at all (a null name of length 0) is a blank name: it takes the
// next command-line argument.
TEST(Open, NullNameOfLengthZeroIsABlankName) {
  options o;
  o.args = {"a.dat"};
  result r = run_body(o, [] {
    report("open", listio::open_unit(10, nullptr, 0));
    listio::write(10, "1");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("open"), 0);
  EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"a.dat", " 1\r\n"}}));
}

TEST(Open, BlankNameTakesTheArgumentsInOrderThenPrompts) {
  const std::string prompt20 = "File name missing or blank - please enter file name\r\nUNIT 20? ";
  const std::string prompt40 = "File name missing or blank - please enter file name\r\nUNIT 40? ";
  options o;
  o.args = {" a.dat ", "   ", "b.dat"};
  o.input_bytes = "c.dat\n\n  d.dat \r\n";
  result r = run_body(o, [] {
    listio::open(10, "");    // a.dat
    listio::open(20, "  ");  // the blank argument: the prompt names c.dat
    listio::open(30, "");    // b.dat
    say("pitanje");
    listio::open(40, "");  // no argument left: ends the line, prompts twice
    for (int unit : {10, 20, 30, 40}) listio::write(unit, number(unit));
    say("kraj");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.out, prompt20 + "pitanje\r\n" + prompt40 + prompt40 + "kraj\r\n") << show(r.out);
  EXPECT_EQ(r.files["a.dat"], " 10\r\n");
  EXPECT_EQ(r.files["c.dat"], " 20\r\n");
  EXPECT_EQ(r.files["b.dat"], " 30\r\n");
  EXPECT_EQ(r.files["d.dat"], " 40\r\n");
}

// A typed name is not held to the 130 characters of a terminal line.
TEST(Open, LongNameTypedOnTheTerminal) {
  const std::string name = std::string(196, 'n') + ".dat";
  options o;
  o.input = stream::terminal;
  o.input_bytes = cat({name, "\r\n"});
  o.timeout_ms = 5000;
  result r = run_body(o, [] {
    listio::open(10, "");
    listio::write(10, "1");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.out, "File name missing or blank - please enter file name\r\nUNIT 10? ");
  EXPECT_EQ(r.files[name], " 1\r\n");
}

// A typed name is the first 260 bytes of its line, then trimmed: the blanks
// that end those 260 bytes go, and what follows them on the line is not
// part of the name.
TEST(Open, TypedNameIsTheFirst260BytesOfTheLine) {
  const std::string name = "dddd/" + std::string(253, 'n');  // 258 characters
  options o;
  o.files["dddd/keep"] = "";
  o.input_bytes = name + "  x\n";  // bytes 259 and 260 are blanks
  result r = run_body(o, [] {
    report("open", listio::open(10, ""));
    listio::write(10, "1");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("open"), 0);
  EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"dddd/keep", ""}, {name, " 1\r\n"}}));
}

// A name keeps at most 259 characters: a longer one is cut there.
TEST(Open, NameKeepsAtMost259Characters) {
  const std::string kept = "dddd/" + std::string(254, 'n');  // 259 characters
  for (const std::string& given : {kept, kept + "n", kept + "nnnnn"}) {
    SCOPED_TRACE(given.size());
    options o;
    o.files["dddd/keep"] = "";
    result r = run_body(o, [&given] {
      listio::open(10, given);
      listio::write(10, "1");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"dddd/keep", ""}, {kept, " 1\r\n"}}));
  }
  // Typed after a blank, the whole name still lies in the 260 bytes kept.
  options o;
  o.files["dddd/keep"] = "";
  o.input_bytes = " " + kept + "\n";
  result r = run_body(o, [] {
    listio::open(10, "");
    listio::write(10, "1");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"dddd/keep", ""}, {kept, " 1\r\n"}}));
}

TEST(Open, UnitOutsideTheRangeIsReturnedWithoutReport) {
  result r = run_body({}, [] {
    for (std::int32_t unit : {32768, -32768, 2147483647, 32767, -32767})
      report(number(unit), listio::open(unit, cat({"u", number(unit), ".dat"})));
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.value("32768"), 6314);
  EXPECT_EQ(r.value("-32768"), 6314);
  EXPECT_EQ(r.value("2147483647"), 6314);
  EXPECT_EQ(r.value("32767"), 0);
  EXPECT_EQ(r.value("-32767"), 0);
  EXPECT_EQ(r.files.size(), 2u);
  EXPECT_EQ(r.files.count("u32767.dat"), 1u);
  EXPECT_EQ(r.files.count("u-32767.dat"), 1u);
}

TEST(Statements, CaughtConditionIsReturnedByEveryFurtherCall) {
  options o;
  o.files["ulaz.dat"] = "abc 5\n";
  result r = run_body(o, [] {
    listio::open(10, "ulaz.dat");
    std::int32_t a = 11, b = 22;
    float f = 1.5f;
    report("bad value", listio::begin_read(10, -1));
    report("bad value", listio::read_integer(&a));
    report("bad value", listio::read_integer(&b));
    report("bad value", listio::read_real(&f));
    report("bad value", listio::end_read());
    report("a", a);
    report("b", b);
    report("f unchanged", f == 1.5f ? "yes" : "no");

    report("end of file", listio::read(10, listio::catch_all, a));  // goes on after the failing value
    report("end of file", listio::begin_read(10, -1));
    report("end of file", listio::read_integer(&b));
    report("end of file", listio::read_real(&f));
    report("end of file", listio::end_read());
    report("a", a);
    report("b", b);

    for (std::int32_t unit : {40000, default_output_unit, 40}) {
      report("bad unit", listio::begin_read(unit, -1));
      report("bad unit", listio::read_integer(&a));
      report("bad unit", listio::end_read());
    }
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.values("bad value"), (std::vector<std::string>{"0", "6101", "6101", "6101", "6101"}));
  EXPECT_EQ(r.value("f unchanged"), "yes");
  EXPECT_EQ(r.values("end of file"), (std::vector<std::string>{"0", "0", "-1", "-1", "-1"}));
  EXPECT_EQ(r.values("a"), (std::vector<std::string>{"11", "5"}));
  EXPECT_EQ(r.values("b"), (std::vector<std::string>{"22", "22"}));
  EXPECT_EQ(r.values("bad unit"),
            (std::vector<std::string>{"6314", "6314", "6314", "6314", "6314", "6314", "0", "6419", "6419"}));
  EXPECT_EQ(r.out, "") << show(r.out);
}

// Statements on units that lead nowhere, without catch flags.
TEST(Statements, BadUnitsAreReported) {
  struct row {
    const char* what;
    std::function<void()> statement;
    std::string report;
  };
  std::int32_t item = 0;
  const row rows[] = {
      {"read out of range", [&] { listio::read(40000, listio::catch_none, item); },
       unit_report(6314, "READ", "")},
      {"read out of range, catching errors only", [&] { listio::read(40000, listio::catch_error, item); },
       unit_report(6314, "READ", "")},
      {"read on the output designator", [&] { listio::read(default_output_unit, listio::catch_none, item); },
       unit_report(6314, "READ", "")},
      {"write out of range", [] { listio::write(-40000, "x"); }, unit_report(6314, "WRITE", "")},
      {"write on the input designator", [] { listio::write(default_input_unit, "x"); },
       unit_report(6314, "WRITE", "")},
      {"rewind out of range", [] { listio::rewind_unit(32768); }, unit_report(6314, "REWIND", "")},
      {"flush out of range", [] { listio::flush(32768); }, unit_report(6314, "WRITE", "")},
      {"close out of range", [] { listio::close(-40000); }, unit_report(6314, "CLOSE", "")},
      {"read never connected", [&] { listio::read(40, listio::catch_none, item); },
       unit_report(6419, "READ", "")},
      // A designator names the console only for the statement it is made for.
      {"rewind console input", [] { listio::rewind_unit(default_input_unit); },
       unit_report(6314, "REWIND", "")},
      {"rewind console output", [] { listio::rewind_unit(default_output_unit); },
       unit_report(6314, "REWIND", "")},
      {"rewind unit 6", [] { listio::rewind_unit(6); }, unit_report(6403, "REWIND", "CON")},
      {"rewind unit 0", [] { listio::rewind_unit(0); }, unit_report(6403, "REWIND", "CON")},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    result r = run_body({}, [&] {
      listio::rewind_unit(41);  // never connected: nothing happens
      listio::rewind_unit(1);
      listio::flush(41);
      listio::close(41);
      c.statement();
      say("not reached");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.report) << show(r.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST(Records, StatementWithoutItemsSkipsOneRecord) {
  struct row {
    const char* where;
    stream input;
    std::int32_t unit;
  };
  const row rows[] = {
      {"file", stream::pipe, 10},
      {"console from a pipe", stream::pipe, default_input_unit},
      {"console from a terminal", stream::terminal, default_input_unit},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.where);
    options o;
    o.input = c.input;
    // The first statement's value ends at its record end; the empty
    // statement after it still skips a record of its own.
    o.input_bytes = "0\r\n1 2\r\n3\r\n";
    o.files["ulaz.dat"] = o.input_bytes;
    o.timeout_ms = 5000;
    result r = run_body(o, [&] {
      listio::open(10, "ulaz.dat");
      std::int32_t value = -1;
      listio::read(c.unit, listio::catch_none, value);
      report("value", value);
      listio::begin_read(c.unit, 0);
      listio::end_read();
      listio::read(c.unit, listio::catch_none, value);
      report("value", value);
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.values("value"), (std::vector<std::string>{"0", "3"}));
  }
}

TEST(Console, UnitsZeroFiveAndSixLeadToTheConsoleUntilConnected) {
  options o;
  o.input_bytes = "1\n2\n";
  result r = run_body(o, [] {
    std::int32_t a = 0, b = 0;
    listio::read(5, listio::catch_none, a);
    listio::read(0, listio::catch_none, b);
    listio::write(6, "sest", a);
    listio::write(0, "nula", b);
    listio::open(7, "Con.txt");  // the console under its device name
    listio::write(7, "sedam");
    listio::open(8, "con");  // the device name alone
    listio::write(8, "osam");
    listio::open(6, "sest.dat");
    listio::write(6, "u datoteci");
    listio::write(0, "opet nula");  // right after a file statement: still the console
    // Names that only resemble the device name are files ("~" follows the
    // lower-case letters).
    const char* files[] = {"ab", "co", "cab.dat", "xon", "conx", "cox.dat", "~on"};
    for (int k = 0; k < 7; ++k) {
      listio::open(20 + k, files[k]);
      listio::write(20 + k, "fajl");
    }
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.out, "sest          1\r\nnula          2\r\nsedam\r\nosam\r\nopet nula\r\n") << show(r.out);
  EXPECT_EQ(r.files.size(), 8u);
  EXPECT_EQ(r.files["sest.dat"], " u datoteci\r\n");
  for (const char* name : {"ab", "co", "cab.dat", "xon", "conx", "cox.dat", "~on"})
    EXPECT_EQ(r.files[name], " fajl\r\n") << name;
}

TEST(Console, SameBytesOnPipeFileAndTerminal) {
  for (stream s : {stream::pipe, stream::file, stream::terminal}) {
    SCOPED_TRACE(stream_name(s));
    options o;
    o.output = s;
    o.input_bytes = "5\n";
    result r = run_body(o, [] {
      say("prvi");
      listio::write(default_output_unit, 3, 4);
      listio::write(default_output_unit);
      std::int32_t n = 0;
      listio::read(default_input_unit, listio::catch_none, n);
      listio::write(default_output_unit, "broj", n);
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.out, "prvi\r\n          3           4\r\n\r\nbroj          5\r\n") << show(r.out);
  }
}

TEST(Console, SharedTerminalEndsThePromptLineBeforeWaiting) {
  options o;
  o.input = stream::terminal;
  o.output = stream::terminal;
  o.dialogue = {{"unesite broj\r\n", "7\r\n"}};
  o.timeout_ms = 5000;
  result r = run_body(o, [] {
    say("unesite broj");
    std::int32_t n = 0;
    listio::read(default_input_unit, listio::catch_none, n);
    listio::write(default_output_unit, "dobio", n);
    return 0;
  });
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.out, "unesite broj\r\ndobio          7\r\n") << show(r.out);
}

TEST(Console, TerminalLineHoldsAtMost130Characters) {
  auto line = [](std::size_t characters) { return cat({"5", std::string(characters - 1, ' ')}); };
  const std::string too_long = unit_report(6407, "READ", "CON");
  struct row {
    stream input;
    std::string bytes;
    std::string err;  // the value 5 is read when there is none
  };
  const row rows[] = {
      {stream::terminal, line(130) + "\r\n", ""},       {stream::terminal, line(130) + "\n", ""},
      {stream::terminal, line(131) + "\r\n", too_long}, {stream::terminal, line(131) + "\n", too_long},
      {stream::terminal, line(200) + "\r\n", too_long}, {stream::pipe, line(131) + "\r\n", ""},
      {stream::pipe, line(300) + "\r\n", ""},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(std::string(stream_name(c.input)) + " " + number(static_cast<int>(c.bytes.size())) +
                 " bytes");
    options o;
    o.input = c.input;
    o.input_bytes = c.bytes;
    o.timeout_ms = 5000;
    result r = run_body(o, [] {
      std::int32_t n = 0;
      listio::read(default_input_unit, listio::catch_none, n);
      report("n", n);
      return 0;
    });
    EXPECT_EQ(r.err, c.err) << show(r.err);
    if (c.err.empty())
      EXPECT_EQ(r.value("n"), 5);
    else
      EXPECT_FALSE(r.value("n").present) << "read after the report";
    EXPECT_EQ(r.exit_status, c.err.empty() ? 0 : 1);
  }
}

// A line refused as too long is dropped with the rest of it: the next read
// takes the next line, not what the console buffer held.
TEST(Console, RefusedTerminalLineIsNotReadAgain) {
  // 131 characters and LF are one read of the 132-byte buffer; 200 and CR LF
  // fill it and leave the rest of the line, a value at its end, to further
  // reads of the refused line.
  for (const std::string& line : {std::string(131, ' ') + "\n", std::string(199, ' ') + "8\r\n"}) {
    SCOPED_TRACE(show(line));
    options o;
    o.input = stream::terminal;
    o.input_bytes = cat({"5", line.substr(1), "7\r\n"});
    o.timeout_ms = 5000;
    result r = run_body(o, [] {
      for (int i = 0; i < 2; ++i) {
        std::int32_t value = 99;
        report("status", listio::read(default_input_unit, listio::catch_all, value));
        report("value", value);
      }
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.values("status"), (std::vector<std::string>{"6407", "0"}));
    EXPECT_EQ(r.values("value"), (std::vector<std::string>{"99", "7"}));
  }
}

// A line refused in the middle of a statement goes whole too, the rest
// that the buffer could not hold included: a statement without items then
// skips the line after it, and the next reads the line after that. So also
// after a partial line that Ctrl-D handed over without its line end.
TEST(Console, TerminalLineRefusedAfterAValueIsDroppedWhole) {
  struct row {
    const char* what;
    std::string before;  // typed before the refused line
    std::string values;  // of a, b and c
  };
  const row rows[] = {
      {"after a whole line", "3\r\n", "3 99 6"},
      // The 3 and the refused line's first bytes would make one value.
      {"after a partial line", "3\x04", "99 99 6"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    options o;
    o.input = stream::terminal;
    o.input_bytes = cat({c.before, "5", std::string(199, ' '), "8\r\n", "7\r\n", "6\r\n"});
    o.timeout_ms = 5000;
    result r = run_body(o, [] {
      std::int32_t a = 99, b = 99, c = 99;
      report("status", listio::read(default_input_unit, listio::catch_all, a, b));
      report("status", listio::read(default_input_unit, listio::catch_all));
      report("status", listio::read(default_input_unit, listio::catch_all, c));
      report("values", cat({number(a), " ", number(b), " ", number(c)}));
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.values("status"), (std::vector<std::string>{"6407", "0", "0"}));
    EXPECT_EQ(r.value("values"), c.values);
  }
}

// A closed standard input stays closed for the console: the first file the
// run opens does not take its place and answer console reads.
TEST(Console, ClosedStandardInputStaysClosedWhenAFileIsOpened) {
  options o;
  o.input = stream::closed;
  o.files["ulaz.dat"] = "5\n";
  result r = run_body(o, [] {
    listio::open(10, "ulaz.dat");
    std::int32_t console = 99, file = 99;
    report("console", listio::read(default_input_unit, listio::catch_all, console));
    report("file", listio::read(10, listio::catch_all, file));
    report("values", cat({number(console), " ", number(file)}));
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.value("console"), 6500);
  EXPECT_EQ(r.value("file"), 0);
  EXPECT_EQ(r.value("values"), "99 5");
  EXPECT_EQ(r.files["ulaz.dat"], "5\n");
}

// A read ends the open console line only on a connection that wrote it: a
// unit connected to the console that has written nothing leaves the line
// open, and the next record's line control applies to it.
TEST(Console, AReadEndsTheOpenLineOnlyAfterItsOwnUnitWrote) {
  struct row {
    const char* what;
    bool unit_writes;
    const char* out;
  };
  const row rows[] = {
      {"unit 7 has written nothing", false, "prvi\rdrugi\r\n"},
      {"unit 7 wrote the open line", true, "prvi\r\nsedam\r\n\rdrugi\r\n"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    options o;
    o.input_bytes = "5\n";
    result r = run_body(o, [&c] {
      say("prvi");
      listio::open(7, "CON");
      if (c.unit_writes) listio::write(7, "sedam");
      std::int32_t n = 0;
      listio::read(7, listio::catch_none, n);
      listio::write_formatted(default_output_unit, "('+drugi')");
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.out, c.out) << show(r.out);
  }
}

// Two reads catching everything: the console keeps no end-of-file mark,
// and an empty terminal line, with or without its CR, is an empty record,
// so a read goes on to the next line for its value.
TEST(Console, CtrlZLineIsTheEndOfTerminalInput) {
  struct row {
    stream input;
    std::string bytes;
    std::vector<std::string> seen;  // status and value of each read
  };
  const row rows[] = {
      {stream::terminal, "\x1a\r\n5\r\n", {"-1", "99", "0", "5"}},
      {stream::terminal, "12\x1a\n5\n", {"-1", "99", "0", "5"}},
      {stream::terminal,
       "\x04"
       "5\r\n",
       {"-1", "99", "0", "5"}},                                      // Ctrl-D: the read returns nothing
      {stream::terminal, "7\x1a 8\r\n5\r\n", {"0", "7", "0", "5"}},  // Ctrl-Z not last: an ordinary byte
      {stream::pipe, "\x1a\r\n5\r\n", {"0", "0", "0", "5"}},         // only the terminal ends on it
      {stream::terminal, "\n5\r\n\r\n\n7\n", {"0", "5", "0", "7"}},  // empty lines
  };
  for (const row& c : rows) {
    SCOPED_TRACE(std::string(stream_name(c.input)) + " " + show(c.bytes));
    options o;
    o.input = c.input;
    o.input_bytes = c.bytes;
    o.timeout_ms = 5000;
    result r = run_body(o, [] {
      for (int i = 0; i < 2; ++i) {
        std::int32_t value = 99;
        report("seen", listio::read(default_input_unit, listio::catch_all, value));
        report("seen", value);
      }
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.values("seen"), c.seen);
  }
}

TEST(Console, UncaughtEndOfTerminalInputIsReported) {
  options o;
  o.input = stream::terminal;
  o.input_bytes = "\x1a\r\n";
  o.timeout_ms = 5000;
  result r = run_body(o, [] {
    std::int32_t n = 0;
    listio::read(default_input_unit, listio::catch_none, n);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, unit_report(6501, "READ", "CON")) << show(r.err);
}

}  // namespace
