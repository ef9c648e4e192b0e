// The run: floating-point set-up, the console and unit table, the trap
// handler, and the end of the run that closes everything.
#include <fenv.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#endif

#include "console.h"
#include "errors.h"
#include "platform.h"
#include "units.h"

namespace listio::detail {
namespace {

bool ending = false;
bool closing_failed = false;

void set_up_floating_point() {
#if defined(__x86_64__) || defined(__i386__)
  // 53-bit precision on the x87 unit; SSE arithmetic has it already.
  fpu_control_t control;
  _FPU_GETCW(control);
  control = static_cast<fpu_control_t>((control & ~_FPU_EXTENDED) | _FPU_DOUBLE);
  _FPU_SETCW(control);
#endif
  fesetround(FE_TONEAREST);
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

// Runs in place of the faulting operation and never returns to it.
void floating_point_trap(int, siginfo_t* info, void*) {
  const char* message = "floating-point error: invalid";
  int number = 6101;
  switch (info->si_code) {
    case FPE_FLTDIV:
    case FPE_INTDIV:
      message = "floating-point error: divide by zero";
      number = 6103;
      break;
    case FPE_FLTOVF:
      message = "floating-point error: overflow";
      number = 6104;
      break;
    default:
      break;
  }
  fedisableexcept(FE_ALL_EXCEPT);
  raise_error(number, statement_kind::math, message);
}

void install_trap_handler() {
  struct sigaction action {};
  action.sa_sigaction = floating_point_trap;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
}

// A program that calls exit itself still gets its units closed.
void end_run_at_exit() {
  listio::end_run();
  if (closing_failed) _exit(1);
}

}  // namespace

bool run_is_ending() { return ending; }

void end_process(int status) {
  listio::end_run();
  console_out().flush_quietly();
  _exit(closing_failed ? 1 : status);
}

}  // namespace listio::detail

namespace listio {

using namespace detail;

void start_run(int argc, char** argv) {
  set_up_floating_point();
  start_console();
  start_units(argc, argv);
  install_trap_handler();
  std::atexit(end_run_at_exit);
}

void end_run() {
  if (ending) return;
  ending = true;
  set_error_context(statement_kind::close, "");
  closing_failed = !close_all_units();
  try {
    console_out().end_line();
    console_out().flush();
  } catch (const closing_failure&) {
    closing_failed = true;
  }
}

int run(int argc, char** argv, const std::function<int()>& body) {
  start_run(argc, argv);
  end_process(body());
}

}  // namespace listio
