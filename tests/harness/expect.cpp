#include "harness/expect.h"

#include <unistd.h>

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
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string field(std::int64_t value) { return right(value, 11); }

std::string unit_report(int error, std::string_view statement, std::string_view unit, std::string_view message) {
  return cat({"\r\nrun-time error F", number(error), ": ", statement, "(", unit, ")\r\n- ", message, "\r\n"});
}

std::string general_report(int error, std::string_view message) {
  return cat({"\r\nrun-time error F", number(error), "\r\n- ", message, "\r\n"});
}

const char* stream_name(stream s) { return s == stream::pipe ? "pipe" : s == stream::file ? "file" : "terminal"; }

result run_with_files(const std::string& path, const std::map<std::string, std::string>& files,
                      std::vector<std::string> args) {
  options o;
  o.files = files;
  o.args = std::move(args);
  return run_program(o, path);
}

void put(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

namespace primeask {

std::string value_prompt(int position) { return cat({"unesite", field(position), ". clan niza"}); }

}  // namespace primeask

}  // namespace harness
