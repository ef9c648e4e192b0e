// File connections: their buffer, reading blocks, writing records, the
// change between reading and writing, rewinding and closing.
#pragma once

#include "connection.h"

namespace listio::detail {

// Makes `conn` a connection to the opened file `handle`. A file that was
// just created starts in writing state.
void make_file_connection(connection& conn, native_handle handle, const file_identity& identity, bool created,
                          bool read_only);

}  // namespace listio::detail
