#include "web/browser_keys.h"

#include <array>

#include "screen/cp437.h"
#include "screen/pc_scan_codes.h"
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
    {"F1", scan_code::FunctionKey(1)},   {"F2", scan_code::FunctionKey(2)},
    {"F3", scan_code::FunctionKey(3)},   {"F4", scan_code::FunctionKey(4)},
    {"F5", scan_code::FunctionKey(5)},   {"F6", scan_code::FunctionKey(6)},
    {"F7", scan_code::FunctionKey(7)},   {"F8", scan_code::FunctionKey(8)},
    {"F9", scan_code::FunctionKey(9)},   {"F10", scan_code::FunctionKey(10)},
    {"F11", scan_code::FunctionKey(11)}, {"F12", scan_code::FunctionKey(12)},
    {"Home", scan_code::kHome},          {"ArrowUp", scan_code::kUp},
    {"PageUp", scan_code::kPageUp},      {"ArrowLeft", scan_code::kLeft},
    {"ArrowRight", scan_code::kRight},   {"End", scan_code::kEnd},
    {"ArrowDown", scan_code::kDown},     {"PageDown", scan_code::kPageDown},
    {"Insert", scan_code::kInsert},      {"Delete", scan_code::kDelete},
}};

// Named keys with an ASCII code of their own.
constexpr std::array<NamedKey, 4> kControlCodes = {{
    {"Enter", 13},
    {"Escape", 27},
    {"Backspace", 8},
    {"Tab", 9},
}};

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
  if (press.key == "Tab" && press.shift) return Key{0, scan_code::kShiftTab};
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
