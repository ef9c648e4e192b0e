// Built against an installed listio: the package, the headers and the
// library are all that another project needs.
#include <cstdint>

#include "listio/statements.h"

int body() {
  listio::list<std::int32_t> counts;
  counts.allocate(3);
  for (std::int32_t i = 1; i <= counts.size(); ++i) counts(i) = 10 * i;
  listio::write(listio::default_output_unit, "zdravo", 42, 1.5f);
  listio::write(listio::default_output_unit, counts);
  return 0;
}

int main(int argc, char** argv) { return listio::run(argc, argv, body); }
