#include "file_connection.h"

#include <cstring>

#include "condition.h"
#include "os_errors.h"

namespace listio::detail {
namespace {

struct file_connection : connection {
  native_handle handle = -1;
  file_offset offset = 0;  // of the handle in the file
  file_identity identity{};
  unsigned char* wpos = nullptr;    // next output byte in writing state
  held_output held;                 // the buffer's complete output records, for a signal
  bool read_only = false;           // opened for reading only: writing is refused
  bool created = false;             // the file did not exist: this run created it
  bool input_block_sought = false;  // the first read asked for the input block's buffer
};

file_connection& file_of(connection& conn) { return static_cast<file_connection&>(conn); }
const file_connection& file_of(const connection& conn) { return static_cast<const file_connection&>(conn); }

// Writes the first `length` bytes of the buffer; the `kept` bytes of a
// record begun after them move to its start, or are lost with a failure.
void write_block(file_connection& conn, std::size_t length, std::size_t kept = 0) {
  os_error error = hand_over(conn.held, length, kept);
  conn.wpos = conn.buffer.get();
  if (error != os_error::none) raise(write_error(error));
  conn.wpos += kept;
  conn.offset += static_cast<file_offset>(length);
}

// A full buffer goes up to its last record end, so that a signal leaves
// whole records in the file; one that holds no record end lies inside a
// record longer than the buffer and goes whole. Out of line, so that the
// copy into the buffer stays inline in the record's hand-over.
LISTIO_NOINLINE void write_full_block(file_connection& conn) {
  std::size_t complete = conn.held.complete.load(std::memory_order_relaxed);
  if (complete == 0) complete = file_buffer_size;
  write_block(conn, complete, file_buffer_size - complete);
}

// Writes the buffered output to the file and leaves writing state.
void write_out(file_connection& conn) {
  if (!conn.writing) return;
  conn.writing = false;
  auto length = static_cast<std::size_t>(conn.wpos - conn.buffer.get());
  drop_input(conn);
  if (length > 0) write_block(conn, length);
}

// Enters writing state at the position reading has reached, and cuts the
// file there: whatever follows is discarded, also when it arrived after the
// file was opened.
void start_writing(file_connection& conn) {
  file_offset unread = conn.supplied_lf ? 0 : conn.rend - conn.rpos;
  file_offset reached = conn.offset - unread;
  drop_input(conn);
  if (conn.read_only) raise(error_code::write_access_denied);
  if (conn.offset != reached) {
    if (restarting(&platform_calls::seek, conn.handle, reached) != os_error::none)
      raise(error_code::seek_failed);
    conn.offset = reached;
  }
  if (conn.identity.regular) {
    if (os_error error = restarting(&platform_calls::truncate, conn.handle, reached); error != os_error::none)
      raise(write_error(error));
  }
  conn.writing = true;
  conn.wpos = conn.buffer.get();
}

// The first read moves the unit to a buffer that holds a whole input block.
// The buffer holds no input then, and no output (a read statement has
// written it out), so nothing points into the one released. Without storage
// for it the smaller buffer serves, the data coming in more reads.
void seek_input_block(file_connection& conn) {
  conn.input_block_sought = true;
  void* larger = obtain_storage(file_input_block_size + sentinel_room + search_reach);
  if (!larger) return;
  conn.buffer.reset(static_cast<unsigned char*>(larger));
  conn.capacity = file_input_block_size;
  conn.held.bytes = reinterpret_cast<char*>(conn.buffer.get());
  drop_input(conn);
}

std::size_t refill_file(connection& connected) {
  file_connection& conn = file_of(connected);
  if (conn.supplied_lf) return 0;
  if (!conn.input_block_sought) seek_input_block(conn);
  std::size_t n = 0;
  if (read_retrying(conn.handle, conn.buffer.get(), conn.capacity, &n) != os_error::none)
    raise(error_code::read_failed);
  conn.offset += static_cast<file_offset>(n);
  return n;
}

void prepare_file(connection& connected, bool for_read) {
  file_connection& conn = file_of(connected);
  if (conn.end_of_file) raise(error_code::after_end_of_file);
  if (for_read)
    write_out(conn);
  else if (!conn.writing)
    start_writing(conn);
}

void put_bytes(file_connection& conn, const char* bytes, std::size_t count) {
  unsigned char* end = conn.buffer.get() + file_buffer_size;
  while (count > 0) {
    auto room = static_cast<std::size_t>(end - conn.wpos);
    std::size_t n = count < room ? count : room;
    std::memcpy(conn.wpos, bytes, n);
    conn.wpos += n;
    bytes += n;
    count -= n;
    if (conn.wpos == end) write_full_block(conn);
  }
}

record_room put_file_record(void* destination, const char* bytes, std::size_t length) {
  file_connection& conn = file_of(*static_cast<connection*>(destination));
  put_bytes(conn, bytes, length);
  put_bytes(conn, "\r\n", 2);
  mark_record_end(conn.held, static_cast<std::size_t>(conn.wpos - conn.buffer.get()));
  return {};
}

record_room place_file_record(connection&) { return {}; }

void rewind_file(connection& connected) {
  file_connection& conn = file_of(connected);
  conn.end_of_file = false;
  conn.records_read = 0;
  write_out(conn);
  drop_input(conn);
  conn.last_byte_was_lf = true;
  if (restarting(&platform_calls::seek, conn.handle, 0) != os_error::none) raise(error_code::seek_failed);
  conn.offset = 0;
}

// Writing goes on after the records handed over: the file is cut only at
// the change from reading to writing.
void flush_file(connection& connected) {
  file_connection& conn = file_of(connected);
  if (!conn.writing) return;
  auto length = static_cast<std::size_t>(conn.wpos - conn.buffer.get());
  if (length > 0) write_block(conn, length);
}

void close_file(connection& connected) {
  file_connection& conn = file_of(connected);
  try {
    write_out(conn);
  } catch (...) {
    forget_held_output(conn.held);
    close_handle(conn.handle);  // the write failure is the one reported
    conn.handle = -1;
    throw;
  }
  forget_held_output(conn.held);
  native_handle handle = conn.handle;
  conn.handle = -1;
  if (close_handle(handle) != os_error::none) raise(error_code::close_failed);
}

// A connection destroyed before its close (made for an open that a failure
// of the replaced connection's close then ended) releases its handle, and
// no signal hands its buffer over any more.
void destroy_file(connection* connected) noexcept {
  file_connection& conn = file_of(*connected);
  if (conn.handle != -1) {
    forget_held_output(conn.held);
    close_handle(conn.handle);
  }
  destroy_connection<file_connection>(connected);
}

const file_identity* file_identity_of(const connection& conn) { return &file_of(conn).identity; }

unit_hint file_hint(const connection& conn) {
  return file_of(conn).created ? unit_hint::created_file : unit_hint::records;
}

constexpr connection_operations file_operations{
    .keeps_end_of_file_mark = true,
    .holds_one_line = false,
    .closes_on_request = true,
    .identity = file_identity_of,
    .hint = file_hint,
    .refill = refill_file,
    .prepare = prepare_file,
    .put_record = put_file_record,
    .place_record = place_file_record,
    .rewind = rewind_file,
    .flush = flush_file,
    .close = close_file,
    .destroy = destroy_file,
};

}  // namespace

stored_connection make_file_connection(storage_string name, native_handle handle,
                                       const file_identity& identity, bool created, bool read_only) {
  stored_connection made = make_connection<file_connection>(file_operations);
  file_connection& conn = file_of(*made);
  give_buffer(conn, file_buffer_size);
  conn.name = std::move(name);
  conn.handle = handle;
  conn.identity = identity;
  conn.read_only = read_only;
  conn.writing = created;
  conn.created = created;
  conn.wpos = conn.buffer.get();
  conn.held.handle = handle;
  conn.held.bytes = reinterpret_cast<char*>(conn.buffer.get());
  keep_held_output(conn.held);
  return made;
}

}  // namespace listio::detail
