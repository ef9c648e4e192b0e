// A run-time error on its way up to the statement that catches or reports
// it. Lower layers raise the condition; what its report names is filled in
// on the way up, each fact once, by the first layer that knows it: the
// kind by the console's output (a write's) or by a close (also one that an
// open makes to replace a connection), else by the statement in progress;
// the unit by the connection that failed, else by the statement's unit. A
// fact once set is never replaced, so the layer nearest the fault decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "error_list.h"
#include "listio/io.h"

namespace listio::detail {

struct connection;

// Longest unit name a report shows (a connected file name is at most this).
inline constexpr std::size_t max_name_length = 259;

// A unit name held by value, for a condition that outlives its connection.
class unit_name {
 public:
  unit_name() = default;
  explicit unit_name(std::string_view name) { assign(name); }
  void assign(std::string_view name) { length_ = name.copy(text_, max_name_length); }
  std::string_view view() const { return {text_, length_}; }
  bool empty() const { return length_ == 0; }

 private:
  char text_[max_name_length] = {};
  std::size_t length_ = 0;
};

// Where in its input a read statement met the condition, for the hint.
struct read_position {
  std::string_view value;    // the value text being read, if any
  std::uint64_t record = 0;  // the record it stands in
};

struct raised_condition {
  explicit raised_condition(error_code raised) : code(raised) {}
  raised_condition(error_code raised, statement_kind in) : code(raised), kind(in) {}

  error_code code;
  std::optional<statement_kind> kind;     // else the kind of the statement in progress
  std::optional<unit_name> name;          // a name without a live connection
  const connection* conn = nullptr;       // the unit: its name when none is given, and the hint
  std::optional<read_position> position;  // set by a read statement
  std::string_view hint_text;             // for the hint: an exception's what(), a refused descriptor

  void set_kind(statement_kind in) {
    if (!kind) kind = in;
  }
  // The unit, by its live connection or by a name held by value: one fact.
  bool names_unit() const { return conn || name; }
  void set_unit(const connection* unit) {
    if (!names_unit()) conn = unit;
  }
  void set_unit_name(const unit_name& held) {
    if (!names_unit()) name = held;
  }
};

// Raises `code`; the statement's frame catches it.
[[noreturn]] void raise(error_code code);

// Raises `code` as a failure of `kind` on `unit`, for a layer that knows both.
[[noreturn]] void raise(error_code code, statement_kind kind, const connection& unit);

}  // namespace listio::detail
