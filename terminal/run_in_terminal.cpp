#include "terminal/run_in_terminal.h"

#include <cstdio>

namespace zizivi {

int RunInTerminal(const ShowOptions&) {
  std::fputs("zizivi97: the terminal display is not built yet\n", stderr);
  return 2;
}

}  // namespace zizivi
