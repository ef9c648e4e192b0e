#include "units.h"

#include <string>
#include <string_view>

#include "condition.h"
#include "console.h"
#include "file_connection.h"
#include "os_errors.h"
#include "run_state.h"

namespace listio::detail {
namespace {

constexpr std::size_t max_typed_name = 260;

unit_slot* find_slot(std::int32_t unit) {
  for (unit_slot& s : run().units)
    if (s.used && s.unit == unit) return &s;
  return nullptr;
}

unit_slot* free_slot() {
  for (unit_slot& s : run().units)
    if (!s.used) return &s;
  return nullptr;
}

std::string_view trimmed(std::string_view name) {
  std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = name.find_last_not_of(' ');
  return name.substr(first, last - first + 1).substr(0, max_name_length);
}

// The name of the open statement in progress, copied into its state.
void set_opening(std::string_view name) {
  statement_state& s = run().statement;
  s.opening_length = name.copy(s.opening, max_name_length);
}

std::string_view opening() { return {run().statement.opening, run().statement.opening_length}; }

bool names_console(std::string_view name) {
  if (name.size() < 3) return false;
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return upper(name[0]) == 'C' && upper(name[1]) == 'O' && upper(name[2]) == 'N' &&
         (name.size() == 3 || name[3] == '.');
}

// A line typed on standard input, without its line end. The terminal's
// limit of 130 characters is for read statements: a typed name may be
// longer, so the line is read as from redirected input.
std::string read_name_line() {
  connection& console = console_input();
  struct plain_reading {
    connection& unit;
    bool terminal = unit.reads_terminal;
    explicit plain_reading(connection& c) : unit(c) { unit.reads_terminal = false; }
    ~plain_reading() { unit.reads_terminal = terminal; }
  } reading(console);
  std::string line;
  for (;;) {
    int byte = take_byte(console);
    if (byte == '\n') break;
    if (line.size() < max_typed_name) line.push_back(static_cast<char>(byte));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// A blank name: the next unused command-line argument, else the prompt
// until a name is typed (a blank argument still leads to the prompt).
void resolve_blank_name(std::int32_t unit) {
  run_state& r = run();
  if (r.next_argument < r.argument_count) set_opening(trimmed(r.arguments[r.next_argument++]));
  if (opening().empty()) r.console.output.end_line();  // the prompt starts on a line of its own
  while (opening().empty()) {
    std::string prompt =
        "File name missing or blank - please enter file name\r\nUNIT " + std::to_string(unit) + "? ";
    r.console.output.write_raw(prompt.data(), prompt.size());
    set_opening(trimmed(read_name_line()));
  }
}

struct opened_file {
  native_handle handle = -1;
  bool created = false;
  bool read_only = false;
};

// Opens for reading and writing, then reading only, then writing only; a
// missing file is created.
opened_file open_file(const std::string& path) {
  opened_file file;
  os_error error =
      platform().open(path.c_str(), open_access::read_write, open_creation::existing, &file.handle);
  if (error == os_error::not_found) {
    error = platform().open(path.c_str(), open_access::read_write, open_creation::create_new, &file.handle);
    file.created = error == os_error::none;
    if (error == os_error::exists)
      error = platform().open(path.c_str(), open_access::read_write, open_creation::existing, &file.handle);
  }
  if (error == os_error::access_denied) {
    error = platform().open(path.c_str(), open_access::read_only, open_creation::existing, &file.handle);
    file.read_only = error == os_error::none;
    if (error != os_error::none)
      error = platform().open(path.c_str(), open_access::write_only, open_creation::create, &file.handle);
  }
  if (error != os_error::none) raise(open_error(error));
  return file;
}

// Reopens a file that cannot seek (a FIFO) for reading only: as its own
// writer the program would never see its end. The read-only handle is
// opened while the first still counts as a writer, so that the open does
// not wait and no data of a writer that finishes meanwhile are lost.
void read_only_if_unseekable(const std::string& path, opened_file& file, const file_identity& identity) {
  if (identity.seekable || file.read_only || file.created) return;
  native_handle reading = -1;
  os_error error = platform().open(path.c_str(), open_access::read_only, open_creation::existing, &reading);
  platform().close(file.handle);
  if (error != os_error::none) raise(open_error(error));
  file.handle = reading;
  file.read_only = true;
}

// The slot already connected to the file with `identity`, if any.
unit_slot* connected_slot(const file_identity& identity) {
  for (unit_slot& s : run().units)
    if (s.used && s.link->is_file && same_file(s.link->identity, identity)) return &s;
  return nullptr;
}

}  // namespace

void close_slot(unit_slot& s) {
  run().last_link = nullptr;
  std::unique_ptr<connection> link = std::move(s.link);
  s.used = false;
  link->operations->close(*link);
}

namespace {

// Closes the connection that an open statement replaces; a failure is
// reported as closing that file.
void close_replaced(unit_slot& own) {
  statement_state& s = run().statement;
  std::string opened(opening());
  set_opening(own.link->name);
  s.kind = statement_kind::close;
  close_slot(own);
  s.kind = statement_kind::open;
  set_opening(opened);
}

void install(std::int32_t unit, std::unique_ptr<connection> link) {
  run().last_link = nullptr;
  unit_slot* s = free_slot();
  s->used = true;
  s->unit = unit;
  s->link = std::move(link);
}

// Connects `unit` to the file named by the open statement; returns false
// when the unit is already connected to that file and stays as it is.
bool connect_file(std::int32_t unit, connection& link) {
  std::string path(opening());
  opened_file file = open_file(path);
  file_identity identity;
  if (platform().identify(file.handle, &identity) != os_error::none) {
    platform().close(file.handle);
    raise(error_code::open_failed);
  }
  if (unit_slot* s = connected_slot(identity)) {
    platform().close(file.handle);
    if (s->unit != unit) raise(error_code::file_connected_elsewhere);
    return false;  // already connected to this file: keep its position
  }
  read_only_if_unseekable(path, file, identity);
  link.name = std::move(path);
  try {
    make_file_connection(link, file.handle, identity, file.created, file.read_only);
  } catch (...) {
    platform().close(file.handle);
    throw;
  }
  return true;
}

}  // namespace

void open_named(std::int32_t unit, const char* name, std::int32_t length) {
  if (!name && length > 0) raise(error_code::invalid_file_name);
  set_opening(trimmed(std::string_view(name ? name : "", length > 0 ? static_cast<std::size_t>(length) : 0)));
  if (opening().empty()) resolve_blank_name(unit);
  if (opening().find('\0') != std::string_view::npos) raise(error_code::invalid_file_name);

  unit_slot* own = find_slot(unit);
  if (!own && !free_slot()) raise(error_code::too_many_units);
  auto link = std::make_unique<connection>();
  if (names_console(opening()))
    make_console_connection(*link);
  else if (!connect_file(unit, *link))
    return;
  if (own) close_replaced(*own);
  install(unit, std::move(link));
}

connection& find_connection(std::int32_t unit, bool for_read) {
  if (unit == default_input_unit) return console_input();
  if (unit == default_output_unit) return console_output_connection();
  run_state& r = run();
  if (unit_slot* s = find_slot(unit)) {
    r.last_unit = unit;
    r.last_link = s->link.get();
    return *s->link;
  }
  if (unit == 0) return for_read ? console_input() : console_output_connection();
  if (unit == 5) return console_input();
  if (unit == 6) return console_output_connection();
  raise(error_code::unit_not_connected);
}

void rewind_named(std::int32_t unit) {
  // A designator names the console only for the statement it is made for.
  if (!unit_in_range(unit)) raise(error_code::unit_out_of_range);
  unit_slot* s = find_slot(unit);
  connection* link = s ? s->link.get() : nullptr;
  if (!link && (unit == 0 || unit == 5 || unit == 6)) link = &console_input();
  if (!link) return;  // not connected: nothing to do
  run().statement.link = link;
  link->operations->rewind(*link);
}

}  // namespace listio::detail
