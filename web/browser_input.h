#pragma once
// The page's keyboard: key presses anywhere on the page, and the key a click
// or tap on the picture gives (a phone has no keyboard to end the logo with).

#include <emscripten/html5.h>

#include <optional>

#include "screen/key_queue.h"
#include "screen/machine.h"

namespace zizivi {

class BrowserInput final : public Keyboard {
 public:
  BrowserInput();
  BrowserInput(const BrowserInput&) = delete;
  BrowserInput& operator=(const BrowserInput&) = delete;

  std::optional<Key> TakeKey() override;
  bool TakeBreak() override;
  // A click or tap the page took as a key.
  void PressPointerKey();
  // From now on keys are left to the browser; Start takes them again, with
  // nothing waiting.
  void Stop() { stopped_ = true; }
  void Start();

 private:
  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* self);

  KeyQueue keys_;
  bool stopped_ = false;
};

}  // namespace zizivi
