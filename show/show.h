#pragma once
// The show: its three acts in their fixed order with the holds between them.

#include "screen/console.h"
#include "screen/machine.h"
#include "title/title.h"

namespace zizivi {

// The holds on the show's clock. Act 1 is the title picture (drawn without
// delays) held, half a second of black, and the switch-off; act 2 lasts
// whole ripple cycles; the credits hold before the cursor is shown.
inline constexpr ShowTimeMs kTitleHoldMs = 5500;
inline constexpr ShowTimeMs kBlackPauseMs = 500;
inline constexpr ShowTimeMs kAct1Ms = kTitleHoldMs + kBlackPauseMs + kSwitchOffMs;
inline constexpr ShowTimeMs kCreditsHoldMs = 1000;

class RasterCanvas;

// The three acts, in their order.
enum class Act { kTitle, kLogo, kCredits };
inline constexpr Act kActs[] = {Act::kTitle, Act::kLogo, Act::kCredits};

// What a chapter or marker at the act's start is called: "Title", "Logo",
// "Credits".
const char* ActName(Act act);

// Told as each act begins, at the show time the console then stands at.
class ActListener {
 public:
  virtual void ActBegins(Act act) = 0;

 protected:
  ~ActListener() = default;
};

// Act 1: the title picture, its hold, the black pause and the switch-off.
void RunTitleSequence(Console& console);

// The whole show, from the title to the credits with the cursor left at
// (1, 23). Returns the exit code; ends early (with its own code) when the
// console or the graphics library ends the program.
int RunShow(Console& console);
// The same, telling `acts` as each act begins.
int RunShow(Console& console, ActListener& acts);
// The same with act 2 drawn on the given canvas.
int RunShow(Console& console, RasterCanvas& canvas, ActListener* acts = nullptr);

}  // namespace zizivi
