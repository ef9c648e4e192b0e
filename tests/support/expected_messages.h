// The run-time error reports the library must write, byte for byte.
//
// The table is kept by hand, apart from the library: a number that moves or
// a text that changes wording must fail a test. Each line gives the
// condition the number stands for.
#pragma once

#include <string>
#include <string_view>

namespace support {

struct expected_message {
  int number;
  std::string_view text;
};

// Reported with the letter F.
inline constexpr expected_message expected_messages[] = {
    // Integer and real values of list-directed input.
    {6100, "integer value out of range"},                             // magnitude above 2147483647
    {6101, "invalid character in an integer value"},                  // 1.5, abc, a digit beyond the base
    {6102, "real value out of range"},                                // beyond the double range: 1e400
    {6103, "invalid real value"},                                     // 1.5abc, 1e, a lone point
    {6104, "real value too large for a 4-byte real"},                 // beyond the single range: 1e39
    {6302, "more than one # in an integer value"},                    // 16#1#2
    {6303, "base of an integer value outside 2 to 36"},               // 37#1
    {6502, "repeat count is zero"},                                   // 0*5
    {6503, "second repeat count in one value"},                       // 2*3*4
    {6504, "character or complex value where a number is expected"},  // 'a', (1,2)
    {6602, "number does not fit in a record"},  // a list-directed field wider than a record
    // Units and files.
    {6314, "unit number out of range"},  // outside -32767..32767
    {6403, "the console cannot be rewound"},
    {6405, "statement after the end of the file"},  // the end-of-file mark is set
    {6407, "console input line too long"},          // more than 130 characters on a terminal
    {6412, "invalid file name or argument"},
    {6413, "file is already connected to another unit"},
    {6414, "access to the file denied"},  // after the read-only and write-only retries
    {6415, "file cannot be opened"},      // any other failure of the open
    {6416, "no such file or directory"},
    {6417, "too many open files"},
    {6418, "too many units connected"},     // a 62nd connection
    {6419, "unit is not connected"},        // a statement on a unit never connected
    {6421, "writing the file denied"},      // writing or cutting refused
    {6422, "no space left on the device"},  // writing or cutting: device full
    {6423, "writing the file failed"},      // any other write failure
    {6424, "positioning the file failed"},
    {6425, "closing the file failed"},
    // The statement protocol misused.
    {6450, "a statement began while another is in progress"},  // a begin before the end call
    {6451, "an item or the end of a statement that was not begun"},
    {6452, "a statement began while another thread's is in progress"},
    {6453, "the run was started inside the run"},
    {6454, "a statement was begun and not ended"},  // the run ended inside a statement
    {6500, "reading input failed"},
    {6501, "end of file"},
    {6700, "no memory for the unit"},
    // Arrays and temporaries (reported without a unit).
    {6316, "array is already allocated"},
    {6317, "element outside the array, or the array is not allocated"},  // element 4 of a list of 3
    {6763, "no memory for a temporary array"},
    {6772, "no memory for the array"},
    // Formats, raised when the running format reaches the fault.
    {6207, "edit descriptor does not match the item"},  // a real item meets I, a text F
    {6980, "integer edit descriptor without a width"},  // I alone
    {6981, "format does not begin with ("},
    {6982, "real edit descriptor without a width and digits"},  // F8, E10, E10.0
    {6983, "repeat count before an item that takes none"},      // 3'a'
    {6986, "groups in the format nested too deep"},             // more than 16 inner groups
    {6988, "format ends before its closing )"},                 // also an open literal
    {6989, "unexpected character in the format"},               // a stray comma or character
    {6990, "minimum digits larger than the field width"},       // I2.3
    {6991, "number in the format too large"},                   // beyond 32 bits
    {6992, "edit descriptor not supported"},                    // G, D, L, T and the other descriptors
    {6993, "format has no edit descriptor for the item"},       // items and no I, F, E or A
    {6994, "repeat count of zero in the format"},               // 0I4
};

// Floating-point faults: the letter M and the math context.
inline constexpr expected_message expected_math_messages[] = {
    {6101, "floating-point error: invalid"},
    {6103, "floating-point error: divide by zero"},
    {6104, "floating-point error: overflow"},
};

// The text for `number`, or a text naming the number as missing from the
// table (so that the comparison fails legibly).
std::string message(int number);
std::string math_message(int number);

// "\r\nrun-time error F6501: READ(niz.dat)\r\n- end of file\r\n": an error
// of a statement on a unit; `statement` is READ, WRITE, OPEN, REWIND or
// CLOSE, `unit` the connection's name ("CON" for the console, empty for a
// unit number alone).
std::string unit_report(int number, std::string_view statement, std::string_view unit);

// "\r\nrun-time error F6772\r\n- no memory for the array\r\n".
std::string general_report(int number);

// "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n".
std::string math_report(int number);

// The number of reports in the bytes of standard error.
int count_reports(std::string_view err);

}  // namespace support
