#include "list_layout.h"

#include "condition.h"

namespace listio::detail {

void list_layout::start() {
  pending_ = 1;
  left_ = record_columns;
  number_separator_ = false;
}

// A text that reaches the end of the record is split there.
void list_layout::split_text(record_output& out, std::string_view characters) {
  for (;;) {
    auto remaining = static_cast<int>(characters.size());
    if (left_ > remaining) {
      place(out, characters.data(), characters.size());
      left_ -= remaining;
      break;
    }
    place(out, characters.data(), static_cast<std::size_t>(left_));
    characters.remove_prefix(static_cast<std::size_t>(left_));
    end_record(out);
    left_ = record_columns;
    pending_ = 1;
    if (characters.empty()) break;
  }
  number_separator_ = false;
}

// A real that starts the next record, or one that is not finite.
void list_layout::general_real(record_output& out, float value) {
  char text[number_text_block];
  number(out, text, real_text(value, text), real_field);
}

// Places the blanks before a number that fits the record; returns where its
// text goes.
char* list_layout::start_field(record_output& out, int field, int length) {
  const auto blanks = static_cast<std::size_t>(pending_ + field - length);
  char* at = out.list_end();
  put_blank_block(at);
  out.advance(blanks);
  pending_ = 0;
  left_ -= field;
  number_separator_ = true;
  return at + blanks;
}

// A number placed by the general path: it may start the next record.
void list_layout::number(record_output& out, const char* digits, int length, int field) {
  bool after_number = number_separator_;
  if (after_number) ++field;
  if (field >= record_columns) raise(error_code::field_too_wide);
  if (left_ > field) {
    std::memcpy(start_field(out, field, length), digits, static_cast<std::size_t>(length));
    out.advance(static_cast<std::size_t>(length));
    return;
  }
  // The next record starts with the number's field. After a number the
  // separator blank becomes that record's leading blank; after a text
  // there is none, so the record gets its own: a continued line looks
  // like a first line, and a number filling its field keeps its first
  // character out of the console's line control.
  int kept = pending_ + field - length + (after_number ? 0 : 1);
  pending_ = 0;
  end_record(out);
  pending_ = kept;
  place(out, digits, static_cast<std::size_t>(length));
  left_ = record_columns - field;
  number_separator_ = true;
}

void list_layout::finish(record_output& out) { end_record(out); }

void list_layout::place(record_output& out, const char* characters, std::size_t length) {
  auto pending = static_cast<std::size_t>(pending_);
  char* at = out.room(pending + length);
  std::memset(at, ' ', pending);
  std::memcpy(at + pending, characters, length);
  pending_ = 0;
}

void list_layout::end_record(record_output& out) {
  if (out.size() == 0) out.put_blanks(1);
  out.end_record();
}

}  // namespace listio::detail
