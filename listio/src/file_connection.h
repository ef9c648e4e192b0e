// File connections: their buffer, reading blocks, writing records, the
// change between reading and writing, rewinding and closing.
#pragma once

#include "connection.h"
#include "storage.h"

namespace listio::detail {

// A connection named `name` to the opened file `handle`. A file that was
// just created starts in writing state. The handle stays the caller's to
// close when this raises.
stored_connection make_file_connection(storage_string name, native_handle handle,
                                       const file_identity& identity, bool created, bool read_only);

}  // namespace listio::detail
