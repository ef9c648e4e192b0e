// Arrays sized at run time: values.dat holds a count and then that many
// reals, in any layout. The program keeps them in a listio::list, sorts
// them with the standard algorithms, and lays out a table of each value
// beside its square.
//
//   run_time_arrays     reads values.dat in the current directory
#include <algorithm>
#include <cstdint>
#include <utility>

#include "listio/real_store.h"
#include "listio/statements.h"

namespace {

using listio::default_output_unit;

// A list owns its storage: returned by value, it is moved, never copied,
// and freed when the last owner goes.
listio::list<float> read_values(std::int32_t unit) {
  std::int32_t count = 0;
  listio::read(unit, listio::catch_none, count);
  listio::list<float> values;
  values.allocate(count);
  listio::read(unit, listio::catch_none, values);  // across as many records as it takes
  return values;
}

int run_time_arrays() {
  listio::open(10, "values.dat");
  listio::list<float> values = read_values(10);
  std::sort(values.begin(), values.end());
  listio::write(default_output_unit, "sorted:", values);

  listio::table<float> squares;
  squares.allocate(values.extent(), 2);
  for (std::int32_t i = 1; i <= values.extent(); ++i) {
    squares(i, 1) = values(i);
    squares(i, 2) = listio::store_real(static_cast<double>(values(i)) * values(i));  // checked for overflow
  }
  for (std::int32_t i = 1; i <= squares.rows(); ++i)
    listio::write(default_output_unit, "value", squares(i, 1), " square", squares(i, 2));
  // An element outside the extents is reported instead of read:
  // squares(values.extent() + 1, 1) would end the run with F6317.
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return listio::run(argc, argv, run_time_arrays); }
