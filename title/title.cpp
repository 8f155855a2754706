/*
 * Empty bodies for the functions title.h declares: callers link, and nothing is drawn.
 */
#include "title/title.h"

namespace zizivi {

void DrawFigure(Console&) {}
void DrawDrip(Console&, int16_t, int16_t) {}
void DrawDrop(Console&, int16_t, int16_t) {}
void DrawTitleLogo(Console&) {}
void DrawPresentsBanner(Console&) {}
void SwitchOffEffect(Console&) {}

}  // namespace zizivi
