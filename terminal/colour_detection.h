#pragma once
// Which colours the terminal can take, from what it says about itself.

#include <optional>
#include <string>
#include <string_view>

#include "terminal/frame_encoder.h"

namespace zizivi {

// 24-bit colour when COLORTERM says "truecolor" or "24bit", or the terminal's
// terminfo entry has the RGB or Tc capability; never in macOS Terminal, which
// may say so without having it. Otherwise the 256 colours every terminal of
// today has. A null string stands for an unset variable.
ColourMode DetectColourMode(const char* colorterm, const char* term_program, bool terminfo_has_rgb);

// Whether a compiled terminfo entry (the file tic writes) has the RGB or Tc
// extended capability. False for anything that is not such an entry.
bool TerminfoHasRgb(std::string_view compiled);

// The compiled terminfo entry for a terminal name, looked up where the
// curses library looks ($TERMINFO, ~/.terminfo, $TERMINFO_DIRS, the system
// directories). Nothing when there is none, or the name is not a plain name.
std::optional<std::string> ReadTerminfo(std::string_view term);

}  // namespace zizivi
