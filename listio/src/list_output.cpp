#include "list_output.h"

#include "errors.h"
#include "number_text.h"

namespace listio::detail {
namespace {

constexpr int record_columns = 79;
constexpr int integer_field = 11;
constexpr int real_field = 15;

class list_layout {
 public:
  explicit list_layout(record_output& out) : out_(out) {}

  void text(std::string_view characters) {
    if (pending_ != 1) pending_ = 0;
    if (characters.empty()) return;
    for (;;) {
      int remaining = static_cast<int>(characters.size());
      if (left_ > remaining) {
        place(characters.data(), remaining);
        left_ -= remaining;
        break;
      }
      place(characters.data(), left_);  // split at the end of the record
      characters.remove_prefix(static_cast<std::size_t>(left_));
      end_record();
      left_ = record_columns;
      pending_ = 1;
      if (characters.empty()) break;
    }
    number_separator_ = false;
  }

  void number(const char* digits, int length, int field) {
    bool after_number = number_separator_;
    if (after_number) ++field;
    number_separator_ = true;
    if (field >= record_columns) raise_error(6602, statement_kind::write);
    pending_ += field - length;
    if (left_ <= field) {
      // The next record starts with the number's field. After a number the
      // separator blank becomes that record's leading blank; after a text
      // there is none, so the record gets its own: a continued line looks
      // like a first line, and a number filling its field keeps its first
      // character out of the console's line control.
      int kept = pending_ + (after_number ? 0 : 1);
      pending_ = 0;
      end_record();
      left_ = record_columns;
      pending_ = kept;
    }
    place(digits, length);
    left_ -= field;
  }

  void end_record() {
    if (out_.size() == 0) out_.put_blanks(1);
    out_.end_record();
  }

 private:
  void place(const char* characters, int length) {
    out_.put_blanks(static_cast<std::size_t>(pending_));
    pending_ = 0;
    out_.put(characters, static_cast<std::size_t>(length));
  }

  record_output& out_;
  int pending_ = 1;  // the record's leading blank
  int left_ = record_columns;
  bool number_separator_ = false;
};

}  // namespace

void lay_out_list(const item_list& items, record_output& out) {
  list_layout layout(out);
  char digits[real_text_capacity];
  for (std::size_t i = 0; i < items.size(); ++i) {
    switch (items.tag(i)) {
      case item_tag::text:
        layout.text(items.text(i));
        break;
      case item_tag::integer:
        layout.number(digits, integer_text(items.integer(i), digits), integer_field);
        break;
      case item_tag::real:
        layout.number(digits, real_text(items.real(i), digits), real_field);
        break;
    }
  }
  layout.end_record();
}

}  // namespace listio::detail
