// primeask near the limit: all of standard input in memory, std::from_chars
// to read, std::to_chars to write, output in 64 KiB blocks. The prime test
// is the programs' own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "prime_test.h"

namespace {

std::string read_file(int fd) {
  std::string data;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && status.st_size > 0) data.resize(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  for (;;) {
    if (done == data.size()) data.resize(done + 65536);
    ssize_t n = ::read(fd, data.data() + done, data.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  data.resize(done);
  return data;
}

// Standard output in blocks of exactly 64 KiB; a line never exceeds the slack.
class output {
 public:
  static constexpr std::size_t block = 64 * 1024;
  char* at() { return buffer_ + used_; }
  void advance(char* end) {
    used_ = static_cast<std::size_t>(end - buffer_);
    if (used_ >= block) {
      write_all(buffer_, block);
      used_ -= block;
      std::memmove(buffer_, buffer_ + block, used_);
    }
  }
  void finish() {
    write_all(buffer_, used_);
    used_ = 0;
  }

 private:
  static void write_all(const char* bytes, std::size_t length) {
    while (length > 0) {
      ssize_t n = ::write(1, bytes, length);
      if (n <= 0) std::exit(1);
      bytes += n;
      length -= static_cast<std::size_t>(n);
    }
  }
  char buffer_[block + 1024];
  std::size_t used_ = 0;
};

output out;

char* put_text(char* p, const char* text) {
  std::size_t n = std::strlen(text);
  std::memcpy(p, text, n);
  return p + n;
}

char* put_integer(char* p, std::int32_t value, int width) {
  char text[16];
  int length = static_cast<int>(std::to_chars(text, text + sizeof text, value).ptr - text);
  std::memset(p, ' ', static_cast<std::size_t>(width - length));
  p += width - length;
  std::memcpy(p, text, static_cast<std::size_t>(length));
  return p + length;
}

char* end_line(char* p) {
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// The first value of the next record that holds one; the rest of that
// record is dropped, as one read statement per value does.
std::int32_t next_value(const char*& p, const char* end) {
  while (p < end && is_space(*p)) ++p;
  std::int32_t value = 0;
  auto [after, error] = std::from_chars(p < end && *p == '+' ? p + 1 : p, end, value);
  if (error != std::errc()) std::exit(1);
  const void* line_end = std::memchr(after, '\n', static_cast<std::size_t>(end - after));
  p = line_end ? static_cast<const char*>(line_end) + 1 : end;
  return value;
}

}  // namespace

int main() {
  const std::string data = read_file(0);
  const char* p = data.data();
  const char* const end = p + data.size();

  out.advance(end_line(put_text(out.at(), "Koliko clanova zelite u nizu?")));
  std::int32_t n = next_value(p, end);
  std::vector<std::int32_t> values;
  for (std::int32_t i = 1; i <= n; ++i) {
    out.advance(end_line(put_text(put_integer(put_text(out.at(), "unesite"), i, 11), ". clan niza")));
    values.push_back(next_value(p, end));
  }
  std::vector<std::int32_t> primes;
  for (std::int32_t value : values)
    if (programs::counts_as_prime(value)) primes.push_back(value);
  char* o = put_integer(put_text(out.at(), "U zadatom nizu od "), n, 11);
  o = put_integer(put_text(o, " brojeva ima "), static_cast<std::int32_t>(primes.size()), 11);
  out.advance(end_line(put_text(o, " prostih brojeva.")));
  out.advance(end_line(put_text(out.at(), "Niz prostih brojeva je:")));
  for (std::int32_t prime : primes) out.advance(end_line(put_integer(out.at(), prime, 11)));
  out.finish();
  return 0;
}
