#include "file_connection.h"

#include <cstring>

#include "condition.h"
#include "os_errors.h"

namespace listio::detail {
namespace {

void write_block(connection& unit, const unsigned char* bytes, std::size_t length) {
  if (os_error error = write_fully(unit.handle, bytes, length); error != os_error::none)
    raise(write_error(error));
  unit.offset += static_cast<file_offset>(length);
}

// Writes the buffered output to the file and leaves writing state.
void write_out(connection& unit) {
  if (!unit.writing) return;
  unit.writing = false;
  auto length = static_cast<std::size_t>(unit.wpos - unit.buffer.get());
  unit.wpos = unit.buffer.get();
  drop_input(unit);
  if (length > 0) write_block(unit, unit.buffer.get(), length);
}

// Enters writing state at the position reading has reached, and cuts the
// file there: whatever follows is discarded, also when it arrived after the
// file was opened.
void start_writing(connection& unit) {
  file_offset unread = unit.supplied_lf ? 0 : unit.rend - unit.rpos;
  file_offset reached = unit.offset - unread;
  drop_input(unit);
  if (unit.read_only) raise(error_code::write_access_denied);
  if (unit.offset != reached) {
    if (platform().seek(unit.handle, reached) != os_error::none) raise(error_code::seek_failed);
    unit.offset = reached;
  }
  if (unit.identity.regular) {
    if (os_error error = platform().truncate(unit.handle, reached); error != os_error::none)
      raise(write_error(error));
  }
  unit.writing = true;
  unit.wpos = unit.buffer.get();
}

std::size_t refill_file(connection& unit) {
  if (unit.supplied_lf) return 0;
  std::size_t n = 0;
  if (read_retrying(unit.handle, unit.buffer.get(), unit.capacity, &n) != os_error::none)
    raise(error_code::read_failed);
  unit.offset += static_cast<file_offset>(n);
  return n;
}

void prepare_file(connection& unit, bool for_read) {
  if (unit.end_of_file) raise(error_code::after_end_of_file);
  if (for_read)
    write_out(unit);
  else if (!unit.writing)
    start_writing(unit);
}

void put_bytes(connection& unit, const char* bytes, std::size_t count) {
  unsigned char* end = unit.buffer.get() + unit.capacity;
  while (count > 0) {
    auto room = static_cast<std::size_t>(end - unit.wpos);
    std::size_t n = count < room ? count : room;
    std::memcpy(unit.wpos, bytes, n);
    unit.wpos += n;
    bytes += n;
    count -= n;
    if (unit.wpos == end) {
      unit.wpos = unit.buffer.get();
      write_block(unit, unit.buffer.get(), unit.capacity);
    }
  }
}

void put_file_record(connection& unit, const char* bytes, std::size_t length) {
  put_bytes(unit, bytes, length);
  put_bytes(unit, "\r\n", 2);
}

void rewind_file(connection& unit) {
  unit.end_of_file = false;
  unit.records_read = 0;
  write_out(unit);
  drop_input(unit);
  unit.last_byte_was_lf = true;
  if (platform().seek(unit.handle, 0) != os_error::none) raise(error_code::seek_failed);
  unit.offset = 0;
}

void close_file(connection& unit) {
  try {
    write_out(unit);
  } catch (...) {
    platform().close(unit.handle);  // the write failure is the one reported
    unit.handle = -1;
    throw;
  }
  native_handle handle = unit.handle;
  unit.handle = -1;
  if (platform().close(handle) != os_error::none) raise(error_code::close_failed);
}

constexpr connection_operations file_operations{refill_file, prepare_file, put_file_record, rewind_file,
                                                close_file};

}  // namespace

void make_file_connection(connection& unit, native_handle handle, const file_identity& identity, bool created,
                          bool read_only) {
  unit.operations = &file_operations;
  unit.handle = handle;
  unit.identity = identity;
  unit.is_file = true;
  unit.read_only = read_only;
  unit.writing = created;
  unit.created = created;
  give_buffer(unit, file_buffer_size);
}

}  // namespace listio::detail
