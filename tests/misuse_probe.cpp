// A program that uses the library wrongly in the way named by its argument;
// the misuse tests run it and look at what it leaves.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include "listio/arrays.h"
#include "listio/statements.h"

namespace {

using listio::default_output_unit;

void write_after_the_end() { listio::write(default_output_unit, "too late"); }
void open_after_the_end() { listio::open(10, "late.dat"); }
void formatted_after_the_end() { listio::write_formatted(default_output_unit, "(I4)", 5); }
void raise_after_the_end() { listio::raise_error(6501, listio::statement_kind::read); }
void element_after_the_end() {
  listio::list<float> values;
  static_cast<void>(values(1));
}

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
  } else if (name == "rank-3" || name == "rank-0" || name == "null-bounds") {
    listio::array_descriptor array{};
    const listio::array_bounds bounds[3] = {{1, 2}, {1, 2}, {1, 2}};
    const std::int32_t rank = name == "rank-3" ? 3 : name == "rank-0" ? 0 : 1;
    listio::allocate_array(array, rank, name == "null-bounds" ? nullptr : bounds, 4);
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
  // No run: the first statement starts it, and the exit ends it.
  if (name == "before-start") {
    listio::write(default_output_unit, "early");
    return 0;
  }
  if (name == "read-before-start") {
    std::int32_t value = 0;
    listio::read(5, listio::catch_none, value);
    return listio::write(default_output_unit, value);
  }
  if (name == "traps-off-before-start") {
    listio::set_floating_point_traps(false);
    volatile float zero = 0.0f;
    return listio::write(default_output_unit, 1.0f / zero);
  }
  if (name == "printf-first") {
    std::printf("from stdio\n");
    return listio::run(1, argv, [] { return listio::write(default_output_unit, "from the library"); });
  }
  // Runs after the end of the run, which exit starts.
  const std::pair<std::string_view, void (*)()> exit_routines[] = {
      {"after-the-end", write_after_the_end},
      {"open-after-the-end", open_after_the_end},
      {"formatted-after-the-end", formatted_after_the_end},
      {"raise-after-the-end", raise_after_the_end},
      {"element-after-the-end", element_after_the_end}};
  for (const auto& [routine_name, routine] : exit_routines) {
    if (name != routine_name) continue;
    std::atexit(routine);
    return listio::run(1, argv, [] {
      listio::write(default_output_unit, "in the run");
      std::exit(0);
      return 0;
    });
  }
  if (name == "start-in-the-run") {  // starts nothing again: the units stay connected
    return listio::run(1, argv, [argv] {
      listio::open(20, "prost.dat");
      listio::write(20, "a");
      listio::start_run(1, argv);
      return listio::write(20, "b");
    });
  }
  if (name == "after-a-statement-cut-off") {  // the exit ends the run inside a write statement
    std::atexit(write_after_the_end);
    return listio::run(1, argv, [] {
      listio::write(default_output_unit, "in the run");
      listio::begin_write(default_output_unit);
      listio::write_text("cut off", 7);
      std::exit(0);
      return 0;
    });
  }
  if (name == "after-end-run") {
    return listio::run(1, argv, [] {
      listio::write(default_output_unit, "in the run");
      listio::end_run();
      return listio::write(default_output_unit, "too late");
    });
  }
  return listio::run(1, argv, [name] { return misuse(name); });
}
