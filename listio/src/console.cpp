#include "console.h"

#include <cstring>

#include "condition.h"
#include "os_errors.h"

namespace listio::detail {
namespace {

// Redirected output is handed over in blocks of this size.
constexpr std::size_t block_size = std::size_t{64} * 1024;
// The line control of a record is stored as one word past the block's fill.
constexpr std::size_t block_slack = 8;
constexpr unsigned char ctrl_z = 26;
// A terminal line holds at most this many characters before its CR LF.
constexpr std::size_t terminal_line_limit = 130;

console_output& output() { return the_console().output; }

// What the first character of a record puts before the rest of it.
struct line_control {
  char bytes[block_slack];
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

// A terminal delivers one line per read, ended by LF. Returns the count of
// bytes to use: 0 for a line ending in Ctrl-Z, the end of console input.
std::size_t check_terminal_line(connection& unit, std::size_t n) {
  const unsigned char* line = unit.buffer.get();
  if (n > 0 && line[n - 1] == '\n') {
    std::size_t characters = n - 1;
    if (characters > 0 && line[characters - 1] == '\r') --characters;
    if (characters > terminal_line_limit) raise(error_code::console_line_too_long);
    if (characters > 0 && line[characters - 1] == ctrl_z) return 0;
  } else if (n == unit.capacity) {
    raise(error_code::console_line_too_long);
  }
  return n;
}

std::size_t refill_console(connection& unit) {
  try {
    output().flush();  // what was written shows before the wait for input
  } catch (raised_condition& condition) {
    condition.of_earlier_write = true;
    throw;
  }
  std::size_t n = 0;
  drop_input(unit);  // a failed or refused line leaves nothing behind
  if (read_retrying(unit.handle, unit.buffer.get(), unit.capacity, &n) != os_error::none)
    raise(error_code::read_failed);
  return unit.reads_terminal ? check_terminal_line(unit, n) : n;
}

void prepare_console(connection& unit, bool for_read) {
  if (!for_read || !unit.shared_console || !unit.writing) return;
  output().end_line();
  drop_input(unit);
  unit.writing = false;
}

void put_console_record(connection& unit, const char* bytes, std::size_t length) {
  unit.writing = true;
  output().show_record(bytes, length);
}

void rewind_console(connection&) { raise(error_code::console_rewind); }

void close_console(connection&) {}

constexpr connection_operations console_operations{refill_console, prepare_console, put_console_record,
                                                   rewind_console, close_console};

void set_up_console(connection& unit, bool reads_terminal, bool shares) {
  unit.operations = &console_operations;
  unit.name = "CON";
  unit.handle = standard_input;
  unit.reads_terminal = reads_terminal;
  unit.shared_console = shares;
  give_buffer(unit, console_buffer_size);
}

}  // namespace

void console_output::start(bool terminal) {
  terminal_ = terminal;
  line_open_ = false;
  failed_ = false;
  if (!block_) block_ = std::make_unique<char[]>(block_size + block_slack);
  used_ = 0;
}

void console_output::append(const char* bytes, std::size_t length) {
  while (length > 0) {
    const std::size_t room = block_size - used_;
    const std::size_t n = length < room ? length : room;
    std::memcpy(block_.get() + used_, bytes, n);
    used_ += n;
    bytes += n;
    length -= n;
    if (used_ == block_size) flush();
  }
}

void console_output::show_record(const char* bytes, std::size_t length) {
  const line_control& control = line_control_of(length > 0 ? bytes[0] : ' ', line_open_);
  line_open_ = true;
  const char* body = length > 1 ? bytes + 1 : bytes;
  const std::size_t body_length = length > 1 ? length - 1 : 0;
  if (control.length + body_length < block_size - used_) {
    // The usual record: it leaves the block unfilled.
    char* at = block_.get() + used_;
    std::memcpy(at, control.bytes, sizeof control.bytes);  // within the block's slack
    std::memcpy(at + control.length, body, body_length);
    used_ += control.length + body_length;
  } else {
    append(control.bytes, control.length);
    append(body, body_length);
  }
  if (terminal_) flush();
}

void console_output::end_line() {
  if (!line_open_) return;
  line_open_ = false;
  append("\r\n", 2);
  if (terminal_) flush();
}

void console_output::write_raw(const char* bytes, std::size_t length) {
  append(bytes, length);
  if (terminal_) flush();
}

void console_output::flush() {
  os_error error = write_fully(standard_output, block_.get(), used_);
  used_ = 0;  // what could not be written is lost; do not retry it forever
  if (error == os_error::none || failed_) return;
  failed_ = true;  // reported once, by the statement that wrote
  raise(write_error(error));
}

void console_output::flush_quietly() {
  write_fully(standard_output, block_.get(), used_);
  used_ = 0;
}

void start_console() {
  console_state& console = the_console();
  bool input_terminal = platform().is_terminal(standard_input);
  bool output_terminal = platform().is_terminal(standard_output);
  console.shared = input_terminal && output_terminal;
  console.output.start(output_terminal);
  set_up_console(console.input, input_terminal, console.shared);
  set_up_console(console.output_connection, input_terminal, console.shared);
}

connection& console_input() { return the_console().input; }

connection& console_output_connection() { return write_connection(the_console()); }

void make_console_connection(connection& unit) {
  set_up_console(unit, the_console().input.reads_terminal, true);
}

}  // namespace listio::detail
