// An array of reals in a list-directed statement is laid out in runs; its
// records are those of the same reals placed one at a time.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "list_layout.h"
#include "record_output.h"

namespace {

using listio::detail::list_layout;
using listio::detail::record_output;
using records = std::vector<std::string>;

listio::detail::record_room collect(void* destination, const char* bytes, std::size_t length) {
  static_cast<records*>(destination)->emplace_back(bytes, length);
  return {};
}

// A text of `lead` letters (none when 0), then the reals, as one array or
// one by one.
records lay_out(std::size_t lead, const std::vector<float>& values, bool as_array) {
  records out;
  record_output output;
  output.direct_to(collect, &out);
  list_layout layout;
  layout.start();
  layout.text(output, std::string(lead, 'x'));
  if (as_array) {
    layout.reals(output, values.data(), values.size());
  } else {
    for (float value : values) layout.real(output, value);
  }
  layout.finish(output);
  return out;
}

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Reals of every form and width, with values that are not finite first,
// inside a record's run, at a record's end and last; after texts that leave
// every number of columns, one record or more.
TEST(ListReals, AnArrayGivesTheRecordsOfItsRealsOneByOne) {
  const std::vector<std::vector<float>> arrays = {
      {},
      {9.81f},
      {-1234567.0f, 0.5f, 1.0e10f, -3.0e-20f, 98100.0f, 1.5f, 2.0f, -4294967296.0f, 7.0f},
      {nan, 1.0f, 2.0f},
      {1.0f, 2.0f, 3.0f, infinity, 5.0f, 6.0f, 7.0f, 8.0f, -infinity},
      {1.0f, 2.0f, 3.0f, 4.0f, nan, nan, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f},
      std::vector<float>(41, -1.0e7f),
  };
  for (std::size_t lead = 0; lead <= 170; ++lead) {
    for (std::size_t a = 0; a < arrays.size(); ++a) {
      SCOPED_TRACE("text of " + std::to_string(lead) + ", array " + std::to_string(a));
      const records expected = lay_out(lead, arrays[a], false);
      const records got = lay_out(lead, arrays[a], true);
      ASSERT_EQ(got, expected);
    }
  }
}

}  // namespace
