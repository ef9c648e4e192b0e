// A console dialogue that survives bad input and the end of the input: it
// asks for a whole number until it gets one.
//
//   dialogue            asks on the console
//   dialogue < answers  takes the answers from a file
#include <cstdint>

#include "listio/statements.h"

namespace {

using listio::default_input_unit;
using listio::default_output_unit;

int dialogue() {
  for (;;) {
    listio::write(default_output_unit, "How many points?");
    std::int32_t count = 0;
    // Caught, the end of the input gives -1 and a bad value its report
    // number; nothing is reported and the run goes on.
    const int status = listio::read(default_input_unit, listio::catch_end + listio::catch_error, count);
    if (status == 0) {
      listio::write(default_output_unit, "Taking", count, " points.");
      return 0;
    }
    if (status == -1) {
      listio::write(default_output_unit, "No answer: the input has ended.");
      return 1;
    }
    listio::write(default_output_unit, "Not a whole number (", listio::message_text(status), "); again.");
  }
}

}  // namespace

int main(int argc, char** argv) { return listio::run(argc, argv, dialogue); }
