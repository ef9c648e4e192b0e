// The POSIX platform's reading of errno.
#pragma once

#include "platform.h"

namespace listio::detail {

// The class of failure that an errno value stands for.
os_error from_errno(int error);

}  // namespace listio::detail
