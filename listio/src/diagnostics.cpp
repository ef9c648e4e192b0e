/*
 * Builds one hint in a fixed buffer and hands it to standard error in a single call.
 * write_diagnostic picks the wording from the link's state and the statement's direction; it stays
 * silent for a null link, one that is no file, and a write error on a file this run did not
 * create. It does not consult diagnostics_requested, which is left to the caller.
 */
#include "diagnostics.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform.h"

namespace listio::detail {
namespace {

constexpr std::size_t shown_value = 40;

class hint_text {
 public:
  void add(std::string_view text) {
    // Clamped to the room left: text that does not fit is dropped, and size_ stays within the
    // buffer.
    std::size_t n = text.size() < sizeof bytes_ - size_ ? text.size() : sizeof bytes_ - size_;
    if (n == 0) return;  // an empty view may hold no address at all
    std::memcpy(bytes_ + size_, text.data(), n);
    size_ += n;
  }
  void add_number(std::uint64_t number) {
    // Twenty places hold the largest 64-bit value, 18446744073709551615.
    char digits[20];
    std::size_t count = 0;
    do {
      digits[sizeof digits - 1 - count++] = static_cast<char>('0' + static_cast<int>(number % 10));
      number /= 10;
    } while (number != 0);
    add({digits + sizeof digits - count, count});
  }
  // The value in double quotes, control and non-ASCII bytes as \xNN.
  void add_value(std::string_view value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    add("\"");
    for (std::size_t i = 0; i < value.size() && i < shown_value; ++i) {
      auto c = static_cast<unsigned char>(value[i]);
      // Quote and backslash are escaped too, so a quote inside the value, shown as \x22, cannot
      // pass for the closing one.
      if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
        char plain[1] = {static_cast<char>(c)};
        add({plain, 1});
      } else {
        char escaped[4] = {'\\', 'x', hex[c >> 4], hex[c & 15]};
        add({escaped, 4});
      }
    }
    add(value.size() > shown_value ? "\"..." : "\"");
  }
  void write() const { write_fully(standard_error, bytes_, size_); }

 private:
  char bytes_[512];
  std::size_t size_ = 0;
};

}  // namespace

void write_diagnostic(const connection* link, bool reading, bool end_of_file, std::uint64_t record,
                      std::string_view value) {
  if (!link || !link->is_file) return;
  hint_text hint;
  // Tested first, so reading to the end of a newly created file reports the missing file instead.
  if (link->created) {
    hint.add("- ");
    hint.add(link->name);
    hint.add(" did not exist: this run created it empty\r\n");
  } else if (reading && end_of_file) {
    hint.add("- at the end of ");
    hint.add(link->name);
    hint.add(", after record ");
    hint.add_number(link->records_read);
    hint.add("\r\n");
  } else if (reading) {
    hint.add("- at record ");
    hint.add_number(record);
    hint.add(" of ");
    hint.add(link->name);
    if (!value.empty()) {
      hint.add(": ");
      hint.add_value(value);
    }
    hint.add("\r\n");
  } else {
    return;
  }
  hint.write();
}

bool diagnostics_requested() {
  const char* setting = std::getenv("LISTIO_DIAGNOSTICS");
  return setting && std::string_view(setting) == "1";
}

}  // namespace listio::detail
