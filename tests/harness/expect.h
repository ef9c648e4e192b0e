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
#include "support/expected_messages.h"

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

// The reports of run-time errors, with the expected message texts.
using support::count_reports;
using support::general_report;
using support::math_report;
using support::unit_report;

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
