#pragma once
// Act 1: the layers of the title picture and the switch-off effect that ends
// the act. The picture is drawn layer on layer without delays, in the order
// figure, drip, drop, logo, banner; a later layer covers an earlier one only
// in the cells it writes.

#include <cstdint>

#include "screen/console.h"
#include "screen/machine.h"

namespace zizivi {

// The yellow line figure behind the logo, rows 1 to 13 from column 28.
void DrawFigure(Console& console);

// The red shaded drip, its top-left cell one right of and one below the
// origin. Turns colours 1 to 4 into four reds, which the drop and the banner
// rules rely on until the next mode reset.
void DrawDrip(Console& console, int16_t column, int16_t row);

// The small falling drop, placed like the drip; leaves the palette alone.
void DrawDrop(Console& console, int16_t column, int16_t row);

// "MRV" in block letters across rows 8 to 15, and the two framed side panels
// with the vertical slogans.
void DrawTitleLogo(Console& console);

// "PROUDLY PRESENTS" and the title, each between rules that brighten towards
// the text. Ends with the ink set to colour 1.
void DrawPresentsBanner(Console& console);

// On a black screen: a white line across row 12 that shrinks to a dot and
// fades to black, kSwitchOffMs of delays in all. Leaves colour 1 black.
void SwitchOffEffect(Console& console);
inline constexpr ShowTimeMs kSwitchOffMs = 278;

}  // namespace zizivi
