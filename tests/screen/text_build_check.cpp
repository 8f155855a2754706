// Compiled, not run: each ZIZIVI_TEXT_CASE is a text the build must refuse,
// and case 0 the same calls with texts it must accept, so that a refusal
// is known to come from the text alone.

#include "screen/console.h"
#include "screen/text.h"

namespace zizivi {

#ifndef ZIZIVI_TEXT_CASE
#error "ZIZIVI_TEXT_CASE selects the case"
#endif

void WriteTheCase(Console& console) {
#if ZIZIVI_TEXT_CASE == 0
  constexpr Text kConstant = "█▄▀";
  console.WriteText(kConstant);
  console.WriteText("─");
  console.WriteAt(1, 1, 7, "■ ·");
#elif ZIZIVI_TEXT_CASE == 1  // a literal straight to WriteAt: € is not in CP437
  console.WriteAt(1, 1, 7, "price: €");
#elif ZIZIVI_TEXT_CASE == 2  // the same through WriteText
  console.WriteText("€");
#elif ZIZIVI_TEXT_CASE == 3  // a constant
  constexpr Text kConstant = "€";
  console.WriteText(kConstant);
#elif ZIZIVI_TEXT_CASE == 4  // not UTF-8: an overlong form of '/'
  console.WriteText("\xC0\xAF");
#elif ZIZIVI_TEXT_CASE == 5  // not UTF-8: cut short
  console.WriteText("\xE2\x94");
#endif
}

}  // namespace zizivi
