// The hint after a report: only when asked for, and the report's own bytes
// stay the same either way.
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/arrays.h"
#include "listio/statements.h"
#include "platform.h"
#include "support/expected_messages.h"

namespace {

using harness::options;
using harness::result;
using harness::show;

const std::string bad_value_report =
    "\r\nrun-time error F6101: READ(niz.dat)\r\n- invalid character in an integer value\r\n";
const std::string end_report = "\r\nrun-time error F6501: READ(niz.dat)\r\n- end of file\r\n";

// primefile with the variable set to `setting` (unset when empty optional).
result run_primefile(std::optional<std::string> setting, const std::map<std::string, std::string>& files) {
  if (setting)
    setenv("LISTIO_DIAGNOSTICS", setting->c_str(), 1);
  else
    unsetenv("LISTIO_DIAGNOSTICS");
  options o;
  o.files = files;
  result r = harness::run_program(o, PRIMEFILE_PATH);
  unsetenv("LISTIO_DIAGNOSTICS");
  return r;
}

TEST(Diagnostics, OffUnlessTheVariableIsOne) {
  const std::map<std::string, std::string> files = {{"niz.dat", "1 2 3\r\n4 2861x 5\r\n"}};
  for (std::optional<std::string> setting :
       {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional<std::string>{"0"},
        std::optional<std::string>{"yes"}}) {
    SCOPED_TRACE(setting ? "\"" + *setting + "\"" : "unset");
    result r = run_primefile(setting, files);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, bad_value_report) << show(r.err);
  }
}

TEST(Diagnostics, NameTheRecordAndTheText) {
  struct row {
    const char* what;
    std::map<std::string, std::string> files;
    std::string err;
  };
  const row rows[] = {
      {"bad value",
       {{"niz.dat", "1 2 3\r\n4 2861x 5\r\n"}},
       bad_value_report + "- at record 2 of niz.dat: \"2861x\"\r\n"},
      {"control bytes shown escaped",
       {{"niz.dat", "\n\n7\x01\"9\n"}},
       bad_value_report + "- at record 3 of niz.dat: \"7\\x01\\x229\"\r\n"},
      {"a backslash and bytes beyond ASCII shown escaped",
       {{"niz.dat", "7\\\x7F\xC3\xA9\n"}},
       bad_value_report + "- at record 1 of niz.dat: \"7\\x5C\\x7F\\xC3\\xA9\"\r\n"},
      {"a value of 40 characters shown whole",
       {{"niz.dat", std::string(40, 'x') + "\n"}},
       bad_value_report + "- at record 1 of niz.dat: \"" + std::string(40, 'x') + "\"\r\n"},
      {"a longer value shown by its first 40 characters",
       {{"niz.dat", std::string(40, 'x') + "yz\n"}},
       bad_value_report + "- at record 1 of niz.dat: \"" + std::string(40, 'x') + "\"...\r\n"},
      {"too few values",
       {{"niz.dat", "1\n2\n3\n"}},
       end_report + "- at the end of niz.dat, after record 3\r\n"},
      {"missing file", {}, end_report + "- niz.dat did not exist: this run created it empty\r\n"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    result r = run_primefile("1", c.files);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.err) << show(r.err);
  }
}

// The data pass of pritisak, after its rewind, counts records afresh: a
// counted radix-form integer is no real.
TEST(Diagnostics, RecordsCountFromTheRewind) {
  setenv("LISTIO_DIAGNOSTICS", "1", 1);
  options o;
  o.files = {{"ro.dat", "16#FF\n"}, {"h.dat", "1\n"}};
  result r = harness::run_program(o, PRITISAK_PATH);
  unsetenv("LISTIO_DIAGNOSTICS");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "\r\nrun-time error F6103: READ(ro.dat)\r\n- invalid real value\r\n"
            "- at record 1 of ro.dat: \"16#FF\"\r\n")
      << show(r.err);
}

TEST(Diagnostics, SwitchedOnByTheProgram) {
  options o;
  o.files["ulaz.dat"] = "1.5\n";
  result r = harness::run_body(o, [] {
    listio::set_diagnostics(true);
    listio::open(10, "ulaz.dat");
    std::int32_t n = 0;
    listio::read(10, listio::catch_none, n);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "\r\nrun-time error F6101: READ(ulaz.dat)\r\n- invalid character in an integer value\r\n"
            "- at record 1 of ulaz.dat: \"1.5\"\r\n")
      << show(r.err);
}

// Writes to files fail; the standard streams work.
listio::detail::os_error file_writes_failing(listio::detail::native_handle handle, const void* bytes,
                                             std::size_t count, std::size_t* done) {
  if (handle <= 2) return listio::detail::system_platform().write(handle, bytes, count, done);
  return listio::detail::os_error::other;
}

// The value a hint shows is the failing statement's own: a read that fails
// before it takes a value shows none, not the value an earlier one failed on.
TEST(Diagnostics, AReadFailingBeforeItsFirstValueShowsNone) {
  options o;
  o.files["x.dat"] = "abc\n";
  result r = harness::run_body(o, [] {
    listio::set_diagnostics(true);
    listio::open(10, "x.dat");
    std::int32_t n = 0;
    harness::report("status", listio::read(10, listio::catch_all, n));
    listio::write(10, 5);
    listio::detail::platform().write = file_writes_failing;  // the write-out before the next read fails
    listio::read(10, listio::catch_none, n);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.value("status"), 6101);
  // The report names the failed write-out; the hint after it is the point.
  const std::string hint = "- at record 1 of x.dat\r\n";
  EXPECT_EQ(harness::count_reports(r.err), 1) << show(r.err);
  ASSERT_GE(r.err.size(), hint.size()) << show(r.err);
  EXPECT_EQ(r.err.substr(r.err.size() - hint.size()), hint) << show(r.err);
}

// An error the program raises itself inside a read of a file comes with no
// place in the file: the report stands alone, with no record made up for it.
TEST(Diagnostics, AnErrorThatTheProgramRaisesInAReadNamesNoRecord) {
  options o;
  o.files["x.dat"] = "1 2\n3 4\n";
  result r = harness::run_body(o, [] {
    listio::set_diagnostics(true);
    listio::open(10, "x.dat");
    std::int32_t n = 0;
    listio::read(10, listio::catch_none, n);
    listio::begin_read(10, listio::catch_none);
    listio::read_integer(&n);
    listio::raise_error(6101, listio::statement_kind::read);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "\r\nrun-time error F6101: READ(x.dat)\r\n- invalid character in an integer value\r\n")
      << show(r.err);
}

// A hint tells where in a file a read stood: a console read, a write
// statement and a condition of no unit get the report alone.
TEST(Diagnostics, NoHintForTheConsoleOrAWrite) {
  struct row {
    const char* what;
    std::function<void()> body;
    std::string err;
  };
  const row rows[] = {
      {"console read",
       [] {
         std::int32_t n = 0;
         listio::read(listio::default_input_unit, listio::catch_none, n);
       },
       "\r\nrun-time error F6101: READ(CON)\r\n- invalid character in an integer value\r\n"},
      {"write after the end of the file",
       [] {
         listio::open(10, "ulaz.dat");
         std::int32_t n = 0;
         listio::read(10, listio::catch_all, n);
         listio::write(10, n);
       },
       "\r\nrun-time error F6405: WRITE(ulaz.dat)\r\n- statement after the end of the file\r\n"},
      {"an element outside its array",
       [] {
         listio::list<float> values;
         values.allocate(3);
         static_cast<void>(values(4));
       },
       "\r\nrun-time error F6317\r\n- element outside the array, or the array is not allocated\r\n"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    options o;
    o.input_bytes = "x\n";
    o.files["ulaz.dat"] = "";
    result r = harness::run_body(o, [&c] {
      listio::set_diagnostics(true);
      c.body();
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.err) << show(r.err);
  }
}

const std::string exception_report =
    "\r\nrun-time error F6999\r\n- the program ended by an exception it did not handle\r\n";

// The hint names what the report leaves out: the unit number of a unit not
// connected, the what() of an exception that left the body (cut to the
// hint's length), the descriptor a format refused.
TEST(Diagnostics, NameWhatTheReportLeavesOut) {
  struct row {
    const char* what;
    std::function<void()> fault;
    std::string err;
  };
  const row rows[] = {
      {"a unit not connected", [] { listio::write(40, "x"); },
       support::unit_report(6419, "WRITE", "") + "- unit 40 is connected to no file\r\n"},
      {"a negative unit not connected", [] { listio::write(-40, "x"); },
       support::unit_report(6419, "WRITE", "") + "- unit -40 is connected to no file\r\n"},
      {"an exception", [] { throw std::runtime_error("matrica nije kvadratna"); },
       exception_report + "- the exception said: \"matrica nije kvadratna\"\r\n"},
      {"a long exception text", [] { throw std::runtime_error(std::string(150, 'x')); },
       exception_report + "- the exception said: \"" + std::string(100, 'x') + "\"...\r\n"},
      {"a refused descriptor",
       [] { listio::write_formatted(listio::default_output_unit, "(I4, G8.2)", 5, 1.5f); },
       support::unit_report(6992, "WRITE", "CON") + "- the descriptor refused: \"G8.2\"\r\n"},
      {"a real descriptor without its digits",
       [] { listio::write_formatted(listio::default_output_unit, "(I4, E10)", 5, 1.5f); },
       support::unit_report(6982, "WRITE", "CON") + "- the descriptor refused: \"E10\"\r\n"},
      {"an integer descriptor without its width",
       [] { listio::write_formatted(listio::default_output_unit, "(I4, I)", 5, 6); },
       support::unit_report(6980, "WRITE", "CON") + "- the descriptor refused: \"I\"\r\n"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    result r = harness::run_body({}, [&c] {
      listio::set_diagnostics(true);
      c.fault();
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.err) << show(r.err);
  }
}

// A report number's message, as the report writes it; none for a number
// that has none.
TEST(MessageText, GivesTheMessageOfEveryNumber) {
  for (const support::expected_message& m : support::expected_messages) {
    SCOPED_TRACE(m.number);
    EXPECT_EQ(listio::message_text(m.number), m.text);
  }
  for (int number : {0, -1, 6000, 6123, 6998, 7000}) EXPECT_EQ(listio::message_text(number), "") << number;
}

}  // namespace
