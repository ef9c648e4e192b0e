// listio: units, read and write statements, run-time error reports.
//
// A program performs its I/O statement by statement: one begin call, one call
// per item in list order, one end call. Every call returns the statement
// status: 0, -1 for a caught end of file, or a caught run-time error number.
// An error that the statement does not catch never returns: it is reported on
// standard error and ends the run with exit status 1.
//
// Statements come from one thread at a time, and one at a time: a begin
// call while a statement is in progress (also from another thread), an item
// or end call with no statement begun, and run inside run are reported and
// end the run. A statement whose status became nonzero is over; its further
// calls return that status, and the next statement may begin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>
#include <type_traits>

#include "listio/export.h"

#if LISTIO_CXX20
namespace listio {

// Unit designators of the console.
inline constexpr std::int32_t default_input_unit = -33000;   // read statements only
inline constexpr std::int32_t default_output_unit = -34000;  // write statements only

// Catch flags of a read statement, added together (catch_end + catch_error)
// or joined with |. catch_none is a statement whose every failure ends the
// run; catch_error catches every error, catch_value only a value whose text
// is no valid value of its item's type (F6100 to F6104, F6302, F6303, F6502
// to F6504), leaving a failure of the file or the storage to its report;
// catch_all (-1) sets every flag, so that the statement returns each
// condition as its status. A type of their own, so that the typed layer
// (statements.h) takes no int in their place; begin_read takes them as the
// int they convert to.
class catch_set {
 public:
  constexpr explicit catch_set(int bits) noexcept : bits_(bits) {}
  constexpr operator int() const noexcept { return bits_; }  // NOLINT(google-explicit-constructor)
  friend constexpr catch_set operator+(catch_set a, catch_set b) noexcept {
    return catch_set(a.bits_ | b.bits_);
  }
  friend constexpr catch_set operator|(catch_set a, catch_set b) noexcept {
    return catch_set(a.bits_ | b.bits_);
  }

 private:
  int bits_;
};

inline constexpr catch_set catch_none{0};
inline constexpr catch_set catch_end{1};
inline constexpr catch_set catch_eor{2};
inline constexpr catch_set catch_error{4};
inline constexpr catch_set catch_value{8};
inline constexpr catch_set catch_all{-1};

// The statement in progress when a run-time error is raised; decides the
// letter and the context of the report.
enum class statement_kind { close, write, open, read, rewind, math, general };

// Connects a unit to a file (created empty when missing). Returns 0, or 6314
// for a unit number outside -32767..32767 (returned, not reported).
LISTIO_API int open_unit(std::int32_t unit, const char* name, std::int32_t length);

// A text in the caller's memory that a unit may be connected to
// (open_memory_unit), reached through the caller's own calls, so that this
// interface holds no container type: listio::open_memory (statements.h)
// makes one for a std::string. A call may throw std::bad_alloc, which the
// statement reports as no memory (6700).
struct memory_text {
  void* text;  // the caller's text, passed to each call
  // The text as it stands.
  std::string_view (*contents)(const void* text);
  // Appends a record's `length` bytes and an LF after them: all, or
  // nothing when it throws.
  void (*append_record)(void* text, const char* bytes, std::size_t length);
  // Keeps the first `length` bytes of the text, which holds more.
  void (*cut)(void* text, std::size_t length);
};

// Connects a unit to a text in memory, which the caller keeps alive until
// close_unit or the end of the run. Read statements take its records in
// order from its start, as they stand when they are read (a record ends at
// LF, and a CR before the LF is dropped, as on a file); write statements
// append their records, each ended by LF, and hold nothing back. The first
// write after connecting appends; a write statement that follows a read
// statement or rewind_unit first cuts the text where reading has reached,
// as a file is cut. The end of the text is the end of file (6501), and the
// end-of-file mark stays until rewind_unit, as on a file. rewind_unit goes
// back to the start; close_unit disconnects. Reports name the unit
// "memory" and its number: READ(memory 20). A unit already connected is
// closed first. Several units may share one text, each reading from its own
// position, as the caller may change the text between statements.
// Returns 0, or 6314 for a unit number outside -32767..32767 (returned,
// not reported).
LISTIO_API int open_memory_unit(std::int32_t unit, const memory_text& text);

// Positions a file or memory unit at its first record.
LISTIO_API int rewind_unit(std::int32_t unit);

// Hands the complete records written to a unit over to the system, so that
// other readers of the file see them; the unit stays in writing, and the
// next write statement goes on after them. On the console (0, 5, 6 while
// not connected, a designator, a unit connected to "CON") it hands over
// the console's output, and an open line stays open. Nothing for a unit
// not connected. A failure is reported as a write's.
LISTIO_API int flush_unit(std::int32_t unit);

// Writes out the file connected to a unit and closes it, or disconnects a
// memory unit, leaving its text as it is: the unit number may then be
// connected again. Nothing for a unit not connected or a unit of the
// console. A failure is reported as CLOSE(name), as at the end of
// the run.
LISTIO_API int close_unit(std::int32_t unit);

// List-directed read statement.
LISTIO_API int begin_read(std::int32_t unit, int catch_flags);
LISTIO_API int read_integer(std::int32_t* item);
LISTIO_API int read_real(float* item);
LISTIO_API int end_read();

// A whole read statement of one, two or three items of one type, as
// begin_read, the item calls and end_read make it (the same values, status
// and conditions), in one call: the unit is set up once, and the items are
// read in turn with no call of their own. The typed layer (statements.h)
// calls them for such a statement.
LISTIO_API int read_integers(std::int32_t unit, int catch_flags, std::int32_t* first);
LISTIO_API int read_integers(std::int32_t unit, int catch_flags, std::int32_t* first, std::int32_t* second);
LISTIO_API int read_integers(std::int32_t unit, int catch_flags, std::int32_t* first, std::int32_t* second,
                             std::int32_t* third);
LISTIO_API int read_reals(std::int32_t unit, int catch_flags, float* first);
LISTIO_API int read_reals(std::int32_t unit, int catch_flags, float* first, float* second);
LISTIO_API int read_reals(std::int32_t unit, int catch_flags, float* first, float* second, float* third);

// Write statement: list-directed without a format, formatted with one.
// A format length of -1 takes the text up to its terminating zero byte.
LISTIO_API int begin_write(std::int32_t unit);
LISTIO_API int begin_write(std::int32_t unit, const char* format, std::int32_t length);
LISTIO_API int write_text(const char* text, std::int32_t length);
LISTIO_API int write_integer(std::int32_t value);
LISTIO_API int write_real(float value);
LISTIO_API int end_write();

// Items of a write statement passed in one call, as the typed layer
// (statements.h) passes an array: each is a text, or `count` consecutive
// integers or reals, shown in order exactly as the same number of item
// calls would show them. Returns the statement status. An item's data may
// be null only when its count is 0.
enum class item_kind : std::uint8_t { text, integers, reals };
struct write_item {
  item_kind kind;
  const void* data;   // the characters, or the first element
  std::size_t count;  // characters, or elements
};
LISTIO_API int write_items(const write_item* items, std::size_t count);

// A whole list-directed write statement of texts and numbers that
// alternate, in one call: write_record(unit, "h=", h, "m") is the statement
// that begin_write(unit), write_text("h=", 2), write_real(h),
// write_text("m", 1) and end_write() make, and returns its status. An empty
// text is no item, so that a number may follow a number or stand first or
// last. A record that fits is laid out at once, the usual way when it
// does not. The typed layer (statements.h) passes each statement of such
// items so.
LISTIO_API int write_record(std::int32_t unit, std::string_view text);
LISTIO_API int write_record(std::int32_t unit, std::string_view before, std::int32_t value,
                            std::string_view after);
LISTIO_API int write_record(std::int32_t unit, std::string_view before, float value, std::string_view after);
LISTIO_API int write_record(std::int32_t unit, std::string_view before, std::int32_t first,
                            std::string_view between, std::int32_t second, std::string_view after);
LISTIO_API int write_record(std::int32_t unit, std::string_view before, std::int32_t first,
                            std::string_view between, float second, std::string_view after);
LISTIO_API int write_record(std::int32_t unit, std::string_view before, float first, std::string_view between,
                            std::int32_t second, std::string_view after);
LISTIO_API int write_record(std::int32_t unit, std::string_view before, float first, std::string_view between,
                            float second, std::string_view after);

// Ends this thread's statement in progress without its end call, as when
// the program's own code throws between its calls: a write's record so far
// is dropped (the records it completed stay written), a read's unit stays
// where the statement left it, as after a caught failure. The typed layer
// (statements.h) calls it as such an exception leaves a statement. Does
// nothing when this thread has no statement in progress.
LISTIO_API void abandon_statement() noexcept;

// Run lifecycle. start_run builds the unit table and the console, sets up
// the floating-point traps and registers end_run at process exit; end_run
// closes every unit and ends the open console line (it runs once). The run
// ends through exit, so the program's exit routines and static destructors
// run after end_run; only the floating-point trap ends the process at once,
// after handing over the complete records of every unit and the console.
LISTIO_API void start_run(int argc, char** argv);
LISTIO_API void end_run();

// Whether invalid operations, divisions by zero and overflows of the
// program's own arithmetic end the run with a floating-point report (on by
// default, where the hardware can trap). Callable before run or between
// statements. Results stored through store_real are checked either way.
LISTIO_API void set_floating_point_traps(bool on);

// What raise_error throws when the statement in progress catches the error:
// the statement's further calls return its status. Let out of the body of
// run, it is reported as an error of no statement, and the run ends.
class LISTIO_API caught_error : public std::exception {
 public:
  explicit caught_error(int number) noexcept : number_(number) {}
  int number() const noexcept { return number_; }
  const char* what() const noexcept override { return "listio: run-time error caught by its statement"; }

 private:
  int number_;
};

// Reports run-time error `number` raised in a statement of `kind` and ends
// the run, unless the statement in progress catches it: then it throws
// caught_error, and the statement's further calls return the status.
// `message` replaces the error's standard message text; such an error is
// always reported.
[[noreturn]] LISTIO_API void raise_error(int number, statement_kind kind, const char* message = nullptr);

// The body of a run as a function and the context it is called with.
struct run_body {
  int (*call)(void* context);
  void* context;
};

// The run entry of a program: start_run, the body, then the end of the run
// with the body's result as exit status. The process ends inside it. The
// command line is left to the run (a blank file name takes an argument).
// A statement the body began and did not end is reported (F6454) as the
// run ends.
LISTIO_API int run(int argc, char** argv, run_body body);

// What a program tells about itself on its command line.
struct program_info {
  std::string_view name;   // the command, as in "pointscan: extra operand 'x'"
  std::string_view usage;  // what --help shows before the options and the exit status
};

// The run entry of a program that takes no arguments. Before anything else
// is done, and touching no file:
//   --help     alone: the usage on standard output, status 0;
//   --version  alone: the version and licence on standard output, status 0;
//   anything else: on standard error, one line that says what is wrong and
//   one that points to --help; status 2.
// Either text that cannot be written fully gives status 1. Without
// arguments it is run(argc, argv, body) and does not return.
LISTIO_API int run(int argc, char** argv, run_body body, const program_info& program);

// run for any callable that returns the exit status: a lambda, a function,
// a std::function.
template <class Body>
requires std::is_invocable_r_v<int, Body&>
int run(int argc, char** argv, Body&& body) {
  auto call = [&body]() -> int { return body(); };
  return run(argc, argv,
             run_body{[](void* context) { return (*static_cast<decltype(call)*>(context))(); }, &call});
}

template <class Body>
requires std::is_invocable_r_v<int, Body&>
int run(int argc, char** argv, Body&& body, const program_info& program) {
  auto call = [&body]() -> int { return body(); };
  return run(argc, argv,
             run_body{[](void* context) { return (*static_cast<decltype(call)*>(context))(); }, &call},
             program);
}

// The message of report F<number> (the line after the report's first), or
// an empty text for a number that has none. The floating-point reports
// M6101, M6103 and M6104 say "floating-point error: " and the exception.
LISTIO_API std::string_view message_text(int number);

// A hint after each report, for the user: the record and the text of a bad
// value, that a data file did not exist, the unit number of a unit not
// connected, the what() of an exception that left the body, or the
// descriptor a format refused. Also switched on by the
// environment variable LISTIO_DIAGNOSTICS=1 at the start of the run. The
// report itself stays as it is.
LISTIO_API void set_diagnostics(bool on);

}  // namespace listio

#endif  // LISTIO_CXX20
