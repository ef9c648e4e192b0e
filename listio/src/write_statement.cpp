// Write statements. Each item is laid out as it arrives, into the one
// record the statement holds; a record goes to the unit the moment it is
// complete. The unit is looked up and prepared at the first item (or at the
// end of a statement without items).
#include <cstring>

#include "format.h"
#include "list_layout.h"
#include "record_output.h"
#include "statement.h"

namespace listio::detail {
namespace {

// The writer of the write statement in progress.
struct writer_state {
  bool formatted = false;
  bool started = false;  // the unit is set up and the first record begun
  compiled_format format;
  format_runner runner;
  list_layout layout;
  record_output record;
};

writer_state the_writer;

writer_state& writer() { return the_writer; }

record_room hand_record(void* destination, const char* bytes, std::size_t length) {
  connection& conn = *static_cast<connection*>(destination);
  return conn.operations->put_record(conn, bytes, length);
}

record_output& start_items() {
  writer_state& w = writer();
  if (!w.started) {
    connection& conn = set_up_statement();
    w.record.direct_to(hand_record, &conn, conn.operations->place_record(conn));
    w.started = true;
  }
  return w.record;
}

int begin(std::int32_t unit, bool formatted) {
  writer_state& w = writer();
  w.formatted = formatted;
  w.started = false;
  w.layout.start();
  return begin_statement(statement_kind::write, unit, 0);
}

}  // namespace
}  // namespace listio::detail

namespace listio {

using detail::error_code;
using detail::raise;
using detail::record_output;
using detail::start_items;
using detail::statement_call;
using detail::writer;

int begin_write(std::int32_t unit) { return detail::begin(unit, false); }

int begin_write(std::int32_t unit, const char* format_text, std::int32_t length) {
  int status = detail::begin(unit, true);
  if (status != 0) return status;
  return statement_call([&] {
    if (!format_text && length != 0) raise(error_code::invalid_argument);
    std::size_t size = length < 0 ? std::strlen(format_text) : static_cast<std::size_t>(length);
    detail::compile_format(std::string_view(format_text ? format_text : "", size), writer().format);
    writer().runner.start(writer().format);
  });
}

int write_text(const char* text, std::int32_t length) {
  return statement_call([&] {
    if (!text && length > 0) raise(error_code::invalid_argument);
    record_output& out = start_items();
    std::string_view characters(text ? text : "", length > 0 ? static_cast<std::size_t>(length) : 0);
    if (writer().formatted)
      writer().runner.other_item(out);
    else
      writer().layout.text(out, characters);
  });
}

int write_integer(std::int32_t value) {
  return statement_call([&] {
    record_output& out = start_items();
    if (writer().formatted)
      writer().runner.integer(out, value);
    else
      writer().layout.integer(out, value);
  });
}

int write_real(float value) {
  return statement_call([&] {
    record_output& out = start_items();
    if (writer().formatted)
      writer().runner.other_item(out);
    else
      writer().layout.real(out, value);
  });
}

int end_write() {
  statement_call([] {
    record_output& out = start_items();
    if (writer().formatted)
      writer().runner.finish(out);
    else
      writer().layout.finish(out);
  });
  return detail::finish_statement();
}

}  // namespace listio
