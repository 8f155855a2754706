// The yellow line figure: whole rows written from column 28, spaces
// included, each followed by a line end.

#include <array>

#include "title/title.h"

namespace zizivi {

namespace {

constexpr uint8_t kFigureColour = 14;  // yellow
constexpr uint8_t kFigureColumn = 28;

// Row 1 to 13 of the screen, from column 28.
constexpr std::array<Text, 13> kFigureRows = {
    "              █",       //
    "             █",        //
    "             █",        //
    "          ▄▄█▀▄",       //
    "    ▄▄▄▀▀▀  █  █",      //
    "  ▄▀       █    █",     //
    "  █        █     █",    //
    " █ █      █       █",   //
    "█  █      █      █ █",  //
    "    █    █",            //
    "         █",            //
    "       ▄▀ █",           //
    "       █   █",          //
};

}  // namespace

void DrawFigure(Console& console) {
  console.SetInk(kFigureColour);
  uint8_t row = 1;
  for (const Text& text : kFigureRows) {
    console.MoveCursor(kFigureColumn, row++);
    console.WriteText(text);
    console.LineEnd();
  }
}

}  // namespace zizivi
