// Row sums of a matrix: matrix.dat holds the number of rows and of columns,
// then the rows, one per record (a row may also go on over several
// records: a read statement takes its values across records).
//
//   row_sums            reads matrix.dat in the current directory
//
// Each row sum is shown formatted, then all of them as one list-directed
// record.
#include <cstdint>
#include <numeric>

#include "listio/statements.h"

namespace {

using listio::default_output_unit;

int row_sums() {
  listio::open(10, "matrix.dat");
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  listio::read(10, listio::catch_none, rows, columns);

  listio::list<std::int32_t> row;
  listio::list<std::int32_t> sums;
  row.allocate(columns);
  sums.allocate(rows);
  for (std::int32_t i = 1; i <= rows; ++i) {
    listio::read(10, listio::catch_none, row);  // every element of the row, in one statement
    sums(i) = std::accumulate(row.begin(), row.end(), 0);
    // The console takes the first character of a record as line control:
    // the leading blank starts a new line and is not shown.
    listio::write_formatted(default_output_unit, "(' row',I3,' sum',I8)", i, sums(i));
  }
  listio::write(default_output_unit, "all sums:", sums);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return listio::run(argc, argv, row_sums); }
