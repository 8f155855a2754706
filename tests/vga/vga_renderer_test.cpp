// The VGA picture of the text screen: glyph dots with the ninth-column rule,
// colours from the live palette, and the cursor underline.

#include "vga/vga_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "show/show.h"
#include "tests/support/virtual_console.h"
#include "vga/cp437_font.h"

namespace zizivi {
namespace {

// Pixels are stored row by row, three bytes each in red, green, blue order, and both coordinates
// count from 0. Nothing checks the bounds, so the caller must keep x and y inside the image.
Rgb8 PixelAt(const RgbImage& image, int x_px, int y_px) {
  const uint8_t* pixel = &image.rgb[3 * (y_px * image.width_px + x_px)];
  return {pixel[0], pixel[1], pixel[2]};
}

// A cell's 9 x 16 dots as text: '#' where the pixel is `ink`, '.' elsewhere.
std::vector<std::string> CellPicture(const RgbImage& image, int column, int row, Rgb8 ink) {
  // Column and row count from 1, as on the text screen, while pixels count from 0: cell (3, 2)
  // starts at pixel (18, 16). Any colour other than `ink` gives '.', so a picture tells ink from
  // the rest but not one background from another.
  std::vector<std::string> picture;
  for (int scan_line = 0; scan_line < kCellHeightPx; ++scan_line) {
    std::string dots;
    for (int dot = 0; dot < kCellWidthPx; ++dot) {
      const Rgb8 pixel =
          PixelAt(image, (column - 1) * kCellWidthPx + dot, (row - 1) * kCellHeightPx + scan_line);
      dots += pixel == ink ? '#' : '.';
    }
    picture.push_back(dots);
  }
  return picture;
}

// The cursor phase defaults to off, so glyph tests see bare cells without an underline over their
// bottom scan lines.
RgbImage Render(const TextScreen& screen, bool cursor_blink_on = false) {
  RgbImage image;
  RenderScreen(screen, cursor_blink_on, image);
  return image;
}

// A screen with the given codes written from (1, 1) in white on blue.
TextScreen ScreenWithCodes(std::initializer_list<uint8_t> codes) {
  TextScreen screen;
  // The low four bits are the foreground and the next three the background: 0x1F is colour 15 on
  // colour 1. Tests that look for `kWhite` rely on this foreground.
  screen.SetWriteAttribute(0x1F);
  for (uint8_t code : codes) screen.PutCode(code);
  return screen;
}

// Colour 15 is looked up through the default palette, so this matches only screens whose palette
// has not been changed.
const Rgb8 kWhite = ToRgb8(Palette::VgaDefault().ColourShown(15));

TEST(VgaRenderer, ImageIsTheFullTextScreen) {
  const RgbImage image = Render(TextScreen{});
  // 80 columns of 9 dots make 720, and 25 rows of 16 scan lines make 400.
  EXPECT_EQ(image.width_px, 720);
  EXPECT_EQ(image.height_px, 400);
  ASSERT_EQ(image.rgb.size(), 720u * 400u * 3u);
}

// Glyphs of the PC's VGA font as the cell shows them, ninth dot column
// included: letters and the shades keep it blank, line graphics repeat the
// eighth column into it.
struct GlyphCase {
  const char* name;
  uint8_t code;
  // Sixteen strings of nine characters, top scan line first, in the form `CellPicture` returns, so
  // the two compare directly.
  std::vector<std::string> cell;
};

// GoogleTest finds this overload through the namespace of its argument, so it must stay beside the
// type. Failure messages then show the name instead of raw bytes.
void PrintTo(const GlyphCase& glyph_case, std::ostream* out) {
  *out << glyph_case.name;
}

class VgaGlyph : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(VgaGlyph, IsThePcsOwnGlyph) {
  const RgbImage image = Render(ScreenWithCodes({GetParam().code}));
  EXPECT_EQ(CellPicture(image, 1, 1, kWhite), GetParam().cell);
}

// MediumShade lights the eighth column on every other scan line and still expects a blank ninth,
// which separates it from HorizontalLine, where the stroke fills all nine dots. Each name becomes
// part of a test name, so it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Font, VgaGlyph,
    ::testing::Values(GlyphCase{"LetterA",
                                'A',
                                {".........", ".........", "...#.....", "..###....",  //
                                 ".##.##...", "##...##..", "##...##..", "#######..",  //
                                 "##...##..", "##...##..", "##...##..", "##...##..",  //
                                 ".........", ".........", ".........", "........."}},
                      GlyphCase{"MediumShade",
                                0xB1,
                                {".#.#.#.#.", "#.#.#.#..", ".#.#.#.#.", "#.#.#.#..",  //
                                 ".#.#.#.#.", "#.#.#.#..", ".#.#.#.#.", "#.#.#.#..",  //
                                 ".#.#.#.#.", "#.#.#.#..", ".#.#.#.#.", "#.#.#.#..",  //
                                 ".#.#.#.#.", "#.#.#.#..", ".#.#.#.#.", "#.#.#.#.."}},
                      GlyphCase{"HorizontalLine",
                                0xC4,
                                {".........", ".........", ".........", ".........",  //
                                 ".........", ".........", ".........", "#########",  //
                                 ".........", ".........", ".........", ".........",  //
                                 ".........", ".........", ".........", "........."}},
                      GlyphCase{"PointerRight",
                                0x10,
                                {".........", "#........", "##.......", "###......",  //
                                 "####.....", "#####....", "#######..", "#####....",  //
                                 "####.....", "###......", "##.......", "#........",  //
                                 ".........", ".........", ".........", "........."}}),
    [](const auto& info) { return std::string(info.param.name); });

// Codes C0-DF hex repeat the eighth column into the ninth; others never do,
// even where their eighth column is lit.
struct NinthColumnCase {
  uint8_t code = 0;
  bool repeats_eighth_column = false;
};

void PrintTo(const NinthColumnCase& ninth_column_case, std::ostream* out) {
  *out << "code " << int{ninth_column_case.code};
}

class VgaNinthColumn : public ::testing::TestWithParam<NinthColumnCase> {};

TEST_P(VgaNinthColumn, FollowsTheLineGraphicsRule) {
  const uint8_t code = GetParam().code;
  const std::vector<std::string> picture =
      CellPicture(Render(ScreenWithCodes({code})), 1, 1, kWhite);
  // Counts the scan lines that light the eighth column. With none lit, the ninth would be blank
  // under either rule and the comparison below would prove nothing.
  int eighth_lit = 0;
  for (int scan_line = 0; scan_line < kCellHeightPx; ++scan_line) {
    const char eighth = picture[scan_line][7];
    const char ninth = picture[scan_line][8];
    eighth_lit += eighth == '#';
    // Where the rule does not apply, the ninth dot must be blank whatever the eighth shows.
    EXPECT_EQ(ninth, GetParam().repeats_eighth_column ? eighth : '.') << "scan line " << scan_line;
  }
  EXPECT_GT(eighth_lit, 0) << "the fixture needs a glyph that reaches the eighth column";
}

// C0 and DF are the two ends of the repeating range, so a bound that is off by one at either end
// fails here. The test names use the decimal code, such as Code196 for C4.
INSTANTIATE_TEST_SUITE_P(
    Codes, VgaNinthColumn,
    ::testing::Values(NinthColumnCase{.code = 0xC4, .repeats_eighth_column = true},   // ─
                      NinthColumnCase{.code = 0xDB, .repeats_eighth_column = true},   // █
                      NinthColumnCase{.code = 0xC0, .repeats_eighth_column = true},   // └, first
                      NinthColumnCase{.code = 0xDF, .repeats_eighth_column = true},   // ▀, last
                      NinthColumnCase{.code = 0xB2, .repeats_eighth_column = false},  // ▓
                      NinthColumnCase{.code = 0x5F, .repeats_eighth_column = false},  // _
                      NinthColumnCase{.code = 'M', .repeats_eighth_column = false}),  // a letter
    [](const auto& info) { return "Code" + std::to_string(info.param.code); });

TEST(VgaRenderer, HorizontalLineRunsUnbrokenAcrossCells) {
  const RgbImage image = Render(ScreenWithCodes({0xC4, 0xC4, 0xC4}));
  const int line_y_px = 7;  // the VGA font's ─ is on scan line 7
  // Three cells span x 0 to 26. Their ninth columns are at x 8, 17 and 26, where gaps would appear
  // if the eighth column were not repeated.
  for (int x_px = 0; x_px < 3 * kCellWidthPx; ++x_px) {
    EXPECT_EQ(PixelAt(image, x_px, line_y_px), kWhite) << "x " << x_px;
  }
}

TEST(VgaFont, OnlyTheBlankCodesAreBlank) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int code = 0; code < 256; ++code) {
    int dots = 0;
    // This counts scan lines with any ink, not single dots; zero is the only value that matters.
    // The check works both ways: a blank code with ink fails, and so does any other code without
    // it.
    for (uint8_t scan_line : kCp437Font[code]) dots += scan_line != 0;
    const bool blank = code == 0 || code == 32 || code == 255;
    EXPECT_EQ(dots == 0, blank) << "code " << code;
  }
}

// A DAC write recolours exactly the pixels drawn in the colours that show
// that entry, and nothing else: colour 6 shows entry 20, not 6.
struct DacWriteCase {
  const char* name = "";
  uint8_t entry = 0;
  // The colour number whose pixels must change, which need not equal the DAC entry written.
  int colour_changed = -1;  // -1: none
};

void PrintTo(const DacWriteCase& dac_write_case, std::ostream* out) {
  *out << dac_write_case.name;
}

class VgaDacWrite : public ::testing::TestWithParam<DacWriteCase> {};

TEST_P(VgaDacWrite, RecoloursExactlyThePixelsOfThatColour) {
  TextScreen screen;
  // Every colour as foreground over its own row, and every background.
  for (int colour = 0; colour < 16; ++colour) {
    screen.MoveCursor(1, colour + 1);
    // The foreground runs down from 15 while the background runs through 0 to 7 twice. Colour 6,
    // for example, is the background of rows 7 and 15 and the foreground of row 10.
    screen.SetWriteAttribute(static_cast<uint8_t>((colour % 8) << 4 | (15 - colour)));
    // The full block shows only foreground and the space only background; the letter, the shade
    // and the line graphic mix both in one cell.
    for (uint8_t code : {uint8_t{0xDB}, uint8_t{'M'}, uint8_t{0xB1}, uint8_t{' '}, uint8_t{0xC5}}) {
      screen.PutCode(code);
    }
  }
  screen.SetCursorShape(CursorShape::kHidden);
  const RgbImage before = Render(screen);
  // The old colour must be read before the DAC write, which changes what the palette shows. For a
  // case of -1, `max` merely gives a valid index; the result goes unused because `recoloured`
  // tests the sign first.
  const Rgb8 old_colour = ToRgb8(
      screen.palette().ColourShown(static_cast<uint8_t>(std::max(0, GetParam().colour_changed))));
  screen.SetDacEntry(GetParam().entry, 63, 31, 5);
  const RgbImage after = Render(screen);
  // The six-bit DAC levels 63, 31 and 5 widen to 255, 125 and 20 in eight bits.
  const Rgb8 new_colour{255, 125, 20};

  int changed = 0;
  for (int y_px = 0; y_px < kVgaHeightPx; ++y_px) {
    for (int x_px = 0; x_px < kVgaWidthPx; ++x_px) {
      const Rgb8 was = PixelAt(before, x_px, y_px);
      // Pixels are matched by their RGB value, which identifies a colour because the sixteen
      // default colours all differ.
      const bool recoloured = GetParam().colour_changed >= 0 && was == old_colour;
      ASSERT_EQ(PixelAt(after, x_px, y_px), recoloured ? new_colour : was)
          << "pixel " << x_px << ", " << y_px;
      changed += recoloured;
    }
  }
  // Without this count, a case whose colour never appeared on the screen would pass with nothing
  // recoloured.
  if (GetParam().colour_changed >= 0) {
    EXPECT_GT(changed, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, VgaDacWrite,
    ::testing::Values(DacWriteCase{.name = "Entry1Blue", .entry = 1, .colour_changed = 1},
                      DacWriteCase{.name = "Entry20Brown", .entry = 20, .colour_changed = 6},
                      DacWriteCase{.name = "Entry6Unused", .entry = 6, .colour_changed = -1},
                      DacWriteCase{.name = "Entry63White", .entry = 63, .colour_changed = 15},
                      DacWriteCase{.name = "Entry0Black", .entry = 0, .colour_changed = 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VgaCursor, IsTheBottomTwoScanLinesInTheCellsForeground) {
  TextScreen screen;
  screen.SetWriteAttribute(0x1E);  // yellow on blue
  screen.MoveCursor(3, 2);
  screen.PutCode('o');
  // Writing the letter moves the cursor on, so it is put back on the cell that the test examines.
  screen.MoveCursor(3, 2);
  const RgbImage off = Render(screen, false);
  const RgbImage on = Render(screen, true);
  const Rgb8 yellow = ToRgb8(screen.palette().ColourShown(14));
  for (int y_px = 0; y_px < kVgaHeightPx; ++y_px) {
    for (int x_px = 0; x_px < kVgaWidthPx; ++x_px) {
      // Dividing pixels by the cell size gives cells counted from 0, so column 3, row 2 becomes 2
      // and 1. The underline then covers x 18 to 26 on y 30 and 31.
      const bool in_cell = x_px / kCellWidthPx == 2 && y_px / kCellHeightPx == 1;
      const bool underline = in_cell && y_px % kCellHeightPx >= 14;
      // Comparing the whole picture also proves that the cursor leaves every pixel outside those
      // two scan lines alone.
      ASSERT_EQ(PixelAt(on, x_px, y_px), underline ? yellow : PixelAt(off, x_px, y_px))
          << "pixel " << x_px << ", " << y_px;
    }
  }
  // The blink-off phase is the bare cell.
  EXPECT_EQ(CellPicture(off, 3, 2, yellow)[15], ".........");
}

// 8 frames on and 8 off at 70 Hz: a period of 228.6 ms.
TEST(VgaCursor, BlinksEightFramesOnEightOff) {
  using std::chrono::microseconds;
  // The moments sit on both sides of each switch. Eight frames at 70 Hz last 114,285.7 us, and the
  // expected half period is that cut to 114,285, giving a period of 228,570. The last two moments,
  // 10 and 11 half periods, pin the cut value: with the exact fraction, both switches would come
  // some microseconds later.
  const struct {
    int64_t since_start_us;
    bool on;
  } moments[] = {{0, true},         {114'284, true},   {114'285, false}, {228'569, false},
                 {228'570, true},   {342'854, true},   {342'855, false}, {457'139, false},
                 {1'142'850, true}, {1'257'135, false}};
  for (const auto& moment : moments) {
    EXPECT_EQ(CursorBlinkOnAt(microseconds{moment.since_start_us}), moment.on)
        << moment.since_start_us << " us";
  }
}

TEST(VgaCursor, HiddenCursorIsNeverDrawn) {
  TextScreen screen;
  screen.SetCursorShape(CursorShape::kHidden);
  // Asking for the blink-on phase must give the same bytes as the off phase when the shape is
  // hidden.
  EXPECT_EQ(Render(screen, true).rgb, Render(screen, false).rgb);
}

// Every frame of a whole show, rendered in both cursor phases: for crashes
// and sanitizer findings, and every pixel one of the frame's sixteen colours.
TEST(VgaRenderer, RendersEveryFrameOfTheShow) {
  testing::VirtualConsole vc({testing::KeyAt(0)});
  ASSERT_EQ(RunShow(vc.console), 0);
  vc.console.PresentNow();
  // With no frames, the loops below would check nothing and the test would still pass.
  ASSERT_FALSE(vc.display.frames.empty());
  RgbImage image;
  for (const testing::PresentedFrame& frame : vc.display.frames) {
    // The colours are collected anew for each frame, since the show changes its palette as it runs
    // and a colour valid in one frame may be wrong in the next.
    std::vector<Rgb8> colours;
    for (int colour = 0; colour < 16; ++colour) {
      colours.push_back(ToRgb8(frame.screen.palette().ColourShown(static_cast<uint8_t>(colour))));
    }
    for (bool cursor_blink_on : {false, true}) {
      // One image is reused for every frame and phase, so each rendering must overwrite all of the
      // one before.
      RenderScreen(frame.screen, cursor_blink_on, image);
      for (std::size_t at = 0; at < image.rgb.size(); at += 3) {
        const Rgb8 pixel{image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
        // Any blended or stray value fails. The reported pixel is a running index: 7205 means x 5,
        // y 10, as 10 x 720 + 5.
        ASSERT_NE(std::find(colours.begin(), colours.end(), pixel), colours.end())
            << "frame at " << frame.at_ms << " ms, pixel " << at / 3;
      }
    }
  }
}

}  // namespace
}  // namespace zizivi
