// The drip and the drop: grids of shading levels, each level a glyph in its
// own colour, placed relative to an origin.

#include <array>
#include <string_view>

#include "screen/text_screen.h"
#include "title/title.h"

namespace zizivi {

namespace {

struct ShadingLevel {
  Text glyph;
  uint8_t colour;
};

// Level n is drawn in colour n, which the drip turns into the n-th red.
constexpr std::array<ShadingLevel, 4> kShadingLevels = {{
    {"░", 1},
    {"▒", 2},
    {"▓", 3},
    {"█", 4},
}};

// The reds of colours 1 to 4, darkest first.
constexpr std::array<uint8_t, 4> kRedRamp = {30, 40, 50, 60};

// '1' to '4' a shading level, '.' a cell left as it is. The first character
// of the first row lies one column right of and one row below the origin.
constexpr std::array<std::string_view, 19> kDrip = {
    "1111111111111111",  //
    ".1222222222221..",  //
    "..12333333321...",  //
    "...112343211....",  //
    ".....12321......",  //
    ".....12321......",  //
    "......121.......",  //
    "......121.......",  //
    "......121.......",  //
    "......121.......",  //
    "......121.......",  //
    "......121.......",  //
    ".....12321......",  //
    ".....12321......",  //
    "....1234321.....",  //
    "...123444321....",  //
    "..12333433321...",  //
    "...122222221....",  //
    "....1111111.....",  //
};

constexpr std::array<std::string_view, 5> kDrop = {
    "..1..",  //
    ".121.",  //
    "12321",  //
    "12221",  //
    ".111.",  //
};

template <std::size_t kRowCount>
void DrawShadedPicture(Console& console, const std::array<std::string_view, kRowCount>& grid,
                       int16_t origin_column, int16_t origin_row) {
  for (std::size_t dy = 1; dy <= grid.size(); ++dy) {
    const std::string_view levels = grid[dy - 1];
    for (std::size_t dx = 1; dx <= levels.size(); ++dx) {
      if (levels[dx - 1] == '.') continue;
      const int column = origin_column + static_cast<int>(dx);
      const int row = origin_row + static_cast<int>(dy);
      // Off the screen the cursor would not move and the cell would land
      // wherever the previous one left it.
      if (column < 1 || column > kColumns || row < 1 || row > kRows) continue;
      const ShadingLevel& level = kShadingLevels[levels[dx - 1] - '1'];
      console.WriteAt(static_cast<uint8_t>(column), static_cast<uint8_t>(row), level.colour,
                      level.glyph);
    }
  }
}

}  // namespace

void DrawDrip(Console& console, int16_t column, int16_t row) {
  uint8_t entry = 1;
  for (uint8_t red : kRedRamp) console.SetDacColor(entry++, red, 0, 0);
  DrawShadedPicture(console, kDrip, column, row);
}

void DrawDrop(Console& console, int16_t column, int16_t row) {
  DrawShadedPicture(console, kDrop, column, row);
}

}  // namespace zizivi
