// The terminal encoder, read back by a real terminal emulator (libvterm):
// randomised shows must leave exactly the model's screen on the terminal,
// diffed frames must equal a full repaint, and small frames stay small.

#include "terminal/frame_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include "screen/cp437.h"
#include "show/show.h"
#include "terminal/terminal_encoder.h"
#include "tests/support/linux_console.h"
#include "tests/support/virtual_console.h"
#include "tests/support/vterm_screen.h"

namespace zizivi {
namespace {

using testing::CellFace;
using testing::FaceAt;
using testing::LinuxConsole;
using testing::LookAlike;
using testing::VirtualConsole;
using testing::VtermScreen;

// The colour a terminal with the VGA colours as its 16 shows for a model
// colour sent in `mode`. The Linux console sets its palette to the model's,
// so it shows the model's own. (libvterm's 256-colour cube is not xterm's,
// so the nearest-of-256 choice is checked on its own, below.)
Rgb8 ExpectedShown(ColourMode mode, Rgb8 model, bool foreground) {
  auto of_ansi = [](int ansi) {
    return ToRgb8(Palette::VgaDefault().ColourShown(AnsiIndexOfColour(static_cast<uint8_t>(ansi))));
  };
  switch (mode) {
    case ColourMode::kTrueColour:
    case ColourMode::kLinuxConsolePalette:
    case ColourMode::kTerminalPalette:
    case ColourMode::kIndexed256:
      return model;
    case ColourMode::kNearest16:
      return of_ansi(NearestAnsi16(model));
    case ColourMode::kNearest8:
      return of_ansi(NearestAnsi16(model, foreground));
  }
  return model;
}

// "" when every cell shows the colours `mode` should give the model's.
std::string CompareWithModelIn(ColourMode mode, const VtermScreen& terminal,
                               const TextScreen& model) {
  for (int row = 1; row <= std::min(kRows, terminal.rows()); ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Rgb8 background =
          ExpectedShown(mode, ToRgb8(model.BackgroundShown(column, row)), false);
      const Rgb8 foreground = ExpectedShown(mode, ToRgb8(model.ForegroundShown(column, row)), true);
      const CellFace expected{kCp437ToUnicode[model.At(column, row).code], foreground, background};
      if (!LookAlike(FaceAt(terminal, column, row), expected)) {
        return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") colours differ";
      }
    }
  }
  return "";
}

// Escape shown as \e so golden byte strings read like terminal sequences.
std::string Readable(const std::string& bytes) {
  std::string out;
  // Only these three control bytes are rewritten. UTF-8 passes through unchanged, which is why the
  // expected strings below hold the raw bytes of the block character.
  for (char c : bytes) {
    if (c == '\x1b') {
      out += "\\e";
    } else if (c == '\a') {
      out += "\\a";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

// Every cell's glyph and colours and the cursor of two terminals; "" when equal.
std::string CompareTerminals(const VtermScreen& a, const VtermScreen& b, int rows = kRows,
                             int columns = kColumns) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      if (!LookAlike(FaceAt(a, column, row), FaceAt(b, column, row))) {
        return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") differs";
      }
    }
  }
  if (a.CursorVisible() != b.CursorVisible()) return "cursor visibility differs";
  if (a.CursorVisible() && a.Cursor() != b.Cursor()) return "cursor position differs";
  return "";
}

// A display that sends every frame as a diff to one terminal and checks it
// against the model and against a full repaint on a fresh terminal. The
// diffs come from one encoder object, as the terminal display has. The
// terminal knows the Linux console's palette sequences; nothing else may
// send any. A terminal of fewer rows than the screen shows those it has,
// and nothing ever scrolls it.
class CheckingDisplay final : public Display {
 public:
  int frames_per_second() const override { return 60; }  // as the terminal's
  explicit CheckingDisplay(ColourMode mode, int rows = kRows)
      : encoder_(OptionsForTerminal(mode, kColumns, rows, ScreenPlacement::kCentred)),
        diffed_(rows),
        rows_(rows) {}

  void Present(const TextScreen& screen, ShowTimeMs at_ms) override {
    const TerminalFrame frame = CaptureFrame(screen);
    const TerminalFrame* before = encoder_.last_sent();
    if (before && frame.bells_rung > before->bells_rung) ++bells_expected_;
    const std::string& diff = encoder_.Encode(frame);
    for (char c : diff) {
      const auto byte = static_cast<unsigned char>(c);
      const bool allowed = byte >= 0x20 || c == '\x1b' || c == '\a' || c == '\r' || c == '\n';
      ASSERT_TRUE(allowed) << "raw control byte " << int{byte} << " at " << at_ms << " ms";
    }
    diffed_.Feed(diff);
    ASSERT_EQ(diffed_.screen().lines_scrolled(), 0) << "at " << at_ms << " ms";
    ASSERT_EQ(diffed_.unexpected(), "") << "at " << at_ms << " ms";
    ASSERT_EQ(diffed_.other_strings(), 0) << "at " << at_ms << " ms";
    ASSERT_FALSE(diffed_.in_sequence()) << "at " << at_ms << " ms";
    const ColourMode mode = encoder_.options().colour_mode;
    const bool sets_palette =
        TraitsOf(mode).sets_console_palette || TraitsOf(mode).sets_terminal_palette;
    ASSERT_EQ(diffed_.palette_writes() > 0, sets_palette) << "at " << at_ms << " ms";
    ASSERT_EQ(diffed_.screen().bells_rung(), bells_expected_) << "at " << at_ms << " ms";
    LinuxConsole repainted(rows_);
    repainted.Feed(EncodeFrame(nullptr, frame, encoder_.options()));
    ASSERT_EQ(repainted.screen().lines_scrolled(), 0) << "at " << at_ms << " ms";
    ASSERT_EQ(CompareTerminals(diffed_.screen(), repainted.screen(), rows_), "")
        << "diff and repaint, " << at_ms << " ms";
    if (mode != ColourMode::kIndexed256) {
      ASSERT_EQ(CompareWithModelIn(mode, diffed_.screen(), screen), "") << "at " << at_ms << " ms";
    }
    if (mode == ColourMode::kTrueColour || sets_palette) {
      ASSERT_EQ(testing::CompareWithModel(diffed_.screen(), screen), "") << "at " << at_ms << " ms";
    }
    const bool cursor_shown = screen.cursor_visible() && screen.cursor().row <= rows_;
    ASSERT_EQ(diffed_.screen().CursorVisible(), cursor_shown) << "at " << at_ms << " ms";
    ++frames;
  }

  // Frames that passed every check. The tests ask for a minimum, so that a display which is hardly
  // called does not pass for want of anything to compare.
  int frames = 0;

 private:
  TerminalEncoder encoder_;
  LinuxConsole diffed_;
  int rows_;
  int bells_expected_ = 0;
};

// The operations the acts use, in random order and with random arguments,
// weighted towards the palette writes and single cells the effects are made of.
void RunRandomShow(Console& console, uint32_t seed, int steps) {
  // The same seed repeats the show only with the same compiler and library: the standard fixes
  // neither how the distribution maps its numbers nor the order in which a call's arguments are
  // drawn.
  std::mt19937 random(seed);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  auto byte = [&pick](int low, int high) { return static_cast<uint8_t>(pick(low, high)); };
  // Palette entries that a text colour shows, such as 20 for brown. A write to entry 6 would
  // change nothing on the screen, so it would test little here. The index drawn below runs to 11,
  // the last of them.
  constexpr uint8_t kShownEntries[] = {0, 1, 2, 3, 4, 5, 7, 20, 56, 57, 60, 63};
  for (int step = 0; step < steps; ++step) {
    // Thirteen equally likely values; a case with several labels is that much more frequent. Text
    // gets 3 in 13, palette writes and delays 2 in 13 each.
    switch (pick(0, 12)) {
      case 0:
      case 1:
      case 2: {
        std::vector<uint8_t> codes(pick(1, 90));
        // Three codes in four come from the shades, lines and blocks of the PC character set; the
        // rest may be anything, control codes included.
        for (uint8_t& code : codes) code = pick(0, 3) == 0 ? byte(0, 255) : byte(176, 223);
        // The position may lie one cell outside the screen on any side, and up to 90 codes are
        // more than a row holds, so the edges are tried as well.
        console.WriteAt(byte(0, 81), byte(0, 26), byte(0, 255), Text::FromCodes(codes));
        break;
      }
      case 3:
        console.WriteChar(byte(0, 255));
        break;
      case 4:
        console.LineEnd();
        break;
      case 5:
      case 6:
        // Levels above 63, the most a six-bit palette register holds, are passed on purpose along
        // with the valid ones.
        console.SetDacColor(kShownEntries[pick(0, 11)], byte(0, 255), byte(0, 255), byte(0, 255));
        break;
      case 7:
        console.SetPaper(byte(0, 7));
        break;
      case 8:
        // These wipe what has built up, so they are rare: each comes about once in 130 steps, some
        // 23 times in a show of 3000. They are drawn separately, so one step may do both.
        if (pick(0, 9) == 0) console.ResetTextMode();
        if (pick(0, 9) == 0) console.ClearScreen();
        break;
      case 9:
        pick(0, 1) ? console.HideCursor() : console.ShowCursor();
        break;
      case 10:
        console.MoveCursor(byte(1, 80), byte(1, 25));
        break;
      default:
        console.Delay(static_cast<uint16_t>(pick(0, 40)));
    }
  }
  // Changes made after the last delay would otherwise not be sure to reach the display and be
  // checked.
  console.PresentNow();
}

struct RandomShowCase {
  uint32_t seed;
  ColourMode mode;
};
void PrintTo(const RandomShowCase& c, std::ostream* out) {
  *out << "seed" << c.seed << "_" << ToString(c.mode);
}

class EncoderOnRandomShows : public ::testing::TestWithParam<RandomShowCase> {};

TEST_P(EncoderOnRandomShows, TerminalShowsTheModelAfterEveryFrame) {
  CheckingDisplay display(GetParam().mode);
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, {});
  Console console(clock, keyboard, display);
  RunRandomShow(console, GetParam().seed, 3000);
  EXPECT_GT(display.frames, 100);
}

INSTANTIATE_TEST_SUITE_P(Seeds, EncoderOnRandomShows,
                         ::testing::Values(RandomShowCase{1, ColourMode::kTrueColour},
                                           RandomShowCase{2, ColourMode::kTrueColour},
                                           RandomShowCase{3, ColourMode::kTrueColour},
                                           RandomShowCase{4, ColourMode::kIndexed256},
                                           RandomShowCase{5, ColourMode::kIndexed256},
                                           RandomShowCase{6, ColourMode::kNearest16},
                                           RandomShowCase{7, ColourMode::kNearest8},
                                           RandomShowCase{8, ColourMode::kLinuxConsolePalette},
                                           RandomShowCase{9, ColourMode::kLinuxConsolePalette}));

// The whole show on `display`, the key ending the logo at 8 s; the screen
// it ends on.
TextScreen RunWholeShow(Display& display) {
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, {testing::KeyAt(8000)});
  Console console(clock, keyboard, display);
  EXPECT_EQ(RunShow(console), 0);
  console.PresentNow();
  return console.screen();
}

// At 80 x 25, and at 80 x 24, the size most terminals open at, which shows
// all but row 25.
TEST(EncoderOnTheShow, TerminalShowsEveryFrameOfTheWholeShow) {
  for (const int rows : {kRows, kRows - 1}) {
    for (ColourMode mode : kEveryColourMode) {
      SCOPED_TRACE(std::string(ToString(mode)) + " at 80 x " + std::to_string(rows));
      CheckingDisplay display(mode, rows);
      RunWholeShow(display);
      EXPECT_GT(display.frames, 60);
    }
  }
}

// Small frames, byte for byte: only changed cells, colour codes where a run
// changes, the shortest cursor move, nothing at all when nothing changed.
struct SmallFrameCase {
  const char* name;
  void (*change)(Console&);
  const char* expected;
};
void PrintTo(const SmallFrameCase& c, std::ostream* out) {
  *out << c.name;
}

class EncoderSmallFrames : public ::testing::TestWithParam<SmallFrameCase> {};

// The bytes that send `change` to a terminal showing "██" in red at (1, 5).
std::string BytesForChange(void (*change)(Console&), ColourMode mode) {
  VirtualConsole vc;
  // With the cursor hidden, the moves that writing causes add no bytes to the expected strings. It
  // ends up at (3, 5), just after the two blocks, which is where the CursorShown case finds it.
  vc.console.HideCursor();
  vc.console.WriteAt(1, 5, 4, "\xe2\x96\x88\xe2\x96\x88");
  const TerminalFrame before = CaptureFrame(vc.console.screen());
  change(vc.console);
  // Whatever the change did, only the difference between the two captures is encoded: steps that
  // cancel out or repeat leave no trace.
  const TerminalFrame after = CaptureFrame(vc.console.screen());
  return Readable(EncodeFrame(&before, after, {mode}));
}

TEST_P(EncoderSmallFrames, SendsOnlyWhatChanged) {
  EXPECT_EQ(BytesForChange(GetParam().change, ColourMode::kTrueColour), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncoderSmallFrames,
    ::testing::Values(
        SmallFrameCase{"Nothing", [](Console&) {}, ""},
        SmallFrameCase{"CursorMovedWhileHidden", [](Console& c) { c.MoveCursor(9, 9); }, ""},
        SmallFrameCase{"OneCell", [](Console& c) { c.WriteAt(5, 3, 14, "A"); },
                       "\\e[3;5H\\e[38;2;255;255;85;48;2;0;0;0mA"},
        SmallFrameCase{"AdjacentCellsShareOneMoveAndColour",
                       [](Console& c) { c.WriteAt(5, 3, 14, "AB"); },
                       "\\e[3;5H\\e[38;2;255;255;85;48;2;0;0;0mAB"},
        SmallFrameCase{"AGapOnTheRowIsAShortMove",
                       [](Console& c) {
                         c.WriteAt(5, 3, 14, "A");
                         c.WriteAt(9, 3, 14, "B");
                       },
                       "\\e[3;5H\\e[38;2;255;255;85;48;2;0;0;0mA\\e[3CB"},
        SmallFrameCase{"ColourChangesMidRun",
                       [](Console& c) {
                         c.WriteAt(5, 3, 14, "A");
                         c.WriteAt(6, 3, 15, "B");
                       },
                       "\\e[3;5H\\e[38;2;255;255;85;48;2;0;0;0mA\\e[38;2;255;255;255mB"},
        SmallFrameCase{"PaletteWriteRecoloursTheCellsShowingIt",
                       [](Console& c) { c.SetDacColor(4, 63, 0, 63); },
                       "\\e[5H\\e[48;2;255;0;255m  \\e[48;2;0;0;0m"},
        // Full blocks are blanks on their colour, which no font can stripe;
        // the background changes as a foreground would.
        SmallFrameCase{
            "ABlockIsABlankOnItsColour",
            [](Console& c) { c.WriteAt(5, 3, 14, "A\xe2\x96\x88\xe2\x96\x88"); },
            "\\e[3;5H\\e[38;2;255;255;85;48;2;0;0;0mA\\e[48;2;255;255;85m  \\e[48;2;0;0;0m"},
        SmallFrameCase{"ABlockInItsBackgroundsColourStaysAGlyph",
                       [](Console& c) { c.WriteAt(5, 3, 0, "\xe2\x96\x88"); },
                       "\\e[3;5H\\e[38;2;0;0;0;48;2;0;0;0m\xe2\x96\x88"},
        SmallFrameCase{"PaletteWriteOfABlankForegroundSendsNothing",
                       [](Console& c) { c.SetDacColor(7, 0, 63, 0); }, ""},
        SmallFrameCase{"CursorShown", [](Console& c) { c.ShowCursor(); }, "\\e[5;3H\\e[?25h"},
        SmallFrameCase{"Bell", [](Console& c) { c.WriteChar(7); }, "\\a"},
        SmallFrameCase{"BellsRingOnceAFrame",
                       [](Console& c) {
                         c.WriteChar(7);
                         c.WriteChar(7);
                       },
                       "\\a"}),
    [](const ::testing::TestParamInfo<SmallFrameCase>& info) { return info.param.name; });

// The same small frames in the modes with fewer colours: the nearest of the
// standard ones, or on the Linux console the colour numbers, with a palette
// write sent as the console's own palette sequence.
struct ColourModeFrameCase {
  const char* name;
  ColourMode mode;
  void (*change)(Console&);
  const char* expected;
};
void PrintTo(const ColourModeFrameCase& c, std::ostream* out) {
  *out << c.name;
}

class EncoderColourModes : public ::testing::TestWithParam<ColourModeFrameCase> {};

TEST_P(EncoderColourModes, SendWhatTheTerminalCanShow) {
  EXPECT_EQ(BytesForChange(GetParam().change, GetParam().mode), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncoderColourModes,
    ::testing::Values(
        ColourModeFrameCase{"LinuxPaletteWrite", ColourMode::kLinuxConsolePalette,
                            [](Console& c) { c.SetDacColor(4, 63, 0, 63); }, "\\e]P1ff00ff"},
        ColourModeFrameCase{"LinuxRippleStep", ColourMode::kLinuxConsolePalette,
                            [](Console& c) {
                              c.SetDacColor(7, 0, 1, 0);
                              c.SetDacColor(2, 0, 255, 0);
                            },
                            "\\e]P200ff00\\e]P7000400"},
        // A terminal's own palette, set with OSC 4: a ripple step is tens of bytes.
        ColourModeFrameCase{"PalettePaletteWrite", ColourMode::kTerminalPalette,
                            [](Console& c) { c.SetDacColor(4, 63, 0, 63); },
                            "\\e]4;1;rgb:ff/00/ff\\e\\"},
        ColourModeFrameCase{"PaletteRippleStep", ColourMode::kTerminalPalette,
                            [](Console& c) {
                              c.SetDacColor(7, 0, 1, 0);
                              c.SetDacColor(2, 0, 255, 0);
                            },
                            "\\e]4;2;rgb:00/ff/00\\e\\\\e]4;7;rgb:00/04/00\\e\\"},
        ColourModeFrameCase{"PaletteBrightBlockIsABlankOnItsNumber", ColourMode::kTerminalPalette,
                            [](Console& c) { c.WriteAt(5, 3, 14, "\xe2\x96\x88"); },
                            "\\e[3;5H\\e[103m \\e[40m"},
        ColourModeFrameCase{"LinuxUnshownEntry", ColourMode::kLinuxConsolePalette,
                            [](Console& c) { c.SetDacColor(6, 63, 63, 63); }, ""},
        ColourModeFrameCase{"LinuxBrownIsEntry20", ColourMode::kLinuxConsolePalette,
                            [](Console& c) { c.SetDacColor(20, 63, 0, 0); }, "\\e]P3ff0000"},
        ColourModeFrameCase{"LinuxBrightCell", ColourMode::kLinuxConsolePalette,
                            [](Console& c) { c.WriteAt(5, 3, 14, "A"); }, "\\e[3;5H\\e[93;40mA"},
        ColourModeFrameCase{"LinuxDarkAfterBrightIsNormalIntensity",
                            ColourMode::kLinuxConsolePalette,
                            [](Console& c) {
                              c.WriteAt(5, 3, 14, "A");
                              c.WriteAt(6, 3, 1, "B");
                            },
                            "\\e[3;5H\\e[93;40mA\\e[22;34mB"},
        ColourModeFrameCase{"Nearest16Cell", ColourMode::kNearest16,
                            [](Console& c) { c.WriteAt(5, 3, 14, "A"); }, "\\e[3;5H\\e[93;40mA"},
        ColourModeFrameCase{"Nearest16PaletteWriteRecolours", ColourMode::kNearest16,
                            [](Console& c) { c.SetDacColor(4, 63, 0, 63); },
                            "\\e[5H\\e[105m  \\e[40m"},
        ColourModeFrameCase{"Nearest16BrightBlockIsABrightBackground", ColourMode::kNearest16,
                            [](Console& c) { c.WriteAt(5, 3, 14, "\xe2\x96\x88"); },
                            "\\e[3;5H\\e[103m \\e[40m"},
        ColourModeFrameCase{"Indexed256BlockIsABlankOnItsColour", ColourMode::kIndexed256,
                            [](Console& c) { c.WriteAt(5, 3, 14, "\xe2\x96\x88"); },
                            "\\e[3;5H\\e[48;5;227m \\e[48;5;16m"},
        // With 8 colours a bright colour is a bold foreground only, and the
        // Linux console has no bright backgrounds: there bright blocks stay glyphs.
        ColourModeFrameCase{"Nearest8DarkBlockIsABlankOnItsColour", ColourMode::kNearest8,
                            [](Console& c) { c.WriteAt(5, 3, 2, "\xe2\x96\x88"); },
                            "\\e[3;5H\\e[42m \\e[40m"},
        ColourModeFrameCase{"Nearest8BrightBlockStaysABoldGlyph", ColourMode::kNearest8,
                            [](Console& c) { c.WriteAt(5, 3, 14, "\xe2\x96\x88"); },
                            "\\e[3;5H\\e[1;33;40m\xe2\x96\x88"},
        ColourModeFrameCase{"LinuxDarkBlockIsABlankOnItsColour", ColourMode::kLinuxConsolePalette,
                            [](Console& c) { c.WriteAt(5, 3, 1, "\xe2\x96\x88"); },
                            "\\e[3;5H\\e[44m \\e[40m"},
        ColourModeFrameCase{"LinuxBrightBlockStaysAGlyph", ColourMode::kLinuxConsolePalette,
                            [](Console& c) { c.WriteAt(5, 3, 14, "\xe2\x96\x88"); },
                            "\\e[3;5H\\e[93;40m\xe2\x96\x88"},
        ColourModeFrameCase{"Nearest16SameNearestSendsNothing", ColourMode::kNearest16,
                            [](Console& c) { c.SetDacColor(4, 43, 1, 0); }, ""},
        ColourModeFrameCase{"Nearest8BrightIsBold", ColourMode::kNearest8,
                            [](Console& c) {
                              c.WriteAt(5, 3, 14, "A");
                              c.WriteAt(6, 3, 2, "B");
                            },
                            "\\e[3;5H\\e[1;33;40mA\\e[22;32mB"}),
    [](const ::testing::TestParamInfo<ColourModeFrameCase>& info) { return info.param.name; });

// Where bright is bold (8 colours), a bold glyph that goes takes the cell
// to its right with it, which xterm's double-struck bold reaches into; the
// black screen after the title keeps nothing of the yellow figure.
struct BoldSpillCase {
  const char* name;
  ColourMode mode;
  const char* expected;
};
void PrintTo(const BoldSpillCase& c, std::ostream* out) {
  *out << c.name;
}

class EncoderBoldSpill : public ::testing::TestWithParam<BoldSpillCase> {};

TEST_P(EncoderBoldSpill, RedrawsTheCellABoldGlyphReachedInto) {
  VirtualConsole vc;
  vc.console.HideCursor();
  vc.console.WriteAt(5, 3, 14, "\xe2\x96\x88");
  const TerminalFrame before = CaptureFrame(vc.console.screen());
  vc.console.WriteAt(5, 3, 0, " ");
  const TerminalFrame after = CaptureFrame(vc.console.screen());
  EXPECT_EQ(Readable(EncodeFrame(&before, after, {GetParam().mode})), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncoderBoldSpill,
    ::testing::Values(BoldSpillCase{"EightColours", ColourMode::kNearest8, "\\e[3;5H\\e[40m  "},
                      BoldSpillCase{"SixteenColours", ColourMode::kNearest16, "\\e[3;5H\\e[40m "},
                      BoldSpillCase{"TrueColour", ColourMode::kTrueColour,
                                    "\\e[3;5H\\e[48;2;0;0;0m "}),
    [](const ::testing::TestParamInfo<BoldSpillCase>& info) { return info.param.name; });

TEST(EncoderFrames, LargeFramesAreSynchronizedAndSmallOnesAreNot) {
  VirtualConsole vc;
  const std::string blank = EncodeFrame(nullptr, CaptureFrame(vc.console.screen()));
  EXPECT_LT(blank.size(), kSynchronizedOutputMinBytes);
  EXPECT_EQ(blank.find("\x1b[?2026h"), std::string::npos);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // Neighbours on a row differ in colour, so each cell needs its own colour code and the frame
      // grows well past the threshold.
      vc.console.WriteAt(column, row, (column + row) % 16, "\xe2\x96\x92");  // "▒"
    }
  }
  const std::string busy = EncodeFrame(nullptr, CaptureFrame(vc.console.screen()));
  // Searching backwards from position 0 can match only there, so this asks whether the frame
  // starts with the sequence. The end sequence is 8 bytes long.
  EXPECT_EQ(busy.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_EQ(busy.substr(busy.size() - 8), "\x1b[?2026l");
}

TEST(EncoderFrames, ASmallTerminalGetsWhatFitsWithoutWrapOrScroll) {
  VirtualConsole vc;
  for (int row = 1; row <= kRows; ++row) {
    vc.console.MoveCursor(1, row);
    for (int column = 1; column <= kColumns; ++column) {
      vc.console.SetInk(static_cast<uint8_t>(column % 16));
      // The letter depends on column plus row, so a line that wrapped or a screen that scrolled
      // would put wrong letters in its cells. No cell is blank, which lets the foreground be
      // compared everywhere below.
      vc.console.WriteChar(static_cast<uint8_t>('A' + (column + row) % 26));
    }
  }
  vc.console.MoveCursor(70, 24);  // outside what fits: not shown
  const TerminalFrame frame = CaptureFrame(vc.console.screen());
  // Columns come before rows here, but VtermScreen takes rows first: both mean 60 wide and 20
  // high.
  const EncodeOptions small{ColourMode::kTrueColour, 60, 20};
  VtermScreen terminal(20, 60);
  terminal.Feed(EncodeSessionStart(20));
  terminal.Feed(EncodeFrame(nullptr, frame, small));
  // Cells are stored row by row, always 80 to a row, however small the terminal. The last that
  // fits is 19 * 80 + 59 = 1579, and the first of row 21 is 1600.
  TerminalFrame changed = frame;
  changed.cells[(20 - 1) * kColumns + 59].glyph = U'#';  // the last cell that fits
  changed.cells[(21 - 1) * kColumns + 0].glyph = U'#';   // a cell that does not
  terminal.Feed(EncodeFrame(&frame, changed, small));
  // Had the cell on row 21 been sent, a terminal of 20 rows would have put it on its last row, and
  // the comparison there would fail.
  for (int row = 1; row <= 20; ++row) {
    for (int column = 1; column <= 60; ++column) {
      const TerminalCell& cell = changed.cells[(row - 1) * kColumns + (column - 1)];
      ASSERT_EQ(terminal.Glyph(column, row), cell.glyph) << column << ", " << row;
      ASSERT_EQ(terminal.Foreground(column, row), cell.foreground) << column << ", " << row;
    }
  }
  EXPECT_FALSE(terminal.CursorVisible());
}

TEST(EncoderSession, StartScrollsTheOldScreenAwayAndEndRestores) {
  VtermScreen terminal;
  terminal.Feed("old prompt $ ");
  terminal.Feed(EncodeSessionStart(kRows));
  EXPECT_EQ(terminal.Glyph(1, 1), U' ');
  EXPECT_EQ(terminal.Cursor(), (CursorPosition{1, 1}));
  // Line wrap is off: a long line stays on its row.
  terminal.Feed(std::string(90, 'x'));
  // With wrap on, the last 10 of the 90 would have landed on row 2.
  EXPECT_EQ(terminal.Glyph(1, 2), U' ');

  TerminalFrame last;
  last.cursor = {1, 23};
  last.cursor_visible = false;
  terminal.Feed(EncodeSessionEnd(last));
  EXPECT_EQ(terminal.Cursor(), (CursorPosition{1, 23}));
  EXPECT_TRUE(terminal.CursorVisible());
  // The cursor was left at the start of row 23, so 80 fit there and the other 10 go on to row 24.
  terminal.Feed(std::string(90, 'y'));  // wrap is on again
  EXPECT_EQ(terminal.Glyph(1, 24), U'y');
  EXPECT_EQ(Readable(EncodeSessionEnd(last)), "\\e[0m\\e[?7h\\e[23H\\e[?25h");
}

// Synchronized output is ended only when a frame may have left it begun (a
// stray end is logged as an error by some terminals); the Linux console's
// palette is reset on the way out.
TEST(EncoderSession, EndClosesOnlyWhatIsOpen) {
  TerminalFrame last;
  last.cursor = {1, 23};
  // The third argument says a synchronized frame may still be open; its end is then sent ahead of
  // everything else.
  EXPECT_EQ(Readable(EncodeSessionEnd(last, ColourMode::kIndexed256, true)),
            "\\e[?2026l\\e[0m\\e[?7h\\e[23H\\e[?25h");
  EXPECT_EQ(Readable(EncodeSessionEnd(last, ColourMode::kLinuxConsolePalette, false)),
            "\\e[0m\\e]R\\e[?7h\\e[23H\\e[?25h");
  LinuxConsole console;
  console.Feed(EncodeFrame(nullptr, TerminalFrame{}, {ColourMode::kLinuxConsolePalette}));
  console.Feed(EncodeSessionEnd(last, ColourMode::kLinuxConsolePalette));
  EXPECT_EQ(console.palette_resets(), 1);
  EXPECT_EQ(console.unexpected(), "");
}

TEST(EncoderSession, ARepaintAfterAResizeBlanksOnlyWhatIsBesideAndBelowTheScreen) {
  VtermScreen terminal(30, 100);
  // 30 * 100 characters fill the terminal exactly. The last one leaves the cursor waiting at the
  // edge, so nothing scrolls.
  terminal.Feed(std::string(30 * 100, 'x'));  // foreign text everywhere, line wrap on
  VirtualConsole vc;
  vc.console.WriteAt(1, 1, 14, "K9T");
  // This takes columns first, unlike the terminal's constructor. It clears only outside the 80 by
  // 25 screen; the cells within are replaced by the repaint that follows.
  terminal.Feed(EncodeEraseBeyondScreen(100, 30));
  terminal.Feed(EncodeFrame(nullptr, CaptureFrame(vc.console.screen())));
  EXPECT_EQ(terminal.Glyph(1, 1), U'K');
  EXPECT_EQ(terminal.Glyph(80, 25), U' ');  // repainted
  EXPECT_EQ(terminal.Glyph(81, 1), U' ');   // beside
  EXPECT_EQ(terminal.Glyph(100, 25), U' ');
  EXPECT_EQ(terminal.Glyph(1, 26), U' ');  // below
  EXPECT_EQ(terminal.Glyph(100, 30), U' ');
}

// The same cells of two terminals, those of `placed` moved by (left, top);
// "" when equal.
std::string CompareMoved(const VtermScreen& placed, const VtermScreen& reference, int left,
                         int top) {
  for (int row = 1; row <= reference.rows(); ++row) {
    for (int column = 1; column <= reference.columns(); ++column) {
      const int c = column + left, r = row + top;
      if (!LookAlike(FaceAt(placed, c, r), FaceAt(reference, column, row))) {
        return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") differs";
      }
    }
  }
  return "";
}

// A display that sends every frame both to a terminal of the given size,
// where the screen is centred, and to one that shows it in its top-left
// corner, as small as what fits of it.
class PlacedDisplay final : public Display {
 public:
  int frames_per_second() const override { return 60; }  // as the terminal's
  PlacedDisplay(ColourMode mode, int columns, int rows)
      : options_(OptionsForTerminal(mode, columns, rows, ScreenPlacement::kCentred)),
        placed_encoder_(options_),
        reference_encoder_(OptionsForTerminal(mode, columns, rows, ScreenPlacement::kTopLeft)),
        placed_(rows, columns),
        reference_(std::min(rows, kRows), std::min(columns, kColumns)) {}

  void Present(const TextScreen& screen, ShowTimeMs at_ms) override {
    const TerminalFrame frame = CaptureFrame(screen);
    const std::string& placed_bytes = placed_encoder_.Encode(frame);
    const std::string& reference_bytes = reference_encoder_.Encode(frame);
    // Only the first frame paints the field: a later one costs what it
    // costs in the corner, but for longer cursor positions.
    if (frames > 0) {
      ASSERT_LE(placed_bytes.size(), 2 * reference_bytes.size() + 64) << "at " << at_ms << " ms";
    }
    placed_.Feed(placed_bytes);
    reference_.Feed(reference_bytes);
    const int left = options_.left_margin, top = options_.top_margin;
    ASSERT_EQ(CompareMoved(placed_, reference_, left, top), "") << "at " << at_ms << " ms";
    ASSERT_EQ(testing::CompareWithBlackField(placed_, left, top), "") << "at " << at_ms << " ms";
    ASSERT_EQ(placed_.CursorVisible(), reference_.CursorVisible()) << "at " << at_ms << " ms";
    if (reference_.CursorVisible()) {
      const CursorPosition at = reference_.Cursor();
      ASSERT_EQ(placed_.Cursor(), (CursorPosition{at.column + left, at.row + top}));
    }
    ++frames;
  }

  const EncodeOptions& options() const { return options_; }
  VtermScreen& placed() { return placed_; }
  int frames = 0;

 private:
  EncodeOptions options_;
  TerminalEncoder placed_encoder_;
  TerminalEncoder reference_encoder_;
  VtermScreen placed_;
  VtermScreen reference_;
};

struct PlacedCase {
  const char* name;
  int columns, rows;
  int left, top;  // where the screen goes
};
void PrintTo(const PlacedCase& c, std::ostream* out) {
  *out << c.name;
}

class EncoderInABlackField : public ::testing::TestWithParam<PlacedCase> {};

// Every frame of the whole show, in every colour mode, is the frame of the
// top-left corner moved to the middle, the rest black; at the end the
// credits stay, and from the shell's line (row 23 of the screen) down the
// terminal's own colours come back, with the cursor at that line's start.
TEST_P(EncoderInABlackField, EveryFrameIsTheCornersMovedToTheMiddle) {
  const PlacedCase& c = GetParam();
  for (ColourMode mode : kEveryColourMode) {
    SCOPED_TRACE(std::string(ToString(mode)));
    PlacedDisplay display(mode, c.columns, c.rows);
    EXPECT_EQ(display.options().left_margin, c.left);
    EXPECT_EQ(display.options().top_margin, c.top);
    const TextScreen last = RunWholeShow(display);
    EXPECT_GT(display.frames, 60);

    VtermScreen& terminal = display.placed();
    terminal.Feed(EncodeSessionEnd(CaptureFrame(last), display.options()));
    const int shell_row = std::min(c.top + 23, c.rows);
    EXPECT_EQ(terminal.Cursor(), (CursorPosition{1, shell_row}));
    EXPECT_TRUE(terminal.CursorVisible());
    EXPECT_TRUE(terminal.PenIsDefault());
    for (int row = 1; row <= c.rows; ++row) {
      for (int column = 1; column <= c.columns; ++column) {
        ASSERT_EQ(terminal.BackgroundIsDefault(column, row), row >= c.top + 23)
            << column << ", " << row;
      }
    }
    EXPECT_EQ(terminal.Glyph(c.left + 33, c.top + 2), U'D');  // "Coding Dover"
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EncoderInABlackField,
                         ::testing::Values(PlacedCase{"Big", 200, 60, 60, 17},
                                           PlacedCase{"OneMoreEachWay", 81, 26, 0, 0},
                                           PlacedCase{"ThreeMoreEachWay", 83, 28, 1, 1},
                                           PlacedCase{"WideAndShort", 120, 20, 20, 0},
                                           PlacedCase{"WideAnd24Rows", 120, 24, 20, 0}),
                         [](const auto& info) { return info.param.name; });

// The break ends the show with the logo on the screen: the shell's lines
// begin below it, not over it.
TEST(EncoderInABlackFieldEnd, TheShellsLinesBeginBelowWhatIsShown) {
  VirtualConsole vc;
  for (int row = 1; row <= 24; ++row) vc.console.WriteAt(1, row, 9, "\xe2\x96\x88");
  TerminalFrame last = CaptureFrame(vc.console.screen());
  last.cursor = {2, 3};
  const EncodeOptions options =
      OptionsForTerminal(ColourMode::kTrueColour, 100, 40, ScreenPlacement::kCentred);
  EXPECT_EQ(Readable(EncodeSessionEnd(last, options)), "\\e[0m\\e[?7h\\e[32H\\e[J\\e[?25h");
  // With no room below what is shown the cursor goes to the last line.
  vc.console.WriteAt(1, 25, 9, "\xe2\x96\x88");
  last = CaptureFrame(vc.console.screen());
  const EncodeOptions wide =
      OptionsForTerminal(ColourMode::kTrueColour, 100, 25, ScreenPlacement::kCentred);
  EXPECT_EQ(Readable(EncodeSessionEnd(last, wide)), "\\e[0m\\e[?7h\\e[25H\\e[?25h");
}

// In the top-left corner, and in a terminal no larger than the screen, the
// bytes are those of a terminal of the screen's own size.
TEST(EncoderPlacement, NoBlackFieldWhereThereIsNoRoomOrItIsNotWanted) {
  VirtualConsole vc;
  vc.console.WriteAt(3, 4, 14, "K9T");
  const TerminalFrame frame = CaptureFrame(vc.console.screen());
  const std::string own_size = EncodeFrame(nullptr, frame);
  for (const auto& [columns, rows, placement] : {std::tuple{80, 25, ScreenPlacement::kCentred},
                                                 std::tuple{200, 60, ScreenPlacement::kTopLeft}}) {
    const EncodeOptions options =
        OptionsForTerminal(ColourMode::kTrueColour, columns, rows, placement);
    EXPECT_FALSE(PaintsBlackField(options));
    EXPECT_EQ(EncodeFrame(nullptr, frame, options), own_size) << columns << " x " << rows;
  }
}

// Each colour mode has a name of its own, as messages and these tests show it.
TEST(ColourModeNames, EachModeHasItsOwnName) {
  std::set<std::string_view> names;
  for (ColourMode mode : kEveryColourMode) {
    EXPECT_NE(ToString(mode), "?");
    EXPECT_TRUE(names.insert(ToString(mode)).second) << ToString(mode);
  }
}

// The 256-colour fallback: nearest of cube and grey ramp, never 0-15.
struct IndexedCase {
  Rgb8 colour;
  int expected_index;
};
void PrintTo(const IndexedCase& c, std::ostream* out) {
  *out << int{c.colour.red} << "_" << int{c.colour.green} << "_" << int{c.colour.blue};
}

class EncoderIndexed256 : public ::testing::TestWithParam<IndexedCase> {};

TEST_P(EncoderIndexed256, PicksTheNearestCubeOrGrey) {
  EXPECT_EQ(NearestIndexed256(GetParam().colour), GetParam().expected_index);
}

// A cube index is 16 + 36 * red + 6 * green + blue, with steps 0 to 5 for the levels 0, 95, 135,
// 175, 215 and 255; brown is 16 + 36 * 3 + 6 * 1 = 130. The ramp starts at 232 with grey 8 and
// rises by 10, so 168 is 232 + 16 = 248. A tie goes to the cube: grey 4 is 4 away from both black
// and 8.
INSTANTIATE_TEST_SUITE_P(
    Table, EncoderIndexed256,
    ::testing::Values(IndexedCase{{0, 0, 0}, 16},          // black: cube, not index 0
                      IndexedCase{{255, 255, 255}, 231},   // white: cube, not index 15
                      IndexedCase{{170, 0, 0}, 124},       // VGA red: cube (175, 0, 0)
                      IndexedCase{{0, 170, 0}, 34},        // VGA green
                      IndexedCase{{85, 85, 255}, 63},      // light blue (95, 95, 255)
                      IndexedCase{{170, 170, 170}, 248},   // light grey: ramp 168
                      IndexedCase{{85, 85, 85}, 240},      // dark grey: ramp 88
                      IndexedCase{{4, 4, 4}, 16},          // nearer cube black than ramp 8
                      IndexedCase{{8, 8, 8}, 232},         // first ramp step
                      IndexedCase{{238, 238, 238}, 255},   // last ramp step
                      IndexedCase{{170, 85, 0}, 130},      // brown (175, 95, 0)
                      IndexedCase{{255, 85, 255}, 207}));  // light magenta

TEST(EncoderIndexed256Sweep, NeverUsesTheThemedSixteen) {
  for (int level = 0; level < 64; ++level) {
    // Red rises as blue falls, against the four green levels the VGA colours use, which gives 256
    // mixed colours. The first sixteen indices are left out because users may set them to other
    // colours.
    for (int other : {0, 21, 42, 63}) {
      const Rgb8 colour = ToRgb8({static_cast<uint8_t>(level), static_cast<uint8_t>(other),
                                  static_cast<uint8_t>(63 - level)});
      ASSERT_GE(NearestIndexed256(colour), 16) << level << ", " << other;
    }
  }
}

}  // namespace
}  // namespace zizivi

namespace zizivi {
namespace {

// Each entry of a terminal's palette read before the show is set back as it
// was; each other is reset to the terminal's own.
TEST(EncoderSessionEnd, GivesATerminalsPaletteBackAsFound) {
  EncodeOptions options{ColourMode::kTerminalPalette};
  options.terminal_palette_found[1] = Rgb8{205, 0, 0};
  const std::string end = Readable(EncodeSessionEnd(TerminalFrame{}, options));
  EXPECT_NE(end.find("\\e]4;1;rgb:cd/00/00\\e\\"), std::string::npos) << end;
  EXPECT_NE(end.find("\\e]104;0\\e\\"), std::string::npos) << end;
  EXPECT_NE(end.find("\\e]104;15\\e\\"), std::string::npos) << end;
  LinuxConsole terminal;
  terminal.Feed(EncodeFrame(nullptr, TerminalFrame{}, options));
  terminal.Feed(EncodeSessionEnd(TerminalFrame{}, options));
  EXPECT_EQ(terminal.palette_resets(), 15);
  EXPECT_EQ(terminal.unexpected(), "");
  EXPECT_EQ(terminal.other_strings(), 0);
}

}  // namespace
}  // namespace zizivi
