// Layout of a list-directed write statement into records, item by item.
#pragma once

#include <cstdint>
#include <string_view>

#include "record_output.h"

namespace listio::detail {

// Every record begins with a blank and holds at most 79 further columns;
// numbers are right-justified in fields of fixed width and never split.
class list_layout {
 public:
  void start();
  void text(record_output& out, std::string_view characters);
  void integer(record_output& out, std::int32_t value);
  void real(record_output& out, float value);
  // Ends the statement's last record.
  void finish(record_output& out);

 private:
  void number(record_output& out, const char* digits, int length, int field);
  void place(record_output& out, const char* characters, std::size_t length);
  void place_number(record_output& out, const char* digits, std::size_t length);
  void end_record(record_output& out);

  int pending_ = 1;  // blanks still to place; the 1 is the record's leading blank
  int left_ = 0;     // columns left in the record
  bool number_separator_ = false;
};

}  // namespace listio::detail
