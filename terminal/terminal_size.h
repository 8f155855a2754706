#pragma once
// A terminal's size as its tty reports it, and the size the show is drawn
// for. A pseudo-terminal nobody has sized yet (telnetd's, before the client
// says how large it is) reports 0 x 0; a client may claim any size up to
// 65535 x 65535, which no screen has.

#include <algorithm>

#include "screen/text_screen.h"

namespace zizivi {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The smallest terminal the show starts in. Row 25 holds only the drip's
// tail and the side panels' feet, during the title; the logo and the
// credits use rows 1 to 24, so a terminal of 24 rows (the size most
// terminals open at) shows all but that.
inline constexpr TerminalSize kSmallestTerminal{kColumns, kRows - 1};

// The largest terminal the show is drawn for. The black field around the
// screen is painted cell by cell (an erase would take the terminal's own
// background where the terminal has no background colour erase), so a
// larger terminal is taken as this size: the screen is centred in its
// top-left 500 x 200 cells and the rest is erased to the terminal's own
// colours. However large a size is claimed, memory and output stay what
// they are at this size.
inline constexpr TerminalSize kLargestDrawnTerminal{500, 200};

// A side of 0 is not known yet.
constexpr bool SizeKnown(TerminalSize size) {
  return size.columns > 0 && size.rows > 0;
}

// The size the show is drawn for in a terminal that reports `reported`: a
// side not known yet is taken as the screen's own, until the size arrives
// (with a SIGWINCH); a side beyond kLargestDrawnTerminal as that.
constexpr TerminalSize DrawnSize(TerminalSize reported) {
  const auto side = [](int reported_cells, int screen_cells, int most_cells) {
    return reported_cells <= 0 ? screen_cells : std::min(reported_cells, most_cells);
  };
  return {side(reported.columns, kColumns, kLargestDrawnTerminal.columns),
          side(reported.rows, kRows, kLargestDrawnTerminal.rows)};
}

}  // namespace zizivi
