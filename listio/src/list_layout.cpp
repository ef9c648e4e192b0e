#include "list_layout.h"

#include "condition.h"
#include "number_text.h"

namespace listio::detail {
namespace {

constexpr int record_columns = 79;
constexpr int integer_field = 11;
constexpr int real_field = 15;

// A number's text is built in a block of this size, and its blanks and text
// are stored as whole blocks: fixed-size copies, without a call.
constexpr std::size_t number_block = 16;
constexpr std::size_t blank_block = 32;
constexpr char blanks[blank_block + 1] = "                                ";
static_assert(integer_text_capacity <= static_cast<int>(number_block) &&
              real_text_capacity <= static_cast<int>(number_block));

}  // namespace

void list_layout::start() {
  pending_ = 1;
  left_ = record_columns;
  number_separator_ = false;
}

void list_layout::text(record_output& out, std::string_view characters) {
  if (pending_ != 1) pending_ = 0;
  if (characters.empty()) return;
  for (;;) {
    auto remaining = static_cast<int>(characters.size());
    if (left_ > remaining) {
      place(out, characters.data(), characters.size());
      left_ -= remaining;
      break;
    }
    place(out, characters.data(), static_cast<std::size_t>(left_));  // split at the end of the record
    characters.remove_prefix(static_cast<std::size_t>(left_));
    end_record(out);
    left_ = record_columns;
    pending_ = 1;
    if (characters.empty()) break;
  }
  number_separator_ = false;
}

void list_layout::integer(record_output& out, std::int32_t value) {
  char digits[number_block];
  number(out, digits, integer_text(value, digits), integer_field);
}

void list_layout::real(record_output& out, float value) {
  char digits[number_block];
  number(out, digits, real_text(value, digits), real_field);
}

void list_layout::number(record_output& out, const char* digits, int length, int field) {
  bool after_number = number_separator_;
  if (after_number) ++field;
  number_separator_ = true;
  if (field >= record_columns) raise(error_code::field_too_wide);
  pending_ += field - length;
  if (left_ <= field) {
    // The next record starts with the number's field. After a number the
    // separator blank becomes that record's leading blank; after a text
    // there is none, so the record gets its own: a continued line looks
    // like a first line, and a number filling its field keeps its first
    // character out of the console's line control.
    int kept = pending_ + (after_number ? 0 : 1);
    pending_ = 0;
    end_record(out);
    left_ = record_columns;
    pending_ = kept;
  }
  place_number(out, digits, static_cast<std::size_t>(length));
  left_ -= field;
}

void list_layout::finish(record_output& out) { end_record(out); }

void list_layout::place(record_output& out, const char* characters, std::size_t length) {
  auto pending = static_cast<std::size_t>(pending_);
  char* at = nullptr;
  if (pending <= blank_block) {
    at = out.room_with_slack(pending + length, blank_block);
    std::memcpy(at, blanks, blank_block);  // a whole block of blanks, without a call
  } else {
    at = out.room(pending + length);
    std::memset(at, ' ', pending);
  }
  std::memcpy(at + pending, characters, length);
  pending_ = 0;
}

// `digits` holds a whole number block.
void list_layout::place_number(record_output& out, const char* digits, std::size_t length) {
  auto pending = static_cast<std::size_t>(pending_);
  if (pending > blank_block) return place(out, digits, length);
  char* at = out.room_with_slack(pending + length, blank_block + number_block);
  std::memcpy(at, blanks, blank_block);
  std::memcpy(at + pending, digits, number_block);
  pending_ = 0;
}

void list_layout::end_record(record_output& out) {
  if (out.size() == 0) out.put_blanks(1);
  out.end_record();
}

}  // namespace listio::detail
