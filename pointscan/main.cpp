// pointscan: the leftmost, rightmost, lowest, highest and farthest point of
// the points in ulaz.dat, and the distance of every point from the origin.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "count_records.h"
#include "listio/arrays.h"
#include "listio/real_store.h"
#include "listio/statements.h"

namespace {

using listio::default_output_unit;
using points = listio::list<float>;

constexpr listio::program_info program{
    "pointscan",
    "usage: pointscan\n"
    "   or: pointscan --help | --version\n"
    "Reads points from ulaz.dat and prints how many there are, the leftmost,\n"
    "rightmost, lowest and highest point, the point farthest from the origin\n"
    "with its distance, and the distance of every point from the origin.\n"
    "\n"
    "Data file, in the current directory:\n"
    "  ulaz.dat  one point per line: x, a whole number, then y, any real\n"
    "            number, separated by blanks, tabs or a comma; counting stops\n"
    "            at the first line whose x is not a whole number\n"
    "A missing data file is created empty and holds no points.\n"};

enum class extreme { minimum, maximum };

// The first position holding the extreme value of `values` (0 when empty),
// kept in scratch storage as the location search does.
std::int32_t locate(const points& values, extreme wanted) {
  const std::int32_t one = 1;
  listio::array_descriptor found{};
  listio::create_temporary(found, 1, &one);
  auto& position = *static_cast<std::int32_t*>(found.base);
  // The elements in place: every subscript of the search lies inside them.
  const std::span<const float> element = values.span();
  position = element.empty() ? 0 : 1;  // the first element is the extreme so far
  float best = element.empty() ? 0.0f : element[0];
  for (std::size_t i = 1; i < element.size(); ++i) {
    bool better = wanted == extreme::minimum ? element[i] < best : element[i] > best;
    if (better) {
      best = element[i];
      position = static_cast<std::int32_t>(i) + 1;
    }
  }
  std::int32_t result = position;
  listio::release_temporary(found);
  return result;
}

// A value of a list at a found position, fetched through scratch storage.
float fetch(const points& values, std::int32_t position) {
  const std::int32_t one = 1;
  listio::array_descriptor subscript{};
  listio::array_descriptor value{};
  listio::create_temporary(subscript, 1, &one);
  listio::create_temporary(value, 1, &one);
  *static_cast<std::int32_t*>(subscript.base) = position;
  *static_cast<float*>(value.base) = values(*static_cast<std::int32_t*>(subscript.base));
  float fetched = *static_cast<float*>(value.base);
  listio::release_temporary(value);
  listio::release_temporary(subscript);
  return fetched;
}

// One report record: its text, then the point at the extreme of `searched`;
// with no points only the text.
void report(const char* text, const points& searched, extreme wanted, const points& x, const points& y) {
  std::int32_t position = locate(searched, wanted);
  if (position == 0)
    listio::write(default_output_unit, text);
  else
    listio::write(default_output_unit, text, fetch(x, position), fetch(y, position));
}

// Formed in double precision and rounded once when stored; a distance
// beyond the 4-byte range ends the run with the overflow report.
float distance(float x, float y) {
  double dx = x;
  double dy = y;
  return listio::store_real(std::sqrt(dx * dx + dy * dy));
}

int pointscan() {
  points y;
  points d;
  points x;

  listio::open(10, "ulaz.dat");
  std::int32_t n = programs::count_records(10);
  listio::write(default_output_unit, "ukupno tacaka ", n);
  y.allocate(n);
  d.allocate(n);
  x.allocate(n);
  listio::rewind_unit(10);
  // The lists in place: every loop below runs over their extent, n.
  const std::span<float> xs = x.span();
  const std::span<float> ys = y.span();
  const std::span<float> ds = d.span();
  for (std::size_t i = 0; i < xs.size(); ++i) listio::read(10, listio::catch_none, xs[i], ys[i]);
  for (std::size_t i = 0; i < ds.size(); ++i) ds[i] = distance(xs[i], ys[i]);
  report("najlevlja tacka ", x, extreme::minimum, x, y);
  report("najdesnja tacka ", x, extreme::maximum, x, y);
  report("najniza tacka ", y, extreme::minimum, x, y);
  report("najvisa tacka ", y, extreme::maximum, x, y);
  report("najudaljenija tacka je ", d, extreme::maximum, x, y);
  float largest = -FLT_MAX;
  for (float distance_of_point : ds)
    if (distance_of_point > largest) largest = distance_of_point;
  listio::write(default_output_unit, "Od koordinatnog pocetka je udaljena ", largest);
  listio::write(default_output_unit, d);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return listio::run(argc, argv, pointscan, program); }
