#include "raster_logo/raster_logo.h"

namespace zizivi {

void ShowRasterLogo(Console& console) {
  console.ClearScreen();
  do {
    console.Delay(630);
  } while (!console.KeyPressed());
}

}  // namespace zizivi
