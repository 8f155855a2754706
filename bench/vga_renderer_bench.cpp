// How long the VGA picture of one text screen takes: the window renders one
// at every presented frame and at every cursor blink. And how long scaling
// it takes: the window scales by whole factors on the CPU, 4:3 recordings
// scale every frame all the way.

#include <benchmark/benchmark.h>

#include "screen/virtual_machine.h"
#include "show/show.h"
#include "vga/sharp_scaling.h"
#include "vga/vga_renderer.h"

namespace zizivi {
namespace {

// The screen the show ends on, with the cursor under the credits.
TextScreen CreditsScreen() {
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, {ScriptedKey{0, Key{' '}, false}});
  NullDisplay display(60);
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

RgbImage CreditsPicture() {
  RgbImage image;
  RenderScreen(CreditsScreen(), true, image);
  return image;
}

// The window's part at 1066 x 800: the picture doubled on both axes.
void BM_ScaleWholeTwice(benchmark::State& state) {
  const RgbImage picture = CreditsPicture();
  RgbImage scaled;
  for (auto _ : state) {
    ScaleWhole(picture, WholeScale{2, 2}, scaled);
    benchmark::DoNotOptimize(scaled.rgb.data());
  }
}
BENCHMARK(BM_ScaleWholeTwice);

// A whole sharp-bilinear scaling to width x height.
void BM_ScaleSharpBilinear(benchmark::State& state) {
  const RgbImage picture = CreditsPicture();
  RgbImage scaled;
  const int width_px = static_cast<int>(state.range(0));
  const int height_px = static_cast<int>(state.range(1));
  for (auto _ : state) {
    ScaleSharpBilinear(picture, width_px, height_px, scaled);
    benchmark::DoNotOptimize(scaled.rgb.data());
  }
}
BENCHMARK(BM_ScaleSharpBilinear)->Args({720, 540})->Args({1066, 800});

}  // namespace
}  // namespace zizivi

BENCHMARK_MAIN();
