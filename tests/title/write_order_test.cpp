// The order in which the side panels are written. Ctrl-Break is taken at
// the next write, so a picture broken off halfway shows exactly the pieces
// written before the break: the order of the writes is part of the picture.

#include <gtest/gtest.h>

#include <vector>

#include "screen/console.h"
#include "screen/program_exit.h"
#include "screen/virtual_machine.h"
#include "title/side_panels.h"

namespace zizivi {
namespace {

// A keyboard that notes where the cursor stands each time the console looks
// for a Ctrl-Break, which it does once before every write: the start of
// every write, in order.
class WriteStartLog final : public Keyboard {
 public:
  void Watch(const TextScreen& screen) { screen_ = &screen; }
  std::optional<Key> TakeKey() override { return std::nullopt; }
  bool TakeBreak() override {
    starts.push_back(screen_->cursor());
    return false;
  }
  std::vector<CursorPosition> starts;

 private:
  const TextScreen* screen_ = nullptr;
};

// Writes of one character each, down one column from first_row to last_row.
struct WritesDown {
  int column;
  int first_row;
  int last_row;
};

std::vector<CursorPosition> Expand(std::initializer_list<WritesDown> runs) {
  std::vector<CursorPosition> starts;
  for (const WritesDown& run : runs) {
    for (int row = run.first_row; row <= run.last_row; ++row) starts.push_back({run.column, row});
  }
  return starts;
}

TEST(SidePanels, AreWrittenMarksAndSlogansFirstThenEachFrameWithItsHighlights) {
  VirtualClock clock;
  WriteStartLog log;
  NullDisplay display(60);
  Console console(clock, log, display);
  log.Watch(console.screen());
  DrawSidePanels(console);

  // clang-format off
  const std::vector<CursorPosition> expected = Expand({
      // Left top mark, left slogan, left bottom mark, the right marks, right slogan.
      {3, 2, 2}, {3, 6, 10}, {3, 12, 14}, {3, 16, 18}, {3, 23, 23},
      {77, 2, 2}, {77, 23, 23}, {77, 4, 9}, {77, 11, 13}, {77, 15, 21},
      // Left frame: top left corner, left bar, bottom left, top right, right bar, bottom right.
      {1, 2, 2}, {1, 3, 22}, {1, 23, 23}, {4, 2, 2}, {5, 3, 22}, {4, 23, 23},
      // Left highlights, row by row.
      {1, 3, 3}, {5, 3, 3}, {1, 4, 5}, {1, 7, 8}, {1, 11, 12}, {1, 16, 16}, {1, 21, 21},
      // Right frame, then its highlights.
      {75, 2, 2}, {75, 3, 22}, {75, 23, 23}, {78, 2, 2}, {79, 3, 22}, {78, 23, 23},
      {79, 3, 4}, {79, 7, 9}, {79, 13, 14}, {79, 18, 18},
  });
  // clang-format on
  ASSERT_EQ(log.starts.size(), expected.size());
  for (std::size_t write = 0; write < expected.size(); ++write) {
    EXPECT_EQ(log.starts[write], expected[write])
        << "write " << write + 1 << " starts at (" << log.starts[write].column << ", "
        << log.starts[write].row << ")";
  }
}

}  // namespace
}  // namespace zizivi
