// Reading a terminfo entry through the terminfo library. Kept apart: the
// library's header defines a macro for every capability name.

// Our own header first, before the macros exist.
#include "terminal/colour_detection.h"
// clang-format off
#include <term.h>
#include <unistd.h>
// clang-format on

#include <string_view>

namespace zizivi {

namespace {

bool HasString(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

}  // namespace

TerminalCapabilities ReadTerminalCapabilities(const char* term) {
  TerminalCapabilities found;
  if (term == nullptr || *term == '\0') return found;
  // With an error out-parameter the library neither prints nor exits.
  int error = 0;
  TERMINAL* const previous = cur_term;
  if (setupterm(term, STDOUT_FILENO, &error) != 0 || error != 1) {
    set_curterm(previous);
    return found;
  }
  found.known = true;
  found.colours = tigetnum("colors") > 0 ? tigetnum("colors") : 0;
  found.direct_colour =
      tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || HasString("RGB") || tigetflag("Tc") > 0;
  found.cursor_addressing = HasString("cup");
  const char* set_colour = tigetstr("initc");
  found.linux_palette = tigetflag("ccc") > 0 && HasString("initc") &&
                        std::string_view(set_colour).starts_with("\x1b]P");
  del_curterm(set_curterm(previous));
  return found;
}

}  // namespace zizivi
