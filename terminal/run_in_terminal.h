#pragma once

#include <optional>

#include "screen/machine.h"
#include "screen/outcome.h"
#include "terminal/colour_choice.h"

namespace zizivi {

// What the terminal display needs from the command line.
struct TerminalSettings {
  int frames_per_second = 60;
  ColourChoice colour_choice = ColourChoice::kAuto;
  bool loop = false;  // round after round until Ctrl-C or a signal
  ScreenPlacement placement = ScreenPlacement::kCentred;
  // A guest's show: it ends after this long, the terminal as it was, with
  // a goodbye line.
  std::optional<ShowTimeMs> time_limit_ms;
};

// What a guest's show says when its time is up, on a line of its own.
inline constexpr char kGoodbyeLine[] = "That was K9T ZIZIVI 97. Thanks for watching, goodbye!";

// Runs the show in the terminal on standard input and output; returns how
// it ended once the terminal is as it was.
Outcome RunInTerminal(const TerminalSettings& settings);

}  // namespace zizivi
