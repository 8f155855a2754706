// The title logo layer: "MRV" in block letters, light grey with a dark grey
// left edge on every run of blocks, and the two framed side panels with
// their vertical slogans.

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
  // '#' a full block, '.' a cell the logo leaves alone, so the layers
  // below show between the strokes.
  std::array<std::string_view, kLogoRowCount> rows;
};

// Stems are four blocks wide; slanted and curved sides step one column a row.
constexpr std::array<BlockLetter, 3> kTagLetters = {{
    {18,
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
    {32,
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
    {46,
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

// Calls draw_run(first_column, length) for every run of blocks in a row of a
// letter.
template <typename DrawRun>
void ForEachRun(const BlockLetter& letter, std::string_view row, DrawRun draw_run) {
  std::size_t at = 0;
  while (at < row.size()) {
    const std::size_t start = row.find('#', at);
    if (start == std::string_view::npos) break;
    std::size_t end = row.find('.', start);
    if (end == std::string_view::npos) end = row.size();
    draw_run(static_cast<uint8_t>(letter.first_column + start), static_cast<int>(end - start));
    at = end;
  }
}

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
  for (const BlockLetter& letter : kTagLetters) {
    uint8_t row = kLogoFirstRow;
    for (std::string_view cells : letter.rows) {
      ForEachRun(letter, cells, [&](uint8_t first_column, int length) {
        if (length < 2) return;
        console.MoveCursor(first_column + 1, row);
        console.WriteText(Blocks(length - 1));
      });
      ++row;
    }
  }
  // ... then the dark left edge, so no light block can cover it.
  for (const BlockLetter& letter : kTagLetters) {
    uint8_t row = kLogoFirstRow;
    for (std::string_view cells : letter.rows) {
      ForEachRun(letter, cells, [&](uint8_t first_column, int) {
        console.WriteAt(first_column, row, kBlockDark, Blocks(1));
      });
      ++row;
    }
  }
}

}  // namespace

void DrawTitleLogo(Console& console) {
  DrawBlockLetters(console);
  DrawSidePanels(console);
}

}  // namespace zizivi
