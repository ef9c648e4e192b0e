// The line a broken assertion writes before the process aborts.
#include "compiler.h"

#if defined(LISTIO_CHECKED)
#include <cstdlib>
#include <cstring>

namespace listio::detail {
namespace {

assertion_output the_assertion_output = nullptr;

// The line, composed without allocating; what does not fit is dropped.
class assertion_line {
 public:
  void add(const char* text) {
    const std::size_t length = std::strlen(text);
    const std::size_t n = length < sizeof(bytes_) - size_ ? length : sizeof(bytes_) - size_;
    std::memcpy(bytes_ + size_, text, n);
    size_ += n;
  }
  void add_number(int value) {
    char digits[12] = {};
    std::size_t at = sizeof(digits) - 1;  // a terminating zero stays at the end
    auto rest = static_cast<unsigned>(value < 0 ? 0 : value);
    do {
      digits[--at] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    add(digits + at);
  }
  const char* data() const { return bytes_; }
  std::size_t size() const { return size_; }

 private:
  char bytes_[512] = {};
  std::size_t size_ = 0;
};

}  // namespace

void set_assertion_output(assertion_output output) { the_assertion_output = output; }

void assertion_failed(const char* expression, const char* file, int line) {
  assertion_line text;
  text.add(file);
  text.add(":");
  text.add_number(line);
  text.add(": listio assertion failed: ");
  text.add(expression);
  text.add("\n");
  if (the_assertion_output) the_assertion_output(text.data(), text.size());
  std::abort();
}

}  // namespace listio::detail
#endif
