// The run: its phase, its start (the process and its floating-point set-up,
// the console, the unit table's command line, the hints) and its end, which
// closes every unit and the console. The module puts the others together
// and owns only the run's phase and its exit status.
#pragma once

#include <cstdint>

#include "error_list.h"

namespace listio::detail {

enum class run_phase : std::uint8_t { not_started, running, ending, ended };

extern run_phase the_run_phase;

// Reports a floating-point fault (the math kind, never caught) and ends the run.
[[noreturn]] void report_math_fault(math_fault fault);

// Ends the run: closes every unit and leaves through exit with `status` (1
// when closing failed), so that the program's exit routines and static
// destructors run after it.
[[noreturn]] void end_process(int status);

// Whether exit has begun (by the run's end or by the program): the exit
// routines and static destructors are running, and exit cannot be called
// again.
bool exit_under_way();

}  // namespace listio::detail
