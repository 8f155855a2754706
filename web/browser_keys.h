#pragma once
// Browser key presses (the `key` and `code` of a DOM KeyboardEvent) as the PC
// keyboard BIOS reports them: the ASCII code of a text key, or code 0 and the
// scan code of an extended key.

#include <optional>
#include <string_view>

#include "screen/machine.h"

namespace zizivi {

struct BrowserKeyPress {
  std::string_view key;   // what the key means: "a", "A", "Enter", "ArrowUp"...
  std::string_view code;  // which key it is on the keyboard: "KeyA", "Pause"...
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool meta = false;
};

// The key the BIOS would put in its buffer for this press, or nothing for
// the keys it keeps to itself (Shift, Ctrl, Alt, the locks), for the
// browser's own shortcuts (with Alt or Meta) and for characters CP437 lacks.
std::optional<Key> PcKeyForBrowserKey(const BrowserKeyPress& press);

// Ctrl+Break: on today's keyboards Ctrl+Pause, which browsers report as the
// key "Pause" or "Cancel" on the key "Pause".
bool IsCtrlBreak(const BrowserKeyPress& press);

}  // namespace zizivi
