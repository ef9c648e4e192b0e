// The record being built by a write statement. Each finished record is handed
// to its destination (a unit, or a test's collector) the moment it ends, so a
// statement holds at most one record of output text.
#pragma once

#include <cstddef>
#include <string>

namespace listio::detail {

class record_output {
 public:
  using hand_function = void (*)(void* destination, const char* bytes, std::size_t length);

  record_output(hand_function hand, void* destination, std::string& storage)
      : hand_(hand), destination_(destination), record_(storage) {
    record_.clear();
  }

  void put(const char* bytes, std::size_t length) { record_.append(bytes, length); }
  void put_blanks(std::size_t count) { record_.append(count, ' '); }
  std::size_t size() const { return record_.size(); }

  void end_record() {
    hand_(destination_, record_.data(), record_.size());
    record_.clear();
  }

 private:
  hand_function hand_;
  void* destination_;
  std::string& record_;
};

}  // namespace listio::detail
