// Output records on file connections, and the transitions between reading
// and writing a file.
#pragma once

#include <cstddef>

#include "connection.h"

namespace listio::detail {

// Puts a record and its CR LF into the unit's buffer, writing full blocks out.
void put_file_record(connection& unit, const char* bytes, std::size_t length);

// Writes buffered output to the file and leaves writing state.
void write_out(connection& unit);

// Enters writing state at the position reading has reached, cutting the
// file there when it extends further.
void start_writing(connection& unit);

// Back to the first record: the end-of-file mark is cleared, output written out.
void rewind_file(connection& unit);

// Maps a failed write or cut to its run-time error number.
int write_error_number(int error);

}  // namespace listio::detail
