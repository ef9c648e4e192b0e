// List-directed read statements: the value scanner works straight on the
// unit's buffer; the only copy is the value text.
#include <array>
#include <cstdint>
#include <string>

#include "connection.h"
#include "number_input.h"
#include "statement.h"

namespace listio::detail {
namespace {

enum class value_mode { plain, quoted, parenthesized };

struct scanner_state {
  char last_separator = ',';
  std::int32_t repeat = 0;  // further items that take the previous value
  std::string value;        // reused from value to value
  value_mode mode = value_mode::plain;
  bool ended_by_record_end = false;
  bool started = false;
};

scanner_state scan;

// Bytes that neither separate values nor start a special form.
constexpr auto ordinary = [] {
  std::array<bool, 256> table{};
  table.fill(true);
  for (unsigned char c : {'\r', '\n', ' ', '\t', ',', '/', '*', '\'', '"', '('}) table[c] = false;
  return table;
}();

// The value text before '*' is a repeat count.
void take_repeat_count() {
  if (scan.repeat != 0) raise_error(6503, statement_kind::read);
  std::int32_t count = 0;
  if (int error = convert_integer(scan.value, count)) raise_error(error, statement_kind::read);
  if (count == 0) raise_error(6502, statement_kind::read);
  // A negative count stays pending for every remaining item of the
  // statement; -1 marks it without the overflow of count - 1.
  scan.repeat = count < 0 ? -1 : count - 1;
  scan.value.clear();
}

// Collects a quoted or parenthesized value up to its closing character.
void skip_delimited(connection& unit, int closing) {
  for (;;) {
    int byte = take_byte(unit);
    if (byte == '\r' || byte == '\n') {
      put_back(unit);
      record_advance(unit);
      continue;
    }
    if (byte != closing) continue;
    if (closing == ')') return;
    if (take_byte(unit) != closing) {  // a doubled quote stands for one
      put_back(unit);
      return;
    }
  }
}

// Scans one value into scan.value, ending at its separator.
void scan_value(connection& unit) {
  scan.value.clear();
  scan.mode = value_mode::plain;
  scan.ended_by_record_end = false;
  for (;;) {
    int byte = take_byte(unit);
    switch (byte) {
      case '\r':
      case '\n':
        put_back(unit);
        record_advance(unit);
        if (scan.value.empty() && scan.repeat == 0 && scan.mode == value_mode::plain) continue;
        // The advance for this record is done, also when the value is a
        // repeated null: the statement's end must not skip another record.
        scan.ended_by_record_end = true;
        scan.last_separator = ' ';
        return;
      case ' ':
      case '\t':
        if (scan.value.empty() && scan.repeat == 0 && scan.mode == value_mode::plain) continue;
        scan.last_separator = ' ';
        return;
      case ',':
        if (scan.value.empty() && scan.repeat == 0 && scan.mode == value_mode::plain &&
            scan.last_separator == ' ') {
          scan.last_separator = ',';
          continue;
        }
        scan.last_separator = ',';
        return;
      case '/':
        scan.last_separator = '/';
        return;
      case '*':
        if (scan.mode != value_mode::plain) break;
        take_repeat_count();
        continue;
      case '\'':
      case '"':
      case '(':
        if (scan.value.empty() && scan.mode == value_mode::plain) {
          scan.mode = byte == '(' ? value_mode::parenthesized : value_mode::quoted;
          skip_delimited(unit, byte == '(' ? ')' : byte);
          continue;
        }
        break;
      default: {
        // The value's ordinary bytes are appended as one run from the buffer.
        const unsigned char* first = unit.buffer.get() + unit.position - 1;
        const unsigned char* stop = unit.buffer.get() + unit.end;
        const unsigned char* after = first + 1;
        while (after < stop && ordinary[*after]) ++after;
        scan.value.append(reinterpret_cast<const char*>(first), static_cast<std::size_t>(after - first));
        unit.position = static_cast<int>(after - unit.buffer.get());
        continue;
      }
    }
    scan.value.push_back(static_cast<char>(byte));
  }
}

connection& start_items() {
  connection& unit = set_up_statement();
  if (!scan.started) {
    scan.started = true;
    scan.last_separator = ',';
    scan.repeat = 0;
    scan.mode = value_mode::plain;
    scan.ended_by_record_end = false;
  }
  return unit;
}

// Takes the next value for an item; false for a null value (item unchanged).
bool next_value() {
  connection& unit = start_items();
  if (scan.repeat != 0) {
    if (scan.repeat > 0) --scan.repeat;
  } else {
    if (scan.last_separator == '/') return false;
    scan_value(unit);
  }
  if (scan.mode != value_mode::plain) raise_error(6504, statement_kind::read);
  return !scan.value.empty();
}

template <class Item>
int read_item(Item* item, int (*convert)(std::string_view, Item&)) {
  return statement_call([&] {
    if (!next_value()) return;
    if (int error = convert(scan.value, *item)) raise_error(error, statement_kind::read);
  });
}

}  // namespace
}  // namespace listio::detail

namespace listio {

using namespace detail;

int begin_read(std::int32_t unit, int catch_flags) {
  scan.started = false;
  return begin_statement(unit, true, catch_flags);
}

int read_integer(std::int32_t* item) { return read_item(item, convert_integer); }

int read_real(float* item) { return read_item(item, convert_real); }

int end_read() {
  statement_call([] {
    connection& unit = start_items();
    if (!scan.ended_by_record_end) record_advance(unit);
  });
  return finish_statement();
}

}  // namespace listio
