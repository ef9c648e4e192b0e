/*
 * Builds each hint in a fixed-size stack buffer and hands it to standard error as one finished
 * line. For a connection, its own operations choose the subject and the state of the read chooses
 * the wording. The writers don't test the switch themselves; hints_on reports it to callers.
 */
#include "hint.h"

#include <cstdint>
#include <cstdlib>

#include "fixed_text.h"
#include "listio/io.h"
#include "platform.h"

namespace listio::detail {
namespace {

constexpr std::size_t shown_value = 40;
constexpr std::size_t shown_hint_text = 100;  // escaped, it still fits the hint

bool hints_wanted = false;

// The value in double quotes, control and non-ASCII bytes as \xNN.
template <std::size_t capacity>
void add_value(fixed_text<capacity>& text, std::string_view value, std::size_t shown = shown_value) {
  static constexpr char hex[] = "0123456789ABCDEF";
  text.add("\"");
  for (std::size_t i = 0; i < value.size() && i < shown; ++i) {
    // Unsigned, so that a byte such as 0xE9 indexes hex with 14 and 9, not with a negative number.
    auto c = static_cast<unsigned char>(value[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      char plain[1] = {static_cast<char>(c)};
      text.add({plain, 1});
    } else {
      char escaped[4] = {'\\', 'x', hex[c >> 4], hex[c & 15]};
      text.add({escaped, 4});
    }
  }
  // The dots stand outside the quotes, apart from dots in the value; exactly `shown` bytes get
  // none.
  text.add(value.size() > shown ? "\"..." : "\"");
}

template <std::size_t capacity>
void write_hint_line(const fixed_text<capacity>& hint) {
  write_fully(standard_error, hint.data(), hint.size());
}

}  // namespace

void write_connection_hint(const connection* conn, bool reading, bool end_of_file, std::uint64_t record,
                           std::string_view value) {
  // A null connection counts as none, so conn is valid below.
  const unit_hint subject = conn ? conn->operations->hint(*conn) : unit_hint::none;
  if (subject == unit_hint::none) return;
  fixed_text<512> hint;
  if (subject == unit_hint::created_file) {
    hint.add("- ");
    hint.add(conn->name);
    hint.add(" did not exist: this run created it empty\r\n");
  } else if (reading && end_of_file) {
    hint.add("- at the end of ");
    hint.add(conn->name);
    hint.add(", after record ");
    hint.add_decimal(conn->records_read);
    hint.add("\r\n");
  } else if (reading && record > 0) {
    hint.add("- at record ");
    hint.add_decimal(record);
    hint.add(" of ");
    hint.add(conn->name);
    if (!value.empty()) {
      hint.add(": ");
      add_value(hint, value);
    }
    hint.add("\r\n");
  } else {
    // A failed write, or a read error with record 0, gets no hint here.
    return;
  }
  write_hint_line(hint);
}

void write_unit_hint(std::int32_t unit) {
  fixed_text<64> hint;
  hint.add("- unit ");
  hint.add_integer(unit);
  hint.add(" is connected to no file\r\n");
  write_hint_line(hint);
}

void write_text_hint(std::string_view label, std::string_view text) {
  fixed_text<512> hint;
  hint.add("- ");
  hint.add(label);
  hint.add(": ");
  add_value(hint, text, shown_hint_text);
  hint.add("\r\n");
  write_hint_line(hint);
}

bool hints_on() { return hints_wanted; }

void start_hints() {
  const char* setting = std::getenv("LISTIO_DIAGNOSTICS");
  // Any other setting leaves the switch as it was.
  if (setting && std::string_view(setting) == "1") hints_wanted = true;
}

}  // namespace listio::detail

void listio::set_diagnostics(bool on) { detail::hints_wanted = on; }
