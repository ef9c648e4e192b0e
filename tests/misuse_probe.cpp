// A program that uses the library wrongly in the way named by its argument;
// the misuse tests run it and look at what it leaves.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "listio/arrays.h"
#include "listio/statements.h"

namespace {

using listio::default_output_unit;

void write_after_the_end() { listio::write(default_output_unit, "too late"); }
void open_after_the_end() { listio::open(10, "late.dat"); }

// Output that a misuse must not lose: a file record and a console record.
void written_before() {
  listio::open(20, "prost.dat");
  listio::write(20, "zapis");
  listio::write(default_output_unit, "shown");
}

// The misuses of the statement protocol.
void protocol_misuse(std::string_view name) {
  if (name == "begin-in-progress") {
    listio::begin_write(default_output_unit);
    listio::write_text("held", 4);
    listio::begin_write(default_output_unit);
  } else if (name == "open-in-progress") {
    listio::begin_read(listio::default_input_unit, listio::catch_none);
    listio::open(30, "nizA.dat");
  } else if (name == "item-without-statement") {  // after the end calls of written_before
    listio::write_integer(5);
  } else if (name == "end-without-statement") {
    listio::end_read();
  } else if (name == "run-inside-run") {
    listio::run(1, nullptr, [] { return listio::write(default_output_unit, "inner"); });
  } else if (name == "second-thread") {
    listio::begin_write(20);
    listio::write_text("held", 4);
    std::thread other([] { listio::write(default_output_unit, "from the other thread"); });
    other.join();  // the other thread's report ends the process
  }
}

int misuse(std::string_view name) {
  if (name.starts_with("protocol:")) {
    written_before();
    protocol_misuse(name.substr(9));
  } else if (name == "rank-3") {
    listio::array_descriptor array{};
    const listio::array_bounds bounds[3] = {{1, 2}, {1, 2}, {1, 2}};
    listio::allocate_array(array, 3, bounds, 4);
  } else if (name == "extent-overflow") {
    listio::array_descriptor array{};
    const listio::array_bounds bounds{INT32_MIN, INT32_MAX};
    listio::allocate_array(array, 1, &bounds, 4);
  } else if (name == "largest-extent") {
    // The largest extent a descriptor holds, of elements that take no room.
    listio::array_descriptor array{};
    const listio::array_bounds bounds{1, INT32_MAX};
    listio::allocate_array(array, 1, &bounds, 0);
    return listio::write(default_output_unit, array.dimension[0].extent);
  } else if (name == "null-text") {
    listio::begin_write(default_output_unit);
    listio::write_text(nullptr, 5);
  } else if (name == "null-elements") {
    const listio::write_item items[] = {{listio::item_kind::text, "x", 1},
                                        {listio::item_kind::reals, nullptr, 3}};
    listio::begin_write(default_output_unit);
    listio::write_items(items, 2);
  } else if (name == "null-format") {
    listio::begin_write(default_output_unit, nullptr, 3);
  } else if (name == "null-name") {
    listio::open_unit(10, nullptr, 4);
  } else if (name == "null-item") {
    listio::begin_read(listio::default_input_unit, 0);
    listio::read_integer(nullptr);
  } else if (name == "exception" || name == "bad-alloc" || name == "foreign-exception") {
    listio::open(20, "prost.dat");
    listio::write(20, "zapis");
    if (name == "exception") throw std::runtime_error("lost");
    if (name == "bad-alloc") throw std::bad_alloc();
    throw 42;  // of no standard exception class
  }
  listio::write(default_output_unit, "not reached");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view name = argc > 1 ? argv[1] : "";
  if (name == "before-start") {
    // No run: the first statement starts it, and the exit ends it.
    listio::write(default_output_unit, "early");
    return 0;
  }
  if (name == "printf-first") {
    std::printf("from stdio\n");
    return listio::run(1, argv, [] { return listio::write(default_output_unit, "from the library"); });
  }
  if (name == "after-the-end" || name == "open-after-the-end") {
    // Runs after the end of the run, which exit starts.
    std::atexit(name == "after-the-end" ? write_after_the_end : open_after_the_end);
    return listio::run(1, argv, [] {
      listio::write(default_output_unit, "in the run");
      std::exit(0);
      return 0;
    });
  }
  return listio::run(1, argv, [name] { return misuse(name); });
}
