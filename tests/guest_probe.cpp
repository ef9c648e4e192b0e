// A program that calls the library without listio::run, as a caller's own
// program does, in the way named by its argument; the tests look at what
// it leaves.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "listio/statements.h"

namespace {

using listio::default_output_unit;

volatile double large = 1e300;  // volatile: computed at run time, where it may trap

// The floating-point environment as the program set it, after the
// library's first statement started the run.
int arithmetic_left_alone() {
  std::fesetround(FE_UPWARD);
  listio::write(default_output_unit, "started");
  const bool rounding_kept = std::fegetround() == FE_UPWARD;
  std::fesetround(FE_TONEAREST);
  const double product = large * large;  // overflows: an infinity, not a report
  listio::write(default_output_unit, rounding_kept ? "rounding kept, " : "rounding changed, ",
                std::isinf(product) ? "overflow gave infinity" : "overflow gave a number");
  return 0;
}

// Asked for before the first statement, the traps are armed by it.
int traps_asked_for() {
  listio::set_floating_point_traps(true);
  listio::write(default_output_unit, "started");
  const double product = large * large;
  listio::write(default_output_unit, std::isinf(product) ? "not trapped" : "a number");
  return 0;
}

// A statement begun and not ended when main returns; unit 30's record is
// written out all the same.
int unfinished() {
  listio::open(20, "prost.dat");
  listio::open(30, "drugi.dat");
  listio::write(20, "zapis");
  listio::write(30, "drugi");
  listio::begin_write(20);
  listio::write_text("lost", 4);
  return 0;
}

int body_function() { return listio::write(default_output_unit, "from the body"); }

}  // namespace

int main(int argc, char** argv) {
  const std::string_view name = argc > 1 ? argv[1] : "";
  if (name == "arithmetic-left-alone") return arithmetic_left_alone();
  if (name == "traps-asked-for") return traps_asked_for();
  if (name == "unfinished") return unfinished();
  if (name == "run-function") return listio::run(1, argv, body_function);
  if (name == "run-std-function") {
    const std::function<int()> body = body_function;
    return listio::run(1, argv, body);
  }
  if (name == "run-mutable-lambda") {
    return listio::run(1, argv, [calls = 0]() mutable {
      ++calls;
      return listio::write(default_output_unit, "from the body") + calls - 1;
    });
  }
  if (name == "unfinished-then-exit") {
    unfinished();
    std::exit(3);
  }
  std::fputs("guest_probe: unknown case\n", stderr);
  return 2;
}
