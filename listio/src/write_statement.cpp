// Write statements: items are captured at each call and laid out into
// records only when the statement ends.
#include <cstring>
#include <string>

#include "console.h"
#include "file_io.h"
#include "format.h"
#include "list_output.h"
#include "record_output.h"
#include "statement.h"
#include "write_items.h"

namespace listio::detail {
namespace {

item_list items;
bool formatted = false;
compiled_format format;
std::string record_storage;

void hand_record(void* destination, const char* bytes, std::size_t length) {
  connection& unit = *static_cast<connection*>(destination);
  if (unit.kind == connection_kind::file) {
    put_file_record(unit, bytes, length);
  } else {
    unit.writing = true;
    console_out().show_record(bytes, length);
  }
}

}  // namespace
}  // namespace listio::detail

namespace listio {

using namespace detail;

int begin_write(std::int32_t unit) {
  items.clear();
  formatted = false;
  return begin_statement(unit, false, 0);
}

int begin_write(std::int32_t unit, const char* format_text, std::int32_t length) {
  items.clear();
  formatted = true;
  std::size_t size = length < 0 ? std::strlen(format_text) : static_cast<std::size_t>(length);
  compile_format(std::string_view(format_text, size), format);
  return begin_statement(unit, false, 0);
}

int write_text(const char* text, std::int32_t length) {
  return statement_call([&] { items.add_text(text, length); });
}

int write_integer(std::int32_t value) {
  return statement_call([&] { items.add_integer(value); });
}

int write_real(float value) {
  return statement_call([&] { items.add_real(value); });
}

int end_write() {
  statement_call([&] {
    connection& unit = set_up_statement();
    record_output out(hand_record, &unit, record_storage);
    if (formatted) run_format(format, items, out);
    else lay_out_list(items, out);
  });
  items.clear();
  return finish_statement();
}

}  // namespace listio
