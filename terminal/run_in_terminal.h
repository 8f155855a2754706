#pragma once

#include "screen/outcome.h"
#include "terminal/colour_choice.h"

namespace zizivi {

// What the terminal display needs from the command line.
struct TerminalSettings {
  int frames_per_second = 60;
  ColourChoice colour_choice = ColourChoice::kAuto;
  bool loop = false;  // round after round until Ctrl-C or a signal
  ScreenPlacement placement = ScreenPlacement::kCentred;
};

// Runs the show in the terminal on standard input and output; returns how
// it ended once the terminal is as it was.
Outcome RunInTerminal(const TerminalSettings& settings);

}  // namespace zizivi
