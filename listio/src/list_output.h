// Layout of a list-directed write statement into records.
#pragma once

#include "record_output.h"
#include "write_items.h"

namespace listio::detail {

// Every record begins with a blank and holds at most 79 further columns;
// numbers are right-justified in fields of fixed width and never split.
void lay_out_list(const item_list& items, record_output& out);

}  // namespace listio::detail
