// Every run-time error that a program or a caller of the public interface
// can meet, provoked for real in a child, and its whole report checked byte
// for byte against the hand-kept table of expected messages. The numbers
// that only a failing system call can give are put in by
// fault_injection_test; the table's completeness is checked here.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/arrays.h"
#include "listio/statements.h"
#include "support/expected_messages.h"

// The storage failures ask the heap for more than the address space; under
// AddressSanitizer such a request must come back empty, as from the plain heap.
extern "C" __attribute__((used)) const char* __asan_default_options() {
  // The sanitizer's runtime finds this function by its name as it starts; nothing here calls it,
  // so without the sanitizer it has no effect.
  return "allocator_may_return_null=1";
}

namespace {

using harness::general_report;
using harness::math_report;
using harness::options;
using harness::result;
using harness::run_body;
using harness::run_program;
using harness::show;
using harness::stream;
using harness::unit_report;
using listio::default_input_unit;
using listio::default_output_unit;

constexpr std::int32_t int_max = 2147483647;

// A read statement of one integer, then one of one real, on "in.dat".
result read_file(const std::string& data, char kind) {
  // Any `kind` but 'i' reads a real. With catch_none a failing read ends the child with status 1,
  // so the 0 returned after it is reached only when the data was accepted, and check() then fails
  // on the status.
  options o;
  o.files["in.dat"] = data;
  return run_body(o, [kind] {
    listio::open(10, "in.dat");
    std::int32_t integer = 0;
    float real = 0;
    if (kind == 'i')
      listio::read(10, listio::catch_none, integer);
    else
      listio::read(10, listio::catch_none, real);
    return 0;
  });
}

// Puts the scenario first and lets the options default to none, so that the table below can pass a
// lone lambda. The lambda runs in the child, not in the test process.
result body(const std::function<int()>& run, options o = {}) { return run_body(o, run); }

// A file left out of `files` is not laid out for the run, and `input` becomes the bytes of the
// program's standard input.
result program(const char* path, std::map<std::string, std::string> files, std::string input = "") {
  options o;
  o.files = std::move(files);
  o.input_bytes = std::move(input);
  return run_program(o, path);
}

// The misuse probe, misusing the library as `misuse` names.
result probe(const std::string& misuse) {
  options o;
  o.args = {misuse};
  return run_program(o, MISUSE_PROBE_PATH);
}

// One formatted statement with the integer 5 on "prost.dat".
result format_run(const std::string& format, bool real_item = false) {
  // `real_item` sends 1.5 in place of 5, for the cases that need an item of the other type or a
  // real descriptor. The format and the flag are captured by value, so the body does not depend on
  // this function's parameters.
  return body([format, real_item] {
    listio::open(20, "prost.dat");
    if (real_item)
      listio::write_formatted(20, format.c_str(), 1.5f);
    else
      listio::write_formatted(20, format.c_str(), 5);
    return 0;
  });
}

// A file descriptor of the child under a fixed number, named through /proc.
constexpr int parked = 50;
// Gives a descriptor without a path of its own, such as a pipe or a memory file, a name that
// listio::open can take. The same name is then expected in the report.
const std::string parked_name = "/proc/self/fd/" + std::to_string(parked);

// `fd` must not already be `parked`: dup2 would then do nothing and the close would take away the
// only descriptor. Closing the original leaves the copy under the fixed number.
void park(int fd) {
  ::dup2(fd, parked);
  ::close(fd);
}

// One parenthesis more than `depth` on each side, because the outermost pair is the format's own:
// nested(1) is "((I2))", and nested(17) has 18 opening parentheses, 17 of them inner groups.
std::string nested(int depth) {
  std::string text(static_cast<std::size_t>(depth) + 1, '(');
  text += "I2";
  text.append(static_cast<std::size_t>(depth) + 1, ')');
  return text;
}

// One error and the way to bring it about. `number` and `math` together identify the message,
// since 6101, 6103 and 6104 occur both as F and as M; `report` is the whole expected standard
// error, and `run` starts the child only when it is called. The two flags at the end decide where
// and whether check() sees the entry, but the completeness test counts the entry regardless of
// them.
struct provocation {
  const char* what;
  int number;
  bool math;  // reported with the letter M
  std::string report;
  std::function<result()> run;
  bool needs_private_mounts = false;
  bool needs_hardware_traps = false;  // a fault in the body's own arithmetic
};

const std::string long_name(256, 'n');  // one more than a name in a directory may have

// Builds the table afresh on each call and starts no child by doing so, which lets the
// completeness test go through the numbers cheaply. A new message in the expected table needs an
// entry here or a place in one of the two sets further down.
std::vector<provocation> provocations() {
  return {
      // Input values.
      {"primefile: a value beyond 32 bits", 6100, false, unit_report(6100, "READ", "niz.dat"),
       [] {
         // 2147483648 is 2^31, one more than the largest 32-bit integer, so this is the smallest
         // positive value that is refused.
         return program(PRIMEFILE_PATH, {{"niz.dat", "2147483648\n"}});
       }},
      {"primeask: letters as the count", 6101, false, unit_report(6101, "READ", "CON"),
       [] { return program(PRIMEASK_PATH, {}, "abc\n"); }},
      {"a real beyond the double range", 6102, false, unit_report(6102, "READ", "in.dat"),
       [] { return read_file("1e400\n", 'r'); }},
      {"pritisak: a radix density read as a real", 6103, false, unit_report(6103, "READ", "ro.dat"),
       [] {
         // The counting pass accepts 16#FF as an integer, so the record is counted and the error
         // comes only when the data pass reads the same text as a real.
         return program(PRITISAK_PATH, {{"ro.dat", "16#FF\n"}, {"h.dat", "1\n"}});
       }},
      {"a real beyond the single range", 6104, false, unit_report(6104, "READ", "in.dat"),
       [] { return read_file("1e39\n", 'r'); }},
      {"a second #", 6302, false, unit_report(6302, "READ", "in.dat"),
       [] { return read_file("16#1#2\n", 'i'); }},
      {"base 37", 6303, false, unit_report(6303, "READ", "in.dat"), [] { return read_file("37#1\n", 'i'); }},
      {"repeat count 0", 6502, false, unit_report(6502, "READ", "in.dat"),
       [] { return read_file("0*5\n", 'i'); }},
      {"two repeat counts", 6503, false, unit_report(6503, "READ", "in.dat"),
       [] { return read_file("2*3*4\n", 'i'); }},
      {"a quoted value", 6504, false, unit_report(6504, "READ", "in.dat"),
       [] { return read_file("'a'\n", 'i'); }},
      {"primefile: three values", 6501, false, unit_report(6501, "READ", "niz.dat"),
       [] {
         return program(PRIMEFILE_PATH, {{"niz.dat", "1 2 3\n"}});
       }},

      // Units and files.
      {"a unit number beyond the range", 6314, false, unit_report(6314, "READ", ""),
       [] {
         return body([] {
           std::int32_t value = 0;
           return listio::read(40000, listio::catch_none, value);
         });
       }},
      {"a unit never connected", 6419, false, unit_report(6419, "READ", ""),
       [] {
         return body([] {
           // Unit 40 is an acceptable number with nothing connected to it, unlike 40000 above,
           // which is refused as a number. Neither has a file, hence the empty name in both
           // expected reports.
           std::int32_t value = 0;
           return listio::read(40, listio::catch_none, value);
         });
       }},
      {"rewinding the console", 6403, false, unit_report(6403, "REWIND", "CON"),
       [] { return body([] { return listio::rewind_unit(5); }); }},
      {"a read after the end of the file", 6405, false, unit_report(6405, "READ", "in.dat"),
       [] {
         options o;
         o.files["in.dat"] = "1\n";
         return run_body(o, [] {
           listio::open(10, "in.dat");
           std::int32_t value = 0;
           // The order of the three reads matters: the first takes the only value, the second must
           // catch the end so that the run goes on, and the third is the one reported. With
           // catch_none on the second, the run would end there with 6501 instead of 6405.
           listio::read(10, listio::catch_none, value);
           listio::read(10, listio::catch_all, value);  // meets the end: the mark is set
           return listio::read(10, listio::catch_none, value);
         });
       }},
      {"a terminal line of 131 characters", 6407, false, unit_report(6407, "READ", "CON"),
       [] {
         options o;
         o.input = stream::terminal;
         // One digit and 130 blanks make 131 characters before the line end. The value itself is a
         // valid integer, so only the length of the line can be what is refused.
         o.input_bytes = "5" + std::string(130, ' ') + "\r\n";
         // Bounds the wait on the terminal: a read that never returns shows up as the `timed_out`
         // that check() rejects, not as a hanging test.
         o.timeout_ms = 5000;
         return run_body(o, [] {
           std::int32_t value = 0;
           return listio::read(default_input_unit, listio::catch_none, value);
         });
       }},
      {"a name too long for the file system", 6412, false, unit_report(6412, "OPEN", long_name),
       [] { return body([] { return listio::open(10, long_name); }); }},
      {"the same file under a second name", 6413, false, unit_report(6413, "OPEN", "veza.dat"),
       [] {
         options o;
         o.files["ulaz.dat"] = "1\n";
         o.prepare = [](const std::string& dir) {
           // Two names for one file: the strings differ, so the second open can be refused only by
           // recognising the file itself.
           std::filesystem::create_hard_link(dir + "/ulaz.dat", dir + "/veza.dat");
         };
         return run_body(o, [] {
           listio::open(10, "ulaz.dat");
           return listio::open(20, "veza.dat");
         });
       }},
      {"a new file in a read-only directory", 6414, false, unit_report(6414, "OPEN", "ro/novi.dat"),
       [] {
         options o;
         // Makes the directory `ro` exist. The name opened later is not in it, so the open has to
         // create a file, which is what a read-only directory refuses.
         o.files["ro/stari.dat"] = "1\n";
         o.read_only = {"ro"};
         return run_body(o, [] { return listio::open(10, "ro/novi.dat"); });
       },
       true},
      {"a directory as the name", 6415, false, unit_report(6415, "OPEN", "podaci"),
       [] {
         options o;
         // The file inside is there only to make `podaci` a directory.
         o.files["podaci/x.dat"] = "";
         return run_body(o, [] { return listio::open(10, "podaci"); });
       }},
      {"a missing directory in the name", 6416, false, unit_report(6416, "OPEN", "nema/ulaz.dat"),
       [] { return body([] { return listio::open(10, "nema/ulaz.dat"); }); }},
      {"no file handle left", 6417, false, unit_report(6417, "OPEN", "ulaz.dat"),
       [] {
         options o;
         o.limits = {{RLIMIT_NOFILE, 3}};  // the standard streams only
         return run_body(o, [] { return listio::open(10, "ulaz.dat"); });
       }},
      {"a 62nd connection", 6418, false, unit_report(6418, "OPEN", "f62.dat"),
       [] {
         return body([] {
           // All 61 opens have to succeed: a refusal of an earlier one would name that file in the
           // report and not f62.dat.
           for (int unit = 1; unit <= 61; ++unit)
             listio::open(unit, harness::cat({"f", harness::number(unit), ".dat"}));
           return listio::open(62, "f62.dat");
         });
       }},
      // A sealed memory file refuses every change: the cut of the first
      // write statement is refused.
      {"cutting a file that refuses changes", 6421, false, unit_report(6421, "WRITE", parked_name),
       [] {
         return body([] {
           // Without MFD_ALLOW_SEALING the seals could not be added. The old text has to go in
           // before them, as F_SEAL_WRITE would refuse it afterwards, and it has to be there at
           // all, because F_SEAL_SHRINK refuses a cut only if the file would get shorter.
           int fd = ::memfd_create("sealed", MFD_ALLOW_SEALING);
           harness::put(fd, "stari\r\n");
           ::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
           park(fd);
           listio::open(20, parked_name);
           return listio::write(20, "novi");
         });
       }},
      {"primefile: prost.dat on a full device", 6422, false, unit_report(6422, "CLOSE", "prost.dat"),
       [] {
         options o;
         // The repeat counts stand for 3 + 497 = 500 values. The output is still in the buffer
         // when the program ends, so /dev/full refuses it at the close, and the expected report
         // says CLOSE, not WRITE.
         o.files["niz.dat"] = "3*7 497*4\n";  // three records: they stay in the buffer
         o.prepare = [](const std::string& dir) {
           std::filesystem::create_symlink("/dev/full", dir + "/prost.dat");
         };
         return run_program(o, PRIMEFILE_PATH);
       }},
      // The kernel refuses a record that is no number.
      {"a record the file refuses", 6423, false, unit_report(6423, "CLOSE", "/proc/self/oom_score_adj"),
       [] {
         return body([] {
           listio::open(20, "/proc/self/oom_score_adj");
           // This statement succeeds, because the record only goes into the buffer; the refusal
           // comes when the file is closed after the body has returned, so the status returned
           // here is not the one the child exits with.
           return listio::write(20, "novi");
         });
       }},
      {"rewinding a pipe", 6424, false, unit_report(6424, "REWIND", parked_name),
       [] {
         return body([] {
           int ends[2];
           // Status 2 sets a failed preparation apart from the status 1 of a reported error, so
           // check() cannot take one for the other.
           if (::pipe(ends) != 0) return 2;
           harness::put(ends[1], "1\n");
           ::close(ends[1]);
           park(ends[0]);
           listio::open(10, parked_name);
           return listio::rewind_unit(10);
         });
       }},
      {"console input from a directory", 6500, false, unit_report(6500, "READ", "CON"),
       [] {
         return body([] {
           // The directory takes the place of descriptor 0 in the child only. It can be opened,
           // but reading bytes from it fails, so the error arises in the read and not in an open.
           int directory = ::open(".", O_RDONLY | O_DIRECTORY);
           ::dup2(directory, 0);
           std::int32_t value = 0;
           return listio::read(default_input_unit, listio::catch_none, value);
         });
       }},

      // Arrays and temporaries.
      {"an array allocated twice", 6316, false, general_report(6316),
       [] {
         return body([] {
           listio::list<float> values;
           values.allocate(1);
           values.allocate(1);
           return 0;
         });
       }},
      {"element 4 of a list of 3", 6317, false, general_report(6317),
       [] {
         return body([] {
           listio::list<float> values;
           values.allocate(3);
           return static_cast<int>(values(4));
         });
       }},
      {"a temporary beyond any address space", 6763, false, general_report(6763),
       [] {
         return body([] {
           listio::array_descriptor t{};
           const std::int32_t extents[2] = {int_max, int_max};
           listio::create_temporary(t, 2, extents);
           return 0;
         });
       }},
      {"an array beyond any address space", 6772, false, general_report(6772),
       [] {
         return body([] {
           listio::table<float> t;
           // With 4-byte floats this asks for (2^31 - 1)^2 * 4 = 2^64 - 2^34 + 4 bytes. That just
           // fits an unsigned 64-bit size without wrapping round to a small one, yet no address
           // space can hold it.
           t.allocate(int_max, int_max);
           return 0;
         });
       }},

      // The statement protocol misused.
      {"a begin while a statement is in progress", 6450, false, unit_report(6450, "WRITE", "CON"),
       [] { return probe("protocol:begin-in-progress"); }},
      {"an item with no statement begun", 6451, false, unit_report(6451, "WRITE", ""),
       [] { return probe("protocol:item-without-statement"); }},
      {"a statement of a second thread", 6452, false, general_report(6452),
       [] { return probe("protocol:second-thread"); }},
      {"run inside run", 6453, false, general_report(6453), [] { return probe("protocol:run-inside-run"); }},
      {"a statement not ended when the body returns", 6454, false, unit_report(6454, "WRITE", "prost.dat"),
       [] {
         return body([] {
           listio::open(20, "prost.dat");
           // The statement gets an item but no end. The body returns 0 all the same; the open
           // statement is noticed after that, and the run must still exit with 1.
           listio::begin_write(20);
           listio::write_text("lost", 4);
           return 0;
         });
       }},

      // Formats.
      {"a real item under I", 6207, false, unit_report(6207, "WRITE", "prost.dat"),
       [] { return format_run("(I4)", true); }},
      {"I without a width", 6980, false, unit_report(6980, "WRITE", "prost.dat"),
       [] { return format_run("('abc',I)"); }},
      {"F without its digits", 6982, false, unit_report(6982, "WRITE", "prost.dat"),
       [] { return format_run("(F8)", true); }},
      {"no opening parenthesis", 6981, false, unit_report(6981, "WRITE", "prost.dat"),
       [] { return format_run("I4"); }},
      {"a count before a literal", 6983, false, unit_report(6983, "WRITE", "prost.dat"),
       [] { return format_run("(3'a',I4)"); }},
      {"17 inner groups", 6986, false, unit_report(6986, "WRITE", "prost.dat"),
       [] { return format_run(nested(17)); }},
      {"an open literal", 6988, false, unit_report(6988, "WRITE", "prost.dat"),
       [] { return format_run("('x"); }},
      {"a comma where an item starts", 6989, false, unit_report(6989, "WRITE", "prost.dat"),
       [] { return format_run("(,I4)"); }},
      {"more digits than the width", 6990, false, unit_report(6990, "WRITE", "prost.dat"),
       [] { return format_run("(I2.3)"); }},
      {"a width beyond 32 bits", 6991, false, unit_report(6991, "WRITE", "prost.dat"),
       [] { return format_run("(I2147483648)"); }},
      {"G", 6992, false, unit_report(6992, "WRITE", "prost.dat"), [] { return format_run("(G8.2)"); }},
      {"an item and no descriptor", 6993, false, unit_report(6993, "WRITE", "prost.dat"),
       [] { return format_run("('abc')"); }},
      {"a count of 0", 6994, false, unit_report(6994, "WRITE", "prost.dat"),
       [] { return format_run("(0I4)"); }},

      // Floating-point faults.
      {"invalid operation", 6101, true, math_report(6101),
       [] {
         return body([] {  // not 0/0, which qemu-ppc reports as a division by zero
           // The volatile operand keeps the compiler from working out the root beforehand, and the
           // volatile result keeps it from dropping the operation, so the fault really happens
           // while the body runs.
           volatile float minus_one = -1.0f;
           volatile float root = std::sqrt(minus_one);
           return static_cast<int>(root);
         });
       },
       false, true},
      {"division by zero", 6103, true, math_report(6103),
       [] {
         return body([] {
           // The numerator is not zero, which makes this a division by zero; 0/0 would be an
           // invalid operation. Volatile serves the same end as in the case above.
           volatile float zero = 0.0f;
           volatile float quotient = 1.0f / zero;
           return static_cast<int>(quotient);
         });
       },
       false, true},
      {"pointscan: a distance beyond the single range", 6104, true, math_report(6104),
       [] {
         // 3E38 is below the largest single, about 3.4E38, so both coordinates can be read and the
         // input error F6104 does not arise. A distance of about 1.41 * 3E38 = 4.2E38 is beyond
         // that range, which gives M6104.
         return program(POINTSCAN_PATH, {{"ulaz.dat", "1\n2\n3E38 3E38\n"}});
       }},
  };
}

// AddressSanitizer notes a refused request on standard error before the
// report; the plain heap refuses silently.
std::string without_sanitizer_notice(std::string err) {
  const std::string notice = "WARNING: AddressSanitizer failed to allocate ";
  std::size_t at = err.find(notice);
  // Cuts only if the text starts with "==", as the sanitizer's lines do, and holds the notice;
  // everything up to the end of the notice's line goes and the report after it stays whole.
  // Without a line end after the notice, npos + 1 is 0 and nothing is erased.
  if (err.rfind("==", 0) == 0 && at != std::string::npos) err.erase(0, err.find('\n', at) + 1);
  return err;
}

// Expects exactly one outcome for every entry: no timeout, status 1 and the full report. Both
// sides pass through show() so that a mismatch is printed in readable form.
void check(const provocation& p) {
  SCOPED_TRACE(std::string(p.math ? "M" : "F") + std::to_string(p.number) + ": " + p.what);
  result r = p.run();
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(show(without_sanitizer_notice(r.err)), show(p.report));
}

TEST(ErrorReports, EachReachableErrorHasItsReport) {
  // Where the hardware gives no traps, the entries that fault in the body's own arithmetic are
  // left out without a failure. The pointscan entry does not carry that flag and runs either way.
  const bool traps = harness::hardware_traps_available();
  for (const provocation& p : provocations())
    if (!p.needs_private_mounts && (traps || !p.needs_hardware_traps)) check(p);
}

TEST(ErrorReports, ErrorsOfReadOnlyFileSystems) {
  // GTEST_SKIP leaves the test at once, so the entries below are not run where the mount cannot be
  // made.
  if (!harness::private_mounts_available()) GTEST_SKIP() << "no mount namespace of the child's own here";
  for (const provocation& p : provocations())
    if (p.needs_private_mounts) check(p);
}

// Numbers of the table that no program or caller can provoke without a
// failing system call; fault_injection_test puts those failures in.
const std::set<int> injected_only = {
    6425,  // closing a file fails
    6700,  // no memory for a connection
};

// Numbers the library keeps for conditions that cannot arise.
const std::set<int> unreachable = {
    6602,  // a list-directed number wider than a record: no field exceeds 16 columns
};

TEST(ErrorReports, EveryExpectedMessageIsProvokedOrAccountedFor) {
  // Two sets, because a number such as 6103 is both an input error and a math error; in a single
  // set one of them would hide the absence of the other.
  std::set<int> provoked, provoked_math;
  for (const provocation& p : provocations()) (p.math ? provoked_math : provoked).insert(p.number);
  for (const support::expected_message& m : support::expected_messages) {
    SCOPED_TRACE(m.number);
    const bool accounted = injected_only.count(m.number) + unreachable.count(m.number) > 0;
    // Works as an exclusive or: a number that is neither provoked nor listed fails, and so does
    // one that is both, which keeps stale entries out of the two sets.
    EXPECT_NE(provoked.count(m.number) > 0, accounted)
        << "provoked here, or else listed as injected or unreachable";
  }
  // Math messages have no list of exceptions, so each of them needs an entry with `math` set.
  for (const support::expected_message& m : support::expected_math_messages)
    EXPECT_EQ(provoked_math.count(m.number), 1u) << "M" << m.number;
}

}  // namespace
