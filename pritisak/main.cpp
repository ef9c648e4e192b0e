// pritisak: hydrostatic pressure ro * h * 9.81 for every density of ro.dat
// and every height of h.dat, as labelled blocks and as one long list.
#include <cstdint>

#include "count_records.h"
#include "listio/real_store.h"
#include "listio/statements.h"

namespace {

using listio::default_output_unit;

// The run goes through the two data files twice: a first pass counts the values so that the arrays
// can be sized, and after a rewind a second pass reads them. The pressure table is then filled
// completely before any pressure is printed. main hands the routine and this descriptive text to
// listio::run.
constexpr listio::program_info program{
    "pritisak",
    "usage: pritisak\n"
    "   or: pritisak --help | --version\n"
    "Reads densities (kg/m3) from ro.dat and heights (m) from h.dat and prints\n"
    "the hydrostatic pressure ro * h * 9.81 (Pa) for every pair: a block of\n"
    "lines for each density, then all the pressures as one list.\n"
    "\n"
    "Data files, in the current directory:\n"
    "  ro.dat  densities, one whole number per line\n"
    "  h.dat   heights, one whole number per line\n"
    "Counting stops at the first line that does not begin with a whole number.\n"
    "A missing data file is created empty and holds no values.\n"};

constexpr float gravity = 9.81f;

// The product is exact in double precision; only the stored result is
// rounded to a 4-byte real.
float pressure(float density, float height) {
  // Two 24-bit significands give at most 48 bits, which a double's 53 hold.
  double product = static_cast<double>(density) * static_cast<double>(height);
  // The widened constant keeps its 4-byte rounding: 1000 times 10 gives about 98100.0042 here, not
  // 98100.
  return listio::store_real(product * static_cast<double>(gravity));
}

int pritisak() {
  listio::list<float> h;
  listio::table<float> p;
  listio::list<float> ro;

  listio::open(10, "ro.dat");
  listio::open(20, "h.dat");
  std::int32_t nd = programs::count_records(10);
  std::int32_t nh = programs::count_records(20);
  listio::write(default_output_unit, nd, nh);
  // A count of 0 gives empty arrays, and the loops over them do nothing.
  h.allocate(nh);
  p.allocate(nd, nh);
  ro.allocate(nd);
  // Without the rewinds the reads would start where counting left each unit.
  listio::rewind_unit(10);
  listio::rewind_unit(20);
  for (float& density : ro) listio::read(10, listio::catch_none, density);
  for (float& height : h) listio::read(20, listio::catch_none, height);
  for (std::int32_t i = 1; i <= nd; ++i) {
    const float density = ro(i);
    std::int32_t j = 0;
    // Subscripts start at 1, hence the increment before use.
    for (float height : h) p(i, ++j) = pressure(density, height);
  }
  for (std::int32_t i = 1; i <= nd; ++i) {
    listio::write(default_output_unit, "za gustinu ro=", ro(i), "kg/m3");
    listio::write(default_output_unit);
    for (std::int32_t j = 1; j <= nh; ++j)
      listio::write(default_output_unit, "pritisak na visini h=", h(j), "m iznosi ", p(i, j), "Pa");
  }
  // Storage order is column by column, so densities vary fastest: p(1,1), p(2,1), then p(1,2) for
  // two densities, unlike the blocks above.
  listio::write(default_output_unit, p);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return listio::run(argc, argv, pritisak, program); }
