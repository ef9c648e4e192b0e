// A matrix of unknown size: grid.dat holds its rows, one per record, and
// nothing else. The program counts the values and the records with catching
// reads, allocates a table of that size, reads the file again into it, and
// reports the row sums and the column maxima.
//
//   matrix_report       reads grid.dat in the current directory
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "listio/statements.h"

namespace {

using listio::default_output_unit;

// The values of the whole file, counted by one read statement that takes
// them across records until the end of the file (-1). Any other status is
// a value that is no number: its report number.
int count_values(std::int32_t unit, std::int32_t& count) {
  count = 0;
  listio::begin_read(unit, listio::catch_end + listio::catch_value);
  float scratch = 0.0f;
  int status = 0;
  while ((status = listio::read_real(&scratch)) == 0) ++count;
  return status == -1 ? 0 : status;  // the statement is over at its first nonzero status
}

// The records, each read by a statement of one value (the rest of the
// record is skipped); the end of the file ends the count.
std::int32_t count_records(std::int32_t unit) {
  std::int32_t count = 0;
  float scratch = 0.0f;
  while (listio::read(unit, listio::catch_end + listio::catch_value, scratch) == 0) ++count;
  return count;
}

int matrix_report() {
  listio::open(10, "grid.dat");
  std::int32_t values = 0;
  if (const int status = count_values(10, values)) {
    listio::write(default_output_unit, "value", values + 1, " is no number (", listio::message_text(status),
                  ")");
    return 1;
  }
  listio::rewind_unit(10);
  const std::int32_t rows = count_records(10);
  if (rows == 0 || values % rows != 0) {
    listio::write(default_output_unit, "grid.dat holds no matrix:", values, " values in", rows, " records");
    return 1;
  }
  const std::int32_t columns = values / rows;

  // The table is stored column by column, and a read statement fills it in
  // that order: each record, a row, is read into a list and copied.
  listio::table<float> grid;
  grid.allocate(rows, columns);
  listio::list<float> row;
  row.allocate(columns);
  listio::rewind_unit(10);
  for (std::int32_t i = 1; i <= rows; ++i) {
    listio::read(10, listio::catch_none, row);
    for (std::int32_t j = 1; j <= columns; ++j) grid(i, j) = row(j);
  }
  listio::close(10);  // the unit is free again

  listio::write_formatted(default_output_unit, "(' matrix of',I3,' rows and',I3,' columns')", rows, columns);
  for (std::int32_t i = 1; i <= rows; ++i) {
    float sum = 0.0f;
    for (std::int32_t j = 1; j <= columns; ++j) sum += grid(i, j);
    listio::write(default_output_unit, "row", i, " sum", sum);
  }
  listio::list<float> maxima;
  maxima.allocate(columns);
  for (std::int32_t j = 1; j <= columns; ++j) {
    // Column j lies in storage as one run of `rows` elements.
    const float* column = grid.data() + static_cast<std::ptrdiff_t>(j - 1) * rows;
    maxima(j) = *std::max_element(column, column + rows);
  }
  listio::write(default_output_unit, "column maxima:", maxima);
  listio::write(default_output_unit, "by columns:", grid);  // a table is written in storage order
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return listio::run(argc, argv, matrix_report); }
