// The credits screen, drawn alone and as the show leaves it.

#include "credits/credits.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/utf8.h"
#include "show/show.h"
#include "tests/support/screen_picture.h"
#include "tests/support/virtual_console.h"

namespace zizivi {
namespace {

using testing::KeyAt;
using testing::PictureRow;
using testing::ShowsPicture;
using testing::VirtualConsole;

// The finished screen, written down from what it shows rather than copied
// from the drawing's tables, so that a slip in copying shows: the frame lines
// in red, the stretches of them in light red (C) or white (F), then the
// words. Colours as in screen pictures; a space is a blank cell.
class CreditsPicture {
 public:
  CreditsPicture() {
    Put(1, 1, "┌" + Rule(58) + "- ───  ──   ───  ·", '4');
    for (auto [column, length] :
         {std::pair{1, 20}, {25, 3}, {31, 2}, {37, 2}, {42, 1}, {49, 1}, {56, 3}}) {
      Colour(1, column, length, 'C');
    }

    Put(2, 1, "└" + Rule(22) + "┤", 'C');
    Put(2, 53, "├" + Rule(25) + "┐", 'C');
    for (auto [column, length] :
         {std::pair{13, 2}, {17, 4}, {23, 2}, {53, 2}, {60, 3}, {66, 2}, {74, 1}}) {
      Colour(2, column, length, 'F');
    }
    Name(2, 26, "Coding");
    Name(2, 33, "Dover");
    Put(2, 39, "&", '7');
    Name(2, 41, "Varorazived");

    Put(3, 1, "· ·  ───   ──  ──  " + Rule(59) + "┘", '4');
    for (auto [column, length] : {std::pair{17, 1}, {29, 2}, {38, 3}, {46, 3}, {53, 27}}) {
      Colour(3, column, length, 'C');
    }

    Put(5, 22, "|", 'F');
    Put(5, 33, "┌", 'C');
    Put(5, 35, "Coding", '8');
    Put(5, 42, "┐", 'C');

    Put(6, 20, "-", 'F');
    Put(6, 22, "┌" + Rule(10) + "│" + Rule(8) + "│" + Rule(14) + " ·", '4');
    Colour(6, 22, 7, 'F');
    for (auto [column, length] : {std::pair{29, 4}, {34, 2}, {38, 3}, {45, 2}, {50, 1}}) {
      Colour(6, column, length, 'C');
    }

    Put(7, 22, "│", 'F');
    Name(7, 25, "Main");
    Name(7, 30, "Coding");
    Credited(7);
    Put(7, 55, ":", '4');

    Put(8, 22, "│", 'C');
    Name(8, 24, "Ansi");
    Name(8, 29, "Artwork");
    Credited(8);
    Put(8, 55, "│", 'C');

    Put(9, 22, ":", '4');
    Name(9, 25, "Greetinx");
    Name(9, 34, "To");
    Put(9, 37, ":", '7');
    Name(9, 39, "DLW");
    Put(9, 42, ",", '7');
    Name(9, 44, "MRV");
    Put(9, 55, "│", 'F');

    Put(10, 19, "· " + Rule(34) + "┘", '4');
    for (auto [column, length] : {std::pair{27, 1}, {30, 2}, {36, 3}, {42, 3}, {48, 4}}) {
      Colour(10, column, length, 'C');
    }
    Colour(10, 52, 4, 'F');
    Put(10, 57, "-", 'F');

    Put(11, 55, "|", 'F');
  }

  // Rows 1 to 11 as a screen picture.
  std::vector<PictureRow> Rows() {
    std::vector<PictureRow> rows;
    for (int row = 0; row < kPictureRows; ++row) {
      text_[row].clear();
      colours_[row].clear();
      int length = kColumns;
      while (length > 0 && cells_[row][length - 1].colour == '.') --length;
      for (int column = 0; column < length; ++column) {
        AppendUtf8(text_[row], cells_[row][column].glyph);
        colours_[row] += cells_[row][column].colour;
      }
      rows.push_back({text_[row], colours_[row]});
    }
    return rows;
  }

 private:
  static constexpr int kPictureRows = 11;

  static std::string Rule(int length) {
    std::string rule;
    for (int i = 0; i < length; ++i) rule += "─";
    return rule;
  }

  void Put(int row, int column, std::string_view text, char colour) {
    while (!text.empty()) {
      const Utf8Character character = DecodeUtf8(text);
      ASSERT_GT(character.length, 0u);
      text.remove_prefix(character.length);
      cells_[row - 1][column - 1] = {character.value, character.value == U' ' ? '.' : colour};
      ++column;
    }
  }

  void Colour(int row, int column, int length, char colour) {
    for (int at = column - 1; at < column - 1 + length; ++at) cells_[row - 1][at].colour = colour;
  }

  // A name or heading: its first letter white, its second light grey, the
  // rest dark grey.
  void Name(int row, int column, std::string_view text) {
    Put(row, column, text, '8');
    Colour(row, column, 1, 'F');
    if (text.size() > 1) Colour(row, column + 1, 1, '7');
  }

  // ": NY-L    [K9T]" from column 37: the handle with its light grey dash.
  void Credited(int row) {
    Put(row, 37, ":", '7');
    Name(row, 39, "NY");
    Put(row, 41, "-", '7');
    Put(row, 42, "L", '8');
    Name(row, 47, "[K9T]");
  }

  struct Cell {
    char32_t glyph = U' ';
    char colour = '.';
  };
  std::array<std::array<Cell, kColumns>, kPictureRows> cells_{};
  std::array<std::string, kPictureRows> text_;
  std::array<std::string, kPictureRows> colours_;
};

TEST(CreditsScreen, IsTheRedFramesWithTheTitleAndTheCreditsInTheirColours) {
  VirtualConsole vc;
  DrawCreditsScreen(vc.console);
  EXPECT_TRUE(ShowsPicture(vc.console.screen(), 1, CreditsPicture().Rows()));
}

TEST(CreditsScreen, IsDrawnInPlaceWhereverTheCursorWas) {
  VirtualConsole vc;
  vc.console.MoveCursor(30, 20);
  DrawCreditsScreen(vc.console);
  EXPECT_TRUE(ShowsPicture(vc.console.screen(), 1, CreditsPicture().Rows()));
}

TEST(CreditsScreen, StaysOnTheScreenWhenTheShowEndsWithTheCursorBelowIt) {
  VirtualConsole vc({KeyAt(0)});
  ASSERT_EQ(RunShow(vc.console), 0);
  EXPECT_TRUE(ShowsPicture(vc.console.screen(), 1, CreditsPicture().Rows()));
  EXPECT_TRUE(vc.console.screen().cursor_visible());
  EXPECT_EQ(vc.console.screen().cursor(), (CursorPosition{1, 23}));
}

}  // namespace
}  // namespace zizivi
