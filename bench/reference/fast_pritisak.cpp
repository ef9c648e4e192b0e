// pritisak near the limit: the data files in memory, std::from_chars to
// read, std::to_chars to write, output collected and written in 64 KiB
// blocks. The text before each pressure depends only on the height, so it
// is built once per height.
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

namespace {

std::string read_file(const char* name) {
  std::string data;
  int fd = ::open(name, O_RDONLY);
  if (fd < 0) return data;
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

output out;

char* put_text(char* p, const char* text) {
  std::size_t n = std::strlen(text);
  std::memcpy(p, text, n);
  return p + n;
}

// The console text of a real: the value rounded to 17 significant digits,
// then half up to 7; the fixed form when the 17-digit value lies in [1, 10^7).
// Eight correctly rounded digits decide the 7-digit rounding unless the
// eighth is a 5; only then are 17 digits needed.
int real_text(float value, char* text) {
  if (value == 0.0f) {
    std::memcpy(text, "0.000000E+00", 12);
    return 12;
  }
  char sci[40];
  std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 7);
  const char* s = sci[0] == '-' ? sci + 1 : sci;
  const char* e_mark = s + 9;  // s: d.ddddddde[+-]xx
  if (s[8] == '5') {
    std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 16);
    e_mark = s + 18;
  }
  char* p = text;
  if (value < 0.0f) *p++ = '-';
  // A float's decimal exponent has two digits.
  int exponent = (e_mark[2] - '0') * 10 + (e_mark[3] - '0');
  if (e_mark[1] == '-') exponent = -exponent;
  int e = exponent + 1;  // |value| = 0.ddd... * 10^e
  const bool fixed = e >= 1 && e <= 7;
  char digits[7] = {s[0], s[2], s[3], s[4], s[5], s[6], s[7]};
  if (s[8] >= '5') {
    int k = 6;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    if (k >= 0) {
      ++digits[k];
    } else {
      digits[0] = '1';
      ++e;
    }
  }
  if (fixed) {
    for (int k = 0; k < e; ++k) *p++ = k < 7 ? digits[k] : '0';
    *p++ = '.';
    for (int k = e; k < e + 6; ++k) *p++ = k < 7 ? digits[k] : '0';
  } else {
    *p++ = digits[0];
    *p++ = '.';
    std::memcpy(p, digits + 1, 6);
    p += 6;
    *p++ = 'E';
    int shown = e - 1;
    *p++ = shown < 0 ? '-' : '+';
    if (shown < 0) shown = -shown;
    *p++ = static_cast<char>('0' + shown / 10);
    *p++ = static_cast<char>('0' + shown % 10);
  }
  return static_cast<int>(p - text);
}

char* put_real(char* p, float value, int width) {
  char text[32];
  int length = real_text(value, text);
  std::memset(p, ' ', static_cast<std::size_t>(width - length));
  p += width - length;
  std::memcpy(p, text, static_cast<std::size_t>(length));
  return p + length;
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
bool ends_value(char c) { return is_space(c) || c == ',' || c == '/'; }

// The leading records whose first value is an integer.
std::vector<float> read_values(const char* name) {
  const std::string data = read_file(name);
  const char* p = data.data();
  const char* const end = p + data.size();
  std::vector<float> values;
  for (;;) {
    while (p < end && is_space(*p)) ++p;
    if (p == end) break;
    std::int32_t value = 0;
    auto [after, error] = std::from_chars(*p == '+' ? p + 1 : p, end, value);
    if (error != std::errc() || (after < end && !ends_value(*after))) break;
    const void* line_end = std::memchr(after, '\n', static_cast<std::size_t>(end - after));
    p = line_end ? static_cast<const char*>(line_end) + 1 : end;
    values.push_back(static_cast<float>(value));
  }
  return values;
}

}  // namespace

int main() {
  const std::vector<float> ro = read_values("ro.dat");
  const std::vector<float> h = read_values("h.dat");
  const std::size_t nd = ro.size();
  const std::size_t nh = h.size();
  char* o = put_integer(out.at(), static_cast<std::int32_t>(nd), 11);
  out.advance(end_line(put_integer(o, static_cast<std::int32_t>(nh), 12)));

  const float g = 9.81f;
  std::vector<float> p(nd * nh);
  for (std::size_t i = 0; i < nd; ++i)
    for (std::size_t j = 0; j < nh; ++j)
      p[i + j * nd] = static_cast<float>(static_cast<double>(ro[i]) * h[j] * static_cast<double>(g));

  // "pritisak na visini h=", the height in its field, "m iznosi ".
  constexpr std::size_t prefix_length = 21 + 15 + 9;
  std::vector<char> prefixes(nh * prefix_length);
  for (std::size_t j = 0; j < nh; ++j) {
    char* q = put_text(prefixes.data() + j * prefix_length, "pritisak na visini h=");
    put_text(put_real(q, h[j], 15), "m iznosi ");
  }

  for (std::size_t i = 0; i < nd; ++i) {
    o = put_text(out.at(), "za gustinu ro=");
    o = put_text(put_real(o, ro[i], 15), "kg/m3");
    out.advance(end_line(end_line(o)));
    for (std::size_t j = 0; j < nh; ++j) {
      o = out.at();
      std::memcpy(o, prefixes.data() + j * prefix_length, prefix_length);
      o = put_real(o + prefix_length, p[i + j * nd], 15);
      *o++ = 'P';
      *o++ = 'a';
      out.advance(end_line(o));
    }
  }
  const std::size_t total = nd * nh;
  for (std::size_t k = 0; k < total; k += 4) {
    o = out.at();
    std::size_t last = k + 4 < total ? k + 4 : total;
    for (std::size_t m = k; m < last; ++m) o = put_real(o, p[m], m == k ? 15 : 16);
    out.advance(end_line(o));
  }
  if (total == 0) out.advance(end_line(out.at()));
  out.finish();
  return 0;
}
