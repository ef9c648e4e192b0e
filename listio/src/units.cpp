#include "units.h"

#include <string_view>

#include "condition.h"
#include "console.h"
#include "file_connection.h"
#include "fixed_text.h"
#include "immortal.h"
#include "memory_connection.h"
#include "os_errors.h"

namespace listio::detail {
namespace {

constexpr int unit_slots = 61;

struct unit_slot {
  bool used = false;
  std::int32_t unit = 0;
  stored_connection conn;
};

immortal<unit_slot[unit_slots]> the_slots;
unit_slot (&slots)[unit_slots] = the_slots.value;

struct command_line {
  int count = 0;
  char** arguments = nullptr;
  int next = 1;  // the next argument a blank name takes
};

command_line the_command_line;

// A typed line is kept one character longer than a name, so that a name
// typed after a blank is still kept whole.
constexpr std::size_t max_typed_line = max_name_length + 1;

unit_slot* find_slot(std::int32_t unit) {
  for (unit_slot& s : slots)
    if (s.used && s.unit == unit) return &s;
  return nullptr;
}

unit_slot* free_slot() {
  for (unit_slot& s : slots)
    if (!s.used) return &s;
  return nullptr;
}

std::string_view trimmed(std::string_view name) {
  std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = name.find_last_not_of(' ');
  return name.substr(first, last - first + 1).substr(0, max_name_length);
}

bool names_console(std::string_view name) {
  if (name.size() < 3) return false;
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return upper(name[0]) == 'C' && upper(name[1]) == 'O' && upper(name[2]) == 'N' &&
         (name.size() == 3 || name[3] == '.');
}

// A blank name: the next unused command-line argument, else the prompt
// until a name is typed (a blank argument still leads to the prompt).
void resolve_blank_name(std::int32_t unit, unit_name& opening) {
  command_line& line = the_command_line;
  if (line.next < line.count) opening.assign(trimmed(line.arguments[line.next++]));
  if (opening.empty()) end_console_line();  // the prompt starts on a line of its own
  while (opening.empty()) {
    fixed_text<80> prompt;
    prompt.add("File name missing or blank - please enter file name\r\nUNIT ");
    prompt.add_integer(unit);
    prompt.add("? ");
    write_console_raw(prompt.data(), prompt.size());
    // The terminal's limit of 130 characters is for read statements: a
    // typed name may be longer.
    char typed[max_typed_line];
    opening.assign(trimmed({typed, read_console_line(typed, max_typed_line)}));
  }
}

struct opened_file {
  native_handle handle = -1;
  bool created = false;
  bool read_only = false;
};

os_error open_as(const storage_string& path, open_access access, open_creation creation, opened_file& file) {
  return restarting(&platform_calls::open, path.c_str(), access, creation, &file.handle);
}

// Opens for reading and writing, creating a missing file. When that is
// refused: for reading only, then, when that is refused or finds no file,
// for writing only (creating the file). A FIFO is opened for reading only:
// opened for reading and writing, the program would let writers come and
// go before it reads and would never see the end of the data; opened for
// reading only, it waits for a writer.
opened_file open_file(const storage_string& path) {
  opened_file file;
  // The test by name only tells a FIFO: when it fails, the open says what
  // keeps the file out of reach.
  bool fifo = false;
  if (restarting(&platform_calls::is_fifo, path.c_str(), &fifo) != os_error::none) fifo = false;
  os_error error =
      fifo ? os_error::access_denied : open_as(path, open_access::read_write, open_creation::existing, file);
  if (error == os_error::not_found) {
    error = open_as(path, open_access::read_write, open_creation::create_new, file);
    file.created = error == os_error::none;
    if (error == os_error::exists)
      error = open_as(path, open_access::read_write, open_creation::existing, file);
  }
  if (open_refused(error)) {
    error = open_as(path, open_access::read_only, open_creation::existing, file);
    file.read_only = error == os_error::none;
    if (open_refused(error) || error == os_error::not_found)
      error = open_as(path, open_access::write_only, open_creation::create, file);
  }
  if (error != os_error::none) raise(open_error(error));
  return file;
}

// The slot already connected to the file with `identity`, if any.
unit_slot* connected_slot(const file_identity& identity) {
  for (unit_slot& s : slots) {
    if (!s.used) continue;
    const file_identity* connected = s.conn->operations->identity(*s.conn);
    if (connected && same_file(*connected, identity)) return &s;
  }
  return nullptr;
}

// Whether the file may be the one behind a standard handle, which the
// console's input or output goes through: a write statement on the unit
// would cut the console's file, or the console would write over its
// records. A closed stream or a directory is no such file; a handle whose
// identity cannot be read may be.
bool may_be_standard_file(const file_identity& identity) {
  for (native_handle handle : {standard_input, standard_output, standard_error}) {
    file_identity standard;
    os_error error = restarting(&platform_calls::identify, handle, &standard);
    if (error == os_error::no_handle || error == os_error::directory) continue;
    if (error != os_error::none || same_file(standard, identity)) return true;
  }
  return false;
}

// Frees the slot, then writes out and closes its connection.
void close_slot(unit_slot& s) {
  the_recent_unit.conn = nullptr;
  stored_connection conn = std::move(s.conn);
  s.used = false;
  conn->operations->close(*conn);
}

// Closes the slot's connection; a failure is reported as closing that file,
// also inside an open statement that replaces it.
void close_naming_file(unit_slot& s) {
  const unit_name closed(s.conn->name);
  try {
    close_slot(s);
  } catch (raised_condition& condition) {
    condition.set_kind(statement_kind::close);
    condition.set_unit_name(closed);
    throw;
  }
}

bool is_designator(std::int32_t unit) { return unit == default_input_unit || unit == default_output_unit; }

// The console connection that a designator, or a console unit that is not
// connected, leads to; null for any other unit.
connection* console_unit_connection(std::int32_t unit, bool for_read) {
  switch (unit) {
    case default_input_unit:
    case console_input_unit: return &console_read_connection();
    case default_output_unit:
    case console_output_unit: return &console_write_connection();
    case console_unit: return for_read ? &console_read_connection() : &console_write_connection();
    default: return nullptr;
  }
}

// The connection of a unit in range outside read and write statements: the
// table's, else the console's; null when not connected.
connection* connected(std::int32_t unit) {
  if (unit_slot* s = find_slot(unit)) return s->conn.get();
  return console_unit_connection(unit, false);
}

// Applies a connection's operation; a condition names the unit.
void apply_naming_unit(void (*operation)(connection&), connection& conn) {
  try {
    operation(conn);
  } catch (raised_condition& condition) {
    condition.set_unit(&conn);
    throw;
  }
}

void install(std::int32_t unit, stored_connection conn) {
  the_recent_unit.conn = nullptr;
  unit_slot* s = free_slot();
  s->used = true;
  s->unit = unit;
  s->conn = std::move(conn);
}

// A connection of `unit` to the file named `opening`; null when the unit is
// already connected to that file and stays as it is.
stored_connection connect_file(std::int32_t unit, const unit_name& opening) {
  storage_string path(opening.view());
  opened_file file = open_file(path);
  file_identity identity;
  // A file whose identity cannot be read may be one already connected: it
  // is neither cut nor written.
  os_error error = restarting(&platform_calls::identify, file.handle, &identity);
  if (error != os_error::none) {
    close_handle(file.handle);
    raise(error == os_error::directory ? error_code::open_failed : error_code::file_connected_elsewhere);
  }
  if (unit_slot* s = connected_slot(identity)) {
    close_handle(file.handle);
    if (s->unit != unit) raise(error_code::file_connected_elsewhere);
    return nullptr;  // already connected to this file: keep its position
  }
  if (may_be_standard_file(identity)) {
    close_handle(file.handle);
    raise(error_code::file_connected_elsewhere);
  }
  try {
    return make_file_connection(std::move(path), file.handle, identity, file.created, file.read_only);
  } catch (...) {
    close_handle(file.handle);
    throw;
  }
}

// Installs `conn` as the connection of `unit`, closing the one it replaces.
void replace(std::int32_t unit, unit_slot* own, stored_connection conn) {
  if (own) close_naming_file(*own);
  install(unit, std::move(conn));
}

// The slot of `unit` when connected; raises 6418 when it is not and no slot is free.
unit_slot* own_slot_or_room(std::int32_t unit) {
  unit_slot* own = find_slot(unit);
  if (!own && !free_slot()) raise(error_code::too_many_units);
  return own;
}

// Connects `unit` to the file or the console named `opening`, resolving a
// blank name first.
void connect_named(std::int32_t unit, unit_name& opening) {
  if (opening.empty()) resolve_blank_name(unit, opening);
  if (opening.view().find('\0') != std::string_view::npos) raise(error_code::invalid_argument);

  unit_slot* own = own_slot_or_room(unit);
  stored_connection conn =
      names_console(opening.view()) ? make_console_connection() : connect_file(unit, opening);
  if (conn) replace(unit, own, std::move(conn));
}

}  // namespace

recent_unit the_recent_unit;

void start_units(int argc, char** argv) { the_command_line = {argc, argv, 1}; }

void connect(std::int32_t unit, const char* name, std::int32_t length) {
  if (!name && length > 0) raise(error_code::invalid_argument);
  unit_name opening(
      trimmed(std::string_view(name ? name : "", length > 0 ? static_cast<std::size_t>(length) : 0)));
  try {
    connect_named(unit, opening);
  } catch (raised_condition& condition) {
    condition.set_unit_name(opening);  // as far as it is resolved
    throw;
  }
}

void connect_memory(std::int32_t unit, const memory_text& text) {
  const unit_name naming = memory_unit_name(unit);
  try {
    unit_slot* own = own_slot_or_room(unit);
    replace(unit, own, make_memory_connection(naming.view(), text));
  } catch (raised_condition& condition) {
    condition.set_unit_name(naming);
    throw;
  }
}

connection* connection_of(std::int32_t unit, bool for_read) {
  if (is_designator(unit)) return console_unit_connection(unit, for_read);
  if (unit_slot* s = find_slot(unit)) {
    the_recent_unit = {unit, s->conn.get()};
    return s->conn.get();
  }
  return console_unit_connection(unit, for_read);
}

connection& find_connection(std::int32_t unit, bool for_read) {
  if (connection* conn = connection_of(unit, for_read)) return *conn;
  raise(error_code::unit_not_connected);
}

void rewind_connected(std::int32_t unit) {
  // A designator names the console only for the statement it is made for.
  if (!unit_in_range(unit)) raise(error_code::unit_out_of_range);
  if (connection* conn = connected(unit)) apply_naming_unit(conn->operations->rewind, *conn);
}

void flush_connected(std::int32_t unit) {
  connection* conn = is_designator(unit) ? console_unit_connection(unit, false) : nullptr;
  if (!conn) {
    if (!unit_in_range(unit)) raise(error_code::unit_out_of_range);
    conn = connected(unit);
  }
  if (conn) apply_naming_unit(conn->operations->flush, *conn);
}

void close_connected(std::int32_t unit) {
  if (is_designator(unit)) return;  // the console stays
  if (!unit_in_range(unit)) raise(error_code::unit_out_of_range);
  unit_slot* s = find_slot(unit);
  if (s && s->conn->operations->closes_on_request) close_naming_file(*s);
}

void close_all_units(void (*failed)(error_code code, std::string_view name), bool close) {
  for (unit_slot& s : slots) {
    if (!s.used) continue;
    const unit_name name(s.conn->name);  // the end of the run needs no storage
    try {
      if (close)
        close_slot(s);
      else
        s.conn->operations->flush(*s.conn);
    } catch (const raised_condition& condition) {
      failed(condition.code, name.view());  // the other files still get their output
    }
  }
}

}  // namespace listio::detail
