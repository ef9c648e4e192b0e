// A formatted report of reals: measurements.dat holds three values a
// record. Each record's values, their sum and their mean are laid out with
// F and E descriptors, once into report.txt and once into a string kept in
// memory, which the program then shows on the console a record at a time.
// 98765.4 does not fit F9.4: its field is asterisks.
//
//   real_report       reads measurements.dat, writes report.txt
#include <cstdint>
#include <string>

#include "listio/statements.h"

namespace {

using listio::default_output_unit;

// One line of the report: the values under F9.4, their sum under F10.3
// and their mean under E11.3, with a blank first column (line control on
// the console, a blank in a file).
constexpr std::string_view line_format = "(1X,3F9.4,F10.3,E11.3)";
constexpr std::string_view heading_format = "(1X,A27,A10,A11)";

void report_to(std::int32_t unit, const float (&values)[3]) {
  const float sum = values[0] + values[1] + values[2];
  listio::write_formatted(unit, line_format, values[0], values[1], values[2], sum, sum / 3.0f);
}

int real_report() {
  listio::open(10, "measurements.dat");
  listio::open(20, "report.txt");
  std::string kept;
  listio::open_memory(30, kept);
  for (const std::int32_t unit : {20, 30})
    listio::write_formatted(unit, heading_format, "values", "sum", "mean");
  float values[3] = {};
  while (listio::read(10, listio::catch_end, values[0], values[1], values[2]) == 0)
    for (const std::int32_t unit : {20, 30}) report_to(unit, values);

  // The report kept in memory, shown a record at a time: each ends in LF.
  listio::close(20);
  std::string_view rest = kept;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    listio::write(default_output_unit, rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return listio::run(argc, argv, real_report); }
