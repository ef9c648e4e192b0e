#include "memory_connection.h"

#include <cstring>

#include "condition.h"
#include "fixed_text.h"

namespace listio::detail {
namespace {

// The most of a record one refill takes.
constexpr std::size_t memory_buffer_size = 1024;

struct memory_connection : connection {
  memory_text text{};
  std::size_t next = 0;  // where in the text the next refill starts
};

memory_connection& memory_of(connection& conn) { return static_cast<memory_connection&>(conn); }

std::string_view contents(const memory_connection& conn) { return conn.text.contents(conn.text.text); }

// Takes the text up to the end of its next record only, so that bytes held
// between statements are at most the rest of a record a statement left,
// and the next record is read from the text as it stands then.
std::size_t refill_memory(connection& connected) {
  memory_connection& conn = memory_of(connected);
  if (conn.supplied_lf) return 0;
  const std::string_view text = contents(conn);
  if (conn.next >= text.size()) return 0;
  const std::string_view rest = text.substr(conn.next, conn.capacity);
  const std::size_t line_end = rest.find('\n');
  const std::size_t n = line_end == std::string_view::npos ? rest.size() : line_end + 1;
  std::memcpy(conn.buffer.get(), rest.data(), n);
  conn.next += n;
  return n;
}

// A write after reading cuts the text where reading has reached, as on a
// file; a write appends at the end of the text.
void prepare_memory(connection& connected, bool for_read) {
  memory_connection& conn = memory_of(connected);
  if (conn.end_of_file) raise(error_code::after_end_of_file);
  if (for_read || conn.writing) {
    conn.writing = !for_read;
    return;
  }
  const std::size_t unread = conn.supplied_lf ? 0 : static_cast<std::size_t>(conn.rend - conn.rpos);
  const std::size_t reached = conn.next - unread;
  drop_input(conn);
  const std::size_t size = contents(conn).size();
  conn.next = reached < size ? reached : size;  // the caller may have shortened the text meanwhile
  if (reached < size) conn.text.cut(conn.text.text, reached);
  conn.writing = true;
}

record_room put_memory_record(void* destination, const char* bytes, std::size_t length) {
  memory_connection& conn = memory_of(*static_cast<connection*>(destination));
  conn.text.append_record(conn.text.text, bytes, length);
  return {};
}

record_room place_memory_record(connection&) { return {}; }

void rewind_memory(connection& connected) {
  memory_connection& conn = memory_of(connected);
  conn.end_of_file = false;
  conn.records_read = 0;
  conn.writing = false;
  drop_input(conn);
  conn.last_byte_was_lf = true;
  conn.next = 0;
}

// The records are in the text when their statement ends: nothing is held.
void keep_as_it_is(connection&) {}

const file_identity* no_file(const connection&) { return nullptr; }

unit_hint records_hint(const connection&) { return unit_hint::records; }

constexpr connection_operations memory_operations{
    .keeps_end_of_file_mark = true,
    .holds_one_line = false,
    .closes_on_request = true,
    .identity = no_file,
    .hint = records_hint,
    .refill = refill_memory,
    .prepare = prepare_memory,
    .put_record = put_memory_record,
    .place_record = place_memory_record,
    .rewind = rewind_memory,
    .flush = keep_as_it_is,
    .close = keep_as_it_is,
    .destroy = destroy_connection<memory_connection>,
};

}  // namespace

unit_name memory_unit_name(std::int32_t unit) {
  fixed_text<32> name;
  name.add("memory ");
  name.add_integer(unit);
  return unit_name({name.data(), name.size()});
}

stored_connection make_memory_connection(std::string_view name, const memory_text& text) {
  if (!text.contents || !text.append_record || !text.cut) raise(error_code::invalid_argument);
  stored_connection made = make_connection<memory_connection>(memory_operations);
  memory_connection& conn = memory_of(*made);
  give_buffer(conn, memory_buffer_size);
  conn.name = name;
  conn.text = text;
  conn.writing = true;  // so that the first write appends
  return made;
}

}  // namespace listio::detail
