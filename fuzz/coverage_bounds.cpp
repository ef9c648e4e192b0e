// The bounds of a fuzz target's coverage counters, which the linker
// provides. This file is compiled without coverage: in an instrumented file
// these names clash with the declarations the instrumentation adds itself.
#include <cstdint>

extern "C" {

__attribute__((weak, visibility("hidden"))) extern std::uint8_t __start___sancov_cntrs[];
__attribute__((weak, visibility("hidden"))) extern std::uint8_t __stop___sancov_cntrs[];

std::uint8_t* coverage_counters_begin() { return __start___sancov_cntrs; }
std::uint8_t* coverage_counters_end() { return __stop___sancov_cntrs; }
}
