#include "web/browser_input.h"

#include <string_view>
#include <utility>

#include "web/browser_keys.h"

namespace zizivi {

namespace {

constexpr const char* kPictureSelector = "#view";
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
  emscripten_set_mousedown_callback(kPictureSelector, this, true, &OnMouseDown);
  emscripten_set_touchstart_callback(kPictureSelector, this, true, &OnTouchStart);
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

EM_BOOL BrowserInput::OnMouseDown(int, const EmscriptenMouseEvent* event, void* self) {
  auto& input = *static_cast<BrowserInput*>(self);
  if (input.stopped_ || event->button != 0) return EM_FALSE;
  input.keys_.Add(kPointerKey);
  return EM_FALSE;  // a double click still toggles full screen
}

EM_BOOL BrowserInput::OnTouchStart(int, const EmscriptenTouchEvent*, void* self) {
  auto& input = *static_cast<BrowserInput*>(self);
  if (input.stopped_) return EM_FALSE;
  input.keys_.Add(kPointerKey);
  return EM_TRUE;  // no mouse press made up from the same tap
}

}  // namespace zizivi
