#pragma once
// Ending the program from deep inside an act, as the console does for
// Ctrl-Break and the graphics library for its fatal error. RunShow catches
// it and returns the code; the presentation then shows the last screen and
// the program exits with it.

namespace zizivi {

struct ProgramExit {
  int exit_code;
};

}  // namespace zizivi
