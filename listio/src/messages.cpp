// The message text of every run-time error number.
#include <algorithm>
#include <iterator>

#include "errors.h"

namespace listio::detail {
namespace {

// One row of the table below, which message_text searches by number. It stays a plain aggregate of
// constant-expression members so that the whole table can be built at compile time from braced
// pairs.
struct message {
  // The search key: rows must ascend by it, and of two rows with the same number only the first
  // would be found.
  int number;
  // Points to a string literal, so the view message_text returns stays valid for the whole run and
  // the caller frees nothing.
  const char* text;
};

// Sorted by number.
constexpr message messages[] = {
    {6100, "integer value out of range"},
    {6101, "invalid character in an integer value"},
    {6102, "real value out of range"},
    {6103, "invalid real value"},
    {6104, "real value too large for a 4-byte real"},
    {6207, "edit descriptor does not match the item"},
    {6302, "more than one # in an integer value"},
    {6303, "base of an integer value outside 2 to 36"},
    {6314, "unit number out of range"},
    {6316, "array is already allocated"},
    {6403, "the console cannot be rewound"},
    {6405, "statement after the end of the file"},
    {6407, "console input line too long"},
    {6412, "invalid file name or argument"},
    {6413, "file is already connected to another unit"},
    {6414, "access to the file denied"},
    {6415, "file cannot be opened"},
    {6416, "no such file or directory"},
    {6417, "too many open files"},
    {6418, "too many units connected"},
    {6419, "unit is not connected"},
    {6421, "writing the file denied"},
    {6422, "no space left on the device"},
    {6423, "writing the file failed"},
    {6424, "positioning the file failed"},
    {6425, "closing the file failed"},
    {6500, "reading input failed"},
    {6501, "end of file"},
    {6502, "repeat count is zero"},
    {6503, "second repeat count in one value"},
    {6504, "character or complex value where a number is expected"},
    {6602, "number does not fit in a record"},
    {6700, "no memory for the unit"},
    {6763, "no memory for a temporary array"},
    {6772, "no memory for the array"},
    {6980, "integer edit descriptor without a width"},
    {6981, "format does not begin with ("},
    {6983, "repeat count before an item that takes none"},
    {6986, "groups in the format nested too deep"},
    {6988, "format ends before its closing )"},
    {6989, "unexpected character in the format"},
    {6990, "minimum digits larger than the field width"},
    {6991, "number in the format too large"},
    {6992, "edit descriptor not supported"},
    {6993, "format has no edit descriptor for the item"},
    {6994, "repeat count of zero in the format"},
};

}  // namespace

// Accepts any number: one without a row gets the general text instead of a failure.
std::string_view message_text(int number) {
  // Binary search for the first row whose number is not below the wanted one; a row out of order
  // could make it miss entries that exist.
  auto found = std::lower_bound(std::begin(messages), std::end(messages), number,
                                [](const message& m, int n) { return m.number < n; });
  // The search may stop at a neighbour: 6315 lands on the row of 6316, and 7000 on the end, which
  // must be ruled out before the row is read.
  if (found != std::end(messages) && found->number == number) return found->text;
  return "run-time error";
}

}  // namespace listio::detail
