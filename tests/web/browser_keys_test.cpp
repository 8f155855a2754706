// Browser key presses read as the PC keyboard BIOS reports them.

#include "web/browser_keys.h"

#include <gtest/gtest.h>

namespace zizivi {
namespace {

// Checks how a browser's key press, given as key name, code name and modifier flags, becomes a PC
// key or none. Small builders fill in the press, the table pairs it with the expected key, and one
// parameterised test passes it to PcKeyForBrowserKey. The same test requires that no press in the
// table counts as Ctrl-Break; a separate test covers the presses that do.
struct KeyCase {
  const char* name;
  BrowserKeyPress press;
  std::optional<Key> expected;
};

void PrintTo(const KeyCase& key_case, std::ostream* out) {
  *out << key_case.name;
}

// The code name may be left empty, and such cases must be decided by the key name alone.
BrowserKeyPress Plain(std::string_view key, std::string_view code = "") {
  return {key, code};
}
// The flags are set by position, Ctrl first, then Shift, then Alt; reordering the fields of
// BrowserKeyPress would silently change what these builders press.
BrowserKeyPress Shift(std::string_view key) {
  return {key, "", false, true};
}
BrowserKeyPress Ctrl(std::string_view key, std::string_view code = "") {
  return {key, code, true};
}
BrowserKeyPress Alt(std::string_view key) {
  return {key, "", false, false, true};
}

class BrowserKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BrowserKeys, ReadAsTheBiosReportsThem) {
  const std::optional<Key> key = PcKeyForBrowserKey(GetParam().press);
  // Has to stop the test on a mismatch, because the expected key is read below whenever a key came
  // back.
  ASSERT_EQ(key.has_value(), GetParam().expected.has_value());
  if (key) {
    EXPECT_EQ(key->code, GetParam().expected->code);
    // Keys without a character have code 0 and are told apart by this second code alone: Up is 0,
    // 72 and Right is 0, 77.
    EXPECT_EQ(key->second_code, GetParam().expected->second_code);
  }
  EXPECT_FALSE(IsCtrlBreak(GetParam().press));
}

// Ctrl with a letter gives its place in the alphabet, C being 3, with or without Shift; Ctrl+[
// continues the series as 27, the same code as Escape. On the keypad the key name decides, not the
// code: Numpad8 gives '8' or Up depending on what the browser calls it. Characters are turned from
// UTF-8 into code page 437, so é is 130, while € has no place there and a lone lead byte, \xC3, is
// no character.
INSTANTIATE_TEST_SUITE_P(
    Table, BrowserKeys,
    ::testing::Values(
        KeyCase{"Letter", Plain("a", "KeyA"), Key{'a'}},
        KeyCase{"ShiftedLetter", Shift("A"), Key{'A'}},
        KeyCase{"ShiftedSymbolAsTyped", Shift("!"), Key{'!'}},
        KeyCase{"Space", Plain(" ", "Space"), Key{' '}},
        KeyCase{"CtrlC", Ctrl("c", "KeyC"), Key{3}},
        KeyCase{"CtrlShiftC", {"C", "KeyC", true, true}, Key{3}},
        KeyCase{"CtrlBracket", Ctrl("["), Key{27}},
        KeyCase{"CtrlDigitNothing", Ctrl("1"), std::nullopt},
        KeyCase{"Enter", Plain("Enter"), Key{13}}, KeyCase{"Escape", Plain("Escape"), Key{27}},
        KeyCase{"Backspace", Plain("Backspace"), Key{8}}, KeyCase{"Tab", Plain("Tab"), Key{9}},
        KeyCase{"ShiftTab", Shift("Tab"), Key{0, 15}}, KeyCase{"Up", Plain("ArrowUp"), Key{0, 72}},
        KeyCase{"Right", Plain("ArrowRight"), Key{0, 77}}, KeyCase{"F1", Plain("F1"), Key{0, 59}},
        KeyCase{"F12", Plain("F12"), Key{0, 134}}, KeyCase{"Delete", Plain("Delete"), Key{0, 83}},
        KeyCase{"KeypadDigitWithNumLock", Plain("8", "Numpad8"), Key{'8'}},
        KeyCase{"KeypadUpWithoutNumLock", Plain("ArrowUp", "Numpad8"), Key{0, 72}},
        KeyCase{"LatinLetterInCp437", Plain("é"), Key{130}},
        KeyCase{"BoxDrawingInCp437", Plain("─"), Key{196}},
        KeyCase{"CharacterNotInCp437", Plain("€"), std::nullopt},
        KeyCase{"EmojiNotInCp437", Plain("😀"), std::nullopt},
        KeyCase{"BrokenUtf8", Plain("\xC3"), std::nullopt},
        KeyCase{"Shift", Shift("Shift"), std::nullopt},
        KeyCase{"Control", Ctrl("Control"), std::nullopt},
        KeyCase{"CapsLock", Plain("CapsLock"), std::nullopt},
        KeyCase{"Dead", Plain("Dead"), std::nullopt},
        KeyCase{"Unidentified", Plain("Unidentified"), std::nullopt},
        KeyCase{"AltShortcutLeftToBrowser", Alt("d"), std::nullopt},
        KeyCase{
            "MetaShortcutLeftToBrowser", {"r", "KeyR", false, false, false, true}, std::nullopt},
        KeyCase{"PauseAlone", Plain("Pause", "Pause"), std::nullopt}));

TEST(BrowserKeys, CtrlPauseIsCtrlBreakAsBrowsersReportIt) {
  EXPECT_TRUE(IsCtrlBreak(Ctrl("Pause", "Pause")));
  EXPECT_TRUE(IsCtrlBreak(Ctrl("Cancel", "Pause")));  // Chromium on Windows
  // With Ctrl held, the name Cancel is enough even when the browser gives no code.
  EXPECT_TRUE(IsCtrlBreak(Ctrl("Cancel", "")));
  // Pause without Ctrl is neither a break nor, by the table above, a key.
  EXPECT_FALSE(IsCtrlBreak(Plain("Pause", "Pause")));
  EXPECT_FALSE(IsCtrlBreak(Ctrl("c", "KeyC")));  // Ctrl+C is the ordinary key 3
}

}  // namespace
}  // namespace zizivi
