// Everything the terminal display sends during the whole show, in both
// colour modes and on a terminal of any size, holds only printable UTF-8 and
// the escape sequences it means to send; and the checker itself catches
// what must never reach a terminal.

#include <gtest/gtest.h>

#include <string>

#include "show/show.h"
#include "tests/support/encoding_display.h"
#include "tests/support/terminal_output_check.h"
#include "tests/support/virtual_console.h"

namespace zizivi::testing {
namespace {

struct TerminalKind {
  const char* name;
  EncodeOptions options;
};
void PrintTo(const TerminalKind& kind, std::ostream* out) {
  *out << kind.name;
}

class ShowOutput : public ::testing::TestWithParam<TerminalKind> {};

TEST_P(ShowOutput, HoldsOnlyWhatTheDisplayMeansToSend) {
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, {KeyAt(7000)});
  EncodingDisplay display(GetParam().options);
  display.keep_output = true;
  Console console(clock, keyboard, display);
  ASSERT_EQ(RunShow(console), 0);
  console.PresentNow();
  const ColourMode mode = GetParam().options.colour_mode;
  std::string session = EncodeSessionStart(25) + display.output + EncodeEraseBeyondScreen(100, 30) +
                        EncodeSessionEnd(CaptureFrame(console.screen()), mode, true);
  const PaletteWrites palette = PaletteWritesOf(mode);
  EXPECT_EQ(FirstUnsafeByte(session, palette), "");
  if (palette == PaletteWrites::kNone) return;
  // Nowhere but there: on any other terminal ESC ] P starts a string that
  // swallows what follows, and OSC 4 recolours the user's palette.
  EXPECT_NE(FirstUnsafeByte(session), "");
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ShowOutput,
    ::testing::Values(TerminalKind{"TrueColour", {ColourMode::kTrueColour}},
                      TerminalKind{"Indexed256", {ColourMode::kIndexed256}},
                      TerminalKind{"Nearest16", {ColourMode::kNearest16}},
                      TerminalKind{"Nearest8", {ColourMode::kNearest8}},
                      TerminalKind{"LinuxConsole", {ColourMode::kLinuxConsolePalette}},
                      TerminalKind{"TerminalPalette", {ColourMode::kTerminalPalette}},
                      TerminalKind{"Small", {ColourMode::kTrueColour, 60, 20}}),
    [](const ::testing::TestParamInfo<TerminalKind>& info) { return info.param.name; });

TEST(TerminalOutputCheck, RejectsWhatMustNotReachATerminal) {
  struct Case {
    std::string bytes;
    bool safe;
  };
  const Case cases[] = {
      {"plain \xE2\x96\x88 \xE2\x98\xBA\r\n\a", true},
      {"\x1b[H\x1b[12;40H\x1b[3C\x1b[A\x1b[0m\x1b[38;2;1;2;3;48;5;17m\x1b[K\x1b[J", true},
      {"\x1b[?25l\x1b[?7h\x1b[?2026h", true},
      {std::string("\x00", 1), false},       // a raw control code
      {"\x1b]4;1;rgb:ff/00/00\x07", false},  // OSC: recolours the user's palette
      {"\x1b[6n", false},                    // asks the terminal to type a reply
      {"\x1b[?1049h", false},                // the alternate screen would take the credits away
      {"\x1b[25h", false},                   // set mode without '?'
      {"\x1b[12", false},                    // torn sequence
      {"\xC2\x85", false},                   // C1 control NEL as UTF-8
      {"\xC0\xAF", false},                   // overlong
      {"\xED\xA0\x80", false},               // surrogate
      {"\xE2\x96", false},                   // torn character
      {"\x7F", false},                       // DEL
      {"\x1b]P1ff00ff", false},              // the Linux console's palette, elsewhere
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstUnsafeByte(c.bytes).empty(), c.safe) << ::testing::PrintToString(c.bytes);
  }
  const Case on_the_linux_console[] = {
      {"\x1b]P1ff00ff\x1b]R\x1b[93;40mA", true},
      {"\x1b]P1ff00", false},    // torn: the console would take what follows as digits
      {"\x1b]P1ff00fg", false},  // not hex
      {"\x1b]4;1;rgb:ff/00/00\x07", false},
  };
  for (const Case& c : on_the_linux_console) {
    EXPECT_EQ(FirstUnsafeByte(c.bytes, PaletteWrites::kLinuxConsole).empty(), c.safe)
        << ::testing::PrintToString(c.bytes);
  }
  const Case with_the_terminal_palette[] = {
      {"\x1b]4;1;rgb:ff/00/aa\x1b\\\x1b]104;15\x1b\\\x1b[31mA", true},
      {"\x1b]4;1;rgb:ff/00/aa\x07", false},     // BEL-ended: not what the display sends
      {"\x1b]4;16;rgb:ff/00/aa\x1b\\", false},  // past the 16 colours
      {"\x1b]4;1;rgb:ff/00\x1b\\", false},      // torn
      {"\x1b]104\x1b\\", false},                // every entry at once
      {"\x1b]P1ff00ff", false},                 // the Linux console's form
  };
  for (const Case& c : with_the_terminal_palette) {
    EXPECT_EQ(FirstUnsafeByte(c.bytes, PaletteWrites::kTerminal).empty(), c.safe)
        << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace zizivi::testing
