// The record being built by a write statement. Each finished record is handed
// to its destination (a unit, or a test's collector) the moment it ends, so a
// statement holds at most one record of output text.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "compiler.h"
#include "number_text.h"
#include "storage.h"

namespace listio::detail {

// Storage a destination lends for its next record, so that the record is
// laid out where it is shown, with no copy.
struct record_room {
  char* at = nullptr;
  std::size_t size = 0;
};

class record_output {
 public:
  // Hands a finished record over; returns the room the destination lends
  // for the next one (none, when it lends none).
  using hand_function = record_room (*)(void* destination, const char* bytes, std::size_t length);

  // The storage never holds less.
  static constexpr std::size_t minimum_capacity = 256;

  record_output() = default;
  record_output(const record_output&) = delete;  // its storage is its own
  record_output& operator=(const record_output&) = delete;

  // Where the records of the statement go, and the room lent for the first.
  // A record is laid out in the room its destination lends when that holds
  // at least minimum_capacity bytes; one outgrowing it moves to the record's
  // own storage.
  void direct_to(hand_function hand, void* destination, record_room first = {}) {
    hand_ = hand;
    destination_ = destination;
    size_ = 0;
    take_room(first);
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
  // holds at most list_record_length characters, so with minimum_capacity
  // layout_room bytes are writable there (list_layout.h checks the sizes):
  // the layout stores whole words and blocks past what it keeps.
  char* list_end() {
    LISTIO_ASSERT(capacity_ - size_ >= std::size_t{layout_room});
    return data_ + size_;
  }
  // Keeps `length` more characters of what was written at list_end().
  void advance(std::size_t length) {
    LISTIO_ASSERT(size_ + length <= std::size_t{list_record_length});
    size_ += length;
  }

  // What the unfinished record holds so far.
  std::string_view placed() const { return {data_, size_}; }

  void end_record() {
    const record_room next = hand_(destination_, data_, size_);
    size_ = 0;
    take_room(next);
  }

 private:
  void take_room(const record_room& lent) {
    const bool usable = lent.size >= minimum_capacity;
    data_ = usable ? lent.at : storage_;
    capacity_ = usable ? lent.size : storage_size_;
  }
  // Moves what the record holds into its own storage, larger when needed.
  LISTIO_NOINLINE void grow(std::size_t needed) {
    if (storage_size_ < needed) {
      stored<char[]> larger = make_stored_elements<char>(needed);  // the record stays as it was when none
      if (size_ > 0) std::memcpy(larger.get(), data_, size_);
      grown_ = std::move(larger);
      storage_ = grown_.get();
      storage_size_ = needed;
    } else if (data_ != storage_ && size_ > 0) {
      std::memcpy(storage_, data_, size_);
    }
    data_ = storage_;
    capacity_ = storage_size_;
  }

  hand_function hand_ = nullptr;
  void* destination_ = nullptr;
  // The record's own storage, kept from statement to statement: the first
  // part of the object, or what it grew to.
  char first_storage_[minimum_capacity];
  stored<char[]> grown_;
  char* storage_ = first_storage_;
  std::size_t storage_size_ = minimum_capacity;
  char* data_ = first_storage_;
  std::size_t capacity_ = minimum_capacity;
  std::size_t size_ = 0;
};

}  // namespace listio::detail
