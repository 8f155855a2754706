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

namespace zizivi::testing {

// "" when every byte is allowed; otherwise where and what the first
// offending byte is. On the Linux console, its own palette sequences
// (ESC ] P nrrggbb, ESC ] R) are allowed too.
std::string FirstUnsafeByte(std::string_view terminal_output, bool linux_console = false);

}  // namespace zizivi::testing
