/*
 * Turns an SDL key press into the character code or scan code a PC program reads, or into nothing.
 * PcKeyFor tries Shift+Tab, then the extended, control and keypad tables, and leaves what is in
 * none of them to PrintableKey, which works out letters and symbols from the modifiers. The first
 * match wins, so the order matters. IsCtrlBreak is a separate test that shares no state with it.
 */
#include "window/pc_keys.h"

#include <array>
#include <string_view>

#include "screen/cp437.h"

namespace zizivi {

namespace {

struct KeyCode {
  SDL_Keycode key;
  uint8_t code;
};

// Keys without an ASCII code: 0, then these scan codes.
constexpr std::array<KeyCode, 22> kExtendedScanCodes = {{
    {SDLK_F1, 59},     {SDLK_F2, 60},     {SDLK_F3, 61},   {SDLK_F4, 62},   {SDLK_F5, 63},
    {SDLK_F6, 64},     {SDLK_F7, 65},     {SDLK_F8, 66},   {SDLK_F9, 67},   {SDLK_F10, 68},
    {SDLK_F11, 133},   {SDLK_F12, 134},   {SDLK_HOME, 71}, {SDLK_UP, 72},   {SDLK_PAGEUP, 73},
    {SDLK_LEFT, 75},   {SDLK_RIGHT, 77},  {SDLK_END, 79},  {SDLK_DOWN, 80}, {SDLK_PAGEDOWN, 81},
    {SDLK_INSERT, 82}, {SDLK_DELETE, 83},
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
  uint8_t scan_code;
};
constexpr std::array<KeypadKey, 11> kKeypad = {{
    {SDLK_KP_7, '7', 71},
    {SDLK_KP_8, '8', 72},
    {SDLK_KP_9, '9', 73},
    {SDLK_KP_4, '4', 75},
    {SDLK_KP_5, '5', 0},
    {SDLK_KP_6, '6', 77},
    {SDLK_KP_1, '1', 79},
    {SDLK_KP_2, '2', 80},
    {SDLK_KP_3, '3', 81},
    {SDLK_KP_0, '0', 82},
    {SDLK_KP_PERIOD, '.', 83},
}};

// The US layout's shifted symbols, as the BIOS knows them.
constexpr std::string_view kUnshifted = "`1234567890-=[]\\;',./";
// Paired with kUnshifted by position, so both must keep the same length and order: '2' is at index
// 2 there and gives '@' here.
constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";

constexpr uint8_t kShiftTabScanCode = 15;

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
    // Shift and Caps Lock cancel out: with both on, 'a' stays 'a'.
    const bool upper = shift != static_cast<bool>(modifiers & KMOD_CAPS);
    return Key{static_cast<uint8_t>(upper ? key - 'a' + 'A' : key)};
  }
  if (key > ' ' && key < 127) {
    if (ctrl && key == '[') return Key{27};
    if (ctrl && key == '\\') return Key{28};
    if (ctrl && key == ']') return Key{29};
    const std::size_t at = kUnshifted.find(static_cast<char>(key));
    // A key that kUnshifted lacks has no shifted partner and falls through to its own character.
    if (shift && at != std::string_view::npos) return Key{static_cast<uint8_t>(kShifted[at])};
    return Key{static_cast<uint8_t>(key)};
  }
  // Other layouts' letters, where CP437 has them.
  if (key >= 128 && !(key & SDLK_SCANCODE_MASK)) {
    // SDL sets that mask bit on keycodes that stand for no character, so here the keycode is a
    // Unicode value.
    if (const auto code = Cp437FromUnicode(static_cast<char32_t>(key))) return Key{*code};
  }
  return std::nullopt;
}

}  // namespace

std::optional<Key> PcKeyFor(const SDL_Keysym& keysym) {
  const SDL_Keycode key = keysym.sym;
  const uint16_t modifiers = keysym.mod;
  // Comes before the control table, which would match Tab first and give 9.
  if (key == SDLK_TAB && (modifiers & KMOD_SHIFT)) return Key{0, kShiftTabScanCode};
  if (const auto* extended = Find(kExtendedScanCodes, key)) return Key{0, extended->code};
  if (const auto* control = Find(kControlCodes, key)) return Key{control->code};
  if (const auto* keypad = Find(kKeypad, key)) {
    if (modifiers & KMOD_NUM) return Key{keypad->digit};
    // 0 is the table's mark for no key; passing it on would give Key{0, 0} instead of nothing.
    if (keypad->scan_code == 0) return std::nullopt;
    return Key{0, keypad->scan_code};
  }
  return PrintableKey(key, modifiers);
}

bool IsCtrlBreak(const SDL_Keysym& keysym) {
  const bool pause = keysym.sym == SDLK_PAUSE || keysym.scancode == SDL_SCANCODE_PAUSE;
  return pause && (keysym.mod & KMOD_CTRL);
}

}  // namespace zizivi
