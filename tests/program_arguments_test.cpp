// The programs' command line: --help and --version alone answer on standard
// output; every other argument is refused on standard error with the usage
// and status 2. In no case is a file touched or the console read.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "harness/harness.h"
#include "listio/io.h"
#include "listio/version.h"
#include "platform.h"

namespace {

using harness::options;
using harness::result;
using harness::show;

struct program {
  const char* name;
  const char* path;
  std::vector<std::string> files;  // the files it reads or writes
};

const program programs[] = {
    {"pointscan", POINTSCAN_PATH, {"ulaz.dat"}},
    {"pritisak", PRITISAK_PATH, {"ro.dat", "h.dat"}},
    {"primefile", PRIMEFILE_PATH, {"niz.dat", "prost.dat", "nizA.dat"}},
    {"primeask", PRIMEASK_PATH, {}},
};

// Files that a run would read, rewrite or add to: a data file of each
// program, and an old prost.dat.
const std::map<std::string, std::string> present = {
    {"ulaz.dat", "3 4\n-5 1\n"}, {"ro.dat", "1000\n"}, {"niz.dat", "7\n"}, {"prost.dat", "old\r\n"}};

// Answers primeask would read, were it to run.
const std::string answers = "3\n7\n8\n1\n";

result run_with_arguments(const program& p, std::vector<std::string> args) {
  options o;
  o.args = std::move(args);
  o.files = present;
  o.input_bytes = answers;
  return harness::run_program(o, p.path);
}

TEST(ProgramArguments, HelpAloneShowsTheUsageAndRunsNothing) {
  for (const program& p : programs) {
    SCOPED_TRACE(p.name);
    result r = run_with_arguments(p, {"--help"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "") << show(r.err);
    EXPECT_EQ(r.out.rfind(std::string("usage: ") + p.name + "\n", 0), 0u) << show(r.out);
    EXPECT_EQ(r.files, present);
  }
}

// A usage or version that cannot be written is a failure, and still nothing
// runs. The write fails through the platform table: a closed standard
// output would be taken by the first file a run-time opens.
listio::detail::os_error refuse_standard_output(listio::detail::native_handle handle, const void* bytes,
                                                std::size_t count, std::size_t* done) {
  if (handle == listio::detail::standard_output) return listio::detail::os_error::other;
  return listio::detail::system_platform().write(handle, bytes, count, done);
}

TEST(ProgramArguments, AnAnswerThatCannotBeWrittenFails) {
  static constexpr listio::program_info info{"probe", "usage: probe\n"};
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    result r = harness::run_body({}, [option] {
      listio::detail::platform().write = refuse_standard_output;
      char name[] = "probe";
      std::string argument = option;
      char* argv[] = {name, argument.data(), nullptr};
      const auto body = [] {
        harness::report("ran", 1);
        return 0;
      };
      harness::report("status", listio::run(2, argv, body, info));
      return 0;
    });
    EXPECT_EQ(r.exit_status, 0) << show(r.err);
    EXPECT_EQ(r.value("status"), 1);
    EXPECT_FALSE(r.value("ran").present);
    EXPECT_EQ(r.out, "") << show(r.out);
  }
}

// What --help must tell: every file the program uses, what a missing one
// means, and the three exit statuses.
TEST(ProgramArguments, HelpNamesTheFilesAndTheExitStatuses) {
  for (const program& p : programs) {
    SCOPED_TRACE(p.name);
    std::string help = run_with_arguments(p, {"--help"}).out;
    for (const std::string& file : p.files)
      EXPECT_NE(help.find(file), std::string::npos) << file << show(help);
    if (p.files.empty())
      EXPECT_NE(help.find("no file"), std::string::npos) << show(help);
    else
      EXPECT_NE(help.find("is created empty"), std::string::npos) << show(help);
    for (const char* status :
         {"0 at the normal end", "1 after a run-time error report", "2 for a bad argument"})
      EXPECT_NE(help.find(status), std::string::npos) << status << show(help);
  }
}

TEST(ProgramArguments, VersionAloneShowsTheVersion) {
  for (const program& p : programs) {
    SCOPED_TRACE(p.name);
    result r = run_with_arguments(p, {"--version"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "") << show(r.err);
    EXPECT_EQ(r.out.rfind(std::string(p.name) + " (listio) " LISTIO_VERSION "\n", 0), 0u) << show(r.out);
    EXPECT_NE(r.out.find("License MIT"), std::string::npos) << show(r.out);
    EXPECT_EQ(r.files, present);
  }
}

// Any other argument: what is wrong and where to read more, two lines, not
// the whole usage.
TEST(ProgramArguments, AnyOtherArgumentIsRefusedWithAPointerToHelp) {
  struct refused {
    std::vector<std::string> args;
    std::string reason;  // after "<program>: "
  };
  const refused cases[] = {
      {{"x"}, "extra operand 'x'"},
      {{"ulaz.dat"}, "extra operand 'ulaz.dat'"},
      {{""}, "extra operand ''"},
      {{"-"}, "extra operand '-'"},
      {{"-h"}, "unrecognized option '-h'"},
      {{"--"}, "unrecognized option '--'"},
      {{"--helpx"}, "unrecognized option '--helpx'"},
      {{"--usage"}, "unrecognized option '--usage'"},
      {{"x", "--help"}, "extra operand 'x'"},
      {{"--help", "x"}, "option '--help' takes no other argument"},
      {{"--help", "--help"}, "option '--help' takes no other argument"},
      {{"--version", "--help"}, "option '--version' takes no other argument"},
      {{"--version", "x", "y"}, "option '--version' takes no other argument"},
  };
  for (const program& p : programs) {
    const std::string pointer = std::string("Try '") + p.name + " --help' for more information.\n";
    for (const refused& c : cases) {
      SCOPED_TRACE(std::string(p.name) + " " + show(c.reason));
      result r = run_with_arguments(p, c.args);
      EXPECT_EQ(r.exit_status, 2);
      EXPECT_EQ(r.out, "") << show(r.out);  // primeask asked nothing
      EXPECT_EQ(r.err, std::string(p.name) + ": " + c.reason + "\n" + pointer) << show(r.err);
      EXPECT_EQ(r.files, present);
    }
  }
}

}  // namespace
