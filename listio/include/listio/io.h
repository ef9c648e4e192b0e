// listio: units, read and write statements, run-time error reports.
//
// A program performs its I/O statement by statement: one begin call, one call
// per item in list order, one end call. Every call returns the statement
// status: 0, -1 for a caught end of file, or a caught run-time error number.
// An error that the statement does not catch never returns: it is reported on
// standard error and ends the run with exit status 1.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace listio {

// Unit designators of the console.
inline constexpr std::int32_t default_input_unit = -33000;   // read statements only
inline constexpr std::int32_t default_output_unit = -34000;  // write statements only

// Catch flags of a read statement; -1 sets all of them.
inline constexpr int catch_end = 1;
inline constexpr int catch_eor = 2;
inline constexpr int catch_error = 4;

// The statement in progress when a run-time error is raised; decides the
// letter and the context of the report.
enum class statement_kind { close, write, open, read, rewind, math, general };

// Connects a unit to a file (created empty when missing). Returns 0, or 6314
// for a unit number outside -32767..32767 (returned, not reported).
int open_unit(std::int32_t unit, const char* name, std::int32_t length);

// Positions a file unit at its first record.
int rewind_unit(std::int32_t unit);

// List-directed read statement.
int begin_read(std::int32_t unit, int catch_flags);
int read_integer(std::int32_t* item);
int read_real(float* item);
int end_read();

// Write statement: list-directed without a format, formatted with one.
// A format length of -1 takes the text up to its terminating zero byte.
int begin_write(std::int32_t unit);
int begin_write(std::int32_t unit, const char* format, std::int32_t length);
int write_text(const char* text, std::int32_t length);
int write_integer(std::int32_t value);
int write_real(float value);
int end_write();

// Run lifecycle. start_run builds the unit table and the console, sets up
// the floating-point traps and registers end_run at process exit; end_run
// closes every unit and ends the open console line (it runs once).
void start_run(int argc, char** argv);
void end_run();

// Reports run-time error `number` raised in a statement of `kind`, unless the
// statement in progress catches it, in which case the statement's calls
// return the status. `message` replaces the error's standard message text.
[[noreturn]] void raise_error(int number, statement_kind kind, const char* message = nullptr);

// The run entry of a program: start_run, the body, then the end of the run
// with the body's result as exit status. The process ends inside it.
int run(int argc, char** argv, const std::function<int()>& body);

// The same for a program with a usage text: "--help" as the only argument
// shows the text and ends with status 0, before anything else is done.
int run(int argc, char** argv, const std::function<int()>& body, std::string_view usage);

// A hint after each report, for the user: the record and the text of a bad
// value, or that a data file did not exist. Also switched on by the
// environment variable LISTIO_DIAGNOSTICS=1 at the start of the run. The
// report itself stays as it is.
void set_diagnostics(bool on);

}  // namespace listio
