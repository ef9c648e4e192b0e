// The record being built by a write statement. Each finished record is handed
// to its destination (a unit, or a test's collector) the moment it ends, so a
// statement holds at most one record of output text.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace listio::detail {

class record_output {
 public:
  using hand_function = void (*)(void* destination, const char* bytes, std::size_t length);

  // `storage` is kept from statement to statement, so records are built
  // without allocating once it has grown.
  record_output(hand_function hand, void* destination, std::string& storage)
      : hand_(hand), destination_(destination), storage_(storage) {
    if (storage_.size() < initial_capacity) storage_.resize(initial_capacity);
    data_ = storage_.data();
    capacity_ = storage_.size();
  }

  void put(const char* bytes, std::size_t length) {
    char* at = room(length);
    if (length > 0) std::memcpy(at, bytes, length);
  }
  void put_blanks(std::size_t count) {
    char* at = room(count);
    if (count > 0) std::memset(at, ' ', count);
  }
  std::size_t size() const { return size_; }

  // What the unfinished record holds so far.
  std::string_view placed() const { return {data_, size_}; }

  void end_record() {
    hand_(destination_, data_, size_);
    size_ = 0;
  }

 private:
  static constexpr std::size_t initial_capacity = 256;  // a list-directed record needs 80

  char* room(std::size_t length) {
    if (capacity_ - size_ < length) grow(size_ + length);
    char* at = data_ + size_;
    size_ += length;
    return at;
  }
  void grow(std::size_t needed) {
    storage_.resize(2 * needed);
    data_ = storage_.data();
    capacity_ = storage_.size();
  }

  hand_function hand_;
  void* destination_;
  std::string& storage_;
  char* data_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

}  // namespace listio::detail
