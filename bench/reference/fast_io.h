// What the near-limit references (fast_*) share: input read whole into
// memory, standard output collected and written in 64 KiB blocks, and the
// console text of integers and reals put straight into that buffer.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../../listio/src/number_text.h"

namespace fast_io {

// The shape of the console text, from the library's one source of it; a
// field is one column wider after another number.
using listio::detail::fixed_form_largest_exponent;
using listio::detail::real_fraction_digits;
using listio::detail::real_significant_digits;
inline constexpr int integer_field = listio::detail::list_integer_field;
inline constexpr int real_field = listio::detail::list_real_field;

// Every byte readable from `fd`, sized by fstat where it can be.
inline std::string read_all(int fd) {
  std::string data;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && status.st_size > 0) {
    // One byte more, so that the end is seen without growing.
    data.resize(static_cast<std::size_t>(status.st_size) + 1);
  }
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

// The whole file; empty when it cannot be opened.
inline std::string read_file(const char* name) {
  int fd = ::open(name, O_RDONLY);
  if (fd < 0) return std::string();
  std::string data = read_all(fd);
  ::close(fd);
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

inline output out;

inline char* put_text(char* p, const char* text) {
  std::size_t n = std::strlen(text);
  std::memcpy(p, text, n);
  return p + n;
}

// The console text of a real: the value rounded to 17 significant digits,
// then half up to real_significant_digits; the fixed form when the 17-digit
// value lies in [1, 10^fixed_form_largest_exponent). One correctly rounded
// digit more decides the rounding unless it is a 5; only then are 17 digits
// needed.
inline int real_text(float value, char* text) {
  if (value == 0.0f) {
    char* p = put_text(text, "0.");
    std::memset(p, '0', real_fraction_digits);
    return static_cast<int>(put_text(p + real_fraction_digits, "E+00") - text);
  }
  char sci[40];
  std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, real_significant_digits);
  const char* s = sci[0] == '-' ? sci + 1 : sci;
  // s: d.ddd...de[+-]xx, the digit that decides the rounding before the e.
  const char* decider = s + 1 + real_significant_digits;
  const char* e_mark = decider + 1;
  if (*decider == '5') {
    std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 16);
    e_mark = s + 18;
  }
  char* p = text;
  if (value < 0.0f) *p++ = '-';
  // A float's decimal exponent has two digits.
  int exponent = (e_mark[2] - '0') * 10 + (e_mark[3] - '0');
  if (e_mark[1] == '-') exponent = -exponent;
  int e = exponent + 1;  // |value| = 0.ddd... * 10^e
  const bool fixed = e >= 1 && e <= fixed_form_largest_exponent;
  char digits[real_significant_digits];
  digits[0] = s[0];
  std::memcpy(digits + 1, s + 2, real_significant_digits - 1);
  if (*decider >= '5') {
    int k = real_significant_digits - 1;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    if (k >= 0) {
      ++digits[k];
    } else {
      digits[0] = '1';
      ++e;
    }
  }
  const auto digit_at = [&](int k) { return k < real_significant_digits ? digits[k] : '0'; };
  if (fixed) {
    for (int k = 0; k < e; ++k) *p++ = digit_at(k);
    *p++ = '.';
    for (int k = e; k < e + real_fraction_digits; ++k) *p++ = digit_at(k);
  } else {
    *p++ = digits[0];
    *p++ = '.';
    std::memcpy(p, digits + 1, real_fraction_digits);
    p += real_fraction_digits;
    *p++ = 'E';
    int shown = e - 1;
    *p++ = shown < 0 ? '-' : '+';
    if (shown < 0) shown = -shown;
    *p++ = static_cast<char>('0' + shown / 10);
    *p++ = static_cast<char>('0' + shown % 10);
  }
  return static_cast<int>(p - text);
}

// The text right-aligned in a field of `width` bytes (never too narrow here).
inline char* put_field(char* p, const char* text, int length, int width) {
  std::memset(p, ' ', static_cast<std::size_t>(width - length));
  p += width - length;
  std::memcpy(p, text, static_cast<std::size_t>(length));
  return p + length;
}

inline char* put_real(char* p, float value, int width) {
  char text[32];
  int length = real_text(value, text);
  return put_field(p, text, length, width);
}

inline char* put_integer(char* p, std::int32_t value, int width) {
  char text[16];
  int length = static_cast<int>(std::to_chars(text, text + sizeof text, value).ptr - text);
  return put_field(p, text, length, width);
}

inline char* end_line(char* p) {
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

// Reals four to a line, the first of each line in its field and the others
// one column wider; one empty line when there are none.
// `put` lays one real out in its field (put_real by default).
template <class PutReal = char* (*)(char*, float, int)>
inline void put_real_lines(const float* values, std::size_t count, PutReal put = put_real) {
  for (std::size_t i = 0; i < count; i += 4) {
    char* o = out.at();
    std::size_t last = i + 4 < count ? i + 4 : count;
    for (std::size_t k = i; k < last; ++k) o = put(o, values[k], k == i ? real_field : real_field + 1);
    out.advance(end_line(o));
  }
  if (count == 0) out.advance(end_line(out.at()));
}

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// What may follow a value: a blank, a comma or a slash.
inline bool ends_value(char c) { return is_space(c) || c == ',' || c == '/'; }

// The start of the record after the one `p` is in (`end` after the last).
inline const char* next_record(const char* p, const char* end) {
  const void* line_end = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
  return line_end ? static_cast<const char*>(line_end) + 1 : end;
}

// The integer that starts the next record holding anything, when it is one
// and a blank, comma, slash or the end of the data follows it; `p` is then
// left just after it. False otherwise: such a record ends the data taken.
inline bool leading_integer(const char*& p, const char* end, std::int32_t& value) {
  while (p < end && is_space(*p)) ++p;
  if (p == end) return false;
  auto [after, error] = std::from_chars(*p == '+' ? p + 1 : p, end, value);
  if (error != std::errc() || (after < end && !ends_value(*after))) return false;
  p = after;
  return true;
}

}  // namespace fast_io
