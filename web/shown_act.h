#pragma once
// Which act of the show a screen pictures, told from what it holds: the page
// describes its picture to screen readers with it and takes a click or tap as
// the key only while the logo is on.

#include "screen/text_screen.h"

namespace zizivi {

enum class ShownAct { kTitle, kLogo, kCredits };

// The act `screen` shows. A blank screen (between two pictures) shows the
// act `before` it still, so a run's acts come in order and a repeated
// show starts at the title again.
ShownAct ActShown(const TextScreen& screen, ShownAct before);

}  // namespace zizivi
