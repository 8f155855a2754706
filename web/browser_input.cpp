#include "web/browser_input.h"

#include <string_view>
#include <utility>

#include "web/browser_keys.h"

namespace zizivi {

namespace {

// What a click or a tap gives: the key the recordings press too.
constexpr Key kPointerKey{' ', 0};

// Keys the browser keeps working with, while the show reads them too:
// reload, full screen and the developer tools.
bool LeftToBrowser(std::string_view key) {
  return key == "F5" || key == "F11" || key == "F12";
}

}  // namespace

BrowserInput::BrowserInput() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &OnKeyDown);
}

void BrowserInput::Start() {
  keys_.Clear();
  stopped_ = false;
}

void BrowserInput::PressPointerKey() {
  if (!stopped_) keys_.Add(kPointerKey);
}

std::optional<Key> BrowserInput::TakeKey() {
  return keys_.Take();
}

bool BrowserInput::TakeBreak() {
  return keys_.TakeBreak();
}

// Held keys repeat as the keyboard's typematic does.
EM_BOOL BrowserInput::OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* self) {
  auto& input = *static_cast<BrowserInput*>(self);
  if (input.stopped_) return EM_FALSE;
  const BrowserKeyPress press{event->key,           event->code,        event->ctrlKey != 0,
                              event->shiftKey != 0, event->altKey != 0, event->metaKey != 0};
  if (IsCtrlBreak(press)) {
    input.keys_.NoteBreak();
    return EM_TRUE;
  }
  const std::optional<Key> key = PcKeyForBrowserKey(press);
  if (!key) return EM_FALSE;
  input.keys_.Add(*key);
  return LeftToBrowser(press.key) ? EM_FALSE : EM_TRUE;
}

}  // namespace zizivi
