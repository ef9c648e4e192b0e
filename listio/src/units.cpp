#include "units.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <string_view>

#include "console.h"
#include "errors.h"
#include "file_io.h"
#include "platform.h"

namespace listio::detail {
namespace {

constexpr std::size_t max_name_length = 259;
constexpr std::size_t max_typed_name = 260;

struct slot {
  bool used = false;
  std::int32_t unit = 0;
  std::unique_ptr<connection> link;
};

slot table[unit_slots];
int argument_count = 0;
char** arguments = nullptr;
int next_argument = 1;

slot* find_slot(std::int32_t unit) {
  for (slot& s : table)
    if (s.used && s.unit == unit) return &s;
  return nullptr;
}

slot* free_slot() {
  for (slot& s : table)
    if (!s.used) return &s;
  return nullptr;
}

std::string trimmed(std::string_view name) {
  std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = name.find_last_not_of(' ');
  name = name.substr(first, last - first + 1);
  return std::string(name.substr(0, max_name_length));
}

bool names_console(const std::string& name) {
  if (name.size() < 3) return false;
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return upper(name[0]) == 'C' && upper(name[1]) == 'O' && upper(name[2]) == 'N' &&
         (name.size() == 3 || name[3] == '.');
}

// A line typed on standard input, without its line end.
// The terminal's limit of 130 characters is for read statements: a typed
// name may be longer, so the line is read as from redirected input.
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

// One argument per blank name, each used once; a blank argument still
// leads to the prompt.
std::string name_for_blank(std::int32_t unit) {
  std::string name;
  if (next_argument < argument_count) name = trimmed(arguments[next_argument++]);
  if (name.empty()) console_out().end_line();  // the prompt starts on a line of its own
  while (name.empty()) {
    std::string prompt = "File name missing or blank - please enter file name\r\nUNIT " + std::to_string(unit) + "? ";
    console_out().write_raw(prompt.data(), prompt.size());
    name = trimmed(read_name_line());
  }
  return name;
}

int open_error_number(int error) {
  switch (error) {
    case EACCES: case EPERM: case EROFS: case ETXTBSY: return 6414;
    case ENOENT: case ENOTDIR: return 6416;
    case EMFILE: case ENFILE: return 6417;
    case EINVAL: case ENAMETOOLONG: return 6412;
    case ENOMEM: return 6700;
    default: return 6415;
  }
}

bool access_refused(int error) { return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY; }

// Opens for reading and writing, then reading only, then writing only; a
// missing file is created. Returns the handle; `created` tells a new file.
int open_file(const std::string& name, bool& created) {
  const int common = O_CLOEXEC | O_NOCTTY;
  created = false;
  int handle = platform().open(name.c_str(), O_RDWR | common, 0);
  if (handle < 0 && errno == ENOENT) {
    handle = platform().open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | common, 0666);
    if (handle >= 0) created = true;
    else if (errno == EEXIST) handle = platform().open(name.c_str(), O_RDWR | common, 0);
  }
  if (handle < 0 && access_refused(errno)) {
    handle = platform().open(name.c_str(), O_RDONLY | common, 0);
    if (handle < 0) handle = platform().open(name.c_str(), O_WRONLY | O_CREAT | common, 0666);
  }
  if (handle < 0) raise_error(open_error_number(errno), statement_kind::open);
  return handle;
}

void close_connection(slot& s) {
  std::unique_ptr<connection> link = std::move(s.link);
  s.used = false;
  if (link->kind != connection_kind::file) return;
  set_error_context(statement_kind::close, link->name);
  int handle = link->handle;
  try {
    write_out(*link);
  } catch (...) {
    platform().close(handle);
    throw;
  }
  if (platform().close(handle) < 0 && errno != EINTR) raise_error(6425, statement_kind::close);
}

}  // namespace

void start_units(int argc, char** argv) {
  argument_count = argc;
  arguments = argv;
  next_argument = 1;
}

connection& statement_connection(std::int32_t unit, bool for_read) {
  if (unit == default_input_unit) return console_input();
  if (unit == default_output_unit) return console_output_connection();
  if (slot* s = find_slot(unit)) return *s->link;
  if (unit == 0) return for_read ? console_input() : console_output_connection();
  if (unit == 5) return console_input();
  if (unit == 6) return console_output_connection();
  raise_error(6419, current_kind());
}

bool close_all_units() {
  bool all_closed = true;
  for (slot& s : table) {
    if (!s.used) continue;
    try {
      close_connection(s);
    } catch (const closing_failure&) {
      all_closed = false;  // reported; the other files still get their output
    }
  }
  return all_closed;
}

}  // namespace listio::detail

namespace listio {

using namespace detail;

int open_unit(std::int32_t unit, const char* name, std::int32_t length) {
  if (!unit_in_range(unit)) return 6314;
  std::string_view given(name ? name : "", name && length > 0 ? static_cast<std::size_t>(length) : 0);
  static std::string path;  // outlives the call: reports name it
  path = trimmed(given);
  set_error_context(statement_kind::open, path);
  if (path.empty()) {
    path = name_for_blank(unit);
    set_error_context(statement_kind::open, path);
  }
  if (path.find('\0') != std::string::npos) raise_error(6412, statement_kind::open);

  slot* own = find_slot(unit);
  if (!own && !free_slot()) raise_error(6418, statement_kind::open);

  std::unique_ptr<connection> link;
  try {
    link = std::make_unique<connection>();
  } catch (const std::bad_alloc&) {
    raise_error(6700, statement_kind::open);
  }
  if (names_console(path)) {
    make_console_connection(*link);
  } else {
    bool created = false;
    int handle = open_file(path, created);
    struct stat status {};
    if (platform().identify(handle, &status) < 0) {
      platform().close(handle);
      raise_error(6415, statement_kind::open);
    }
    for (slot& s : table) {
      if (!s.used || s.link->kind != connection_kind::file) continue;
      if (s.link->device != status.st_dev || s.link->inode != status.st_ino) continue;
      platform().close(handle);
      if (s.unit != unit) raise_error(6413, statement_kind::open);
      return 0;  // already connected to this file: keep its position
    }
    link->kind = connection_kind::file;
    link->name = path;
    link->handle = handle;
    link->device = status.st_dev;
    link->inode = status.st_ino;
    link->file_size = status.st_size;
    link->writing = created;
    link->capacity = file_buffer_size;
    try {
      link->buffer = std::make_unique<unsigned char[]>(file_buffer_size);
    } catch (const std::bad_alloc&) {
      platform().close(handle);
      raise_error(6700, statement_kind::open);
    }
  }
  if (own) {
    close_connection(*own);
    set_error_context(statement_kind::open, path);
  }
  slot* s = free_slot();
  s->used = true;
  s->unit = unit;
  s->link = std::move(link);
  return 0;
}

int rewind_unit(std::int32_t unit) {
  set_error_context(statement_kind::rewind, "");
  bool designator = unit == default_input_unit || unit == default_output_unit;
  if (!designator && !unit_in_range(unit)) raise_error(6314, statement_kind::rewind);
  slot* s = designator ? nullptr : find_slot(unit);
  bool console = designator || (s ? s->link->kind == connection_kind::console : unit == 0 || unit == 5 || unit == 6);
  if (console) {
    set_error_context(statement_kind::rewind, "CON");
    raise_error(6403, statement_kind::rewind);
  }
  if (!s) return 0;
  set_error_context(statement_kind::rewind, s->link->name);
  rewind_file(*s->link);
  return 0;
}

}  // namespace listio
