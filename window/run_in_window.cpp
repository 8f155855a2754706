#include "window/run_in_window.h"

#include <cstdio>

namespace zizivi {

int RunInWindow(const ShowOptions&) {
  std::fputs("zizivi97: the window is not built yet\n", stderr);
  return 2;
}

}  // namespace zizivi
