#include "console.h"

#include <cstdio>
#include <cstring>

#include "characters.h"
#include "compiler.h"
#include "condition.h"
#include "immortal.h"
#include "os_errors.h"
#include "record_output.h"

namespace listio::detail {
namespace {

constexpr std::size_t block_size = console_output_block_size;
// A record is laid out in place past the block's fill, one byte in, so
// that the usual line control (CR LF) replaces its first character where it
// stands; the slack past the block holds the longest list record with the
// layout's room and the longest line control.
constexpr std::size_t longest_line_control = 6;
constexpr std::size_t block_slack = 1 + record_output::minimum_capacity + longest_line_control;
// A terminal line holds at most this many characters before its CR LF.
constexpr std::size_t terminal_line_limit = 130;

// The bytes of console output on their way to standard output.
class console_output {
 public:
  void start(bool terminal);
  // Shows a record: its first character is consumed as line control.
  // Returns the room for the next record, as place_record does.
  record_room show_record(const char* bytes, std::size_t length);
  // The room for a record laid out in place (see show_record).
  record_room place_record();
  // Where a list-directed record of `length` characters is laid out when it
  // goes the usual way, or null.
  char* usual_room(std::size_t length);
  void show_usual_record(std::size_t length);
  void end_line();
  void hold_line_end();
  void write_raw(const char* bytes, std::size_t length);
  void flush();
  void flush_quietly();
  // Nothing more goes to standard output, a signal's hand-over included:
  // after a failed write, and after the end of the run.
  void end();

 private:
  void append(const char* bytes, std::size_t length);
  record_room show_other_record(const char* bytes, std::size_t length);
  void show_record_in_place(char* record, std::size_t length);
  void hand_over_full_block();
  os_error hand_over_block(std::size_t length, std::size_t kept);
  [[noreturn]] void fail(os_error error);
  void record_ended();
  bool terminal_ = false;
  bool line_open_ = false;
  bool failed_ = false;
  // Bytes not yet handed to standard output; in the object, so that the
  // run needs no storage for it and a report or the run's end always has it.
  char block_[block_size + block_slack];
  std::size_t used_ = 0;
  held_output held_;  // the block's complete records, for a signal
};

console_output output;

// What the first character of a record puts before the rest of it.
struct line_control {
  char bytes[8];
  std::size_t length;
};

const line_control& line_control_of(char control, bool line_open) {
  static constexpr line_control new_line{"\r\n", 2};
  static constexpr line_control none{"", 0};
  static constexpr line_control blank_line{"\r\n\r\n", 4};
  static constexpr line_control new_page{"\r\n\f\r \r", 6};
  static constexpr line_control overprint{"\r", 1};
  switch (control) {
    case '0': return line_open ? blank_line : new_line;
    case '1': return new_page;
    case '+': return overprint;
    default: return line_open ? new_line : none;
  }
}

// Reads and drops the rest of a terminal line that the buffer could not
// hold, so that no later read takes it for a line of its own.
void drop_rest_of_line(connection& conn) {
  for (;;) {
    std::size_t n = 0;
    if (read_retrying(standard_input, conn.buffer.get(), conn.capacity, &n) != os_error::none || n == 0)
      return;
    if (conn.buffer[n - 1] == '\n') return;
  }
}

// A terminal delivers one line per read, ended by LF. Returns the count of
// bytes to use: 0 for a line ending in Ctrl-Z, the end of console input.
std::size_t check_terminal_line(connection& conn, std::size_t n) {
  const unsigned char* line = conn.buffer.get();
  if (n > 0 && line[n - 1] == '\n') {
    std::size_t characters = n - 1;
    if (characters > 0 && line[characters - 1] == '\r') --characters;
    if (characters > terminal_line_limit) raise(error_code::console_line_too_long);
    if (characters > 0 && line[characters - 1] == static_cast<unsigned char>(ctrl_z)) return 0;
  } else if (n == conn.capacity) {
    drop_rest_of_line(conn);
    raise(error_code::console_line_too_long);
  }
  return n;
}

std::size_t refill_console(connection& conn) {
  output.flush();  // what was written shows before the wait for input
  std::size_t n = 0;
  drop_input(conn);  // a failed or refused line leaves nothing behind
  if (read_retrying(standard_input, conn.buffer.get(), conn.capacity, &n) != os_error::none)
    raise(error_code::read_failed);
  return n;
}

std::size_t refill_terminal(connection& conn) { return check_terminal_line(conn, refill_console(conn)); }

void prepare_console(connection& conn, bool for_read) {
  if (!for_read || !static_cast<console_connection&>(conn).shared || !conn.writing) return;
  output.end_line();
  drop_input(conn);
  conn.writing = false;
}

record_room put_console_record(void* destination, const char* bytes, std::size_t length) {
  static_cast<connection*>(destination)->writing = true;
  return output.show_record(bytes, length);
}

record_room place_console_record(connection&) { return output.place_record(); }

void rewind_console(connection&) { raise(error_code::console_rewind); }

void flush_console_output(connection&) { output.flush(); }

void close_console(connection&) {}

const file_identity* no_file(const connection&) { return nullptr; }

unit_hint no_hint(const connection&) { return unit_hint::none; }

// Standard input redirected from a file or a pipe.
constexpr connection_operations console_operations{
    .keeps_end_of_file_mark = false,
    .holds_one_line = false,
    .closes_on_request = false,
    .identity = no_file,
    .hint = no_hint,
    .refill = refill_console,
    .prepare = prepare_console,
    .put_record = put_console_record,
    .place_record = place_console_record,
    .rewind = rewind_console,
    .flush = flush_console_output,
    .close = close_console,
    .destroy = destroy_connection<console_connection>,
};

// Standard input that is a terminal: one line per read.
constexpr connection_operations terminal_console_operations = [] {
  connection_operations terminal = console_operations;
  terminal.holds_one_line = true;
  terminal.refill = refill_terminal;
  return terminal;
}();

void set_up_console(console_connection& conn, bool reads_terminal, bool shares) {
  conn.operations = reads_terminal ? &terminal_console_operations : &console_operations;
  conn.name = "CON";
  conn.shared = shares;
  give_buffer(conn, console_buffer_size);
}

void console_output::start(bool terminal) {
  terminal_ = terminal;
  line_open_ = false;
  failed_ = false;
  used_ = 0;
  held_.handle = standard_output;
  held_.bytes = block_;
  keep_held_output(held_);
}

// The one place where the console marks a record end: a record, a line end
// or the prompt is complete, and a signal hands it over.
void console_output::record_ended() {
  mark_record_end(held_, used_);
  if (terminal_) flush();
}

void console_output::append(const char* bytes, std::size_t length) {
  while (length > 0) {
    const std::size_t room = block_size - used_;
    const std::size_t n = length < room ? length : room;
    std::memcpy(block_ + used_, bytes, n);
    used_ += n;
    bytes += n;
    length -= n;
    if (used_ == block_size) flush();
  }
}

record_room console_output::place_record() {
  return {block_ + used_ + 1, block_size + block_slack - longest_line_control - used_};
}

// A record laid out in place: its line control is put before the rest of
// it, which moves only when the control is not two bytes long; a block
// filled is handed over whole, and what goes past it starts the next.
void console_output::show_record_in_place(char* record, std::size_t length) {
  const line_control& control = line_control_of(length > 0 ? record[0] : ' ', line_open_);
  line_open_ = true;
  const std::size_t body_length = length > 1 ? length - 1 : 0;
  char* at = block_ + used_;
  if (control.length == 2) {
    std::memcpy(at, control.bytes, 2);
  } else {
    std::memmove(at + control.length, record + 1, body_length);
    std::memcpy(at, control.bytes, control.length);
  }
  used_ += control.length + body_length;
  record_ended();  // before a full block goes, so that a signal meanwhile has the whole record
  if (used_ >= block_size) hand_over_full_block();
}

// What the program wrote to C's standard output (printf, a synchronised
// std::cout) goes first, so that it comes before the console output that
// followed it.
LISTIO_NOINLINE os_error console_output::hand_over_block(std::size_t length, std::size_t kept) {
  std::fflush(stdout);
  return hand_over(held_, length, kept);
}

void console_output::hand_over_full_block() {
  if (failed_) {
    used_ = 0;
    return;
  }
  used_ -= block_size;
  os_error error = hand_over_block(block_size, used_);  // the rest moves down
  if (error != os_error::none) fail(error);
}

// What follows a failed write is lost, a signal's hand-over included, so
// that standard output holds a prefix of the run's output; the statement
// that wrote reports the failure once. Console output is write statements'
// output (and the prompt of a blank name), whichever statement hands it
// over: its failure is a write's on the console, which no catch flag of a
// read catches.
void console_output::fail(os_error error) {
  end();
  raise(write_error(error), statement_kind::write, console_write_connection());
}

// The usual record: laid out in place after another, with CR LF for its
// line control, and leaving the block unfilled.
char* console_output::usual_room(std::size_t length) {
  if (!line_open_ || terminal_ || used_ + 1 + length >= block_size) return nullptr;
  return block_ + used_ + 1;
}

void console_output::show_usual_record(std::size_t length) {
  char* const lent = block_ + used_ + 1;
  lent[-1] = '\r';
  lent[0] = '\n';
  used_ += 1 + length;
  record_ended();
}

record_room console_output::show_record(const char* bytes, std::size_t length) {
  // A list-directed record begins with a blank.
  const bool plain_control =
      length > 0 && (bytes[0] == ' ' || (bytes[0] != '0' && bytes[0] != '1' && bytes[0] != '+'));
  if (!plain_control || bytes != usual_room(length)) return show_other_record(bytes, length);
  show_usual_record(length);
  return place_record();
}

LISTIO_NOINLINE record_room console_output::show_other_record(const char* bytes, std::size_t length) {
  char* const lent = block_ + used_ + 1;
  if (bytes == lent) {
    show_record_in_place(lent, length);
    return place_record();
  }
  const line_control& control = line_control_of(length > 0 ? bytes[0] : ' ', line_open_);
  line_open_ = true;
  const char* body = length > 1 ? bytes + 1 : bytes;
  const std::size_t body_length = length > 1 ? length - 1 : 0;
  if (control.length + body_length < block_size - used_) {
    // The usual record: it leaves the block unfilled.
    char* at = block_ + used_;
    std::memcpy(at, control.bytes, sizeof control.bytes);  // within the block's slack
    std::memcpy(at + control.length, body, body_length);
    used_ += control.length + body_length;
  } else {
    append(control.bytes, control.length);
    append(body, body_length);
  }
  record_ended();
  return place_record();
}

void console_output::end_line() {
  if (!line_open_) return;
  line_open_ = false;
  append("\r\n", 2);
  record_ended();
}

// Within the block's slack, which always has room past a record.
void console_output::hold_line_end() {
  if (!line_open_) return;
  line_open_ = false;
  std::memcpy(block_ + used_, "\r\n", 2);
  used_ += 2;
  mark_record_end(held_, used_);
}

void console_output::write_raw(const char* bytes, std::size_t length) {
  append(bytes, length);
  record_ended();
}

void console_output::flush() {
  os_error error = failed_ ? os_error::none : hand_over_block(used_, 0);
  if (error != os_error::none) fail(error);
  used_ = 0;
}

void console_output::end() {
  failed_ = true;
  used_ = 0;
  forget_held_output(held_);
}

void console_output::flush_quietly() {
  if (!failed_) hand_over_block(used_, 0);
  used_ = 0;
}

}  // namespace

immortal<console_connections> the_console_state;
console_connections& the_console_connections = the_console_state.value;

void start_console() {
  console_connections& console = the_console_connections;
  bool input_terminal = platform().is_terminal(standard_input);
  bool output_terminal = platform().is_terminal(standard_output);
  console.shared = input_terminal && output_terminal;
  output.start(output_terminal);
  set_up_console(console.reader, input_terminal, console.shared);
  set_up_console(console.writer, input_terminal, console.shared);
}

stored_connection make_console_connection() {
  const connection_operations& operations = *the_console_connections.reader.operations;
  stored_connection made = make_connection<console_connection>(operations);
  set_up_console(static_cast<console_connection&>(*made), &operations == &terminal_console_operations, true);
  return made;
}

std::size_t read_console_line(char* line, std::size_t capacity) {
  connection& console = console_read_connection();
  struct plain_reading {
    connection& conn;
    const connection_operations* operations = conn.operations;
    explicit plain_reading(connection& c) : conn(c) { conn.operations = &console_operations; }
    ~plain_reading() { conn.operations = operations; }
  } reading(console);
  std::size_t length = 0;
  for (;;) {
    int byte = take_byte(console);
    if (byte == '\n') break;
    if (length < capacity) line[length++] = static_cast<char>(byte);
  }
  if (length > 0 && line[length - 1] == '\r') --length;
  return length;
}

char* usual_console_room(std::size_t length) { return output.usual_room(length); }

void show_usual_console_record(std::size_t length) {
  console_write_connection().writing = true;
  output.show_usual_record(length);
}

void end_console_line() { output.end_line(); }

void hold_console_line_end() { output.hold_line_end(); }

void write_console_raw(const char* bytes, std::size_t length) { output.write_raw(bytes, length); }

void flush_console() { output.flush(); }

void flush_console_quietly() { output.flush_quietly(); }

void end_console_output() { output.end(); }

}  // namespace listio::detail
