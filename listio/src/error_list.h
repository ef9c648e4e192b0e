// Every run-time error of the library: its number, its name in the code and
// its message text. The one list is expanded into the enumeration and into
// the message table, so a number, its name and its text cannot drift apart.
#pragma once

#include <cstdint>
#include <string_view>

// E(number, name, message)
// clang-format off
#define LISTIO_ERRORS(E)                                                              \
  E(6100, integer_out_of_range, "integer value out of range")                         \
  E(6101, integer_bad_character, "invalid character in an integer value")             \
  E(6102, real_out_of_range, "real value out of range")                               \
  E(6103, real_bad_text, "invalid real value")                                        \
  E(6104, real_beyond_single, "real value too large for a 4-byte real")               \
  E(6207, item_mismatch, "edit descriptor does not match the item")                   \
  E(6302, integer_second_hash, "more than one # in an integer value")                 \
  E(6303, integer_bad_base, "base of an integer value outside 2 to 36")               \
  E(6314, unit_out_of_range, "unit number out of range")                              \
  E(6316, array_already_allocated, "array is already allocated")                      \
  E(6317, element_outside_array, "element outside the array, or the array is not allocated") \
  E(6403, console_rewind, "the console cannot be rewound")                            \
  E(6405, after_end_of_file, "statement after the end of the file")                   \
  E(6407, console_line_too_long, "console input line too long")                       \
  E(6412, invalid_argument, "invalid file name or argument")                          \
  E(6413, file_connected_elsewhere, "file is already connected to another unit")      \
  E(6414, open_access_denied, "access to the file denied")                            \
  E(6415, open_failed, "file cannot be opened")                                       \
  E(6416, no_such_file, "no such file or directory")                                  \
  E(6417, too_many_open_files, "too many open files")                                 \
  E(6418, too_many_units, "too many units connected")                                 \
  E(6419, unit_not_connected, "unit is not connected")                                \
  E(6421, write_access_denied, "writing the file denied")                             \
  E(6422, device_full, "no space left on the device")                                 \
  E(6423, write_failed, "writing the file failed")                                    \
  E(6424, seek_failed, "positioning the file failed")                                 \
  E(6425, close_failed, "closing the file failed")                                    \
  E(6450, statement_in_progress, "a statement began while another is in progress")    \
  E(6451, no_statement_begun, "an item or the end of a statement that was not begun") \
  E(6452, statement_of_another_thread, "a statement began while another thread's is in progress") \
  E(6453, run_inside_run, "the run was started inside the run")                      \
  E(6454, statement_not_ended, "a statement was begun and not ended")                \
  E(6500, read_failed, "reading input failed")                                        \
  E(6501, end_of_file, "end of file")                                                 \
  E(6502, repeat_count_zero, "repeat count is zero")                                  \
  E(6503, second_repeat_count, "second repeat count in one value")                    \
  E(6504, delimited_value, "character or complex value where a number is expected")   \
  E(6602, field_too_wide, "number does not fit in a record")                          \
  E(6700, no_memory, "no memory for the unit")                                        \
  E(6763, no_memory_for_temporary, "no memory for a temporary array")                 \
  E(6772, no_memory_for_array, "no memory for the array")                             \
  E(6980, format_no_width, "integer edit descriptor without a width")                 \
  E(6981, format_no_open, "format does not begin with (")                             \
  E(6982, format_no_real_width, "real edit descriptor without a width and digits")    \
  E(6983, format_count_before_item, "repeat count before an item that takes none")    \
  E(6986, format_too_deep, "groups in the format nested too deep")                    \
  E(6988, format_unclosed, "format ends before its closing )")                        \
  E(6989, format_unexpected, "unexpected character in the format")                    \
  E(6990, format_digits_exceed_width, "minimum digits larger than the field width")   \
  E(6991, format_number_too_large, "number in the format too large")                  \
  E(6992, format_unsupported, "edit descriptor not supported")                        \
  E(6993, format_no_descriptor, "format has no edit descriptor for the item")         \
  E(6994, format_zero_count, "repeat count of zero in the format")                   \
  E(6999, program_exception, "the program ended by an exception it did not handle")

// The floating-point faults share numbers with input errors, so they have
// an enumeration of their own; they are reported with the math kind.
#define LISTIO_MATH_ERRORS(E)                                                         \
  E(6101, invalid, "floating-point error: invalid")                                   \
  E(6103, divide_by_zero, "floating-point error: divide by zero")                     \
  E(6104, overflow, "floating-point error: overflow")
// clang-format on

namespace listio::detail {

#define LISTIO_ERROR_ENUM(number, name, text) name = (number),
enum class error_code : std::int32_t { none = 0, LISTIO_ERRORS(LISTIO_ERROR_ENUM) };
enum class math_fault : std::int32_t { LISTIO_MATH_ERRORS(LISTIO_ERROR_ENUM) };
#undef LISTIO_ERROR_ENUM

constexpr std::int32_t number_of(error_code code) { return static_cast<std::int32_t>(code); }
constexpr std::int32_t number_of(math_fault fault) { return static_cast<std::int32_t>(fault); }

// Whether `code` says that a value's text is no valid value of its item's
// type (what catch_value catches), as opposed to a failure of the file, the
// unit or the storage, or the end of the file.
constexpr bool is_value_error(error_code code) {
  switch (code) {
    case error_code::integer_out_of_range:
    case error_code::integer_bad_character:
    case error_code::real_out_of_range:
    case error_code::real_bad_text:
    case error_code::real_beyond_single:
    case error_code::integer_second_hash:
    case error_code::integer_bad_base:
    case error_code::repeat_count_zero:
    case error_code::second_repeat_count:
    case error_code::delimited_value: return true;
    default: return false;
  }
}

// The message text of an error reported by an I/O, storage or format
// statement; empty for a number the list does not hold.
std::string_view message_text(std::int32_t number);

// The message text of floating-point fault `number`; "floating-point error"
// for a number the list does not hold.
std::string_view math_message_text(std::int32_t number);

}  // namespace listio::detail
