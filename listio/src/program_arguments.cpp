// The command line of a program that takes no arguments: --help and
// --version, and the refusal of everything else, all before the run starts
// so that no file is touched.
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "listio/io.h"
#include "listio/version.h"
#include "platform.h"

namespace listio {
namespace {

constexpr int status_written = 0;
constexpr int status_not_written = 1;
constexpr int status_bad_argument = 2;

// True when every byte of the parts reached the handle. Written part by
// part, so that no storage is needed.
bool say(int handle, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts)
    if (detail::write_fully(handle, part.data(), part.size()) != detail::os_error::none) return false;
  return true;
}

int say_or_fail(std::initializer_list<std::string_view> parts) {
  return say(detail::standard_output, parts) ? status_written : status_not_written;
}

constexpr std::string_view licence =
    "Copyright (C) 2026 the listio developers.\n"
    "License MIT: you may use, copy, modify and distribute it, keeping this notice.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// What every program's usage ends with: the options handled here, and the
// exit status.
constexpr std::string_view options_and_status =
    "\n"
    "Options:\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 at the normal end, 1 after a run-time error report on\n"
    "standard error, 2 for a bad argument.\n";

}  // namespace

int run(int argc, char** argv, run_body body, const program_info& program) {
  if (argc <= 1) return run(argc, argv, body);
  std::string_view first = argv[1];
  bool first_is_option = first == "--help" || first == "--version";
  if (argc == 2 && first == "--help") return say_or_fail({program.usage, options_and_status});
  if (argc == 2 && first == "--version")
    return say_or_fail({program.name, " (listio) ", LISTIO_VERSION, "\n", licence});

  // What is wrong, and where to read more, as GNU programs say it: an
  // option the program does not know, or an operand, which no program takes.
  bool is_option = first.size() > 1 && first[0] == '-';
  std::string_view problem = first_is_option ? ": option '"
                             : is_option     ? ": unrecognized option '"
                                             : ": extra operand '";
  std::string_view rest = first_is_option ? "' takes no other argument\n" : "'\n";
  say(detail::standard_error,
      {program.name, problem, first, rest, "Try '", program.name, " --help' for more information.\n"});
  return status_bad_argument;
}

}  // namespace listio
