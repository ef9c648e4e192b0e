// A shared library of the consuming project, compiled with hidden
// visibility, with listio's archive inside: it exports greet and nothing of
// listio's.
#include <cstdint>

#include "listio/statements.h"

__attribute__((visibility("default"))) int greet(int argc, char** argv) {
  return listio::run(argc, argv, [] {
    listio::write(listio::default_output_unit, "iz biblioteke", std::int32_t{7});
    return 0;
  });
}
