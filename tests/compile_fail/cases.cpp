// Statements that the typed layer refuses at compile time, one for each
// LISTIO_CASE_<name> macro of CMakeLists.txt; with no case defined, the
// statements it accepts, which must compile without a warning.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "listio/statements.h"

// Tests overload resolution of listio::write, write_formatted, read and begin_read at compile
// time, so what counts is whether this function compiles, not what it would do when run. The
// preprocessor keeps one branch: a refused use when a case macro is defined, the long run of
// accepted uses otherwise. A refused statement must be wrong in one respect alone, since another
// error in its branch would also stop the compile and hide a layer that had begun to accept it.
int statements(std::int32_t unit) {
  std::int32_t n = 0;
  float x = 0.0f;
  int status = 0;
#if defined(LISTIO_CASE_write_double)
  status = listio::write(unit, "x=", 2.5);
#elif defined(LISTIO_CASE_write_int64)
  // The value 5 would fit in 32 bits, so the refusal has to come from the 64-bit type and not from
  // the number.
  std::int64_t total = 5;
  status = listio::write(unit, total);
#elif defined(LISTIO_CASE_write_size_t)
  std::string name = "ulaz.dat";
  status = listio::write(unit, name.size());
#elif defined(LISTIO_CASE_write_unsigned)
  status = listio::write(unit, 7u);
#elif defined(LISTIO_CASE_write_char)
  // A char converts to an integer without a cast, so an accepted 'x' could come out as a number,
  // 120 in ASCII, and not as text.
  status = listio::write(unit, 'x');
#elif defined(LISTIO_CASE_write_bool)
  status = listio::write(unit, true);
#elif defined(LISTIO_CASE_write_pointer)
  status = listio::write(unit, &n);
#elif defined(LISTIO_CASE_write_null)
  status = listio::write(unit, nullptr);
#elif defined(LISTIO_CASE_write_formatted_double)
  status = listio::write_formatted(unit, "(I4)", 2.5);
#elif defined(LISTIO_CASE_write_vector)
  const std::vector<float> values(3);
  status = listio::write(unit, "x", values);
#elif defined(LISTIO_CASE_write_array)
  // A raw array decays to a pointer and loses its count of 2; the accepted branch wraps such
  // arrays in std::span, which keeps it.
  const std::int32_t counts[] = {1, 2};
  status = listio::write_formatted(unit, "(2I4)", counts);
#elif defined(LISTIO_CASE_read_value)
  status = listio::read(unit, listio::catch_none, 5);
#elif defined(LISTIO_CASE_read_temporary)
  // std::int32_t{n} is a new object and not n: a value read into it would vanish at the end of the
  // statement.
  status = listio::read(unit, listio::catch_none, std::int32_t{n});
#elif defined(LISTIO_CASE_read_const)
  const std::int32_t fixed = 0;
  status = listio::read(unit, listio::catch_none, fixed);
#elif defined(LISTIO_CASE_read_const_span)
  // std::span deduces const std::int32_t as its element type here, so the span can be passed on
  // but its elements cannot be stored into.
  const std::int32_t fixed[2] = {};
  status = listio::read(unit, listio::catch_none, std::span(fixed));
#elif defined(LISTIO_CASE_read_double)
  double y = 0;
  status = listio::read(unit, listio::catch_none, y);
#elif defined(LISTIO_CASE_read_int64)
  std::int64_t big = 0;
  status = listio::read(unit, listio::catch_none, big);
#elif defined(LISTIO_CASE_read_vector)
  std::vector<float> values(3);
  status = listio::read(unit, listio::catch_none, values);
#elif defined(LISTIO_CASE_int_as_catch_flags)
  int flags = listio::catch_all;
  status = listio::read(unit, flags, n);
#elif defined(LISTIO_CASE_count_as_catch_flags)
  // n stands where the flags belong; were it taken for them, the statement would have no item left
  // to read.
  status = listio::read(listio::default_input_unit, n);
#elif defined(LISTIO_CASE_list_of_strings)
  listio::list<std::string> names;
  status = names.size();
#elif defined(LISTIO_CASE_table_of_doubles)
  listio::table<double> pressures;
  status = pressures.rows();
#elif defined(LISTIO_CASE_copy_list)
  listio::list<float> values;
  listio::list<float> copy = values;  // two owners of one storage
  status = copy.size();
#elif defined(LISTIO_CASE_copy_assign_table)
  listio::table<float> pressures;
  listio::table<float> copy;
  copy = pressures;
  status = copy.rows();
#else
  std::array<std::int32_t, 3> fixed{};
  std::int32_t loose[2] = {};
  listio::list<std::int32_t> counts;
  listio::list<float> reals;
  listio::table<std::int32_t> counted;
  listio::table<float> pressures;
  const std::string text = "s";
  const char* pointer = "p";
  char buffer[] = "b";
  std::string_view view = "v";
  const std::int32_t constant = 1;
  status |= listio::write(unit, "literal", text, pointer, buffer, view, n, x, constant, 1.5f, 500);
  status |= listio::write(unit, counts, reals, counted, pressures);
  const std::span<const std::int32_t> constant_view(fixed);
  status |=
      listio::write(unit, std::span(fixed), std::span(loose), constant_view, reals.span(), counted.span());
  // A span of fixed extent 3 and one of run-time extent 2 together give the five items that 5I4
  // describes.
  status |=
      listio::write_formatted(unit, "(5I4)", std::span<std::int32_t, 3>(fixed), std::span(loose).first(2));
  status |= listio::write(unit);
  status |= listio::write_formatted(unit, "('',I4)", n, std::int32_t{-7});
  status |= listio::read(unit, listio::catch_all, n, x, counts(1), reals(1), pressures(1, 1));
  status |= listio::read(unit, listio::catch_none, std::span(fixed), std::span(loose));
  std::span<std::int32_t> view_of_fixed(fixed);
  status |= listio::read(unit, listio::catch_end | listio::catch_error, view_of_fixed);
  std::array<float, 2> reals_fixed{};
  status |= listio::read(unit, listio::catch_end + listio::catch_error, counts, reals, counted, pressures,
                         std::span(reals_fixed));
  status |= listio::begin_read(unit, listio::catch_end + listio::catch_error);
  const std::string format = "(I4)";
  status |= listio::write_formatted(unit, std::string_view(format), n);
  status |= listio::write_formatted(unit, format, n);
#endif
  return status;
}
