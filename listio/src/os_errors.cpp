/*
 * Maps the platform's failure classes onto the library's error codes by plain switches that keep
 * no state.
 */
#include "os_errors.h"

namespace listio::detail {

// Call it only after a failure: even none falls to the default and becomes open_failed, as
// directory does.
error_code open_error(os_error error) {
  switch (error) {
    case os_error::access_denied:
    case os_error::locked: return error_code::open_access_denied;
    case os_error::not_found: return error_code::no_such_file;
    case os_error::too_many_files: return error_code::too_many_open_files;
    case os_error::invalid_name: return error_code::invalid_argument;
    case os_error::no_memory: return error_code::no_memory;
    default: return error_code::open_failed;
  }
}

// A directory counts because POSIX refuses it for writing yet may open it read-only.
bool open_refused(os_error error) { return error == os_error::access_denied || error == os_error::directory; }

// A broken_pipe takes the default, write_failed.
error_code write_error(os_error error) {
  switch (error) {
    case os_error::access_denied:
    case os_error::locked: return error_code::write_access_denied;
    case os_error::no_space: return error_code::device_full;
    default: return error_code::write_failed;
  }
}

}  // namespace listio::detail
