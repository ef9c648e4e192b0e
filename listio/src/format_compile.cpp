// Reading a format text into entries. Blanks and tabs outside literals are
// ignored everywhere, also between the digits of a number.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "characters.h"
#include "format.h"

namespace listio::detail {
namespace {

constexpr int end_of_text = -1;

char upper(int c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c); }

// First characters of the edit descriptors that are known but not supported,
// so that they are refused as such rather than as stray characters.
bool is_unsupported_descriptor(int c) {
  return std::string_view("BDGHLOPQSTZ:$\\").find(upper(c)) != std::string_view::npos;
}

// What may follow the width of a data descriptor.
enum class after_width : std::uint8_t {
  nothing,         // A
  minimum_digits,  // I: optionally ".m", m <= w
  places,          // F and E: ".d", d >= least_places
};

// The data descriptors: their letters and what follows the letter.
struct descriptor_syntax {
  char letter;
  format_entry_kind kind;
  bool needs_width;
  after_width then;
  std::int32_t least_places;
  error_code incomplete;  // a width or digits missing
};

constexpr descriptor_syntax data_descriptors[] = {
    {'I', format_entry_kind::integer, true, after_width::minimum_digits, 0, error_code::format_no_width},
    {'F', format_entry_kind::fixed, true, after_width::places, 0, error_code::format_no_real_width},
    {'E', format_entry_kind::exponent, true, after_width::places, 1, error_code::format_no_real_width},
    {'A', format_entry_kind::text, false, after_width::nothing, 0, error_code::none},
};

const descriptor_syntax* data_descriptor_of(int c) {
  for (const descriptor_syntax& d : data_descriptors)
    if (d.letter == upper(c)) return &d;
  return nullptr;
}

class format_reader {
 public:
  format_reader(std::string_view text, compiled_format& out) : text_(text), out_(out) {}

  void read() {
    if (peek() != '(') return fault(error_code::format_no_open);
    ++pos_;
    for (;;) {
      int c = peek();
      if (c == ')') {
        ++pos_;
        if (depth_ == 0) return add(format_entry_kind::end);
        std::size_t begin = open_[--depth_];
        // A group that places nothing and takes no item does in one pass
        // what it does in all of them; its count must not make it spin.
        if (places_nothing(begin)) out_.entries[begin].first = 1;
        add(format_entry_kind::group_end, static_cast<std::int32_t>(begin));
        skip_comma();
        continue;
      }
      std::int32_t count = 1;
      bool counted = digit_next();
      if (counted) {
        if (!read_number(count)) return;
        if (count == 0) return fault(error_code::format_zero_count);
        c = peek();
      }
      if (c == '(') {
        if (depth_ == max_group_depth) return fault(error_code::format_too_deep);
        ++pos_;
        open_[depth_++] = out_.entries.size();
        add(format_entry_kind::group_begin, count);
        continue;  // a comma right after "(" stands where an item should
      }
      if (c == '\'' || c == '"') {
        if (counted) return fault(error_code::format_count_before_item);
        if (!read_literal(static_cast<char>(c))) return;
      } else if (const descriptor_syntax* descriptor = data_descriptor_of(c)) {
        if (!read_data_descriptor(*descriptor, count)) return;
      } else if (upper(c) == 'X') {
        ++pos_;
        add(format_entry_kind::blanks, count);  // nX: n blanks, no repeat
      } else if (c == '/') {
        ++pos_;
        add(format_entry_kind::record_end, count);
      } else if (c == end_of_text) {
        return fault(error_code::format_unclosed);
      } else if (is_unsupported_descriptor(c)) {
        out_.refused = descriptor_at(pos_);
        return fault(error_code::format_unsupported);
      } else {
        return fault(error_code::format_unexpected);
      }
      skip_comma();
    }
  }

 private:
  // The next character that is not a blank or tab, left unread.
  int peek() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : end_of_text;
  }

  // Whether that character is a digit.
  bool digit_next() {
    const int c = peek();
    return c != end_of_text && is_digit(static_cast<char>(c));
  }

  // The descriptor that starts at `at`: up to the next comma or parenthesis.
  std::string_view descriptor_at(std::size_t at) const {
    const std::size_t end = text_.find_first_of(",()", at + 1);
    return text_.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
  }

  void skip_comma() {
    if (peek() == ',') ++pos_;
  }

  void add(format_entry_kind kind, std::int32_t first = 0, std::int32_t second = 0) {
    out_.entries.push_back({kind, first, second});
  }

  void fault(error_code code) { add(format_entry_kind::fault, number_of(code)); }

  bool places_nothing(std::size_t group_begin) const {
    for (std::size_t i = group_begin + 1; i < out_.entries.size(); ++i) {
      const format_entry& entry = out_.entries[i];
      switch (entry.kind) {
        case format_entry_kind::literal:
          if (entry.second > 0) return false;
          break;
        case format_entry_kind::group_begin:
        case format_entry_kind::group_end: break;
        default: return false;  // a descriptor, blanks or a record end
      }
    }
    return true;
  }

  // Unsigned decimal digits at the current position (there is at least one).
  bool read_number(std::int32_t& value) {
    std::int64_t n = 0;
    while (digit_next()) {
      n = n * 10 + (text_[pos_++] - '0');
      if (n > std::numeric_limits<std::int32_t>::max()) {
        fault(error_code::format_number_too_large);
        return false;
      }
    }
    value = static_cast<std::int32_t>(n);
    return true;
  }

  // From the opening delimiter; a doubled delimiter stands for one.
  bool read_literal(char delimiter) {
    ++pos_;
    std::size_t offset = out_.literals.size();
    for (;;) {
      if (pos_ >= text_.size()) {
        fault(error_code::format_unclosed);
        return false;
      }
      char c = text_[pos_++];
      if (c == delimiter) {
        if (pos_ >= text_.size() || text_[pos_] != delimiter) break;
        ++pos_;
      }
      out_.literals.push_back(c);
    }
    add(format_entry_kind::literal, static_cast<std::int32_t>(offset),
        static_cast<std::int32_t>(out_.literals.size() - offset));
    return true;
  }

  // From the descriptor's letter.
  bool read_data_descriptor(const descriptor_syntax& descriptor, std::int32_t count) {
    const std::size_t start = pos_++;
    std::int32_t width = whole_text;
    std::int32_t digits = 1;  // I's minimum digits when not given
    const auto incomplete = [&] {
      out_.refused = descriptor_at(start);
      fault(descriptor.incomplete);
      return false;
    };
    if (digit_next()) {
      if (!read_number(width)) return false;
    } else if (descriptor.needs_width) {
      return incomplete();
    }
    switch (descriptor.then) {
      case after_width::nothing: digits = 0; break;
      case after_width::minimum_digits:
        if (peek() != '.') break;
        ++pos_;
        if (!digit_next()) {
          fault(error_code::format_unexpected);
          return false;
        }
        if (!read_number(digits)) return false;
        if (digits > width) {
          fault(error_code::format_digits_exceed_width);
          return false;
        }
        break;
      case after_width::places:
        if (peek() != '.') return incomplete();
        ++pos_;
        if (!digit_next()) return incomplete();
        if (!read_number(digits)) return false;
        if (digits < descriptor.least_places) return incomplete();
        break;
    }
    if (count == 1) {
      add(descriptor.kind, width, digits);
      return true;
    }
    std::size_t begin = out_.entries.size();
    add(format_entry_kind::group_begin, count);
    add(descriptor.kind, width, digits);
    add(format_entry_kind::group_end, static_cast<std::int32_t>(begin));
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  compiled_format& out_;
  int depth_ = 0;
  std::size_t open_[max_group_depth] = {};  // entry index of each open group's begin
};

}  // namespace

void compile_format(std::string_view text, compiled_format& out) {
  out.entries.clear();
  out.literals.clear();
  out.refused = {};
  format_reader(text, out).read();
}

}  // namespace listio::detail
