// The state of the run, in one place. It lives in static storage for the
// whole process: start_run builds the console and clears the unit table,
// the statements use it, end_run closes what it holds. One thread runs;
// one statement is in progress at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "connection.h"
#include "console.h"
#include "format.h"
#include "list_layout.h"
#include "listio/io.h"
#include "record_output.h"
#include "report.h"

namespace listio::detail {

inline constexpr int unit_slots = 61;

struct unit_slot {
  bool used = false;
  std::int32_t unit = 0;
  std::unique_ptr<connection> link;
};

// The statement in progress. The unit name a report shows is taken from
// the connection when an error is raised; an open statement copies the
// name it is opening.
struct statement_state {
  statement_kind kind = statement_kind::general;
  std::int32_t unit = 0;
  int catch_flags = 0;         // only a read statement catches
  int status = 0;              // once nonzero, every further call returns it
  connection* link = nullptr;  // set when the statement is set up
  char opening[max_name_length + 1] = {};
  std::size_t opening_length = 0;
};

// The longest value text the scanner takes; a longer one is refused at once.
inline constexpr std::size_t value_text_limit = std::size_t{64} * 1024;

enum class value_mode : std::uint8_t { plain, quoted, parenthesized };

// The value scanner of the read statement in progress.
struct scanner_state {
  char last_separator = ',';
  std::int32_t repeat = 0;  // further items that take the previous value
  value_mode mode = value_mode::plain;
  bool ended_by_record_end = false;
  bool started = false;
  // The value text: in the unit's buffer when it lies there whole, else
  // copied into `copy`.
  const char* first = nullptr;
  const char* last = nullptr;
  std::size_t copied = 0;
  bool too_long = false;  // longer than any value the scanner takes
  char copy[value_text_limit];
};

struct writer_state {
  bool formatted = false;
  bool started = false;  // the unit is set up and the first record begun
  compiled_format format;
  format_runner runner;
  list_layout layout;
  record_output record;
};

enum class run_phase : std::uint8_t { not_started, running, ending, ended };

struct run_state {
  run_phase phase = run_phase::not_started;
  bool closing_failed = false;  // a closing failure was reported
  bool diagnostics = false;     // a hint follows each report
  int argument_count = 0;
  char** arguments = nullptr;
  int next_argument = 1;

  unit_slot units[unit_slots];
  // The unit of the last statement and its connection, so that a run of
  // statements on one unit looks it up once. Cleared when the table changes.
  std::int32_t last_unit = 0;
  connection* last_link = nullptr;
  console_state console;
  statement_state statement;
  scanner_state scanner;
  writer_state writer;
};

extern run_state the_run;

inline run_state& run() { return the_run; }

}  // namespace listio::detail
