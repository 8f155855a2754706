#pragma once
// What may reach a user's terminal from the terminal display: printable
// UTF-8, CR, LF and BEL, and the few escape sequences the encoder means to
// send (CSI cursor moves and positions, SGR colours, erase, and the private
// modes for the cursor, line wrap and synchronized output; no alternate
// screen). Anything else,
// such as a raw control code from a glyph or a torn sequence, could make a
// terminal do what the show never asked for.

#include <string>
#include <string_view>

#include "terminal/colour_mode.h"

namespace zizivi::testing {

// The palette writes a colour mode sends besides the rest.
enum class PaletteWrites {
  kNone,
  kLinuxConsole,  // ESC ] P nrrggbb and ESC ] R, which elsewhere open a string
  kTerminal,      // OSC 4 ; n ; rgb:rr/gg/bb and OSC 104 ; n, ended by ST, for n 0 to 15
};
PaletteWrites PaletteWritesOf(ColourMode mode);

// "" when every byte is allowed; otherwise where and what the first
// offending byte is.
std::string FirstUnsafeByte(std::string_view terminal_output,
                            PaletteWrites palette = PaletteWrites::kNone);

}  // namespace zizivi::testing
