// Built against an installed listio: the package, the headers and the
// library are all that another project needs.
#include "listio/statements.h"

int body() {
  listio::write(listio::default_output_unit, "zdravo", 42, 1.5f);
  return 0;
}

int main(int argc, char** argv) { return listio::run(argc, argv, body); }
