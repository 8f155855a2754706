#pragma once
// A console on a virtual machine, for tests: show time passes only in
// delays, keys come when the script says, and every presented frame is kept.

#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/virtual_machine.h"

namespace zizivi::testing {

struct PresentedFrame {
  ShowTimeMs at_ms;
  TextScreen screen;
};

class KeepingDisplay final : public Display {
 public:
  // Paced as a terminal would be, or at 0 every change.
  explicit KeepingDisplay(int frames_per_second = 60) : frames_per_second_(frames_per_second) {}
  void Present(const TextScreen& screen, ShowTimeMs at_ms) override {
    frames.push_back({at_ms, screen});
  }
  int frames_per_second() const override { return frames_per_second_; }
  std::vector<PresentedFrame> frames;

 private:
  int frames_per_second_;
};

struct VirtualConsole {
  explicit VirtualConsole(std::vector<ScriptedKey> script = {}, int frames_per_second = 60)
      : keyboard(clock, std::move(script)),
        display(frames_per_second),
        console(clock, keyboard, display) {}

  VirtualClock clock;
  ScriptedKeyboard keyboard;
  KeepingDisplay display;
  Console console;
};

inline ScriptedKey KeyAt(ShowTimeMs at_ms, uint8_t code = ' ', uint8_t second_code = 0) {
  return {at_ms, Key{code, second_code}, false};
}
inline ScriptedKey BreakAt(ShowTimeMs at_ms) {
  return {at_ms, Key{}, true};
}

// A row of the screen as UTF-8 text, trailing blanks kept.
std::string RowText(const TextScreen& screen, int row);

}  // namespace zizivi::testing
