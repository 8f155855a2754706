#pragma once
// SDL key presses as the PC keyboard BIOS reports them: the ASCII code of a
// text key, or code 0 and the scan code of an extended key.

#include <SDL_keyboard.h>

#include <optional>

#include "screen/machine.h"

namespace zizivi {

// The key the BIOS would put in its buffer for this press, or nothing for
// the keys it keeps to itself (Shift, Ctrl, Alt, the locks) and for keys a
// PC keyboard does not have.
std::optional<Key> PcKeyFor(const SDL_Keysym& keysym);

// Ctrl+Break: on today's keyboards Ctrl+Pause.
bool IsCtrlBreak(const SDL_Keysym& keysym);

}  // namespace zizivi
