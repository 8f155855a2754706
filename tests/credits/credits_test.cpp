// The credits screen, drawn alone and as the show leaves it.

#include "credits/credits.h"

#include <gtest/gtest.h>

#include "show/show.h"
#include "tests/support/screen_picture.h"
#include "tests/support/virtual_console.h"

namespace zizivi {
namespace {

using testing::KeyAt;
using testing::PictureRow;
using testing::ShowsPicture;
using testing::VirtualConsole;

// clang-format off
constexpr PictureRow kCreditsScreen[] = {
    {"┌──────────────────────────────────────────────────────────- ───  ──   ───  ·",
     "CCCCCCCCCCCCCCCCCCCC4444CCC444CC4444CC444C444444C444444CCC44.444..44...444..4"},
    {"└──────────────────────┤ Coding Dover & Varorazived ├─────────────────────────┐",
     "CCCCCCCCCCCCFFCCFFFFCCFF.F78888.F7888.7.F7888888888.FFCCCCCFFFCCCFFCCCCCCFCCCCC"},
    {"· ·  ───   ──  ──  ───────────────────────────────────────────────────────────┘",
     "4.4..444...44..4C..444444444CC4444444CCC44444CCC4444CCCCCCCCCCCCCCCCCCCCCCCCCCC"},
    {"",
     ""},
    {"                     |          ┌ Coding ┐",
     ".....................F..........C.888888.C"},
    {"                   - ┌──────────│────────│────────────── ·",
     "...................F.FFFFFFFCCCC4CC44CCC4444CC444C444444.4"},
    {"                     │  Main Coding : NY-L    [K9T]   :",
     ".....................F..F788.F78888.7.F778....F7888...4"},
    {"                     │ Ansi Artwork : NY-L    [K9T]   │",
     ".....................C.F788.F788888.7.F778....F7888...C"},
    {"                     :  Greetinx To : DLW, MRV        │",
     ".....................4..F7888888.F7.7.F787.F78........F"},
    {"                  · ──────────────────────────────────┘ -",
     "..................4.444444C44CC4444CCC444CCC444CCCCFFFF.F"},
    {"                                                      |",
     "......................................................F"},
};
// clang-format on

TEST(CreditsScreen, IsTheRedFramesWithTheTitleAndTheCreditsInTheirColours) {
  // Nothing but DrawCreditsScreen touches this fresh console, so the whole picture has to come
  // from that one call and not from an earlier part of the show.
  VirtualConsole vc;
  DrawCreditsScreen(vc.console);
  EXPECT_TRUE(ShowsPicture(vc.console.screen(), 1, kCreditsScreen));
}

TEST(CreditsScreen, IsDrawnInPlaceWhereverTheCursorWas) {
  VirtualConsole vc;
  // The cursor is put well away from the top left corner first. Drawing that started from the
  // cursor would shift the frames and miss the picture, which is the same one the test above
  // expects.
  vc.console.MoveCursor(30, 20);
  DrawCreditsScreen(vc.console);
  EXPECT_TRUE(ShowsPicture(vc.console.screen(), 1, kCreditsScreen));
}

TEST(CreditsScreen, StaysOnTheScreenWhenTheShowEndsWithTheCursorBelowIt) {
  // The console gets a key press at time 0, so the show has its key from the start.
  VirtualConsole vc({KeyAt(0)});
  // An assertion that stops the test, because the checks below only mean something once the show
  // has run to its normal end.
  ASSERT_EQ(RunShow(vc.console), 0);
  EXPECT_TRUE(ShowsPicture(vc.console.screen(), 1, kCreditsScreen));
  EXPECT_TRUE(vc.console.screen().cursor_visible());
  // Column 1 of row 23, well under the eleven rows of the picture, so text written after the show
  // does not land on the credits. The extra parentheses keep the comma inside the braces from
  // splitting the macro's arguments.
  EXPECT_EQ(vc.console.screen().cursor(), (CursorPosition{1, 23}));
}

}  // namespace
}  // namespace zizivi
