/*
 * Builds the exact byte strings that tests expect from a program, with padded integers all going
 * through one routine, and wraps two actions: running a program on given files and writing raw
 * bytes to a descriptor.
 */
#include "harness/expect.h"

#include "support/files.h"

#include <utility>

namespace harness {

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) joined.append(part);
  return joined;
}

std::string number(int value) { return std::to_string(value); }

std::string blanks(std::size_t n) { return std::string(n, ' '); }

std::string lines(const std::vector<std::string>& each) {
  std::string out;
  for (const std::string& line : each) out += line + "\r\n";
  return out;
}

std::string right(std::int64_t value, std::size_t width) {
  std::string text = std::to_string(value);
  // The size test also keeps the unsigned subtraction from wrapping: 42 in width 5 gets three
  // blanks in front, while 123456 in width 5 comes back whole.
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string field(std::int64_t value) { return right(value, 11); }

const char* stream_name(stream s) {
  return s == stream::pipe ? "pipe" : s == stream::file ? "file" : "terminal";
}

result run_with_files(const std::string& path, const std::map<std::string, std::string>& files,
                      std::vector<std::string> args) {
  options o;
  o.files = files;
  o.args = std::move(args);
  return run_program(o, path);
}

void put(int fd, std::string_view bytes) { support::write_all(fd, bytes); }

namespace primeask {

// For position 3 the number's field puts ten blanks and the digit between the two texts.
std::string value_prompt(int position) { return cat({"unesite", field(position), ". clan niza"}); }

}  // namespace primeask

}  // namespace harness
