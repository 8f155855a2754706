// The title picture's layers, each drawn alone on a blank screen and read
// back cell by cell.

#include <gtest/gtest.h>

#include "tests/support/screen_picture.h"
#include "tests/support/virtual_console.h"
#include "title/title.h"

namespace zizivi {
namespace {

using testing::PictureRow;
using testing::ShowsPicture;
using testing::VirtualConsole;

// Rows and columns of the pictures count from 1 on the screen, while the origins given to the draw
// functions count from 0: the drip drawn at row 0 is expected from row 1, the drop drawn at row 20
// from row 21. The figure's 13 lines therefore fill rows 1 to 13.
constexpr int kFigureFirstRow = 1;
// Each entry pairs a line of glyphs with a line of colours, one character per screen cell. A dot
// stands under a blank cell, a hex digit under a glyph is its colour number, here E for 14. The
// glyphs take several bytes each in UTF-8 and the digits one, so the two strings match in cells
// and not in bytes; the empty // keeps a formatter from joining them, so they stay aligned by eye.
constexpr PictureRow kFigure[] = {
    {"                                         █",  //
     ".........................................E"},
    {"                                        █",  //
     "........................................E"},
    {"                                        █",  //
     "........................................E"},
    {"                                     ▄▄█▀▄",  //
     ".....................................EEEEE"},
    {"                               ▄▄▄▀▀▀  █  █",  //
     "...............................EEEEEE..E..E"},
    {"                             ▄▀       █    █",  //
     ".............................EE.......E....E"},
    {"                             █        █     █",  //
     ".............................E........E.....E"},
    {"                            █ █      █       █",  //
     "............................E.E......E.......E"},
    {"                           █  █      █      █ █",  //
     "...........................E..E......E......E.E"},
    {"                               █    █",  //
     "...............................E....E"},
    {"                                    █",  //
     "....................................E"},
    {"                                  ▄▀ █",  //
     "..................................EE.E"},
    {"                                  █   █",  //
     "..................................E...E"},
};

// The column in the test's name counts from 1: the leftmost stroke is in the ninth line of the
// picture, after 27 blank cells.
TEST(Figure, IsYellowStrokesFromColumn28) {
  VirtualConsole vc;
  // The figure takes no origin, so its place on the screen is fixed inside DrawFigure and a move
  // there must be matched in the table and its first row.
  DrawFigure(vc.console);
  EXPECT_TRUE(ShowsPicture(vc.console.screen(), kFigureFirstRow, kFigure));
}

// The drip at the show's origin (50, 0).
constexpr int kDripFirstRow = 1;
// Glyph and colour rise together: ░ is 1, ▒ is 2, ▓ is 3 and █ is 4, so the line ░▒▓█▓▒░ has the
// colours 1234321. The origin's column is the number of blank cells before the widest top line:
// with 50 it begins in column 51. The 19 lines end on row 19.
constexpr PictureRow kDrip[] = {
    {"                                                  ░░░░░░░░░░░░░░░░",  //
     "..................................................1111111111111111"},
    {"                                                   ░▒▒▒▒▒▒▒▒▒▒▒░",  //
     "...................................................1222222222221"},
    {"                                                    ░▒▓▓▓▓▓▓▓▒░",  //
     "....................................................12333333321"},
    {"                                                     ░░▒▓█▓▒░░",  //
     ".....................................................112343211"},
    {"                                                       ░▒▓▒░",  //
     ".......................................................12321"},
    {"                                                       ░▒▓▒░",  //
     ".......................................................12321"},
    {"                                                        ░▒░",  //
     "........................................................121"},
    {"                                                        ░▒░",  //
     "........................................................121"},
    {"                                                        ░▒░",  //
     "........................................................121"},
    {"                                                        ░▒░",  //
     "........................................................121"},
    {"                                                        ░▒░",  //
     "........................................................121"},
    {"                                                        ░▒░",  //
     "........................................................121"},
    {"                                                       ░▒▓▒░",  //
     ".......................................................12321"},
    {"                                                       ░▒▓▒░",  //
     ".......................................................12321"},
    {"                                                      ░▒▓█▓▒░",  //
     "......................................................1234321"},
    {"                                                     ░▒▓███▓▒░",  //
     ".....................................................123444321"},
    {"                                                    ░▒▓▓▓█▓▓▓▒░",  //
     "....................................................12333433321"},
    {"                                                     ░▒▒▒▒▒▒▒░",  //
     ".....................................................122222221"},
    {"                                                      ░░░░░░░",  //
     "......................................................1111111"},
};

// The drip does two things that are checked apart: it writes cells that hold colour numbers, and
// it changes what the numbers 1 to 4 look like. A right picture says nothing of the palette, as
// the picture holds numbers and not colours.
TEST(Drip, IsShadedInFourLevelsAndTurnsColours1To4Red) {
  VirtualConsole vc;
  DrawDrip(vc.console, 50, 0);
  EXPECT_TRUE(ShowsPicture(vc.console.screen(), kDripFirstRow, kDrip));
  // Read after the drawing, since it is DrawDrip itself that sets the reds.
  const Palette& palette = vc.console.screen().palette();
  // The components are on the 6-bit scale of the VGA DAC, 0 to 63, not 0 to 255. The red of colour
  // n is 20 + 10n, so 1 gives 30 and 4 gives 60, with green and blue at 0. The parentheses around
  // the value are needed: without them the preprocessor would take the commas inside the braces as
  // separators between macro arguments.
  EXPECT_EQ(palette.Entry(1), (Dac6{30, 0, 0}));
  EXPECT_EQ(palette.Entry(2), (Dac6{40, 0, 0}));
  EXPECT_EQ(palette.Entry(3), (Dac6{50, 0, 0}));
  EXPECT_EQ(palette.Entry(4), (Dac6{60, 0, 0}));
  // The first entry past the reds must keep its default, which catches a palette loop that runs
  // one step too far.
  EXPECT_EQ(palette.Entry(5), Palette::VgaDefault().Entry(5));
}

// One row of the table for the drop: where to draw it and what must then be on the screen. The
// table uses designated initialisers, which C++ accepts only in the order in which the fields are
// declared, so reordering the fields here means reordering them there.
struct DropCase {
  const char* name = "";
  // Column and row are signed because an origin may lie left of or above the screen, as -2 does in
  // the table.
  int16_t column = 0;
  int16_t row = 0;
  // The screen row of the picture's first line. It is row + 1 while the top of the drop is on the
  // screen; when lines are cut off at the top it stays at 1, and the picture starts with the first
  // line still visible.
  int first_row = 0;
  // A view that owns nothing, so that pictures of different lengths (5 lines whole, 3 when the top
  // is cut) fit one type. The arrays must outlive the tests, which they do as constants at
  // namespace scope.
  std::span<const PictureRow> picture = {};
  // Found by googletest through argument-dependent lookup when it describes a parameter; without
  // it a case would be printed as raw bytes.
  friend void PrintTo(const DropCase& c, std::ostream* out) {
    *out << "origin (" << c.column << ", " << c.row << ")";
  }
};

// At the show's origin (55, 20): the bottom row lies on row 25 and nothing
// scrolls.
constexpr PictureRow kDropInTheShow[] = {
    {"                                                         ░",  //
     ".........................................................1"},
    {"                                                        ░▒░",  //
     "........................................................121"},
    {"                                                       ░▒▓▒░",  //
     ".......................................................12321"},
    {"                                                       ░▒▒▒░",  //
     ".......................................................12221"},
    {"                                                        ░░░",  //
     "........................................................111"},
};
// Partly off the top-left and off the right of the screen: only the cells
// on the screen are drawn, none lands anywhere else.
constexpr PictureRow kDropOffTheTopLeft[] = {
    {"▓▒░",  //
     "321"},
    {"▒▒░",  //
     "221"},
    {"░░",  //
     "11"},
};
constexpr PictureRow kDropOffTheRight[] = {
    {"                                                                               ░",  //
     "...............................................................................1"},
    {"                                                                              ░▒",  //
     "..............................................................................12"},
    {"                                                                             ░▒▓",  //
     ".............................................................................123"},
    {"                                                                             ░▒▒",  //
     ".............................................................................122"},
    {"                                                                              ░░",  //
     "..............................................................................11"},
};

// Empty, as it only ties the parameter type to the name that TEST_P and the instantiation below
// share.
class Drop : public ::testing::TestWithParam<DropCase> {};

TEST_P(Drop, IsShadedAroundItsOriginAndLeavesThePaletteAlone) {
  // Built anew for each case, so no cells or palette changes carry over from the case before.
  VirtualConsole vc;
  DrawDrop(vc.console, GetParam().column, GetParam().row);
  EXPECT_TRUE(ShowsPicture(vc.console.screen(), GetParam().first_row, GetParam().picture));
  // The drop uses the same colour numbers 1 to 4 as the drip but must not set them, so the palette
  // is compared as a whole. The reds are therefore the drip's to supply; a drop on its own shows
  // in the default colours.
  EXPECT_EQ(vc.console.screen().palette(), Palette::VgaDefault());
}

// The last argument turns each case's name into the end of its test name, so names must be unique
// and free of spaces. In the case off the top left, the origin (-2, -2) removes two lines and two
// columns: the third line of the drop, 12321, becomes the first one seen, 321.
INSTANTIATE_TEST_SUITE_P(Table, Drop,
                         ::testing::Values(DropCase{.name = "in_the_show",
                                                    .column = 55,
                                                    .row = 20,
                                                    .first_row = 21,
                                                    .picture = kDropInTheShow},
                                           DropCase{.name = "off_the_top_left",
                                                    .column = -2,
                                                    .row = -2,
                                                    .first_row = 1,
                                                    .picture = kDropOffTheTopLeft},
                                           DropCase{.name = "off_the_right",
                                                    .column = 77,
                                                    .row = 19,
                                                    .first_row = 20,
                                                    .picture = kDropOffTheRight}),
                         [](const auto& info) { return std::string(info.param.name); });

// The block letters with their dark left edges, and the two side panels.
constexpr int kTitleLogoFirstRow = 2;
// The 22 lines fill rows 2 to 23. In the block letters the first cell of each unbroken run of
// blocks is 8 and the rest are 7, so █████ reads 87777. The slogans run downwards in colour 9:
// TWICE THE FUN on the left, DOUBLE THE TROUBLE on the right. The frames mix C and 8 without a
// regular pattern, yet each cell has one expected value, so the drawing must give the same mix on
// every run.
constexpr PictureRow kTitleLogo[] = {
    {"┌─■─┐                                                                     ┌─■─┐",  //
     "CC7CC.....................................................................CC7CC"},
    {"│   │                                                                     │   │",  //
     "C...C.....................................................................8...C"},
    {"│   │                                                                     │ D │",  //
     "C...8.....................................................................8.9.C"},
    {"│   │                                                                     │ O │",  //
     "C...8.....................................................................8.9.8"},
    {"│ T │                                                                     │ U │",  //
     "8.9.8.....................................................................8.9.8"},
    {"│ W │                                                                     │ B │",  //
     "C.9.8.....................................................................8.9.C"},
    {"│ I │            █████   █████ ██████████    ████    ████                 │ L │",  //
     "C.9.8............87777...87777.8777777777....8777....8777.................8.9.C"},
    {"│ C │            ██████ ██████ ████   ████   ████    ████                 │ E │",  //
     "8.9.8............877777.877777.8777...8777...8777....8777.................8.9.C"},
    {"│ E │            ████ ███ ████ ████   ████   ████    ████                 │   │",  //
     "8.9.8............8777.877.8777.8777...8777...8777....8777.................8...8"},
    {"│   │            ████     ████ ██████████    ████    ████                 │ T │",  //
     "C...8............8777.....8777.8777777777....8777....8777.................8.9.8"},
    {"│ T │            ████     ████ ████  ████     ████  ████                  │ H │",  //
     "C.9.8............8777.....8777.8777..8777.....8777..8777..................8.9.8"},
    {"│ H │            ████     ████ ████   ████     ████████                   │ E │",  //
     "8.9.8............8777.....8777.8777...8777.....87777777...................8.9.C"},
    {"│ E │            ████     ████ ████    ████     ██████                    │   │",  //
     "8.9.8............8777.....8777.8777....8777.....877777....................8...C"},
    {"│   │            ████     ████ ████     ████     ████                     │ T │",  //
     "8...8............8777.....8777.8777.....8777.....8777.....................8.9.8"},
    {"│ F │                                                                     │ R │",  //
     "C.9.8.....................................................................8.9.8"},
    {"│ U │                                                                     │ O │",  //
     "8.9.8.....................................................................8.9.8"},
    {"│ N │                                                                     │ U │",  //
     "8.9.8.....................................................................8.9.C"},
    {"│   │                                                                     │ B │",  //
     "8...8.....................................................................8.9.8"},
    {"│   │                                                                     │ L │",  //
     "8...8.....................................................................8.9.8"},
    {"│   │                                                                     │ E │",  //
     "C...8.....................................................................8.9.8"},
    {"│   │                                                                     │   │",  //
     "8...8.....................................................................8...8"},
    {"└─■─┘                                                                     └─■─┘",  //
     "88788.....................................................................88788"},
};

// The colours are compared as numbers, and the palette is not looked at here.
TEST(TitleLogo, IsTheBlockLettersAndTheTwoFramedSlogans) {
  VirtualConsole vc;
  DrawTitleLogo(vc.console);
  EXPECT_TRUE(ShowsPicture(vc.console.screen(), kTitleLogoFirstRow, kTitleLogo));
}

// Colours 1 to 4 are the drip's reds in the show; alone they keep their
// default colours, the numbers are the same.
constexpr int kBannerFirstRow = 17;
// Rows 17 to 19, the middle one blank, which is why its strings are empty. Each rule is nine
// cells: the left one goes 111223344 and the right one mirrors it, so the highest numbers touch
// the text, which is F. With the drip's palette that is a red rising from 30 to 60.
constexpr PictureRow kBanner[] = {
    {"              ·──────── PROUDLY PRESENTS ────────·",  //
     "..............111223344.FFFFFFF.FFFFFFFF.443322111"},
    {"",  //
     ""},
    {"             ·────────   K9T ZIZIVI 97 :) ────────·",  //
     ".............111223344...FFF.FFFFFF.FF.FF.443322111"},
};

TEST(PresentsBanner, IsTwoWhiteLinesBetweenRulesThatBrightenTowardsThem) {
  VirtualConsole vc;
  DrawPresentsBanner(vc.console);
  EXPECT_TRUE(ShowsPicture(vc.console.screen(), kBannerFirstRow, kBanner));
  // The console's current attribute outlives the call. The last cell written is the dot that ends
  // the lower right rule, in colour 1, so the banner must leave 1 as the foreground for whatever
  // is written next without a colour of its own.
  EXPECT_EQ(ForegroundColour(vc.console.screen().write_attribute()), 1);
}

}  // namespace
}  // namespace zizivi
