// File connections: their buffer, reading blocks, writing records, the
// change between reading and writing, rewinding and closing.
#pragma once

#include "connection.h"

namespace listio::detail {

// Makes `conn` a connection to the opened file `handle`. A file that was
// just created starts in writing state.
void make_file_connection(connection& conn, native_handle handle, const file_identity& identity, bool created,
                          bool read_only);

// Whether a statement finds the file connection as preparing it would
// leave it: in the state of the statement (reading or writing), before the
// end of the file.
inline bool file_ready_for(const connection& conn, bool for_read) {
  return conn.is_file && !conn.end_of_file && conn.writing != for_read;
}

}  // namespace listio::detail
