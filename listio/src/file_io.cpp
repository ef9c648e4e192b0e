/*
 * Moves file data between the system and a unit's single buffer, and switches that buffer between
 * reading and writing. unit.position is the next byte to take while reading but the number of
 * bytes filled while writing, and unit.writing tells which holds. file_offset and file_size mirror
 * the file, which lets move_to skip a seek and start_writing skip a cut. Errors are raised with
 * the kind last given to set_error_context.
 */
#include "file_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console.h"
#include "errors.h"
#include "platform.h"

namespace listio::detail {
namespace {

[[noreturn]] void raise_system(int number) { raise_error(number, current_kind()); }

void write_block(connection& unit, const unsigned char* bytes, std::size_t length) {
  if (int error = write_fully(unit.handle, bytes, length)) raise_system(write_error_number(error));
  unit.file_offset += static_cast<std::int64_t>(length);
  if (unit.file_offset > unit.file_size) unit.file_size = unit.file_offset;
}

void move_to(connection& unit, std::int64_t offset) {
  if (unit.file_offset == offset) return;
  if (platform().seek(unit.handle, static_cast<off_t>(offset), SEEK_SET) < 0) raise_system(6424);
  unit.file_offset = offset;
}

// The input buffer is exhausted: read the next block of the file.
int refill_file(connection& unit) {
  if (unit.supplied_lf) return 0;
  ssize_t n;
  do {
    n = platform().read(unit.handle, unit.buffer.get(), static_cast<std::size_t>(unit.capacity));
  } while (n < 0 && errno == EINTR);
  if (n < 0) raise_system(6500);
  unit.position = 0;
  unit.end = static_cast<int>(n);
  unit.file_offset += n;
  // Reading beyond the known size means the file has grown; start_writing needs the new size to
  // see that there is something to cut.
  if (unit.file_offset > unit.file_size) unit.file_size = unit.file_offset;
  return static_cast<int>(n);
}

}  // namespace

int write_error_number(int error) {
  if (error == EACCES || error == EPERM || error == EAGAIN) return 6421;
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return 6422;
  return 6423;
}

// Called when the buffer is used up. A file holding "ab" without a line end yields a, b, then a
// supplied line feed, and only the call after that raises 6501.
int refill_and_take(connection& unit) {
  bool console = unit.kind == connection_kind::console;
  int n = console ? refill_console(unit) : refill_file(unit);
  if (n > 0) {
    unit.supplied_lf = false;
    unit.last_byte_was_lf = unit.buffer[n - 1] == '\n';
    return unit.buffer[unit.position++];
  }
  // The end of the data also ends a last record that has no line end.
  if (!unit.last_byte_was_lf) {
    unit.buffer[0] = '\n';
    unit.position = 1;
    unit.end = 1;
    unit.supplied_lf = true;
    unit.last_byte_was_lf = true;
    return '\n';
  }
  drop_input(unit);
  // Only a file keeps the mark.
  if (!console) unit.end_of_file = true;
  raise_error(6501, current_kind());
}

void record_advance(connection& unit) {
  if (unit.reads_terminal) {
    // A terminal holds one line at a time: drop it, or the next one when
    // nothing of it has arrived yet.
    if (unit.end == 0) take_byte(unit);
    drop_input(unit);
    return;
  }
  for (;;) {
    if (unit.position >= unit.end) {
      // The byte taken is already consumed and the search below starts after it, so it has to be
      // tested here.
      if (take_byte(unit) == '\n') return;
    }
    const void* at = std::memchr(unit.buffer.get() + unit.position, '\n',
                                 static_cast<std::size_t>(unit.end - unit.position));
    if (at) {
      unit.position = static_cast<int>(static_cast<const unsigned char*>(at) - unit.buffer.get()) + 1;
      return;
    }
    unit.position = unit.end;
  }
}

void put_file_record(connection& unit, const char* bytes, std::size_t length) {
  static constexpr char line_end[] = {'\r', '\n'};
  auto put = [&unit](const char* from, std::size_t count) {
    while (count > 0) {
      std::size_t room = static_cast<std::size_t>(unit.capacity - unit.position);
      std::size_t n = count < room ? count : room;
      std::memcpy(unit.buffer.get() + unit.position, from, n);
      unit.position += static_cast<int>(n);
      from += n;
      count -= n;
      if (unit.position == unit.capacity) {
        // Emptied before the write, so that after a failure write_out does not send the same block
        // again.
        unit.position = 0;
        write_block(unit, unit.buffer.get(), static_cast<std::size_t>(unit.capacity));
      }
    }
  };
  put(bytes, length);
  put(line_end, 2);
}

void write_out(connection& unit) {
  if (!unit.writing) return;
  unit.writing = false;
  std::size_t length = static_cast<std::size_t>(unit.position);
  unit.position = 0;
  unit.end = 0;
  if (length > 0) write_block(unit, unit.buffer.get(), length);
}

void start_writing(connection& unit) {
  // With file_offset 4096, end 4096 and position 100, 3996 bytes are unread and writing starts at
  // 100. This must be worked out before the input is dropped.
  std::int64_t unread = unit.supplied_lf ? 0 : unit.end - unit.position;
  std::int64_t reached = unit.file_offset - unread;
  drop_input(unit);
  move_to(unit, reached);
  if (unit.file_size > reached) {
    if (platform().truncate(unit.handle, static_cast<off_t>(reached)) < 0) raise_system(write_error_number(errno));
    unit.file_size = reached;
  }
  // Set only once the seek and the cut have succeeded, so a failure does not leave the unit in
  // writing state.
  unit.writing = true;
  unit.position = 0;
}

void rewind_file(connection& unit) {
  unit.end_of_file = false;
  write_out(unit);
  drop_input(unit);
  // Nothing has been read since the start, so an empty file must end at once rather than supply a
  // line end.
  unit.last_byte_was_lf = true;
  if (platform().seek(unit.handle, 0, SEEK_SET) < 0) raise_system(6424);
  unit.file_offset = 0;
}

}  // namespace listio::detail

