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

  record_output() { grow(initial_capacity); }

  // Where the records of the statement go.
  void direct_to(hand_function hand, void* destination) {
    hand_ = hand;
    destination_ = destination;
    size_ = 0;
  }

  void put(const char* bytes, std::size_t length) {
    char* at = room(length);
    if (length > 0) std::memcpy(at, bytes, length);
  }
  void put_blanks(std::size_t count) {
    char* at = room(count);
    if (count > 0) std::memset(at, ' ', count);
  }
  // Room for `length` characters written in place; returns where they go.
  char* room(std::size_t length) {
    if (capacity_ - size_ < length) grow(2 * (size_ + length));
    char* at = data_ + size_;
    size_ += length;
    return at;
  }
  std::size_t size() const { return size_; }

  // Where the next character of a list-directed record goes. Such a record
  // holds at most 80 characters, and the storage never holds less than
  // initial_capacity, so list_room bytes are writable there: the layout
  // stores whole words past what it keeps.
  static constexpr std::size_t list_room = 96;
  char* list_end() { return data_ + size_; }
  void advance(std::size_t length) { size_ += length; }

  // What the unfinished record holds so far.
  std::string_view placed() const { return {data_, size_}; }

  void end_record() {
    hand_(destination_, data_, size_);
    size_ = 0;
  }

 private:
  static constexpr std::size_t initial_capacity = 256;
  static_assert(initial_capacity >= 80 + list_room);

  void grow(std::size_t needed) {
    storage_.resize(needed);
    data_ = storage_.data();
    capacity_ = storage_.size();
  }

  hand_function hand_ = nullptr;
  void* destination_ = nullptr;
  std::string storage_;  // kept from statement to statement
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

}  // namespace listio::detail
