// The run: its phase, its start (the process and its floating-point set-up,
// the console, the unit table's command line, the hints) and its end, which
// closes every unit and the console. The module puts the others together
// and owns only the run's phase and its exit status.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "compiler.h"
#include "error_list.h"
#include "listio/io.h"

namespace listio::detail {

enum class run_phase : std::uint8_t { not_started, running, ending, ended };

// Read by every thread's begin and end calls: a thread that begins to end
// the run sets it to ending before anything else.
extern std::atomic<run_phase> the_run_phase;

// Statements come from one thread at a time. The owner is the taken mark
// while a statement is in progress, null between statements, or the ending
// mark from the moment a thread begins to end the run: every other
// thread's next begin then finds the statement taken and returns at once,
// writing nothing.
extern std::atomic<const void*> the_statement_owner;
inline thread_local constinit const char this_thread_mark = 0;  // no initialisation call to reach it
extern const char the_taken_mark;
extern const char the_ending_mark;

// Whether this thread holds a statement in progress, at status 0: the one
// test of an item call. A thread that holds its statement when another
// begins to end the run goes on with its items (the end of the run then
// frees no connection), and its end call finds the run ending.
inline thread_local constinit LISTIO_FAST_TLS bool this_thread_holds_statement = false;

// Takes the end of the run for this thread (again, for the thread that has
// it): false when another thread is ending the run.
bool begin_ending();

// Whether another thread held its statement when the end of the run began.
bool statement_cut_off();

// Whether this thread is the one ending the run, or another one is.
bool ending_here();
bool ending_elsewhere();

// Where the run cannot be left (the body's end, an error the program
// raises) while another thread ends it: that thread ends the process.
[[noreturn]] void wait_for_the_end();

// Starts the run: the console, the unit table and its command line, the
// hints, the closing at exit. A run that owns the arithmetic (the program's
// entry) also sets 53-bit precision, rounding to nearest and the traps; an
// implicit start leaves the floating-point environment as the program has
// it. `unfinished` is called as the run ends without a report, before the
// units are closed, to report a statement this thread left unfinished.
void start(int argc, char** argv, bool owns_arithmetic, void (*unfinished)());

// A failure while the run ends: reported as `kind` of `name`, and the exit
// status becomes 1 (unless the program's own exit set it).
void report_ending_failure(error_code code, statement_kind kind, std::string_view name);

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
