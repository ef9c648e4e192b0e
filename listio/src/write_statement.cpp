// Write statements. Each item is laid out as it arrives, into the one
// record the statement holds; a record goes to the unit the moment it is
// complete. A file unit is looked up and prepared at the first item (or at
// the end of a statement without items), the console at the begin.
#include <cmath>
#include <cstring>

#include "compiler.h"
#include "format.h"
#include "immortal.h"
#include "list_layout.h"
#include "record_output.h"
#include "statement.h"

namespace listio::detail {
namespace {

// The writer of the write statement in progress.
struct writer_state {
  bool formatted = false;
  bool started = false;  // the unit is set up and the first record begun
  // A list-directed statement whose record is begun, with status 0 (a write
  // statement catches nothing, so its status stays 0 once begun): an item
  // that fits the record is placed without a frame, since placing it can
  // neither fail nor end a record.
  bool listing = false;
  compiled_format format;
  format_runner runner;
  list_layout layout;
  record_output record;
};

immortal<writer_state> the_writer;

writer_state& writer() { return the_writer.value; }

record_output& start_items() {
  writer_state& w = writer();
  if (!w.started) {
    connection& conn = set_up_statement();
    w.record.direct_to(conn.operations->put_record, &conn, conn.operations->place_record(conn));
    w.started = true;
    w.listing = !w.formatted;
  }
  return w.record;
}

// Sets the writer up for the statement begun on `unit`.
void start_writer(std::int32_t unit, bool formatted) {
  writer_state& w = writer();
  w.formatted = formatted;
  w.started = false;
  w.listing = false;
  w.layout.start();
  // The console takes every write statement as it stands, so its record is
  // begun at once and each item finds it begun.
  if (unit == default_output_unit) {
    use_prepared_connection(console_write_connection());
    start_items();
  }
}

int begin(std::int32_t unit, bool formatted) {
  const int status = begin_statement(statement_kind::write, unit, 0);
  if (status == 0) start_writer(unit, formatted);
  return status;
}

// The elements an item points to; null only when there are none.
template <class Element>
const Element* elements_of(const void* data, std::size_t count) {
  if (!data && count > 0) raise(error_code::invalid_argument);
  return static_cast<const Element*>(data);
}

void put_text(writer_state& w, record_output& out, std::string_view characters) {
  if (w.formatted)
    w.runner.text(out, characters);
  else
    w.layout.text(out, characters);
}

void put_value(writer_state& w, record_output& out, std::int32_t value) {
  if (w.formatted)
    w.runner.integer(out, value);
  else
    w.layout.integer(out, value);
}

void put_value(writer_state& w, record_output& out, float value) {
  if (w.formatted)
    w.runner.real(out, value);
  else
    w.layout.real(out, value);
}

template <class Element>
void put_elements(writer_state& w, record_output& out, const write_item& item) {
  const Element* values = elements_of<Element>(item.data, item.count);
  for (std::size_t k = 0; k < item.count; ++k) put_value(w, out, values[k]);
}

// A list-directed statement places an array's reals in runs.
void put_reals(writer_state& w, record_output& out, const write_item& item) {
  if (w.formatted) return put_elements<float>(w, out, item);
  w.layout.reals(out, elements_of<float>(item.data, item.count), item.count);
}

void put_item(writer_state& w, record_output& out, const write_item& item) {
  switch (item.kind) {
    case item_kind::text: return put_text(w, out, {elements_of<char>(item.data, item.count), item.count});
    case item_kind::integers: return put_elements<std::int32_t>(w, out, item);
    case item_kind::reals: return put_reals(w, out, item);
  }
  raise(error_code::invalid_argument);  // no kind of item
}

// An item call in the statement's frame: the set-up at the first item, any
// layout, a condition settled. Kept out of the calls' usual path, which
// then needs no frame of its own.
LISTIO_NOINLINE int framed_text(const char* text, std::int32_t length) {
  return statement_call(statement_kind::write, [&] {
    const std::size_t count = length > 0 ? static_cast<std::size_t>(length) : 0;
    const std::string_view characters(elements_of<char>(text, count), count);
    put_text(writer(), start_items(), characters);
  });
}

template <class Value>
LISTIO_NOINLINE int framed_value(Value value) {
  return statement_call(statement_kind::write, [&] { put_value(writer(), start_items(), value); });
}

// The items of a whole record, texts[0], values[0], texts[1], ..., in the
// statement's frame: laid out at once when they fit, or one by one.
template <class... Numbers>
void put_record(writer_state& w, record_output& out, const std::string_view (&texts)[sizeof...(Numbers) + 1],
                Numbers... values) {
  if (w.layout.place_record(out, texts, values...)) return;
  const std::string_view* next_text = texts;
  w.layout.text(out, *next_text);
  ((put_value(w, out, values), w.layout.text(out, *++next_text)), ...);
}

// Ends a write statement that this thread holds.
int end_held_write() {
  statement_call(statement_kind::write, [] {
    record_output& out = start_items();
    if (writer().formatted)
      writer().runner.finish(out);
    else
      writer().layout.finish(out);
  });
  writer().listing = false;
  return finish_held_statement();  // a write statement catches nothing, so it holds its statement still
}

// A list-directed write statement of one record's items: the statement that
// begin_write, the item calls in their order and end_write make. A record
// of the console that goes the usual way is laid out where the console
// shows it and shown at once, between the claim of the statement and its
// release; one that fits otherwise is laid out with no frame, as the item
// calls that fit are placed.
template <class... Numbers>
int write_whole_record(std::int32_t unit, const std::string_view (&texts)[sizeof...(Numbers) + 1],
                       Numbers... values) {
  if (begin_statement(statement_kind::write, unit, 0) != 0)
    return end_write();  // the begin's status, as the statement's calls return it
  if (unit == default_output_unit) {
    const std::size_t length = list_layout::planned_length(texts, values...);
    char* const at = length > 0 ? usual_console_room(length) : nullptr;
    if (at) {
      use_prepared_connection(console_write_connection());
      char* const end = list_layout::lay_out_planned(at, texts, values...);
      LISTIO_ASSERT(end == at + length);
      show_usual_console_record(length);
      return finish_held_statement();
    }
  }
  start_writer(unit, false);
  writer_state& w = writer();
  if (!w.listing || !w.layout.place_record(w.record, texts, values...))
    statement_call(statement_kind::write, [&] { put_record(w, start_items(), texts, values...); });
  return end_held_write();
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
  return statement_call(statement_kind::write, [&] {
    if (!format_text && length != 0) raise(error_code::invalid_argument);
    std::size_t size = length < 0 ? std::strlen(format_text) : static_cast<std::size_t>(length);
    detail::compile_format(std::string_view(format_text ? format_text : "", size), writer().format);
    writer().runner.start(writer().format);
  });
}

int write_items(const write_item* items, std::size_t count) {
  return statement_call(statement_kind::write, [&] {
    if (!items && count > 0) raise(error_code::invalid_argument);
    record_output& out = start_items();
    for (std::size_t k = 0; k < count; ++k) detail::put_item(writer(), out, items[k]);
  });
}

int write_text(const char* text, std::int32_t length) {
  if (detail::this_thread_holds_statement && writer().listing && text && length > 0 &&
      writer().layout.text_fits(static_cast<std::size_t>(length))) {
    writer().layout.place_text(writer().record, std::string_view(text, static_cast<std::size_t>(length)));
    return 0;
  }
  return detail::framed_text(text, length);
}

int write_integer(std::int32_t value) { return detail::framed_value(value); }

int write_real(float value) {
  if (detail::this_thread_holds_statement && writer().listing && std::isfinite(value) &&
      writer().layout.real_fits()) {
    writer().layout.place_real(writer().record, value);
    return 0;
  }
  return detail::framed_value(value);
}

// Here, with the writer, since a write's record so far is dropped: the
// items that follow come to no statement.
void abandon_statement() noexcept {
  if (!detail::this_thread_holds_statement) return;
  writer().listing = false;
  detail::finish_statement();
}

int end_write() {
  if (!detail::this_thread_holds_statement) [[unlikely]]
    return detail::unheld_call(statement_kind::write, true);
  return detail::end_held_write();
}

int write_record(std::int32_t unit, std::string_view text) {
  const std::string_view texts[] = {text};
  return detail::write_whole_record(unit, texts);
}

int write_record(std::int32_t unit, std::string_view before, std::int32_t value, std::string_view after) {
  const std::string_view texts[] = {before, after};
  return detail::write_whole_record(unit, texts, value);
}

int write_record(std::int32_t unit, std::string_view before, float value, std::string_view after) {
  const std::string_view texts[] = {before, after};
  return detail::write_whole_record(unit, texts, value);
}

int write_record(std::int32_t unit, std::string_view before, std::int32_t first, std::string_view between,
                 std::int32_t second, std::string_view after) {
  const std::string_view texts[] = {before, between, after};
  return detail::write_whole_record(unit, texts, first, second);
}

int write_record(std::int32_t unit, std::string_view before, std::int32_t first, std::string_view between,
                 float second, std::string_view after) {
  const std::string_view texts[] = {before, between, after};
  return detail::write_whole_record(unit, texts, first, second);
}

int write_record(std::int32_t unit, std::string_view before, float first, std::string_view between,
                 std::int32_t second, std::string_view after) {
  const std::string_view texts[] = {before, between, after};
  return detail::write_whole_record(unit, texts, first, second);
}

int write_record(std::int32_t unit, std::string_view before, float first, std::string_view between,
                 float second, std::string_view after) {
  const std::string_view texts[] = {before, between, after};
  return detail::write_whole_record(unit, texts, first, second);
}

}  // namespace listio
