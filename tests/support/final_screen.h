#pragma once
// The screen the whole show leaves when it runs on the virtual clock with
// the given keys, with the cursor shown as every way out of the program
// leaves it: what a display must show once the program has gone.

#include <vector>

#include "screen/text_screen.h"
#include "screen/virtual_machine.h"

namespace zizivi::testing {

TextScreen FinalScreen(std::vector<ScriptedKey> script);

}  // namespace zizivi::testing
