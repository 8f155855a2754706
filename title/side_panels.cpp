// The side panels: five columns each, a frame from row 2 to row 23 with
// light red top corners and highlights on dark grey bars, a mark in the
// middle of the top and bottom edges, and a slogan read top to bottom.
//
//   ┌─■─┐
//   │   │   rows 3 to 22: the bars, the slogan in the middle column
//   └─■─┘

#include "title/side_panels.h"

#include <array>
#include <string_view>

namespace zizivi {

namespace {

constexpr uint8_t kMarkColour = 7;        // light grey
constexpr uint8_t kSloganColour = 9;      // light blue
constexpr uint8_t kTopCornerColour = 12;  // light red
constexpr uint8_t kHighlightColour = 12;
constexpr uint8_t kFrameColour = 8;  // dark grey
constexpr uint8_t kTopRow = 2;
constexpr uint8_t kBottomRow = 23;
constexpr int kBarRows = kBottomRow - kTopRow - 1;

struct SidePanel {
  uint8_t left_column;
  uint8_t slogan_first_row;
  // One letter a row down the middle column; a space leaves its cell alone.
  std::string_view slogan;
  // One mark per bar cell, rows 3 to 22: '*' a light red highlight.
  std::string_view left_bar_highlights;
  std::string_view right_bar_highlights;
};

constexpr SidePanel kLeftPanel = {
    .left_column = 1,
    .slogan_first_row = 6,
    .slogan = "TWICE THE FUN",
    .left_bar_highlights = "***.**..**...*....*.",
    .right_bar_highlights = "*...................",
};

constexpr SidePanel kRightPanel = {
    .left_column = 75,
    .slogan_first_row = 4,
    .slogan = "DOUBLE THE TROUBLE",
    .left_bar_highlights = "....................",
    .right_bar_highlights = "**..***...**...*....",
};

uint8_t MiddleColumn(const SidePanel& panel) {
  return panel.left_column + 2;
}
uint8_t RightColumn(const SidePanel& panel) {
  return panel.left_column + 4;
}

void DrawMark(Console& console, const SidePanel& panel, uint8_t row) {
  console.WriteAt(MiddleColumn(panel), row, kMarkColour, "■");
}

void DrawSlogan(Console& console, const SidePanel& panel) {
  uint8_t row = panel.slogan_first_row;
  for (char letter : panel.slogan) {
    if (letter != ' ') {
      const uint8_t code = static_cast<uint8_t>(letter);
      console.WriteAt(MiddleColumn(panel), row, kSloganColour, Text::FromCodes({&code, 1}));
    }
    ++row;
  }
}

void DrawBar(Console& console, uint8_t column) {
  for (uint8_t row = kTopRow + 1; row < kBottomRow; ++row) {
    console.WriteAt(column, row, kFrameColour, "│");
  }
}

void DrawFrame(Console& console, const SidePanel& panel) {
  const uint8_t corner_column = RightColumn(panel) - 1;
  console.WriteAt(panel.left_column, kTopRow, kTopCornerColour, "┌─");
  DrawBar(console, panel.left_column);
  console.WriteAt(panel.left_column, kBottomRow, kFrameColour, "└─");
  console.WriteAt(corner_column, kTopRow, kTopCornerColour, "─┐");
  DrawBar(console, RightColumn(panel));
  console.WriteAt(corner_column, kBottomRow, kFrameColour, "─┘");
}

// Row by row, the left bar's highlight before the right bar's.
void DrawHighlights(Console& console, const SidePanel& panel) {
  for (int bar_row = 0; bar_row < kBarRows; ++bar_row) {
    const auto row = static_cast<uint8_t>(kTopRow + 1 + bar_row);
    if (panel.left_bar_highlights[bar_row] == '*') {
      console.WriteAt(panel.left_column, row, kHighlightColour, "│");
    }
    if (panel.right_bar_highlights[bar_row] == '*') {
      console.WriteAt(RightColumn(panel), row, kHighlightColour, "│");
    }
  }
}

}  // namespace

void DrawSidePanels(Console& console) {
  static_assert(kLeftPanel.left_bar_highlights.size() == kBarRows);
  static_assert(kLeftPanel.right_bar_highlights.size() == kBarRows);
  static_assert(kRightPanel.left_bar_highlights.size() == kBarRows);
  static_assert(kRightPanel.right_bar_highlights.size() == kBarRows);
  // A Ctrl-Break is taken at the next write, so a panel broken off halfway
  // shows what was written before it: the writes keep the intro's order.
  DrawMark(console, kLeftPanel, kTopRow);
  DrawSlogan(console, kLeftPanel);
  DrawMark(console, kLeftPanel, kBottomRow);
  DrawMark(console, kRightPanel, kTopRow);
  DrawMark(console, kRightPanel, kBottomRow);
  DrawSlogan(console, kRightPanel);
  DrawFrame(console, kLeftPanel);
  DrawHighlights(console, kLeftPanel);
  DrawFrame(console, kRightPanel);
  DrawHighlights(console, kRightPanel);
}

}  // namespace zizivi
