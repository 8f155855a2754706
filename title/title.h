#pragma once
// Act 1: the title picture's layers and the switch-off effect.

#include <cstdint>

#include "screen/console.h"

namespace zizivi {

void DrawFigure(Console& console);
void DrawDrip(Console& console, int16_t column, int16_t row);
void DrawDrop(Console& console, int16_t column, int16_t row);
void DrawTitleLogo(Console& console);
void DrawPresentsBanner(Console& console);
void SwitchOffEffect(Console& console);

}  // namespace zizivi
