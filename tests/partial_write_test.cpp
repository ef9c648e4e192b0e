// Writes that take only part of what they are given: a file, the console
// and the report must still receive every byte, in order, once.
//
// The platform table's write is replaced in the child by one that takes at
// most four bytes per call, as a pipe or a slow device may.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "harness/expect.h"
#include "harness/harness.h"
#include "listio/statements.h"
#include "platform.h"

namespace {

using harness::options;
using harness::report;
using harness::result;
using harness::run_body;
using harness::show;
using listio::detail::native_handle;
using listio::detail::os_error;
using listio::detail::platform;
using listio::detail::system_platform;

constexpr std::size_t piece = 4;

os_error write_in_pieces(native_handle handle, const void* bytes, std::size_t count, std::size_t* done) {
  return system_platform().write(handle, bytes, std::min(count, piece), done);
}

std::string prost_records(int count) {
  std::string records;
  for (int k = 1; k <= count; ++k) records += harness::right(k, 4) + "\r\n";
  return records;
}

TEST(PartialWrites, EveryByteArrivesOnceInOrder) {
  options o;
  for (harness::stream output : {harness::stream::pipe, harness::stream::file, harness::stream::terminal}) {
    SCOPED_TRACE(harness::stream_name(output));
    o.output = output;
    result r = run_body(o, [] {
      platform().write = write_in_pieces;
      listio::open(20, "prost.dat");
      // 400 records of 6 bytes: two full blocks and a last part.
      for (std::int32_t k = 1; k <= 400; ++k) listio::write_formatted(20, "('',I4)", k);
      listio::write(listio::default_output_unit, "niz ima ", 500, " clanova");
      listio::write(listio::default_output_unit, std::string(100, 'x'));
      std::int32_t value = 0;
      listio::read(40, listio::catch_none, value);  // never connected: the report ends the run
      report("after the report", 1);
      return 0;
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_FALSE(r.value("after the report").present);
    EXPECT_EQ(show(r.err), show(harness::unit_report(6419, "READ", "")));
    EXPECT_EQ(show(r.out), show("niz ima         500 clanova\r\n" + std::string(79, 'x') + "\r\n" +
                                std::string(21, 'x') + "\r\n"));
    EXPECT_EQ(r.files["prost.dat"].size(), 400u * 6);
    EXPECT_TRUE(r.files["prost.dat"] == prost_records(400)) << show(r.files["prost.dat"].substr(0, 200));
  }
}

// Every other call is interrupted before it transfers anything; the calls
// are tried again and nothing is lost or doubled.
bool interrupt_next = true;

os_error write_interrupted(native_handle handle, const void* bytes, std::size_t count, std::size_t* done) {
  interrupt_next = !interrupt_next;
  if (!interrupt_next) return os_error::interrupted;
  return system_platform().write(handle, bytes, count, done);
}

os_error read_interrupted(native_handle handle, void* bytes, std::size_t count, std::size_t* done) {
  interrupt_next = !interrupt_next;
  if (!interrupt_next) return os_error::interrupted;
  return system_platform().read(handle, bytes, count, done);
}

TEST(InterruptedCalls, AreTriedAgain) {
  options o;
  o.files["niz.dat"] = "3 4\n5\n";
  result r = run_body(o, [] {
    platform().write = write_interrupted;
    platform().read = read_interrupted;
    listio::open(10, "niz.dat");
    std::int32_t a = 0, b = 0, c = 0;
    listio::read(10, listio::catch_none, a, b);
    listio::read(10, listio::catch_none, c);
    listio::open(20, "prost.dat");
    for (std::int32_t k = 1; k <= 400; ++k) listio::write_formatted(20, "('',I4)", k);
    listio::write(listio::default_output_unit, a, b, c);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 0) << show(r.err);
  EXPECT_EQ(show(r.out),
            show(std::string(10, ' ') + "3" + std::string(11, ' ') + "4" + std::string(11, ' ') + "5\r\n"));
  EXPECT_TRUE(r.files["prost.dat"] == prost_records(400));
}

// A device that takes no byte at all counts as full.
os_error write_nothing(native_handle handle, const void* bytes, std::size_t count, std::size_t* done) {
  if (handle <= 2) return system_platform().write(handle, bytes, count, done);
  *done = 0;
  return os_error::none;
}

TEST(PartialWrites, ADeviceThatTakesNothingIsFull) {
  result r = run_body({}, [] {
    platform().write = write_nothing;
    listio::open(20, "prost.dat");
    listio::write_formatted(20, "('',I4)", 7);
    return 0;
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(show(r.err), show(harness::unit_report(6422, "CLOSE", "prost.dat")));
}

}  // namespace
