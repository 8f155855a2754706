// The finished logo raster: the backdrop pixels it promises and the tag
// glyphs as they are seen.

#include "raster_logo/logo_drawing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "tests/raster_logo/raster_picture.h"
#include "tests/support/virtual_console.h"

namespace zizivi {
namespace {

using testing::Lines;
using testing::Picture;
using testing::VirtualConsole;

// Each test draws a logo of its own, so none sees pixels left by another. The canvas holds on to
// vc's console, and members are built in the order they are declared, so vc must stay above
// canvas.
struct DrawnLogo {
  DrawnLogo() {
    // Has to come before the drawing: on a canvas without graphics a drawing call ends in a
    // ProgramExit.
    canvas.StartGraphics();
    DrawRasterLogo(canvas);
  }
  VirtualConsole vc;
  MemoryRasterCanvas canvas{vc.console};
};

// The two boxes the glyphs may draw in: K and 9 share columns 10 to 40, T has 43 to 63. Columns 41
// and 42 between them belong to the backdrop and are still checked; 42 is a white stripe.
bool InGlyphBox(int x, int y) {
  const bool in_rows = y >= 5 && y <= 20;
  return in_rows && ((x >= 10 && x <= 40) || (x >= 43 && x <= 63));
}

// The stripe colour of a column, if a vertical stripe runs there.
std::optional<uint8_t> VerticalStripeColour(int x) {
  constexpr uint8_t kTriple[] = {15, 9, 1};
  // Stripes start at columns 2, 12, 22 and so on to 72, each three pixels wide. Column 73 gives
  // (73 - 2) % 10 = 1, the light blue middle. The test for x < 2 must come first: column 1 would
  // give a remainder of -1, which is not above 2 and would read in front of the array.
  if (x < 2 || x > 74 || (x - 2) % 10 > 2) return std::nullopt;
  return kTriple[(x - 2) % 10];
}

// Two bands of three rows, 7 to 9 and 17 to 19, in the same order as the vertical stripes: white,
// light blue, blue from the top down.
std::optional<uint8_t> HorizontalStripeColour(int y) {
  switch (y) {
    case 7:
    case 17:
      return 15;
    case 8:
    case 18:
      return 9;
    case 9:
    case 19:
      return 1;
    default:
      return std::nullopt;
  }
}

// The tag glyphs' cells alone, the backdrop blanked out: light red as K or
// T by its box, yellow as 9.
std::string GlyphPicture(RasterCanvas& canvas) {
  std::string picture;
  for (int y = 5; y <= 20; ++y) {
    for (int x = 10; x <= 63; ++x) {
      const uint8_t colour = canvas.GetPixel(x, y);
      // K and T are both light red, so only the column tells them apart. K reaches no further
      // right than 25 and T starts at 43, so a light red pixel at 20 is a K and one at 50 a T.
      picture += colour == 14 ? '9' : colour != 12 ? '.' : x <= 25 ? 'K' : 'T';
    }
    picture += '\n';
  }
  return picture;
}

TEST(RasterLogo, TagGlyphsReadK9T) {
  // The first character is pixel (10, 5) and the last is (63, 20), so the picture is 54 wide and
  // 16 high.
  const std::string glyphs = Lines({
      "KKKK........KKKK.9..9..9......9..TTTTTTTTTTTTTTTTTTTTT",
      "KKKK.......KKKK...99.9..9.....9..TTTTTTTTTTTTTTTTTTTTT",
      "KKKK......KKKK......9.9..9....9...........TTTT........",
      "KKKK.....KKKK........9.9..9...9...........TTTT........",
      "KKKK...KKKKK..........99999...9...........TTTT........",
      "KKKK..KKKK..............9.99..9...........TTTT........",
      "KKKK.KKKK................9999.9...........TTTT........",
      "KKKKKKKK.........99999999999999...........TTTT........",
      "KKKKKKKK...................999............TTTT........",
      "KKKK.KKKK..................99.............TTTT........",
      "KKKK..KKKK................999.............TTTT........",
      "KKKK...KKKK...............99..............TTTT........",
      "KKKK....KKKKK............99...............TTTT........",
      "KKKK......KKKK...........9................TTTT........",
      "KKKK.......KKKK.........99................TTTT........",
      "KKKK........KKKK........9.................TTTT........",
  });
  DrawnLogo logo;
  EXPECT_EQ(GlyphPicture(logo.canvas), glyphs);
}

// The whole raster: '#' white, 9 and 1 the light blue and blue stripes, 2
// and 7 the rings, C and E the light red and yellow glyphs.
TEST(RasterLogo, ReadsK9TOverRingsAndStripes) {
  const std::string raster = Lines({
      ".#912.7.2.7#91.7.2.7.#917..2..7#9122.....#9122..7..#917.2..7.#97.2..7.2#912.7...",
      ".#912.7.2.7#917..2.7.#917.2..7.#91..77777#91..2..7.#917..2.7.#917.2.7.2#912.7...",
      ".#91.7..2.7#917.2.7..#91.2..7..#9177.....#917..2..7#91.7.2..7#917.2.7.2#91.2.7..",
      ".#91.7.2.7.#917.2.7.2#91.2.7..2#91...2222#91.7..2..#91..7.2.7#917..2.7.#91.2.7..",
      ".#91.7.2.CCCC1.2.7..2CCCC.E..E.#E1.22..E.#CCCCCCCCCCCCCCCCCCCCC1.7.2.7.#91.2.7..",
      ".#91.7.2.CCCC1.2.7.2CCCC2.7EE.E#9E2..77E7#CCCCCCCCCCCCCCCCCCCCC1.7.2.7.#91.2.7..",
      "##91#####CCCC1#####CCCC1#####E#E91E####E##91#######CCCC#######91########91######",
      "9#9199999CCCC19999CCCC91999999E#E19E999E9#919999999CCCC999999#919999999#91999999",
      "1#9111111CCCC111CCCCC#911111111EEEEE111E1#911111111CCCC111111#911111111#91111111",
      "7#917.2.7CCCC12CCCC.7#917.2.7..#9E.EE.7E7#91.7.2..7CCCC.2.7.2#912.7.2.7#917.2.7.",
      "7#917.2.7CCCC1CCCC2.7#917.2.7.2#91EEEE.E.#912.7.2.7CCCC.2.7.2#912.7.2.7#917.2.7.",
      "7#917.2.7CCCCCCCC.2.7#917.EEEEEEEEEEEEEE.#912.7.2.7CCCC.2.7.2#912.7.2.7#917.2.7.",
      "7#917.2.7CCCCCCCC.2.7#917.2.7.2#912.EEE.2#912.7.2.7CCCC.2.7.2#912.7.2.7#917.2.7.",
      "7#917.2.7CCCC1CCCC2.7#917.2.7.2#912.EE.2.#912.7.2.7CCCC.2.7.2#912.7.2.7#917.2.7.",
      "7#917.2.7CCCC12CCCC.7#917.2.7.2#912EEE...#912.7.2.7CCCC.2.7.2#912.7.2.7#917.2.7.",
      "7#917.2.7CCCC12.CCCC7#917.2.7..#91.EE.777#91.7.2..7CCCC.2.7.2#912.7.2.7#917.2.7.",
      "##91#####CCCC1###CCCCC91########91EE######91#######CCCC#######91########91######",
      "9#9199999CCCC199999CCCC19999999#91E999999#919999999CCCC999999#919999999#91999999",
      "1#9111111CCCC1111111CCCC1111111#9EE111111#911111111CCCC111111#911111111#91111111",
      ".#91.7.2.CCCC1.2.7.2.CCCC.7.2..#9E2..7777#9122.7..2CCCC..7.2.#91.7.2.7.#91.2.7..",
      ".#91.7.2.7.#91.2.7..2#912.7..2.#91.22....#91..77.2.#912.7.2..#91.7.2.7.#91.2.7..",
      ".#91.7.2.7.#917.2.7.2#91.2.7..2#91...2222#91.7..2..#91..7.2.7#917..2.7.#91.2.7..",
      ".#91.7..2.7#917.2.7..#91.2..7..#9177.....#917..2..7#91.7.2..7#917.2.7.2#91.2.7..",
      ".#912.7.2.7#917..2.7.#917.2..7.#91..77777#91..2..7.#917..2.7.#917.2.7.2#912.7...",
  });
  DrawnLogo logo;
  // The origin is (1, 1) because the logo is drawn in coordinates that start at 1; row 0 and
  // column 0 are not part of the picture.
  EXPECT_EQ(Picture(logo.canvas, 1, 1, 80, 24), raster);
}

TEST(RasterLogo, StripesKeepTheirColoursOutsideTheGlyphsAndVerticalsCrossOnTop) {
  DrawnLogo logo;
  for (int y = 1; y <= 24; ++y) {
    for (int x = 1; x <= 80; ++x) {
      // The blue line in column 64 starts one pixel lower than the other verticals, so its top
      // pixel shows the backdrop. That pixel lies 24 across and 12 up from the centre, about 26.8
      // away, and so belongs to ring 27.
      if (InGlyphBox(x, y) || (x == 64 && y == 1)) continue;
      std::optional<uint8_t> stripe = VerticalStripeColour(x);
      // The order carries the rule that verticals lie on top. Pixel (2, 8) is on both kinds: the
      // column says 15 and the row 9, and 15 is expected. A pixel on neither is not checked here.
      if (!stripe) stripe = HorizontalStripeColour(y);
      if (stripe) {
        EXPECT_EQ(logo.canvas.GetPixel(x, y), *stripe) << "at (" << x << ", " << y << ")";
      }
    }
  }
}

// Along the row and the column through the centre (40, 13) every ring is
// met at its radius: odd distances are lit, green for r = 1, 5, 9, ...,
// grey for r = 3, 7, 11, ...; even distances lie between two rings.
TEST(RasterLogo, RingsAlternateGreenAndGreyTwoPixelsApartOutsideTheGlyphs) {
  DrawnLogo logo;
  // Distance 1 gives 0 % 4 and green, 3 gives 2 % 4 and grey, 5 is green again. Ring 39, at the
  // left edge of row 13, gives 38 % 4 = 2 and is grey.
  auto ring_colour = [](int distance) -> uint8_t {
    if (distance % 2 == 0) return 0;
    return (distance - 1) % 4 == 0 ? 2 : 7;
  };
  for (int x = 1; x <= 80; ++x) {
    // Row 13 lies between the two horizontal bands, so only the vertical stripes have to be left
    // out.
    if (InGlyphBox(x, 13) || VerticalStripeColour(x)) continue;
    EXPECT_EQ(logo.canvas.GetPixel(x, 13), ring_colour(std::abs(x - 40))) << "at x = " << x;
  }
  for (int y = 1; y <= 24; ++y) {
    // Column 40 carries no vertical stripe, since (40 - 2) % 10 is 8, so here only the horizontal
    // bands are left out.
    if (InGlyphBox(40, y) || HorizontalStripeColour(y)) continue;
    EXPECT_EQ(logo.canvas.GetPixel(40, y), ring_colour(std::abs(y - 13))) << "at y = " << y;
  }
}

// The full raster above covers these pixels too, but a failure here names the rule that broke.
// They are the places where the layers meet: a ring's end, a line's start and the crossings.
TEST(RasterLogo, PinnedPixels) {
  DrawnLogo logo;
  struct Pinned {
    int x, y;
    uint8_t colour;
    // Printed when the pixel is wrong, so it should state the rule and not just the place.
    const char* why;
  };
  for (const Pinned& pixel : {
           Pinned{64, 1, 7, "the short blue line leaves its top pixel to ring 27"},
           Pinned{64, 2, 1, "where the short blue line starts"},
           Pinned{1, 13, 7, "ring 39 at the left"},
           Pinned{79, 13, 7, "ring 39 at the right"},
           Pinned{80, 13, 0, "past ring 39"},
           Pinned{2, 8, 15, "white vertical over a light blue row"},
           Pinned{73, 17, 9, "light blue vertical over a white row"},
           Pinned{74, 7, 1, "blue vertical over a white row"},
       }) {
    EXPECT_EQ(logo.canvas.GetPixel(pixel.x, pixel.y), pixel.colour) << pixel.why;
  }
}

}  // namespace
}  // namespace zizivi
