#pragma once
// The page's keyboard: key presses anywhere on the page, and a click or tap
// on the picture as a key (a phone has no keyboard to end the logo with).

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
  // From now on keys are left to the browser.
  void Stop() { stopped_ = true; }

 private:
  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* self);
  static EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL OnTouchStart(int, const EmscriptenTouchEvent*, void* self);

  KeyQueue keys_;
  bool stopped_ = false;
};

}  // namespace zizivi
