// The encoder object a terminal is driven through, read back by libvterm:
// screens skipped while the terminal was busy merge into the next frame,
// and after the terminal's content became unknown the next frame, or a
// repaint, brings it back whole.

#include "terminal/terminal_encoder.h"

#include <gtest/gtest.h>

#include "tests/support/virtual_console.h"
#include "tests/support/vterm_screen.h"

namespace zizivi {
namespace {

using testing::VirtualConsole;
using testing::VtermScreen;

class TerminalEncoderTest : public ::testing::Test {
 protected:
  // A frame unlike the one before: a row of text and a palette change.
  TerminalFrame NextScreen() {
    ++screens_made_;
    vc_.console.WriteAt(1, static_cast<uint8_t>(screens_made_), 14, "K9T ZIZIVI 97");
    vc_.console.SetDacColor(14, static_cast<uint8_t>(screens_made_ * 9), 20, 63);
    return CaptureFrame(vc_.console.screen());
  }

  VirtualConsole vc_;
  TerminalEncoder encoder_;
  VtermScreen terminal_;
  int screens_made_ = 0;
};

TEST_F(TerminalEncoderTest, ScreensNotSentMergeIntoTheNextFrame) {
  terminal_.Feed(encoder_.Encode(NextScreen()));
  const TerminalFrame sent = *encoder_.last_sent();
  NextScreen();
  NextScreen();  // neither sent: the terminal was busy
  const TerminalFrame newest = NextScreen();
  const std::string merged = encoder_.Encode(newest);

  EXPECT_EQ(merged, EncodeFrame(&sent, newest));
  terminal_.Feed(merged);
  EXPECT_EQ(testing::CompareWithModel(terminal_, vc_.console.screen()), "");
  EXPECT_EQ(encoder_.Encode(newest), "");  // nothing new
}

TEST_F(TerminalEncoderTest, AfterInvalidateTheNextFrameIsWholeAndRingsNoBell) {
  terminal_.Feed(encoder_.Encode(NextScreen()));
  terminal_.Feed(std::string(kColumns * kRows, 'x'));  // what a resume or a cut frame leaves
  encoder_.Invalidate();
  vc_.console.WriteChar(7);
  const TerminalFrame next = NextScreen();
  const int bells_before = terminal_.bells_rung();

  const std::string whole = encoder_.Encode(next);

  EXPECT_EQ(whole, EncodeFrame(nullptr, next));
  terminal_.Feed(whole);
  EXPECT_EQ(testing::CompareWithModel(terminal_, vc_.console.screen()), "");
  EXPECT_EQ(terminal_.bells_rung(), bells_before);
}

TEST_F(TerminalEncoderTest, RepaintAllSendsTheLastFrameWholeAndLaterFramesAreDiffs) {
  EXPECT_EQ(encoder_.RepaintAll(), "");  // nothing sent yet
  const TerminalFrame first = NextScreen();
  encoder_.Encode(first);
  terminal_.Feed(std::string(kColumns * kRows, 'x'));
  encoder_.Invalidate();

  terminal_.Feed(encoder_.RepaintAll());
  EXPECT_EQ(testing::CompareWithModel(terminal_, vc_.console.screen()), "");
  const TerminalFrame second = NextScreen();
  EXPECT_EQ(encoder_.Encode(second), EncodeFrame(&first, second));
}

TEST_F(TerminalEncoderTest, AChangedVisibleAreaSendsTheNextFrameWhole) {
  const TerminalFrame first = NextScreen();
  encoder_.Encode(first);
  encoder_.SetVisibleArea(kColumns, kRows);  // unchanged
  const TerminalFrame second = NextScreen();
  EXPECT_EQ(encoder_.Encode(second), EncodeFrame(&first, second));

  encoder_.SetVisibleArea(60, 20);
  const TerminalFrame third = NextScreen();
  EXPECT_EQ(encoder_.Encode(third), EncodeFrame(nullptr, third, encoder_.options()));
}

}  // namespace
}  // namespace zizivi
