#pragma once
// Part of the title logo layer, kept apart from the block letters.

#include "screen/console.h"

namespace zizivi {

// The two narrow framed panels at the screen's sides, with the vertical
// slogans TWICE THE FUN and DOUBLE THE TROUBLE.
void DrawSidePanels(Console& console);

}  // namespace zizivi
