// The checked store of computed reals: the same floating-point report
// whether the hardware traps or cannot (its traps masked, as on most ARM
// cores), and exact rounding for every result that fits.
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "harness/harness.h"
#include "listio/real_store.h"
#include "listio/statements.h"
#include "platform.h"

namespace {

using harness::result;
using harness::run_body;
using harness::show;

const std::string overflow = "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n";
const std::string invalid = "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n";

TEST(RealStore, ReportsTheSameWithAndWithoutHardwareTraps) {
  struct row {
    const char* what;
    double (*result)();
    // The rows hold references, so the two report strings must outlive the table; they are
    // namespace constants.
    const std::string& report;
  };
  // An infinity or a quiet NaN narrows to float without raising an IEEE exception, so those rows
  // need a check of the value itself even with traps on. 3.4028235677973366e38 is halfway between
  // the largest float and 2^128; the tie goes to even, hence to infinity.
  const row rows[] = {
      {"finite product beyond the 4-byte range",
       [] {
         // The volatile keeps the product from being folded at compile time. 3e39 still fits a
         // double, so only the narrowing to float overflows.
         volatile double big = 3e38;
         return big * 10.0;
       },
       overflow},
      {"rounds up to infinity", [] { return 3.4028235677973366e38; }, overflow},
      {"infinite operand", [] { return std::numeric_limits<double>::infinity(); }, overflow},
      {"negative beyond the range", [] { return -1e39; }, overflow},
      {"not a number", [] { return std::numeric_limits<double>::quiet_NaN(); }, invalid},
  };
  for (const row& c : rows) {
    for (bool masked : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (masked ? ", traps masked" : ", traps on"));
      result r = run_body({}, [&] {
        // Masked inside the body, so the setting belongs to that run alone.
        if (masked) listio::detail::disable_floating_point_traps();
        listio::write(listio::default_output_unit, "pre");
        volatile float stored = listio::store_real(c.result());
        (void)stored;
        listio::write(listio::default_output_unit, "not reached");
        return 0;
      });
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(r.err, c.report) << show(r.err);
      // The record written before the fault comes out complete, and the one after it is missing:
      // store_real did not return.
      EXPECT_EQ(r.out, "pre\r\n") << show(r.out);
    }
  }
}

// The trap acts on faults of the hardware only: SIGFPE sent by a process is
// no floating-point error of the program.
TEST(RealStore, TheTrapIgnoresASignalFromAProcess) {
  if (!harness::hardware_traps_available()) GTEST_SKIP() << "no floating-point trap on this machine";
  result r = run_body({}, [] {
    ::kill(::getpid(), SIGFPE);
    listio::write(listio::default_output_unit, "after");
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "after\r\n");
}

TEST(RealStore, RoundsResultsThatFitToNearest) {
  struct row {
    double result;
    float stored;
  };
  // 10000 x 9.81f is about 98100.0042. Floats there are 0.0078125 apart, so it lies past the
  // midpoint 98100.00390625 and goes up. 1e-50 becomes zero without a report.
  const row rows[] = {
      {98100.0078125, 98100.0078125f},
      {1000.0 * 10.0 * static_cast<double>(9.81f), 98100.0078125f},
      {3.4028234663852886e38, std::numeric_limits<float>::max()},
      {-3.4028234663852886e38, -std::numeric_limits<float>::max()},
      {1e-50, 0.0f},
      {-0.0, -0.0f},
  };
  for (const row& c : rows) {
    float stored = listio::store_real(c.result);
    // Zeros of either sign compare equal, so only signbit tells -0.0 from 0.0.
    EXPECT_EQ(std::signbit(stored), std::signbit(c.stored));
    EXPECT_EQ(stored, c.stored) << c.result;
  }
}

}  // namespace
