#include "report.h"

#include <cstring>

#include "platform.h"

namespace listio::detail {
namespace {

std::string_view context_text(statement_kind kind) {
  switch (kind) {
    case statement_kind::close: return ": CLOSE(";
    case statement_kind::write: return ": WRITE(";
    case statement_kind::open: return ": OPEN(";
    case statement_kind::read: return ": READ(";
    case statement_kind::rewind: return ": REWIND(";
    case statement_kind::math: return ": MATH\r\n- ";
    case statement_kind::general: break;
  }
  return "\r\n- ";
}

bool names_unit(statement_kind kind) {
  return kind != statement_kind::math && kind != statement_kind::general;
}

// A fixed buffer that drops what does not fit (no report comes near it).
class report_text {
 public:
  void add(std::string_view text) {
    std::size_t n = text.size() < sizeof bytes_ - size_ ? text.size() : sizeof bytes_ - size_;
    if (n == 0) return;  // an empty view may hold no address at all
    std::memcpy(bytes_ + size_, text.data(), n);
    size_ += n;
  }
  void add_number(std::int32_t number) {
    char digits[12];
    std::size_t count = 0;
    std::uint32_t magnitude =
        number < 0 ? 0u - static_cast<std::uint32_t>(number) : static_cast<std::uint32_t>(number);
    do {
      digits[sizeof digits - 1 - count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) digits[sizeof digits - 1 - count++] = '-';
    add({digits + sizeof digits - count, count});
  }
  const char* data() const { return bytes_; }
  std::size_t size() const { return size_; }

 private:
  char bytes_[1024];
  std::size_t size_ = 0;
};

}  // namespace

void write_report(std::int32_t number, statement_kind kind, std::string_view unit_name,
                  std::string_view message) {
  report_text report;
  report.add("\r\nrun-time error ");
  report.add(kind == statement_kind::math ? "M" : "F");
  report.add_number(number);
  report.add(context_text(kind));
  if (names_unit(kind)) {
    report.add(unit_name.substr(0, max_name_length));
    report.add(message.empty() ? ")\r\n" : ")\r\n- ");
  }
  report.add(message);
  report.add("\r\n");
  write_fully(standard_error, report.data(),
              report.size());  // with standard error gone, nothing can carry it
}

}  // namespace listio::detail
