#include "web/browser_keys.h"

#include <array>

#include "screen/cp437.h"
#include "screen/utf8.h"

namespace zizivi {

namespace {

struct NamedKey {
  std::string_view key;
  uint8_t code;
};

// Keys without an ASCII code: 0, then these scan codes. With Num Lock off
// the number pad's keys are named as these too.
constexpr std::array<NamedKey, 22> kExtendedScanCodes = {{
    {"F1", 59},        {"F2", 60},         {"F3", 61},   {"F4", 62},        {"F5", 63},
    {"F6", 64},        {"F7", 65},         {"F8", 66},   {"F9", 67},        {"F10", 68},
    {"F11", 133},      {"F12", 134},       {"Home", 71}, {"ArrowUp", 72},   {"PageUp", 73},
    {"ArrowLeft", 75}, {"ArrowRight", 77}, {"End", 79},  {"ArrowDown", 80}, {"PageDown", 81},
    {"Insert", 82},    {"Delete", 83},
}};

// Named keys with an ASCII code of their own.
constexpr std::array<NamedKey, 4> kControlCodes = {{
    {"Enter", 13},
    {"Escape", 27},
    {"Backspace", 8},
    {"Tab", 9},
}};

constexpr uint8_t kShiftTabScanCode = 15;

template <typename Table>
const NamedKey* Find(const Table& table, std::string_view key) {
  for (const NamedKey& entry : table) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

// The one Unicode character `key` holds, or nothing for a named key.
std::optional<char32_t> SingleCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const Utf8Character character = DecodeUtf8(key);
  if (character.length != key.size()) return std::nullopt;
  return character.value;
}

// A text key held with Ctrl gives the control code of its letter, as the
// BIOS does; the browser reports the letter itself.
std::optional<Key> CtrlCharacter(char32_t character) {
  if (character >= 'a' && character <= 'z') return Key{static_cast<uint8_t>(character - 'a' + 1)};
  if (character >= 'A' && character <= 'Z') return Key{static_cast<uint8_t>(character - 'A' + 1)};
  if (character == '[') return Key{27};
  if (character == '\\') return Key{28};
  if (character == ']') return Key{29};
  return std::nullopt;
}

}  // namespace

std::optional<Key> PcKeyForBrowserKey(const BrowserKeyPress& press) {
  if (press.alt || press.meta) return std::nullopt;
  if (press.key == "Tab" && press.shift) return Key{0, kShiftTabScanCode};
  if (const NamedKey* extended = Find(kExtendedScanCodes, press.key)) {
    return Key{0, extended->code};
  }
  if (const NamedKey* control = Find(kControlCodes, press.key)) return Key{control->code};
  const std::optional<char32_t> character = SingleCharacter(press.key);
  if (!character) return std::nullopt;
  if (press.ctrl) return CtrlCharacter(*character);
  if (*character < ' ' || *character == 127) return std::nullopt;
  if (const std::optional<uint8_t> code = Cp437FromUnicode(*character)) return Key{*code};
  return std::nullopt;
}

bool IsCtrlBreak(const BrowserKeyPress& press) {
  const bool pause = press.key == "Pause" || press.key == "Cancel" || press.code == "Pause";
  return pause && press.ctrl;
}

}  // namespace zizivi
