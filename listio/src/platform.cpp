// The table of system calls in use, and the loops that every platform shares.
#include "platform.h"

#include <cstring>
#include <initializer_list>

#include "compiler.h"

namespace listio::detail {
namespace {

platform_calls calls = system_platform();

// The outputs a signal hands over: the console's and one for each file unit.
constexpr std::size_t most_held = 64;
std::atomic<held_output*> held_outputs[most_held];

// Whether held output is being written by the program (a signal then
// waits for the write under way) or by the end of the process.
enum hand_over_state : int { idle, writing, ending };
std::atomic<int> state{idle};
std::atomic<int> pending_signal{0};

// Writes bytes [*handed, length) of `bytes`, counting in *handed what the
// system took; stops early when a signal waits.
os_error write_from(native_handle handle, const char* bytes, std::size_t length,
                    std::atomic<std::size_t>& handed) {
  for (std::size_t at = handed.load(); at < length; at = handed.load()) {
    std::size_t done = 0;
    os_error error = calls.write(handle, bytes + at, length - at, &done);
    handed.store(at + done);
    if (pending_signal.load() != 0) return os_error::interrupted;
    if (error == os_error::interrupted) continue;
    if (error != os_error::none) return error;
    if (done == 0) return os_error::no_space;
  }
  return os_error::none;
}

// Where another thread ends the process (a console control event on
// Windows), this waits for that end.
void enter_from_idle(int next) {
  for (int expected = idle; !state.compare_exchange_strong(expected, next);) expected = idle;
}

#if defined(LISTIO_CHECKED)
// A broken assertion's line goes out with the write the reports use.
void write_assertion_line(const char* text, std::size_t length) { write_fully(standard_error, text, length); }
[[maybe_unused]] const bool assertion_output_set = (set_assertion_output(write_assertion_line), true);
#endif

}  // namespace

platform_calls& platform() { return calls; }

os_error write_fully(native_handle handle, const void* bytes, std::size_t length) {
  std::atomic<std::size_t> handed{0};  // a signal waits only while held output is written
  return write_from(handle, static_cast<const char*>(bytes), length, handed);
}

os_error hand_over(held_output& held, std::size_t length, std::size_t kept) {
  enter_from_idle(writing);
  os_error error = write_from(held.handle, held.bytes, length, held.handed);
  if (pending_signal.load() == 0) {
    std::memmove(held.bytes, held.bytes + length, kept);
    held.handed.store(0);
    const std::size_t complete = held.complete.load();
    held.complete.store(complete > length ? complete - length : 0);
  }
  state.store(idle);
  if (int signal = pending_signal.load(); signal != 0 && start_ending(signal)) {
    hand_over_held();  // the rest of the complete records, this buffer's too
    end_by_signal(signal);
  }
  return error;
}

void keep_held_output(held_output& held) {
  for (std::atomic<held_output*>& slot : held_outputs) {
    held_output* empty = nullptr;
    if (slot.load() == &held || slot.compare_exchange_strong(empty, &held)) return;
  }
}

void forget_held_output(held_output& held) {
  for (std::atomic<held_output*>& slot : held_outputs) {
    held_output* kept = &held;
    slot.compare_exchange_strong(kept, nullptr);
  }
}

bool start_ending(int signal) {
  int expected = idle;
  if (state.compare_exchange_strong(expected, ending)) return true;
  if (expected == writing) pending_signal.store(signal);
  return false;
}

void start_ending_by_trap() { enter_from_idle(ending); }

void hand_over_held() {
  for (std::atomic<held_output*>& slot : held_outputs) {
    held_output* held = slot.load();
    if (!held) continue;
    std::size_t complete = held->complete.load(std::memory_order_acquire);
    while (write_from(held->handle, held->bytes, complete, held->handed) == os_error::interrupted) {
    }
  }
}

os_error read_retrying(native_handle handle, void* bytes, std::size_t count, std::size_t* done) {
  *done = 0;
  return restarting(&platform_calls::read, handle, bytes, count, done);
}

os_error close_handle(native_handle handle) {
  os_error error = calls.close(handle);
  return error == os_error::interrupted ? os_error::none : error;
}

void occupy_closed_streams(const char* null_device) {
  for (native_handle stream : {standard_input, standard_output, standard_error}) {
    file_identity identity;
    if (restarting(&platform_calls::identify, stream, &identity) != os_error::no_handle) continue;
    open_access unused = stream == standard_input ? open_access::write_only : open_access::read_only;
    native_handle opened = -1;
    if (restarting(&platform_calls::open, null_device, unused, open_creation::existing, &opened) !=
        os_error::none)
      continue;
    if (opened == stream) continue;
    restarting(&platform_calls::duplicate, opened, stream);
    close_handle(opened);
  }
}

}  // namespace listio::detail
