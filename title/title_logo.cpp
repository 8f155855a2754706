// The title logo layer: "MRV" in block letters, light grey with a dark grey
// left edge on every run of blocks, and the two framed side panels with
// their vertical slogans.

#include <algorithm>
#include <array>
#include <string_view>

#include "title/side_panels.h"
#include "title/title.h"

namespace zizivi {

namespace {

constexpr uint8_t kBlockLight = 7;  // light grey
constexpr uint8_t kBlockDark = 8;   // dark grey
constexpr uint8_t kLogoFirstRow = 8;
constexpr int kLogoRowCount = 8;
constexpr int kLongestRun = 16;

struct BlockLetter {
  uint8_t first_column;
  uint8_t last_column;  // of the box the letter keeps within
  // '#' a full block, '.' a cell the logo leaves alone, so the layers
  // below show between the strokes.
  std::array<std::string_view, kLogoRowCount> rows;
};

// Stems are four blocks wide; slanted and curved sides step one column a
// row. Column 31 and 45 stay free so the letters stand apart.
constexpr std::array<BlockLetter, 3> kTagLetters = {{
    {.first_column = 18,
     .last_column = 30,
     .rows =
         {
             "#####...#####",  //
             "######.######",  //
             "####.###.####",  //
             "####.....####",  //
             "####.....####",  //
             "####.....####",  //
             "####.....####",  //
             "####.....####",  //
         }},
    {.first_column = 32,
     .last_column = 44,
     .rows =
         {
             "##########...",  //
             "####...####..",  //
             "####...####..",  //
             "##########...",  //
             "####..####...",  //
             "####...####..",  //
             "####....####.",  //
             "####.....####",  //
         }},
    {.first_column = 46,
     .last_column = 57,
     .rows =
         {
             "####....####",  //
             "####....####",  //
             "####....####",  //
             "####....####",  //
             ".####..####.",  //
             "..########..",  //
             "...######...",  //
             "....####....",  //
         }},
}};

// Calls draw_run(first_column, row, length) for every run of blocks.
template <typename DrawRun>
constexpr void ForEachRun(DrawRun draw_run) {
  for (const BlockLetter& letter : kTagLetters) {
    uint8_t row = kLogoFirstRow;
    for (std::string_view cells : letter.rows) {
      std::size_t start = cells.find('#');
      while (start != std::string_view::npos) {
        const std::size_t end = std::min(cells.find('.', start), cells.size());
        draw_run(static_cast<uint8_t>(letter.first_column + start), row,
                 static_cast<int>(end - start));
        start = cells.find('#', end);
      }
      ++row;
    }
  }
}

consteval bool LettersKeepInTheirBoxes() {
  for (const BlockLetter& letter : kTagLetters) {
    for (std::string_view cells : letter.rows) {
      if (letter.first_column + cells.size() - 1 > letter.last_column) return false;
    }
  }
  bool runs_fit = true;
  ForEachRun([&](uint8_t, uint8_t, int length) { runs_fit = runs_fit && length <= kLongestRun; });
  return runs_fit;
}
static_assert(LettersKeepInTheirBoxes());

Text Blocks(int count) {
  static constexpr std::array<uint8_t, kLongestRun> kFullBlocks = [] {
    std::array<uint8_t, kLongestRun> codes{};
    codes.fill(Text("█")[0]);
    return codes;
  }();
  return Text::FromCodes(std::span(kFullBlocks).first(static_cast<std::size_t>(count)));
}

void DrawBlockLetters(Console& console) {
  // The light part first, from each run's second cell on ...
  console.SetInk(kBlockLight);
  ForEachRun([&](uint8_t first_column, uint8_t row, int length) {
    if (length < 2) return;
    console.MoveCursor(first_column + 1, row);
    console.WriteText(Blocks(length - 1));
  });
  // ... then the dark left edge, so no light block can cover it.
  ForEachRun([&](uint8_t first_column, uint8_t row, int) {
    console.WriteAt(first_column, row, kBlockDark, Blocks(1));
  });
}

}  // namespace

void DrawTitleLogo(Console& console) {
  DrawBlockLetters(console);
  DrawSidePanels(console);
}

}  // namespace zizivi
