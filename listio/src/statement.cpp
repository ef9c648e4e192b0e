#include "statement.h"

#include "console.h"
#include "file_io.h"
#include "units.h"

namespace listio::detail {
namespace {

statement_state current;

statement_kind kind_of(const statement_state& s) { return s.is_read ? statement_kind::read : statement_kind::write; }

}  // namespace

statement_state& statement() { return current; }

int begin_statement(std::int32_t unit, bool is_read, int catch_flags) {
  current = statement_state{};
  current.is_read = is_read;
  current.unit = unit;
  set_error_context(kind_of(current), "");
  std::int32_t designator = is_read ? default_input_unit : default_output_unit;
  if (unit != designator && !unit_in_range(unit)) {
    if (is_read && catch_flags == -1) return current.status = 6314;
    raise_error(6314, kind_of(current));
  }
  if (is_read) current.catch_flags = catch_flags;
  return 0;
}

connection& set_up_statement() {
  if (current.unit_connection) return *current.unit_connection;
  connection& unit = statement_connection(current.unit, current.is_read);
  set_error_context(kind_of(current), unit.name);
  current.unit_connection = &unit;
  if (unit.kind == connection_kind::file) {
    if (unit.end_of_file) raise_error(6405, kind_of(current));
    if (current.is_read) write_out(unit);
    else if (!unit.writing) start_writing(unit);
  } else if (current.is_read && unit.shared_console && unit.writing) {
    console_out().end_line();
    drop_input(unit);
    unit.writing = false;
  }
  return unit;
}

int finish_statement() {
  int status = current.status;
  current.catch_flags = 0;
  current.unit_connection = nullptr;
  return status;
}

}  // namespace listio::detail
