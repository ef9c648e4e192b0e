// format_fuzz: compiles a format text and runs it against a few items, in
// process (compiling and running a format touch no unit and no global state).
//
// Input layout:
//   byte 0        bits 0-2: number of items, 0 to 7
//   byte 1        bit k set: item k is a text (its 4 bytes, when the first
//                 is even) or a real (their bits, when it is odd), else an
//                 integer
//   4 bytes       per item, its value (little-endian)
//   the rest      the format text
//
// Checks: the compiled entries are well formed (one end or fault entry, at
// the back; groups nested and matched; literals in order), blanks and case
// outside literals make no difference, a run raises only the numbers of the
// format faults and of the two run-time mismatches, and its records are
// those of a plain reading of the entries.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "condition.h"
#include "format.h"
#include "record_output.h"
#include "reference/real_field_reference.h"

namespace {

using listio::detail::compiled_format;
using listio::detail::format_entry;
using listio::detail::format_entry_kind;
using listio::detail::record_room;

// Formats whose run would place more characters or take more steps than
// this are only compiled: a width such as I2000000000, or nested repeated
// groups, is a huge but legitimate record.
constexpr double max_run_cost = 1 << 22;

bool is_compile_fault(int number) {
  switch (number) {
    case 6980:
    case 6981:
    case 6982:
    case 6983:
    case 6986:
    case 6988:
    case 6989:
    case 6990:
    case 6991:
    case 6992:
    case 6994: return true;
    default: return false;
  }
}

bool is_run_fault(int number) {
  return is_compile_fault(number) ||
         number == listio::detail::number_of(listio::detail::error_code::item_mismatch) ||
         number == listio::detail::number_of(listio::detail::error_code::format_no_descriptor);
}

[[noreturn]] void finding(const char* what, std::string_view text) {
  std::fprintf(stderr, "\nformat_fuzz: %s; format of %zu bytes:", what, text.size());
  for (unsigned char c : text) std::fprintf(stderr, " %02X", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

const char* entries_fault(const compiled_format& f) {
  if (f.entries.empty()) return "no entries";
  std::vector<std::size_t> open;
  std::size_t literal_end = 0;
  for (std::size_t i = 0; i < f.entries.size(); ++i) {
    const format_entry& e = f.entries[i];
    const bool last = i + 1 == f.entries.size();
    switch (e.kind) {
      case format_entry_kind::literal:
        if (e.second < 0 || static_cast<std::size_t>(e.first) != literal_end) return "literal out of order";
        literal_end += static_cast<std::size_t>(e.second);
        if (literal_end > f.literals.size()) return "literal beyond the literal text";
        break;
      case format_entry_kind::integer:
        if (e.first < 0 || e.second < 0 || (e.second > e.first && e.second != 1))
          return "bad width or digits";
        break;
      case format_entry_kind::fixed:
      case format_entry_kind::exponent:
        if (e.first < 0 || e.second < (e.kind == format_entry_kind::exponent ? 1 : 0))
          return "bad width or places";
        break;
      case format_entry_kind::text:
        if (e.first < listio::detail::whole_text) return "bad text width";
        break;
      case format_entry_kind::blanks:
      case format_entry_kind::record_end:
        if (e.first < 1) return "fewer than one blank or record end";
        break;
      case format_entry_kind::group_begin:
        if (e.first < 1) return "group repeated fewer than once";
        open.push_back(i);
        if (open.size() > listio::detail::max_group_depth + 1) return "groups nested too deep";
        break;
      case format_entry_kind::group_end:
        if (open.empty() || static_cast<std::size_t>(e.first) != open.back()) return "unmatched group end";
        open.pop_back();
        break;
      case format_entry_kind::fault:
        if (!last) return "fault entry before the last";
        if (!is_compile_fault(e.first)) return "fault number that the compiler does not record";
        break;
      case format_entry_kind::end:
        if (!last) return "end entry before the last";
        if (!open.empty()) return "end entry inside a group";
        break;
    }
    if (last && e.kind != format_entry_kind::end && e.kind != format_entry_kind::fault) return "no end entry";
  }
  // An unclosed literal leaves its characters behind its fault entry.
  if (f.entries.back().kind == format_entry_kind::end && literal_end != f.literals.size())
    return "literal text not used up";
  return nullptr;
}

bool same_entries(const compiled_format& a, const compiled_format& b) {
  if (a.literals != b.literals || a.entries.size() != b.entries.size()) return false;
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    const format_entry &x = a.entries[i], &y = b.entries[i];
    if (x.kind != y.kind || x.first != y.first || x.second != y.second) return false;
  }
  return true;
}

// The text without blanks and tabs and in upper case outside its literals.
// One blank stays after a literal, so that two literals do not merge into
// one with a doubled quote.
std::string normalized(std::string_view text) {
  std::string out;
  char delimiter = 0;
  bool after_literal = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (delimiter) {
      out += c;
      if (c == delimiter) {
        if (i + 1 < text.size() && text[i + 1] == delimiter) {
          out += text[++i];
        } else {
          delimiter = 0;
          after_literal = true;
        }
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (after_literal) out += ' ';
    } else if (c == '\'' || c == '"') {
      delimiter = c;
      out += c;
    } else {
      out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    after_literal = false;
  }
  return out;
}

// Characters placed and entries visited by one pass over the format.
double pass_cost(const compiled_format& f) {
  std::vector<double> open{0};
  std::vector<double> counts;
  for (const format_entry& e : f.entries) {
    switch (e.kind) {
      case format_entry_kind::literal: open.back() += 1 + e.second; break;
      case format_entry_kind::integer:
      case format_entry_kind::text:
      case format_entry_kind::blanks:
      case format_entry_kind::record_end: open.back() += 1 + (e.first > 0 ? e.first : 0); break;
      case format_entry_kind::fixed:
      case format_entry_kind::exponent: open.back() += 1 + static_cast<double>(e.first) + e.second; break;
      case format_entry_kind::group_begin:
        open.push_back(0);
        counts.push_back(e.first);
        break;
      case format_entry_kind::group_end: {
        double inner = open.back() + 1;
        open.pop_back();
        open.back() += counts.back() * inner;
        counts.pop_back();
        break;
      }
      case format_entry_kind::fault:
      case format_entry_kind::end: open.back() += 1; break;
    }
  }
  double total = 0;  // a fault inside a group ends the first pass through it
  for (double part : open) total += part;
  return total;
}

// Iw.m read plainly.
std::string integer_field(std::int32_t value, std::int32_t width, std::int32_t digits) {
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  std::string text = magnitude == 0 ? "" : std::to_string(magnitude);
  if (text.size() < static_cast<std::size_t>(digits))
    text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
  if (value < 0) text.insert(0, "-");
  if (text.size() > static_cast<std::size_t>(width)) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// The items of one statement: integers, reals and texts.
struct item {
  format_entry_kind taken_by;  // I, F (and E) or A
  std::int32_t integer = 0;
  float real = 0;
  std::string text;
};

// A field as a plain reading of its descriptor gives it, or 0 for an item
// it does not take.
int field(const format_entry& e, const item& i, std::string& record) {
  const bool real_item = i.taken_by == format_entry_kind::fixed;
  switch (e.kind) {
    case format_entry_kind::integer:
      if (i.taken_by != format_entry_kind::integer) return 0;
      record += integer_field(i.integer, e.first, e.second);
      return 1;
    case format_entry_kind::fixed:
      if (!real_item) return 0;
      record += reference::fixed_field(i.real, e.first, e.second);
      return 1;
    case format_entry_kind::exponent:
      if (!real_item) return 0;
      record += reference::exponent_field(i.real, e.first, e.second);
      return 1;
    case format_entry_kind::text:
      if (i.taken_by != format_entry_kind::text) return 0;
      if (e.first == listio::detail::whole_text || i.text.size() >= static_cast<std::size_t>(e.first))
        record += i.text.substr(
            0, e.first == listio::detail::whole_text ? std::string::npos : static_cast<std::size_t>(e.first));
      else
        record += std::string(static_cast<std::size_t>(e.first) - i.text.size(), ' ') + i.text;
      return 1;
    default: return 0;
  }
}

using item_list = std::vector<item>;

struct outcome {
  std::vector<std::string> records;
  std::string open_record;  // what the record held when a fault was raised
  int raised = 0;
};

// The entries run one after the other; a group end goes back to its begin
// while passes remain; the end entry ends the record and starts over when
// items remain.
outcome expected_run(const compiled_format& f, const item_list& items) {
  outcome o;
  std::string record;
  std::size_t at = 0;
  struct group {
    std::size_t begin;
    std::int32_t left;
  };
  std::vector<group> groups;
  auto to_descriptor = [&]() -> bool {
    for (;;) {
      const format_entry& e = f.entries[at];
      switch (e.kind) {
        case format_entry_kind::literal:
          record.append(f.literals, static_cast<std::size_t>(e.first), static_cast<std::size_t>(e.second));
          ++at;
          break;
        case format_entry_kind::group_begin:
          groups.push_back({at, e.first});
          ++at;
          break;
        case format_entry_kind::group_end:
          if (--groups.back().left > 0) {
            at = groups.back().begin + 1;
          } else {
            groups.pop_back();
            ++at;
          }
          break;
        case format_entry_kind::blanks:
          record.append(static_cast<std::size_t>(e.first), ' ');
          ++at;
          break;
        case format_entry_kind::record_end:
          for (std::int32_t k = 0; k < e.first; ++k) {
            o.records.push_back(record);
            record.clear();
          }
          ++at;
          break;
        case format_entry_kind::fault: o.raised = e.first; return false;
        case format_entry_kind::integer:
        case format_entry_kind::fixed:
        case format_entry_kind::exponent:
        case format_entry_kind::text:
        case format_entry_kind::end: return true;
      }
    }
  };
  auto stop = [&](int number) {
    o.raised = number;
    o.open_record = record;
    return o;
  };
  // Items but no descriptor at all (and no fault on the way): the error
  // comes before anything is placed.
  bool has_descriptor = false;
  for (const format_entry& e : f.entries) has_descriptor |= listio::detail::is_data_descriptor(e.kind);
  if (items.size() > 0 && !has_descriptor && f.entries.back().kind == format_entry_kind::end)
    return stop(listio::detail::number_of(listio::detail::error_code::format_no_descriptor));
  bool took_item = false;
  std::size_t next = 0;
  while (next < items.size()) {
    if (!to_descriptor()) return stop(o.raised);
    if (f.entries[at].kind == format_entry_kind::end) {
      if (!took_item)
        return stop(listio::detail::number_of(listio::detail::error_code::format_no_descriptor));
      o.records.push_back(record);
      record.clear();
      at = 0;
      took_item = false;
      continue;
    }
    if (!field(f.entries[at], items[next], record))
      return stop(listio::detail::number_of(listio::detail::error_code::item_mismatch));
    ++at;
    ++next;
    took_item = true;
  }
  if (!to_descriptor()) return stop(o.raised);
  o.records.push_back(record);
  return o;
}

record_room collect(void* destination, const char* bytes, std::size_t length) {
  static_cast<std::vector<std::string>*>(destination)->emplace_back(bytes, length);
  return {};  // no room lent: the record is laid out in the output's own storage
}

compiled_format compiled;  // reused, as a statement reuses its storage
compiled_format recompiled;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  auto at = [&](std::size_t i) -> unsigned { return i < size ? bytes[i] : 0u; };
  const std::size_t count = at(0) & 7;
  const unsigned texts = at(1);
  item_list items;
  for (std::size_t k = 0; k < count; ++k) {
    std::uint32_t value = 0;
    for (std::size_t b = 0; b < 4; ++b) value |= static_cast<std::uint32_t>(at(2 + 4 * k + b)) << (8 * b);
    item i;
    if (((texts >> k) & 1) == 0) {
      i.taken_by = format_entry_kind::integer;
      i.integer = static_cast<std::int32_t>(value);
    } else if ((value & 1) == 0) {
      i.taken_by = format_entry_kind::text;
      for (std::size_t b = 0; b < 4; ++b) i.text += static_cast<char>(value >> (8 * b));
    } else {
      i.taken_by = format_entry_kind::fixed;
      i.real = std::bit_cast<float>(value);
    }
    items.push_back(i);
  }
  const std::size_t header = 2 + 4 * count;
  const std::string_view text =
      header < size ? std::string_view(reinterpret_cast<const char*>(bytes) + header, size - header) : "";

  listio::detail::compile_format(text, compiled);
  if (const char* fault = entries_fault(compiled)) finding(fault, text);
  std::size_t first = text.find_first_not_of(" \t");
  if (first != std::string_view::npos && text[first] != '(' &&
      !(compiled.entries.size() == 1 && compiled.entries[0].kind == format_entry_kind::fault &&
        compiled.entries[0].first == 6981))
    finding("a format not starting with ( compiled to more than fault 6981", text);
  listio::detail::compile_format(normalized(text), recompiled);
  if (!same_entries(compiled, recompiled))
    finding("blanks or case outside literals changed the entries", text);

  if (pass_cost(compiled) * static_cast<double>(items.size() + 1) > max_run_cost) return 0;

  outcome actual;
  listio::detail::record_output out;
  out.direct_to(collect, &actual.records);
  listio::detail::format_runner runner;
  try {
    runner.start(compiled);
    for (const item& i : items) {
      if (i.taken_by == format_entry_kind::integer)
        runner.integer(out, i.integer);
      else if (i.taken_by == format_entry_kind::text)
        runner.text(out, i.text);
      else
        runner.real(out, i.real);
    }
    runner.finish(out);
  } catch (const listio::detail::raised_condition& r) {
    actual.raised = listio::detail::number_of(r.code);
    actual.open_record = out.placed();
    if (!is_run_fault(actual.raised)) finding("a run raised a number that is no format fault", text);
  }
  outcome expected = expected_run(compiled, items);
  if (actual.raised != expected.raised)
    finding("the run raised another fault than the entries call for", text);
  if (actual.records != expected.records) finding("the records differ from the entries' reading", text);
  if (actual.open_record != expected.open_record) finding("the record open at the fault differs", text);
  return 0;
}
