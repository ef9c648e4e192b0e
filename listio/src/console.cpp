#include "console.h"

#include <unistd.h>

#include <cerrno>

#include "errors.h"
#include "file_io.h"
#include "platform.h"

namespace listio::detail {
namespace {

// Redirected output is collected and handed over in blocks of this size.
constexpr std::size_t block_size = 64 * 1024;
constexpr unsigned char ctrl_z = 26;

console_output output;
connection console_in;
connection console_out_connection;
bool shared = false;

void set_up_console(connection& unit, bool reads_terminal, bool shares) {
  unit.name = "CON";
  unit.handle = 0;
  unit.kind = connection_kind::console;
  unit.reads_terminal = reads_terminal;
  unit.shared_console = shares;
  unit.capacity = console_buffer_size;
  unit.buffer = std::make_unique<unsigned char[]>(console_buffer_size);
  drop_input(unit);
}

}  // namespace

console_output& console_out() { return output; }

void console_output::start(bool terminal) {
  terminal_ = terminal;
  line_open_ = false;
  pending_.clear();
  pending_.reserve(terminal ? 256 : block_size);
}

void console_output::append(const char* bytes, std::size_t length) {
  pending_.append(bytes, length);
  if (pending_.size() >= block_size) flush();
}

void console_output::show_record(const char* bytes, std::size_t length) {
  char control = length > 0 ? bytes[0] : ' ';
  switch (control) {
    case '0':
      if (line_open_) pending_.append("\r\n");
      pending_.append("\r\n");
      break;
    case '1':
      pending_.append("\r\n\f\r \r");
      break;
    case '+':
      pending_.append("\r");
      break;
    default:
      if (line_open_) pending_.append("\r\n");
      break;
  }
  line_open_ = true;
  if (length > 1) append(bytes + 1, length - 1);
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
  int error = write_fully(1, pending_.data(), pending_.size());
  pending_.clear();  // what could not be written is lost; do not retry it forever
  if (error == 0) return;
  set_error_context(run_is_ending() ? statement_kind::close : current_kind(), "CON");
  raise_error(write_error_number(error), current_kind());
}

void console_output::flush_quietly() {
  write_fully(1, pending_.data(), pending_.size());
  pending_.clear();
}

void start_console() {
  bool input_terminal = platform().is_terminal(0) == 1;
  bool output_terminal = platform().is_terminal(1) == 1;
  shared = input_terminal && output_terminal;
  output.start(output_terminal);
  set_up_console(console_in, input_terminal, shared);
  set_up_console(console_out_connection, input_terminal, shared);
}

connection& console_input() { return console_in; }
connection& console_output_connection() { return shared ? console_in : console_out_connection; }

void make_console_connection(connection& unit) {
  set_up_console(unit, console_in.reads_terminal, true);
}

int refill_console(connection& unit) {
  output.flush();
  ssize_t n;
  do {
    n = platform().read(unit.handle, unit.buffer.get(), static_cast<std::size_t>(unit.capacity));
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    drop_input(unit);
    raise_error(6500, current_kind());
  }
  unit.position = 0;
  unit.end = static_cast<int>(n);
  if (!unit.reads_terminal) return static_cast<int>(n);

  // A terminal delivers one line per read, ended by LF.
  const unsigned char* line = unit.buffer.get();
  if (n > 0 && line[n - 1] == '\n') {
    ssize_t characters = n - 1;
    if (characters > 0 && line[characters - 1] == '\r') --characters;
    if (characters > 130) {
      drop_input(unit);
      raise_error(6407, current_kind());
    }
    if (characters > 0 && line[characters - 1] == ctrl_z) {
      drop_input(unit);
      return 0;  // a line ending in Ctrl-Z is the end of console input
    }
  } else if (n == unit.capacity) {
    drop_input(unit);
    raise_error(6407, current_kind());
  }
  return static_cast<int>(n);
}

}  // namespace listio::detail
