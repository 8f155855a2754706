#include "raster_logo/logo_drawing.h"

#include <cstdint>
#include <span>

namespace zizivi {

namespace {

// Colour numbers of the standard text palette.
constexpr uint8_t kBlue = 1;
constexpr uint8_t kGreen = 2;
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kLightBlue = 9;
constexpr uint8_t kLightRed = 12;
constexpr uint8_t kYellow = 14;
constexpr uint8_t kWhite = 15;

constexpr int kRingsCentreX = 40;
constexpr int kRingsCentreY = 13;
constexpr int kInnermostRadius = 1;
constexpr int kOutermostRadius = 39;
constexpr int kRingSpacing = 2;
// Rings r = 1, 5, 9, ... green, r = 3, 7, 11, ... grey: the two colours
// the ripple later sweeps against each other.
constexpr uint8_t kGreenRing = kGreen;
constexpr uint8_t kGreyRing = kLightGrey;

struct Stripe {
  int at;  // the row of a horizontal stripe, the column of a vertical one
  uint8_t colour;
};

constexpr int kStripeLeft = 1;
constexpr int kStripeRight = 80;
constexpr Stripe kHorizontalStripes[] = {
    {7, kWhite}, {8, kLightBlue}, {9, kBlue}, {17, kWhite}, {18, kLightBlue}, {19, kBlue},
};

constexpr int kStripeTop = 1;
constexpr int kStripeBottom = 24;
// Each triple: white, light blue, blue on three adjacent columns.
constexpr int kTripleColumns[] = {2, 12, 22, 32, 42, 52, 62, 72};
constexpr uint8_t kTripleColours[] = {kWhite, kLightBlue, kBlue};
// The blue line of the triple at 62 starts a row lower, leaving its top
// pixel to the rings.
constexpr int kShortLineColumn = 64;
constexpr int kShortLineTop = 2;

// Glyphs are drawn with the pen: a move starts a stroke, each draw extends
// it with a line to the next point.
enum class Pen { kMove, kDraw };
struct PenStep {
  Pen pen;
  int x;
  int y;
};
constexpr Pen M = Pen::kMove;
constexpr Pen D = Pen::kDraw;

struct Glyph {
  uint8_t colour;
  std::span<const PenStep> steps;
};

// K in x 10-25, y 5-20: a stem four columns wide, an arm and a leg of four
// parallel lines each, meeting the stem at rows 12 and 13.
constexpr PenStep kGlyphK[] = {
    {M, 10, 5},  {D, 10, 20}, {M, 11, 5},  {D, 11, 20},  // stem
    {M, 12, 5},  {D, 12, 20}, {M, 13, 5},  {D, 13, 20},  //
    {M, 14, 12}, {D, 22, 5},  {M, 15, 12}, {D, 23, 5},   // arm
    {M, 16, 12}, {D, 24, 5},  {M, 17, 12}, {D, 25, 5},   //
    {M, 14, 13}, {D, 22, 20}, {M, 15, 13}, {D, 23, 20},  // leg
    {M, 16, 13}, {D, 24, 20}, {M, 17, 13}, {D, 25, 20},  //
};

// 9 in x 26-40, slanted and thin like a lightning bolt. The head is four
// lines from the top row down to columns 37-40 of row 12: three fanned in
// from the left and the right side straight down, with the hollow of the 9
// between them. The bar runs on from the right side back along row 12, and
// the tail is three lines fanning down to one point on row 20.
constexpr PenStep kGlyph9[] = {
    {M, 27, 5},  {D, 37, 12}, {M, 30, 5},  {D, 38, 12},  // head
    {M, 33, 5},  {D, 39, 12}, {M, 40, 5},  {D, 40, 12},  //
    {D, 27, 12},                                         // bar
    {M, 34, 20}, {D, 38, 12}, {M, 34, 20}, {D, 39, 12},  // tail
    {M, 34, 20}, {D, 40, 12},                            //
};

// T in x 43-63: a bar on rows 5 and 6 and a stem four columns wide.
constexpr PenStep kGlyphT[] = {
    {M, 43, 5}, {D, 63, 5},  {M, 43, 6}, {D, 63, 6},   // bar
    {M, 52, 5}, {D, 52, 20}, {M, 53, 5}, {D, 53, 20},  // stem
    {M, 54, 5}, {D, 54, 20}, {M, 55, 5}, {D, 55, 20},  //
};

constexpr Glyph kTagGlyphs[] = {
    {kLightRed, kGlyphK},
    {kYellow, kGlyph9},
    {kLightRed, kGlyphT},
};

void DrawRings(RasterCanvas& canvas) {
  for (int radius = kInnermostRadius; radius <= kOutermostRadius; radius += kRingSpacing) {
    canvas.SetColor((radius - 1) % 4 == 0 ? kGreenRing : kGreyRing);
    canvas.Ellipse(kRingsCentreX, kRingsCentreY, static_cast<uint16_t>(radius),
                   static_cast<uint16_t>(radius));
  }
}

void DrawStripes(RasterCanvas& canvas) {
  for (const Stripe& stripe : kHorizontalStripes) {
    canvas.SetColor(stripe.colour);
    canvas.Line(kStripeLeft, stripe.at, kStripeRight, stripe.at);
  }
  for (const int first_column : kTripleColumns) {
    for (int offset = 0; offset < 3; ++offset) {
      const int column = first_column + offset;
      const int top = column == kShortLineColumn ? kShortLineTop : kStripeTop;
      canvas.SetColor(kTripleColours[offset]);
      canvas.Line(column, top, column, kStripeBottom);
    }
  }
}

void DrawGlyph(RasterCanvas& canvas, const Glyph& glyph) {
  canvas.SetColor(glyph.colour);
  for (const PenStep& step : glyph.steps) {
    if (step.pen == Pen::kMove) {
      canvas.MoveTo(step.x, step.y);
    } else {
      canvas.LineTo(step.x, step.y);
    }
  }
}

}  // namespace

void DrawRasterLogo(RasterCanvas& canvas) {
  DrawRings(canvas);
  DrawStripes(canvas);
  for (const Glyph& glyph : kTagGlyphs) DrawGlyph(canvas, glyph);
}

}  // namespace zizivi
