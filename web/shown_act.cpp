#include "web/shown_act.h"

#include <string_view>

namespace zizivi {

namespace {

constexpr uint8_t kFullBlock = 219;
// The logo is its raster copied one pixel a cell: full blocks on every row
// but the last.
constexpr int kLogoRows = 24;
// The credits' header names the coders on this row.
constexpr int kCreditsHeaderRow = 2;
constexpr std::string_view kCreditsHeader = "Coding Dover & Varorazived";

bool ShowsLogo(const TextScreen& screen) {
  for (int row = 1; row <= kLogoRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (screen.At(column, row).code != kFullBlock) return false;
    }
  }
  return true;
}

bool RowHolds(const TextScreen& screen, int row, std::string_view text) {
  const int last_start = kColumns - static_cast<int>(text.size()) + 1;
  for (int start = 1; start <= last_start; ++start) {
    bool holds = true;
    for (std::size_t at = 0; at < text.size() && holds; ++at) {
      holds = screen.At(start + static_cast<int>(at), row).code == static_cast<uint8_t>(text[at]);
    }
    if (holds) return true;
  }
  return false;
}

bool IsBlank(const TextScreen& screen) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const uint8_t code = screen.At(column, row).code;
      if (code != ' ' && code != 0) return false;
    }
  }
  return true;
}

}  // namespace

ShownAct ActShown(const TextScreen& screen, ShownAct before) {
  if (ShowsLogo(screen)) return ShownAct::kLogo;
  if (RowHolds(screen, kCreditsHeaderRow, kCreditsHeader)) return ShownAct::kCredits;
  if (IsBlank(screen)) return before;
  return ShownAct::kTitle;
}

}  // namespace zizivi
