// List-directed read statements. The value scanner works straight on the
// connection's buffer: a value that lies there whole is converted in place; one
// that straddles a refill is copied.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "number_input.h"
#include "statement.h"

namespace listio::detail {
namespace {

// The longest value text the scanner takes; a longer one is refused at once.
constexpr std::size_t value_text_limit = std::size_t{64} * 1024;

enum class value_mode : std::uint8_t { plain, quoted, parenthesized };

// The value scanner of the read statement in progress.
struct scanner_state {
  char last_separator = ',';
  std::int32_t repeat = 0;  // further items that take the previous value
  value_mode mode = value_mode::plain;
  bool ended_by_record_end = false;
  bool started = false;
  // The value text: in the connection's buffer when it lies there whole,
  // else copied into `copy`.
  const char* first = nullptr;
  const char* last = nullptr;
  std::size_t copied = 0;
  bool too_long = false;  // longer than any value the scanner takes
  char copy[value_text_limit];
};

scanner_state the_scanner;

scanner_state& scanner() { return the_scanner; }

// Bytes that neither separate values nor start a special form.
constexpr auto ordinary = [] {
  std::array<bool, 256> table{};
  table.fill(true);
  for (char c : {'\r', '\n', ' ', '\t', ',', '/', '*', '\'', '"', '('})
    table[static_cast<unsigned char>(c)] = false;
  return table;
}();

// The sentinel after the held bytes ends a run of ordinary bytes, a run of
// blanks and every quick shape without a bound check.
static_assert(!ordinary[held_input_sentinel] && held_input_sentinel != ' ' && held_input_sentinel != '\t');
static_assert(ends_quick_shapes(static_cast<char>(held_input_sentinel)));

bool value_empty(const scanner_state& scan) { return scan.first == scan.last; }

void clear_value(scanner_state& scan) {
  scan.first = scan.last = nullptr;
  scan.copied = 0;
  scan.too_long = false;
}

bool value_in_copy(const scanner_state& scan) { return scan.first == scan.copy; }

// Moves the value into the scanner's own storage, before the buffer under it
// is refilled.
void keep_value(scanner_state& scan) {
  if (value_empty(scan) || value_in_copy(scan)) return;
  auto length = static_cast<std::size_t>(scan.last - scan.first);
  std::memmove(scan.copy, scan.first, length);
  scan.copied = length;
  scan.first = scan.copy;
  scan.last = scan.copy + length;
}

// Adds bytes of the buffer to a value begun before them; false when the
// value became too long.
bool extend_value(scanner_state& scan, const unsigned char* from, const unsigned char* to) {
  const char* bytes = reinterpret_cast<const char*>(from);
  if (!value_in_copy(scan) && scan.last == bytes) {
    scan.last = reinterpret_cast<const char*>(to);
    return true;
  }
  keep_value(scan);
  auto length = static_cast<std::size_t>(to - from);
  std::size_t room = value_text_limit - scan.copied;
  if (length > room) {
    scan.too_long = true;
    length = room;
  }
  std::memcpy(scan.copy + scan.copied, bytes, length);
  scan.copied += length;
  scan.last = scan.copy + scan.copied;
  return !scan.too_long;
}

// The value text before '*' is a repeat count.
void take_repeat_count(scanner_state& scan) {
  if (scan.repeat != 0) raise(error_code::second_repeat_count);
  std::int32_t count = 0;
  if (error_code ec = convert_integer(scan.first, scan.last, count).ec; ec != error_code::none) raise(ec);
  if (count == 0) raise(error_code::repeat_count_zero);
  // A negative count stays pending for every remaining item of the
  // statement; -1 marks it without the overflow of count - 1.
  scan.repeat = count < 0 ? -1 : count - 1;
  clear_value(scan);
}

// Passes over a quoted or parenthesized value up to its closing character.
void skip_delimited(connection& conn, int closing) {
  for (std::size_t length = 0;; ++length) {
    if (length > value_text_limit) raise(error_code::delimited_value);
    int byte = take_byte(conn);
    if (byte == '\r' || byte == '\n') {
      put_back(conn);
      record_advance(conn);
      continue;
    }
    if (byte != closing) continue;
    if (closing == ')') return;
    if (take_byte(conn) != closing) {  // a doubled quote stands for one
      put_back(conn);
      return;
    }
  }
}

// A record end ends the value; the advance past it must not refill the
// buffer under a value that still lies there.
void end_value_at_record_end(connection& conn, scanner_state& scan) {
  put_back(conn);
  bool line_end_buffered = *conn.rpos == '\n' || (conn.rpos + 1 < conn.rend && conn.rpos[1] == '\n');
  if (!line_end_buffered) keep_value(scan);
  record_advance(conn);
}

bool separator_pending(const scanner_state& scan) {
  return value_empty(scan) && scan.repeat == 0 && scan.mode == value_mode::plain;
}

// The value's ordinary bytes, taken as one run from the buffer.
bool take_run(connection& conn, scanner_state& scan) {
  unsigned char* first = conn.rpos - 1;
  unsigned char* after = conn.rpos;
  while (ordinary[*after]) ++after;  // the LF at rend ends the run
  conn.rpos = after;
  if (value_empty(scan)) {  // the usual case: a value starts in the buffer
    scan.first = reinterpret_cast<const char*>(first);
    scan.last = reinterpret_cast<const char*>(after);
  } else if (!extend_value(scan, first, after)) {
    return false;
  }
  if (after == conn.rend) keep_value(scan);  // the next byte needs a refill
  return true;
}

// Ends a value [first, p) of the buffer at the separator at p when that is
// a blank, tab, comma or a buffered LF, and consumes it; false, with
// nothing consumed, for anything else.
bool end_plain_value(connection& conn, scanner_state& scan, unsigned char* first, unsigned char* p) {
  if (p == conn.rend) return false;
  switch (*p) {
    case ' ':
    case '\t': scan.last_separator = ' '; break;
    case ',': scan.last_separator = ','; break;
    case '\n':
      if (conn.operations->holds_one_line) return false;  // a terminal drops its line instead
      ++conn.records_read;
      scan.ended_by_record_end = true;
      scan.last_separator = ' ';
      break;
    default: return false;
  }
  scan.first = reinterpret_cast<const char*>(first);
  scan.last = reinterpret_cast<const char*>(p);
  conn.rpos = p + 1;
  return true;
}

// Where the next value begins in the buffer: after the blanks and tabs.
unsigned char* skip_blanks(unsigned char* p) {
  while (*p == ' ' || *p == '\t') ++p;  // the LF at rend ends the loop
  return p;
}

// The usual value, taken in one pass over the buffer: blanks, a run of
// ordinary bytes, and a blank, tab, comma or LF after it, all buffered.
// False, with nothing consumed, for anything else.
bool scan_plain_value(connection& conn, scanner_state& scan) {
  if (conn.rpos == conn.rend) return false;
  LISTIO_ASSERT(*conn.rend == held_input_sentinel);  // it ends every loop below
  unsigned char* p = skip_blanks(conn.rpos);
  if (!ordinary[*p]) return false;
  unsigned char* const first = p;
  while (ordinary[*++p]) {
  }
  return end_plain_value(conn, scan, first, p);
}

// The scanner's state before a value is taken.
void start_value(scanner_state& scan) {
  clear_value(scan);
  scan.mode = value_mode::plain;
  scan.ended_by_record_end = false;
}

// Scans one value, ending at its separator.
void scan_value(connection& conn, scanner_state& scan) {
  start_value(scan);
  if (scan_plain_value(conn, scan)) return;
  for (;;) {
    int byte = take_byte(conn);
    switch (byte) {
      case '\r':
      case '\n':
        end_value_at_record_end(conn, scan);
        if (separator_pending(scan)) continue;
        // The advance for this record is done, also when the value is a
        // repeated null: the statement's end must not skip another record.
        scan.ended_by_record_end = true;
        scan.last_separator = ' ';
        return;
      case ' ':
      case '\t':
        if (separator_pending(scan)) continue;
        scan.last_separator = ' ';
        return;
      case ',':
        if (separator_pending(scan) && scan.last_separator == ' ') {
          scan.last_separator = ',';
          continue;
        }
        scan.last_separator = ',';
        return;
      case '/': scan.last_separator = '/'; return;
      case '*':
        if (scan.mode != value_mode::plain) break;
        take_repeat_count(scan);
        continue;
      case '\'':
      case '"':
      case '(':
        if (value_empty(scan) && scan.mode == value_mode::plain) {
          scan.mode = byte == '(' ? value_mode::parenthesized : value_mode::quoted;
          skip_delimited(conn, byte == '(' ? ')' : byte);
          continue;
        }
        break;
      default:
        if (!take_run(conn, scan)) return;
        continue;
    }
    if (!take_run(conn, scan)) return;
  }
}

// On every item's path: the inline hint keeps it there.
inline connection& start_items() {
  connection& conn = set_up_statement();
  scanner_state& scan = scanner();
  if (!scan.started) {
    scan.started = true;
    scan.last_separator = ',';
    scan.repeat = 0;
    scan.mode = value_mode::plain;
    scan.ended_by_record_end = false;
    clear_value(scan);
  }
  return conn;
}

// Takes the next value for an item; false for a null value (item unchanged).
bool next_value() {
  connection& conn = start_items();
  scanner_state& scan = scanner();
  if (scan.repeat != 0) {
    if (scan.repeat > 0) --scan.repeat;
  } else {
    if (scan.last_separator == '/') return false;
    scan_value(conn, scan);
  }
  if (scan.mode != value_mode::plain) raise(error_code::delimited_value);
  return !value_empty(scan);
}

// The usual value of an item, read in the same pass that finds its end: a
// number of the quick shape ended by a plain separator, all buffered. False,
// with nothing consumed, for anything else, which the general scan takes.
static_assert(quick_reach <= search_reach, "the quick readers' words lie inside the input buffer");
template <class Item>
bool take_quick_value(connection& conn, Item& item, const char* (*quick)(const char*, Item&)) {
  scanner_state& scan = scanner();
  if (scan.repeat != 0 || scan.last_separator == '/' || conn.rpos == conn.rend) return false;
  LISTIO_ASSERT(*conn.rend == held_input_sentinel);  // it ends the quick shapes
  unsigned char* const first = skip_blanks(conn.rpos);
  Item value{};
  const char* end = quick(reinterpret_cast<const char*>(first), value);
  if (!end) return false;
  unsigned char* const p = first + (end - reinterpret_cast<const char*>(first));
  // Of the value's state only what end_plain_value leaves unset: the rest
  // is read by the general scan alone, which starts every value afresh.
  scan.ended_by_record_end = false;
  if (!end_plain_value(conn, scan, first, p)) return false;
  item = value;
  return true;
}

// Where the scanner stands, for the hint: the value text being read, and
// its record (a value ended by its record end has had that record consumed).
read_position position_of(const scanner_state& scan) {
  read_position position;
  if (scan.started && scan.first != scan.last)
    position.value = {scan.first, static_cast<std::size_t>(scan.last - scan.first)};
  if (const connection* conn = the_statement.conn)
    position.record = conn->records_read + (scan.ended_by_record_end ? 0 : 1);
  return position;
}

// One call of the read statement; a condition raised in it carries where
// the scanner stands.
template <class Call>
int read_call(Call&& call) {
  return statement_call(statement_kind::read, [&] {
    try {
      call();
    } catch (raised_condition& condition) {
      condition.position = position_of(scanner());
      throw;
    }
  });
}

// How an item of each type is read.
template <class Item>
struct conversion;
template <>
struct conversion<std::int32_t> {
  static constexpr auto quick = quick_integer;
  static constexpr auto convert = convert_integer;
  static constexpr error_code too_long = error_code::integer_out_of_range;
};
template <>
struct conversion<float> {
  static constexpr auto quick = quick_real;
  static constexpr auto convert = convert_real;
  static constexpr error_code too_long = error_code::real_bad_text;
};

// The item's value by the general scan. A value longer than the scanner
// takes is refused with the error its text gives so far, or as out of range
// for an integer and as no real number. Out of line: the quick shape that
// comes first is inlined into every statement.
template <class Item>
LISTIO_NOINLINE void take_scanned_item(Item& item) {
  using way = conversion<Item>;
  if (!next_value()) return;
  scanner_state& scan = scanner();
  Item value = item;
  error_code ec = way::convert(scan.first, scan.last, value).ec;
  if (ec == error_code::none && scan.too_long) ec = way::too_long;
  if (ec != error_code::none) raise(ec);
  item = value;
}

// One item of the statement, whose unit is set up: its quick shape, else
// the general scan.
template <class Item>
inline void take_item(connection& conn, Item& item) {
  if (!take_quick_value(conn, item, conversion<Item>::quick)) take_scanned_item(item);
}

// An item's address, refused when null before anything of it is read.
template <class Item>
Item& item_at(Item* item) {
  if (!item) raise(error_code::invalid_argument);
  return *item;
}

template <class Item>
int read_item(Item* item) {
  return read_call([item] {
    Item& target = item_at(item);
    take_item(start_items(), target);
  });
}

// The state of a read statement that has begun.
int start_read(std::int32_t unit, int catch_flags) {
  const int status = begin_statement(statement_kind::read, unit, catch_flags);
  if (status == 0) the_scanner.started = false;
  return status;
}

// Consumes the rest of the record when its line end is held in the buffer,
// searched a word at a time from rpos (the lowest byte of a word that the
// subtraction finds zero is the first LF); false, with nothing consumed,
// when the sentinel at rend comes first: the record goes on past the held
// bytes. Every word read lies inside the buffer: the search stops at the
// word holding the sentinel, and search_reach bytes follow it.
bool advance_within_buffer(connection& conn) {
  static_assert(search_reach >= 8);
  if (conn.rpos >= conn.rend || conn.operations->holds_one_line) return false;
  constexpr std::uint64_t ones = 0x0101'0101'0101'0101ULL;
  for (unsigned char* at = conn.rpos;; at += 8) {
    const std::uint64_t word = load_bytes(at) ^ (ones * '\n');  // an LF becomes 0
    const std::uint64_t zeros = (word - ones) & ~word & (ones * 0x80);
    if (zeros == 0) continue;
    unsigned char* line_end = at + std::countr_zero(zeros) / 8;
    if (line_end == conn.rend) return false;
    conn.rpos = line_end + 1;
    ++conn.records_read;
    return true;
  }
}

// The end of a statement whose items this thread read with status 0: the
// record's end is consumed unless the last value's own record end was.
inline int end_items(connection& conn) {
  LISTIO_ASSERT(this_thread_holds_statement && the_statement.conn == &conn);
  if (the_scanner.ended_by_record_end || advance_within_buffer(conn)) return finish_held_statement();
  read_call([&conn] { record_advance(conn); });
  return finish_statement();
}

// A whole statement of scalar items of one type, planned by its caller: the
// unit is set up once, and each item is read in turn with no call of its
// own. The first nonzero status ends it, as it ends a statement made of
// item calls.
template <class Item, class... More>
int read_scalars(std::int32_t unit, int catch_flags, Item* first, More*... more) {
  static_assert((std::is_same_v<Item, More> && ...));
  if (const int status = start_read(unit, catch_flags)) return status;
  connection* conn = nullptr;
  const int status = read_call([&] {
    Item& target = item_at(first);
    conn = &start_items();
    take_item(*conn, target);
    (take_item(*conn, item_at(more)), ...);
  });
  if (status != 0) return status;
  return end_items(*conn);
}

}  // namespace
}  // namespace listio::detail

namespace listio {

int begin_read(std::int32_t unit, int catch_flags) { return detail::start_read(unit, catch_flags); }

int read_integer(std::int32_t* item) { return detail::read_item(item); }

int read_real(float* item) { return detail::read_item(item); }

int read_integers(std::int32_t unit, int catch_flags, std::int32_t* first) {
  return detail::read_scalars(unit, catch_flags, first);
}
int read_integers(std::int32_t unit, int catch_flags, std::int32_t* first, std::int32_t* second) {
  return detail::read_scalars(unit, catch_flags, first, second);
}
int read_integers(std::int32_t unit, int catch_flags, std::int32_t* first, std::int32_t* second,
                  std::int32_t* third) {
  return detail::read_scalars(unit, catch_flags, first, second, third);
}

int read_reals(std::int32_t unit, int catch_flags, float* first) {
  return detail::read_scalars(unit, catch_flags, first);
}
int read_reals(std::int32_t unit, int catch_flags, float* first, float* second) {
  return detail::read_scalars(unit, catch_flags, first, second);
}
int read_reals(std::int32_t unit, int catch_flags, float* first, float* second, float* third) {
  return detail::read_scalars(unit, catch_flags, first, second, third);
}

int end_read() {
  // The usual end: the items have set the statement up and the record's end
  // is consumed or held close by.
  const detail::statement_state& s = detail::the_statement;
  if (!detail::this_thread_holds_statement) [[unlikely]]
    return detail::unheld_call(statement_kind::read, true);
  if (s.conn && (detail::the_scanner.ended_by_record_end || detail::advance_within_reach(*s.conn)))
    return detail::finish_held_statement();
  detail::read_call([] {
    detail::connection& conn = detail::start_items();
    if (!detail::the_scanner.ended_by_record_end) detail::record_advance(conn);
  });
  return detail::finish_statement();
}

}  // namespace listio
