#include "credits/credits.h"

namespace zizivi {

void DrawCreditsScreen(Console&) {}

}  // namespace zizivi
