#pragma once
// The ring ripple: palette entries 2 and 7 (the two ring colours) swept in
// opposite directions, in whole cycles of 630 ms, until a key is waiting.

#include "screen/console.h"

namespace zizivi {

// Runs at least one cycle; a key is looked at only when a cycle ends, and
// is left waiting for whoever reads it next.
void RippleCycle(Console& console);

}  // namespace zizivi
