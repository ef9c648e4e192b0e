// Small helpers the tests share: building the bytes they expect (console
// lines, integer fields, run-time error reports), names for traces, a
// program run on a set of files, and raw writes for bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "harness/harness.h"

namespace harness {

// Concatenation without operator+ on a leading literal (GCC 12 warns
// wrongly about overlapping copies there).
std::string cat(std::initializer_list<std::string_view> parts);

std::string number(int value);

std::string blanks(std::size_t n);

// Console lines, each followed by CR LF.
std::string lines(const std::vector<std::string>& each);

// The integer right-aligned in `width` columns; wider when it needs more.
std::string right(std::int64_t value, std::size_t width);

// An integer in its 11-column field.
std::string field(std::int64_t value);

// The report of a run-time error in a statement on a unit, e.g. "READ",
// "ulaz.dat" (the console is "CON"; an empty name for a unit number alone).
std::string unit_report(int error, std::string_view statement, std::string_view unit, std::string_view message);

// The report of a run-time error that names no statement or unit.
std::string general_report(int error, std::string_view message);

// "pipe", "file" or "terminal".
const char* stream_name(stream s);

// The program at `path` with these files in its run directory and these
// arguments; standard streams are pipes.
result run_with_files(const std::string& path, const std::map<std::string, std::string>& files,
                      std::vector<std::string> args = {});

// For bodies: all of `bytes` to `fd` by plain write calls, stopping at the
// first that fails.
void put(int fd, std::string_view bytes);

// primeask's console prompts.
namespace primeask {
inline const std::string count_prompt = "Koliko clanova zelite u nizu?";
std::string value_prompt(int position);
}  // namespace primeask

}  // namespace harness
