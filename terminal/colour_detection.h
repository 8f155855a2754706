#pragma once
// Which colours the terminal can take, from what it says about itself.

#include "terminal/frame_encoder.h"

namespace zizivi {

// 24-bit colour when COLORTERM says "truecolor" or "24bit" (except in macOS
// Terminal, which says so without having it); otherwise the 256 colours that
// every terminal of today has. Either argument may be null (unset).
ColourMode DetectColourMode(const char* colorterm, const char* term_program);

}  // namespace zizivi
