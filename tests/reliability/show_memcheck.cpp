// The whole show on the virtual clock, each frame encoded for the terminal as
// the terminal display does, once run to its end and once cut short by
// Ctrl-Break. Not a GoogleTest: it is run under valgrind's memcheck, which
// fails it on any memory error or leak.

#include <cstdio>

#include "show/show.h"
#include "tests/support/encoding_display.h"
#include "tests/support/virtual_console.h"

namespace {

using namespace zizivi;

bool RunsWithExitCode(std::vector<ScriptedKey> script, int expected_exit_code) {
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, std::move(script));
  testing::EncodingDisplay display;
  Console console(clock, keyboard, display);
  const int exit_code = RunShow(console);
  console.PresentNow();
  if (exit_code == expected_exit_code && display.bytes_sent > 0) return true;
  std::fprintf(stderr, "show ended with %d, expected %d\n", exit_code, expected_exit_code);
  return false;
}

}  // namespace

int main() {
  const bool whole_show = RunsWithExitCode({testing::KeyAt(7000)}, 0);
  const bool broken_off = RunsWithExitCode({testing::BreakAt(7000)}, 255);
  return whole_show && broken_off ? 0 : 1;
}
