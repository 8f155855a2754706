#pragma once
// The PC keyboard's scan codes of the keys without an ASCII code, as the
// keyboard BIOS gives them after a code of 0 (Key::second_code): what every
// keyboard side (the terminal, the window, the page) turns its keys into.

#include <cstdint>

namespace zizivi::scan_code {

inline constexpr uint8_t kCtrlSpace = 3;  // Ctrl+2 on the PC; what terminals send for Ctrl+Space
inline constexpr uint8_t kShiftTab = 15;
inline constexpr uint8_t kF1 = 59;  // to F10 = 68, one after the other
inline constexpr uint8_t kF10 = 68;
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPageUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kCentre = 76;  // the number pad's 5 with Num Lock off
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPageDown = 81;
inline constexpr uint8_t kInsert = 82;
inline constexpr uint8_t kDelete = 83;
inline constexpr uint8_t kF11 = 133;
inline constexpr uint8_t kF12 = 134;

// F1 to F12 by number.
constexpr uint8_t FunctionKey(int number) {
  return number <= 10 ? static_cast<uint8_t>(kF1 + number - 1)
                      : static_cast<uint8_t>(kF11 + number - 11);
}

}  // namespace zizivi::scan_code
