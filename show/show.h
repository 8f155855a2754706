#pragma once
// The show: its three acts in their fixed order with the holds between them.

#include "raster_logo/ripple.h"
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

// Round after round with no key needed, for a screen nobody touches. Each
// round is the show as it plays once, with two differences: the logo also
// ends after kLoopRippleCycles when no key has come (a key ends it sooner,
// as in the show), and the credits stay kLoopCreditsMs in all before the
// screen clears for the next title. A Ctrl-Break ends the loop as soon as
// it comes, with its exit code.
inline constexpr int kLoopRippleCycles = 24;
inline constexpr ShowTimeMs kLoopCreditsMs = 5000;
inline constexpr ShowTimeMs kLoopRoundMs =
    kAct1Ms + kLoopRippleCycles * kRippleCycleMs + kLoopCreditsMs;

class RasterCanvas;

// The three acts, in their order.
enum class Act { kTitle, kLogo, kCredits };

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

struct ShowSettings {
  bool loop = false;
  ActListener* acts = nullptr;  // told as each act begins, when given
};

// Act 1: the title picture, its hold, the black pause and the switch-off.
void RunTitleSequence(Console& console);

// The whole show, from the title to the credits with the cursor left at
// (1, 23), once or in a loop. Returns the exit code; ends early (with its
// own code) when the console or the graphics library ends the program,
// which is the only way a loop ends.
int RunShow(Console& console, ShowSettings settings = {});
// The same with act 2 drawn on the given canvas.
int RunShow(Console& console, RasterCanvas& canvas, ShowSettings settings = {});

}  // namespace zizivi
