/*
 * Turns an SDL key press into the character code or scan code that a PC program would read.
 * PcKeyFor tries fixed tables in order (extended keys, control codes, number pad), and the first
 * match wins; what is left goes to PrintableKey, which applies Shift, Ctrl and Caps Lock itself.
 * IsCtrlBreak is a separate test, because the Pause key is in none of the tables and PcKeyFor
 * gives nothing for it. Nothing is kept between calls.
 */
#include "window/pc_keys.h"

#include <array>
#include <string_view>

#include "screen/cp437.h"
#include "screen/pc_scan_codes.h"

namespace zizivi {

namespace {

struct KeyCode {
  SDL_Keycode key;
  uint8_t code;
};

// Keys without an ASCII code: 0, then these scan codes.
constexpr std::array<KeyCode, 22> kExtendedScanCodes = {{
    {SDLK_F1, scan_code::FunctionKey(1)},   {SDLK_F2, scan_code::FunctionKey(2)},
    {SDLK_F3, scan_code::FunctionKey(3)},   {SDLK_F4, scan_code::FunctionKey(4)},
    {SDLK_F5, scan_code::FunctionKey(5)},   {SDLK_F6, scan_code::FunctionKey(6)},
    {SDLK_F7, scan_code::FunctionKey(7)},   {SDLK_F8, scan_code::FunctionKey(8)},
    {SDLK_F9, scan_code::FunctionKey(9)},   {SDLK_F10, scan_code::FunctionKey(10)},
    {SDLK_F11, scan_code::FunctionKey(11)}, {SDLK_F12, scan_code::FunctionKey(12)},
    {SDLK_HOME, scan_code::kHome},          {SDLK_UP, scan_code::kUp},
    {SDLK_PAGEUP, scan_code::kPageUp},      {SDLK_LEFT, scan_code::kLeft},
    {SDLK_RIGHT, scan_code::kRight},        {SDLK_END, scan_code::kEnd},
    {SDLK_DOWN, scan_code::kDown},          {SDLK_PAGEDOWN, scan_code::kPageDown},
    {SDLK_INSERT, scan_code::kInsert},      {SDLK_DELETE, scan_code::kDelete},
}};

// Keys with an ASCII code of their own.
constexpr std::array<KeyCode, 10> kControlCodes = {{
    {SDLK_RETURN, 13},
    {SDLK_KP_ENTER, 13},
    {SDLK_ESCAPE, 27},
    {SDLK_BACKSPACE, 8},
    {SDLK_TAB, 9},
    {SDLK_SPACE, ' '},
    {SDLK_KP_PLUS, '+'},
    {SDLK_KP_MINUS, '-'},
    {SDLK_KP_MULTIPLY, '*'},
    {SDLK_KP_DIVIDE, '/'},
}};

// The number pad: digits with Num Lock on, the cursor keys' scan codes
// with it off (the middle key then gives nothing).
struct KeypadKey {
  SDL_Keycode key;
  uint8_t digit;
  // 0 marks a key that gives nothing with Num Lock off.
  uint8_t scan_code;
};
constexpr std::array<KeypadKey, 11> kKeypad = {{
    {SDLK_KP_7, '7', scan_code::kHome},
    {SDLK_KP_8, '8', scan_code::kUp},
    {SDLK_KP_9, '9', scan_code::kPageUp},
    {SDLK_KP_4, '4', scan_code::kLeft},
    {SDLK_KP_5, '5', 0},
    {SDLK_KP_6, '6', scan_code::kRight},
    {SDLK_KP_1, '1', scan_code::kEnd},
    {SDLK_KP_2, '2', scan_code::kDown},
    {SDLK_KP_3, '3', scan_code::kPageDown},
    {SDLK_KP_0, '0', scan_code::kInsert},
    {SDLK_KP_PERIOD, '.', scan_code::kDelete},
}};

// The US layout's shifted symbols, as the BIOS knows them.
constexpr std::string_view kUnshifted = "`1234567890-=[]\\;',./";
// Paired with kUnshifted by position, so both strings must keep the same length and order: '2' is
// at index 2 there, '@' at index 2 here.
constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";

template <typename Table>
const auto* Find(const Table& table, SDL_Keycode key) {
  for (const auto& entry : table) {
    if (entry.key == key) return &entry;
  }
  // The cast gives both returns the same pointer type, which the deduced return type requires.
  return static_cast<const typename Table::value_type*>(nullptr);
}

std::optional<Key> PrintableKey(SDL_Keycode key, uint16_t modifiers) {
  const bool shift = modifiers & KMOD_SHIFT;
  const bool ctrl = modifiers & KMOD_CTRL;
  if (key >= 'a' && key <= 'z') {
    if (ctrl) return Key{static_cast<uint8_t>(key - 'a' + 1)};  // Ctrl+C is 3
    // Shift and Caps Lock cancel each other: with both on, 'd' stays 'd'; with one, it becomes 100
    // - 97 + 65 = 68, 'D'.
    const bool upper = shift != static_cast<bool>(modifiers & KMOD_CAPS);
    return Key{static_cast<uint8_t>(upper ? key - 'a' + 'A' : key)};
  }
  if (key > ' ' && key < 127) {
    if (ctrl && key == '[') return Key{27};
    if (ctrl && key == '\\') return Key{28};
    if (ctrl && key == ']') return Key{29};
    const std::size_t at = kUnshifted.find(static_cast<char>(key));
    // A key missing from kUnshifted keeps its own code even with Shift held.
    if (shift && at != std::string_view::npos) return Key{static_cast<uint8_t>(kShifted[at])};
    return Key{static_cast<uint8_t>(key)};
  }
  // Other layouts' letters, where CP437 has them.
  if (key >= 128 && !(key & SDLK_SCANCODE_MASK)) {
    // Without the scancode mask bit, an SDL keycode is the Unicode value of its character, so it
    // can be looked up directly.
    if (const auto code = Cp437FromUnicode(static_cast<char32_t>(key))) return Key{*code};
  }
  // Shift, Ctrl and the other modifier keys end here, since their keycodes carry the mask bit.
  return std::nullopt;
}

}  // namespace

std::optional<Key> PcKeyFor(const SDL_Keysym& keysym) {
  const SDL_Keycode key = keysym.sym;
  const uint16_t modifiers = keysym.mod;
  // Must come before the control codes, where Tab would match as 9 whatever the modifiers.
  if (key == SDLK_TAB && (modifiers & KMOD_SHIFT)) return Key{0, scan_code::kShiftTab};
  if (const auto* extended = Find(kExtendedScanCodes, key)) return Key{0, extended->code};
  if (const auto* control = Find(kControlCodes, key)) return Key{control->code};
  if (const auto* keypad = Find(kKeypad, key)) {
    if (modifiers & KMOD_NUM) return Key{keypad->digit};
    if (keypad->scan_code == 0) return std::nullopt;
    return Key{0, keypad->scan_code};
  }
  return PrintableKey(key, modifiers);
}

bool IsCtrlBreak(const SDL_Keysym& keysym) {
  // Either the layout's meaning or the physical position of the key is enough.
  const bool pause = keysym.sym == SDLK_PAUSE || keysym.scancode == SDL_SCANCODE_PAUSE;
  return pause && (keysym.mod & KMOD_CTRL);
}

}  // namespace zizivi
