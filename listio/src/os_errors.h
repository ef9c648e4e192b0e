// Which run-time error a failed system call is reported as.
#pragma once

#include "error_list.h"
#include "platform.h"

namespace listio::detail {

// Opening a file (after the read-only and write-only retries).
error_code open_error(os_error error);

// Whether an open was refused the access it asked for, which another access
// may be granted. An interruption is no refusal (the open is made again),
// nor is a failure such as an I/O fault or a lack of memory.
bool open_refused(os_error error);

// Writing a buffer or cutting a file.
error_code write_error(os_error error);

}  // namespace listio::detail
