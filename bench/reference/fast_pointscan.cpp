// pointscan near the limit: the whole file in memory, std::from_chars to
// read, std::to_chars to write, output collected and written in 64 KiB
// blocks. Reals get the same 7-significant-digit text as the console shows.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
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

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool ends_value(char c) { return is_space(c) || c == ',' || c == '/'; }

void report(const char* text, std::size_t at, bool any, const std::vector<float>& x, const std::vector<float>& y) {
  char* p = put_text(out.at(), text);
  if (any) {
    p = put_real(p, x[at], 15);
    p = put_real(p, y[at], 16);
  }
  out.advance(end_line(p));
}

template <class Better>
std::size_t locate(const std::vector<float>& v, Better better) {
  std::size_t at = 0;
  for (std::size_t i = 1; i < v.size(); ++i)
    if (better(v[i], v[at])) at = i;
  return at;
}

}  // namespace

int main() {
  const std::string data = read_file("ulaz.dat");
  const char* p = data.data();
  const char* const end = p + data.size();

  // Records are taken while the first value is an integer; it is also the x.
  std::vector<float> x;
  std::vector<float> y;
  for (;;) {
    while (p < end && is_space(*p)) ++p;
    if (p == end) break;
    std::int32_t first = 0;
    auto [after, error] = std::from_chars(*p == '+' ? p + 1 : p, end, first);
    if (error != std::errc() || (after < end && !ends_value(*after))) break;
    p = after;
    while (p < end && is_blank(*p)) ++p;
    if (p < end && *p == ',') ++p;
    while (p < end && is_space(*p)) ++p;
    float second = 0.0f;
    auto parsed = std::from_chars(p < end && *p == '+' ? p + 1 : p, end, second);
    if (parsed.ec != std::errc()) return 1;
    const void* line_end = std::memchr(parsed.ptr, '\n', static_cast<std::size_t>(end - parsed.ptr));
    p = line_end ? static_cast<const char*>(line_end) + 1 : end;
    x.push_back(static_cast<float>(first));
    y.push_back(second);
  }
  const std::size_t n = x.size();

  char* o = put_text(out.at(), "ukupno tacaka ");
  out.advance(end_line(put_integer(o, static_cast<std::int32_t>(n), 11)));

  std::vector<float> d(n);
  for (std::size_t i = 0; i < n; ++i) {
    double dx = x[i];
    double dy = y[i];
    d[i] = static_cast<float>(std::sqrt(dx * dx + dy * dy));
  }
  auto less = [](float a, float b) { return a < b; };
  auto greater = [](float a, float b) { return a > b; };
  report("najlevlja tacka ", locate(x, less), n > 0, x, y);
  report("najdesnja tacka ", locate(x, greater), n > 0, x, y);
  report("najniza tacka ", locate(y, less), n > 0, x, y);
  report("najvisa tacka ", locate(y, greater), n > 0, x, y);
  report("najudaljenija tacka je ", locate(d, greater), n > 0, x, y);
  float largest = -FLT_MAX;
  for (float v : d)
    if (v > largest) largest = v;
  o = put_text(out.at(), "Od koordinatnog pocetka je udaljena ");
  out.advance(end_line(put_real(o, largest, 15)));

  for (std::size_t i = 0; i < n; i += 4) {
    o = out.at();
    std::size_t last = i + 4 < n ? i + 4 : n;
    for (std::size_t k = i; k < last; ++k) o = put_real(o, d[k], k == i ? 15 : 16);
    out.advance(end_line(o));
  }
  if (n == 0) out.advance(end_line(out.at()));
  out.finish();
  return 0;
}
