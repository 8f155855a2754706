// SDL key presses read as the PC keyboard BIOS reports them.

#include "window/pc_keys.h"

#include <gtest/gtest.h>

namespace zizivi {
namespace {

// Checks how an SDL key press becomes a PC key or none. Press builds the SDL_Keysym from a keycode
// and modifier bits, the table pairs these with the expected key, and the parameterised test
// compares what PcKeyFor returns. Ctrl-Break goes through IsCtrlBreak instead and has its own
// test.
struct KeyCase {
  const char* name;
  SDL_Keycode key;
  uint16_t modifiers;
  std::optional<Key> expected;
};

SDL_Keysym Press(SDL_Keycode key, uint16_t modifiers) {
  // Zeroed first, so the fields not set below hold no stray values.
  SDL_Keysym keysym{};
  // Derived from the keycode so that the two agree, as in a real event. A keycode the current
  // layout lacks gives SDL_SCANCODE_UNKNOWN.
  keysym.scancode = SDL_GetScancodeFromKey(key);
  keysym.sym = key;
  keysym.mod = modifiers;
  return keysym;
}

void PrintTo(const KeyCase& key_case, std::ostream* out) {
  *out << key_case.name;
}

class PcKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PcKeys, ReadAsTheBiosReportsThem) {
  const std::optional<Key> key = PcKeyFor(Press(GetParam().key, GetParam().modifiers));
  // Ends the test on a mismatch, before the expected key is read below.
  ASSERT_EQ(key.has_value(), GetParam().expected.has_value());
  if (key) {
    EXPECT_EQ(key->code, GetParam().expected->code);
    EXPECT_EQ(key->second_code, GetParam().expected->second_code);
  }
}

// SDL reports the same keycode for a letter whatever Shift and Caps Lock do, so the case must come
// from the modifiers: either alone gives 'A', both together 'a' again. Num Lock decides in the
// same way whether keypad 8 is the digit or Up. The keycode 0xFC is the Unicode value of ü, which
// is 0x81 in code page 437.
INSTANTIATE_TEST_SUITE_P(
    Table, PcKeys,
    ::testing::Values(KeyCase{"Up", SDLK_UP, KMOD_NONE, Key{0, 72}},
                      KeyCase{"Down", SDLK_DOWN, KMOD_NONE, Key{0, 80}},
                      KeyCase{"Left", SDLK_LEFT, KMOD_NONE, Key{0, 75}},
                      KeyCase{"Right", SDLK_RIGHT, KMOD_NONE, Key{0, 77}},
                      KeyCase{"F1", SDLK_F1, KMOD_NONE, Key{0, 59}},
                      KeyCase{"F10", SDLK_F10, KMOD_NONE, Key{0, 68}},
                      KeyCase{"Delete", SDLK_DELETE, KMOD_NONE, Key{0, 83}},
                      KeyCase{"KeypadUpWithoutNumLock", SDLK_KP_8, KMOD_NONE, Key{0, 72}},
                      KeyCase{"KeypadDigitWithNumLock", SDLK_KP_8, KMOD_NUM, Key{'8'}},
                      KeyCase{"ShiftTab", SDLK_TAB, KMOD_LSHIFT, Key{0, 15}},
                      KeyCase{"Space", SDLK_SPACE, KMOD_NONE, Key{' '}},
                      KeyCase{"Enter", SDLK_RETURN, KMOD_NONE, Key{13}},
                      KeyCase{"Escape", SDLK_ESCAPE, KMOD_NONE, Key{27}},
                      KeyCase{"Letter", SDLK_a, KMOD_NONE, Key{'a'}},
                      KeyCase{"ShiftLetter", SDLK_a, KMOD_RSHIFT, Key{'A'}},
                      KeyCase{"CapsLetter", SDLK_a, KMOD_CAPS, Key{'A'}},
                      KeyCase{"CapsShiftLetter", SDLK_a, KMOD_CAPS | KMOD_LSHIFT, Key{'a'}},
                      KeyCase{"CtrlC", SDLK_c, KMOD_LCTRL, Key{3}},
                      KeyCase{"ShiftDigit", SDLK_1, KMOD_LSHIFT, Key{'!'}},
                      KeyCase{"ShiftQuote", SDLK_QUOTE, KMOD_LSHIFT, Key{'"'}},
                      KeyCase{"LayoutLetter", 0xFC, KMOD_NONE, Key{0x81}},  // ü
                      KeyCase{"ShiftAlone", SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
                      KeyCase{"CtrlAlone", SDLK_RCTRL, KMOD_RCTRL, std::nullopt},
                      KeyCase{"CapsLock", SDLK_CAPSLOCK, KMOD_NONE, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PcKeys, CtrlPauseIsCtrlBreakAndCtrlCIsNot) {
  // Either Ctrl key counts, left or right, so a test of just one modifier bit would fail one of
  // these two lines.
  EXPECT_TRUE(IsCtrlBreak(Press(SDLK_PAUSE, KMOD_LCTRL)));
  EXPECT_TRUE(IsCtrlBreak(Press(SDLK_PAUSE, KMOD_RCTRL)));
  EXPECT_FALSE(IsCtrlBreak(Press(SDLK_PAUSE, KMOD_NONE)));
  // Ctrl+C stays an ordinary key, code 3 in the table above.
  EXPECT_FALSE(IsCtrlBreak(Press(SDLK_c, KMOD_LCTRL)));
}

}  // namespace
}  // namespace zizivi
