#pragma once
// Ending the program from deep inside an act, as the console does for
// Ctrl-Break and the graphics library for its fatal error. The program entry
// catches it, presents the last screen and exits with the code.

namespace zizivi {

struct ProgramExit {
  int exit_code;
};

}  // namespace zizivi
