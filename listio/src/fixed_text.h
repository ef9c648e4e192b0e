// Text built in a buffer of fixed size, without allocating, so that a
// report can be written from the floating-point trap. What does not fit is
// dropped; no report or hint comes near the size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "digit_text.h"

namespace listio::detail {

template <std::size_t capacity>
class fixed_text {
 public:
  void add(std::string_view text) {
    std::size_t n = text.size() < capacity - size_ ? text.size() : capacity - size_;
    if (n == 0) return;  // an empty view may hold no address at all
    std::memcpy(bytes_ + size_, text.data(), n);
    size_ += n;
  }
  void add_decimal(std::uint64_t number) {
    char digits[decimal_text_room];
    add({digits, static_cast<std::size_t>(unsigned_text(number, digits))});
  }
  void add_integer(std::int64_t number) {
    if (number < 0) add("-");
    add_decimal(number < 0 ? 0u - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number));
  }
  const char* data() const { return bytes_; }
  std::size_t size() const { return size_; }

 private:
  char bytes_[capacity];
  std::size_t size_ = 0;
};

}  // namespace listio::detail
