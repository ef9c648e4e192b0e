// The items of a write statement, captured at each item call and laid out
// only when the statement ends.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

namespace listio::detail {

enum class item_tag : std::uint32_t { text = 0, integer = 1, real = 2 };

// Eight bytes per item: a statement of a million reals stays compact.
// A text item keeps its characters in the list's text store.
class item_list {
 public:
  void clear() {
    items_.clear();
    texts_.clear();
  }
  void add_text(const char* text, std::int32_t length) {
    std::uint32_t n = length > 0 ? static_cast<std::uint32_t>(length) : 0;
    items_.push_back({pack(item_tag::text, n), static_cast<std::uint32_t>(texts_.size())});
    texts_.insert(texts_.end(), text, text + n);
  }
  void add_integer(std::int32_t value) {
    items_.push_back({pack(item_tag::integer, 0), static_cast<std::uint32_t>(value)});
  }
  void add_real(float value) {
    items_.push_back({pack(item_tag::real, 0), std::bit_cast<std::uint32_t>(value)});
  }

  std::size_t size() const { return items_.size(); }
  item_tag tag(std::size_t i) const { return static_cast<item_tag>(items_[i].tag_length >> 30); }
  std::int32_t integer(std::size_t i) const { return static_cast<std::int32_t>(items_[i].value); }
  float real(std::size_t i) const { return std::bit_cast<float>(items_[i].value); }
  std::string_view text(std::size_t i) const {
    return {texts_.data() + items_[i].value, items_[i].tag_length & length_mask};
  }

 private:
  static constexpr std::uint32_t length_mask = (1u << 30) - 1;
  static std::uint32_t pack(item_tag tag, std::uint32_t length) {
    return (static_cast<std::uint32_t>(tag) << 30) | (length & length_mask);
  }
  struct item {
    std::uint32_t tag_length;
    std::uint32_t value;
  };
  std::vector<item> items_;
  std::vector<char> texts_;
};

}  // namespace listio::detail
