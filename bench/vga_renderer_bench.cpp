// How long the VGA picture of one text screen takes: the window renders one
// at every presented frame and at every cursor blink.

#include <benchmark/benchmark.h>

#include "screen/virtual_machine.h"
#include "show/show.h"
#include "vga/vga_renderer.h"

namespace zizivi {
namespace {

// The screen the show ends on, with the cursor under the credits.
TextScreen CreditsScreen() {
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, {ScriptedKey{0, Key{' '}, false}});
  NullDisplay display;
  Console console(clock, keyboard, display);
  RunShow(console);
  return console.screen();
}

void BM_RenderScreen(benchmark::State& state) {
  const TextScreen screen = CreditsScreen();
  RgbImage image;
  bool cursor_blink_on = false;
  for (auto _ : state) {
    RenderScreen(screen, cursor_blink_on, image);
    cursor_blink_on = !cursor_blink_on;
    benchmark::DoNotOptimize(image.rgb.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.rgb.size()));
}
BENCHMARK(BM_RenderScreen);

}  // namespace
}  // namespace zizivi

BENCHMARK_MAIN();
