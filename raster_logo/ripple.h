#pragma once
// The ring ripple: palette entries 2 and 7 (the two ring colours) swept in
// opposite directions, in whole cycles, until a key is waiting.

#include <optional>

#include "screen/console.h"
#include "screen/machine.h"

namespace zizivi {

// A cycle is a rising half and a falling half of 63 steps each (the DAC's
// levels 1 to 63); each step writes both entries, then waits.
inline constexpr int kRippleStepsPerHalf = 63;
inline constexpr ShowTimeMs kRippleStepMs = 5;
inline constexpr ShowTimeMs kRippleCycleMs = 2 * kRippleStepsPerHalf * kRippleStepMs;

// Runs whole cycles until a key is waiting, at least one; a key is looked
// at only when a cycle ends, and is left waiting for whoever reads it next.
// With `most_cycles`, it also ends after that many cycles when no key has
// come by then.
void RippleUntilKey(Console& console, std::optional<int> most_cycles = std::nullopt);

}  // namespace zizivi
