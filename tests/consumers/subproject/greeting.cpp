// A shared library of the consuming project with listio's archive inside.
#include <cstdint>

#include "listio/statements.h"

int greet(int argc, char** argv) {
  return listio::run(argc, argv, [] {
    listio::write(listio::default_output_unit, "iz biblioteke", std::int32_t{7});
    return 0;
  });
}
