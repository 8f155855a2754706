// What the terminal encoder costs: time to encode and bytes sent for a full
// repaint and for the frames palette effects make. The "bytes" counter is the
// size of one encoded frame. Last, a whole ripple cycle as the terminal host
// presents it, without the waits: the show's own CPU time per cycle.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "raster_logo/raster_logo.h"
#include "raster_logo/ripple.h"
#include "terminal/frame_encoder.h"
#include "tests/support/encoding_display.h"
#include "tests/support/virtual_console.h"

namespace zizivi {
namespace {

void EncodeRepeatedly(benchmark::State& state, const TerminalFrame* before,
                      const TerminalFrame& after, const EncodeOptions& options) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string encoded = EncodeFrame(before, after, options);
    bytes = encoded.size();
    benchmark::DoNotOptimize(encoded.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void EncodeRepeatedly(benchmark::State& state, const TerminalFrame* before,
                      const TerminalFrame& after, ColourMode mode = ColourMode::kTrueColour) {
  EncodeRepeatedly(state, before, after, EncodeOptions{mode});
}

// The worst case: every cell a colour of its own, foreground and background.
TerminalFrame EveryCellItsOwnColour() {
  TerminalFrame frame;
  for (std::size_t i = 0; i < frame.cells.size(); ++i) {
    const auto v = static_cast<uint8_t>(i * 7);
    frame.cells[i] = {U'▒',
                      {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(i)},
                      {static_cast<uint8_t>(i), v, static_cast<uint8_t>(v / 2)}};
  }
  return frame;
}

// The busiest picture of the show: the act-2 logo, one block a cell.
TerminalFrame LogoFrame(testing::VirtualConsole& vc) {
  vc.console.ResetTextMode();
  ShowRasterLogo(vc.console);
  return CaptureFrame(vc.console.screen());
}

// One ripple step on the logo: entries 2 and 7 rewritten, every ring cell
// recoloured.
TerminalFrame RippleStep(testing::VirtualConsole& vc) {
  vc.console.SetDacColor(7, 0, 20, 0);
  vc.console.SetDacColor(2, 0, 44, 0);
  return CaptureFrame(vc.console.screen());
}

void BM_FullRepaintEveryCellItsOwnColour(benchmark::State& state) {
  EncodeRepeatedly(state, nullptr, EveryCellItsOwnColour(),
                   static_cast<ColourMode>(state.range(0)));
}
BENCHMARK(BM_FullRepaintEveryCellItsOwnColour)->Arg(0)->Arg(1)->ArgName("indexed256");

void BM_FullRepaintLogo(benchmark::State& state) {
  testing::VirtualConsole vc({testing::KeyAt(0)});
  EncodeRepeatedly(state, nullptr, LogoFrame(vc), static_cast<ColourMode>(state.range(0)));
}
BENCHMARK(BM_FullRepaintLogo)->Arg(0)->Arg(1)->ArgName("indexed256");

// The ripple step in each colour mode; on the Linux console (mode 4), two
// palette entries instead of the ring cells.
void BM_RippleStepOnLogo(benchmark::State& state) {
  testing::VirtualConsole vc({testing::KeyAt(0)});
  const TerminalFrame before = LogoFrame(vc);
  EncodeRepeatedly(state, &before, RippleStep(vc), static_cast<ColourMode>(state.range(0)));
}
BENCHMARK(BM_RippleStepOnLogo)->DenseRange(0, 4)->ArgName("mode");

// The ripple step and the whole logo in a terminal of the given size, the
// screen in the middle of a black field: a step must cost what it costs at
// 80 x 25; only a whole frame paints the field.
void BM_RippleStepInATerminalOfSize(benchmark::State& state) {
  testing::VirtualConsole vc({testing::KeyAt(0)});
  const TerminalFrame before = LogoFrame(vc);
  const TerminalFrame after = RippleStep(vc);
  EncodeRepeatedly(state, &before, after,
                   OptionsForTerminal(ColourMode::kTrueColour, static_cast<int>(state.range(0)),
                                      static_cast<int>(state.range(1)), ScreenPlacement::kCentred));
}
BENCHMARK(BM_RippleStepInATerminalOfSize)
    ->Args({80, 25})
    ->Args({200, 60})
    ->ArgNames({"columns", "rows"});

void BM_FullRepaintLogoInATerminalOfSize(benchmark::State& state) {
  testing::VirtualConsole vc({testing::KeyAt(0)});
  EncodeRepeatedly(state, nullptr, LogoFrame(vc),
                   OptionsForTerminal(ColourMode::kTrueColour, static_cast<int>(state.range(0)),
                                      static_cast<int>(state.range(1)), ScreenPlacement::kCentred));
}
BENCHMARK(BM_FullRepaintLogoInATerminalOfSize)
    ->Args({80, 25})
    ->Args({200, 60})
    ->ArgNames({"columns", "rows"});

// A palette write that recolours N cells, as N blocks spread over the
// screen (every cell 2000 / N apart).
void BM_PaletteWriteChangingNCells(benchmark::State& state) {
  testing::VirtualConsole vc;
  const auto cells = static_cast<int>(state.range(0));
  for (int i = 0; i < cells; ++i) {
    const int index = i * (kColumns * kRows / cells);
    vc.console.WriteAt(static_cast<uint8_t>(index % kColumns + 1),
                       static_cast<uint8_t>(index / kColumns + 1), 4, "█");
  }
  const TerminalFrame before = CaptureFrame(vc.console.screen());
  vc.console.SetDacColor(4, 63, 21, 0);
  EncodeRepeatedly(state, &before, CaptureFrame(vc.console.screen()));
}
BENCHMARK(BM_PaletteWriteChangingNCells)->Arg(1)->Arg(10)->Arg(80)->Arg(400)->Arg(2000);

// What a frame costs before it is encoded: the screen resolved through the
// palette into glyphs and colours.
void BM_CaptureLogoFrame(benchmark::State& state) {
  testing::VirtualConsole vc({testing::KeyAt(0)});
  LogoFrame(vc);
  for (auto _ : state) {
    const TerminalFrame frame = CaptureFrame(vc.console.screen());
    benchmark::DoNotOptimize(frame.cells.data());
  }
}
BENCHMARK(BM_CaptureLogoFrame);

// A keyboard with a key always waiting, so each ripple call runs one cycle:
// one key at each look (the console takes keys until there are none).
class KeyAlwaysWaiting final : public Keyboard {
 public:
  std::optional<Key> TakeKey() override {
    key_given_ = !key_given_;
    if (!key_given_) return std::nullopt;
    return Key{' ', 0};
  }
  bool TakeBreak() override { return false; }

 private:
  bool key_given_ = false;
};

// One ripple cycle at 60 frames a second on the virtual clock: the time per
// iteration over kRippleCycleMs is the share of a core the ripple needs, less the
// kernel's part in waiting and writing. The argument is the colour mode
// (0 24-bit, 1 256 colours, 2 16, 3 8, 4 the Linux console's palette).
void BM_RippleCycleAt60Fps(benchmark::State& state) {
  VirtualClock clock;
  KeyAlwaysWaiting keyboard;
  testing::EncodingDisplay display({static_cast<ColourMode>(state.range(0))});
  Console console(clock, keyboard, display);
  ShowRasterLogo(console);
  const int64_t frames_before = display.frames;
  const std::size_t bytes_before = display.bytes_sent;
  for (auto _ : state) RippleUntilKey(console);
  const auto cycles = static_cast<double>(state.iterations());
  state.counters["frames"] = static_cast<double>(display.frames - frames_before) / cycles;
  state.counters["bytes"] = static_cast<double>(display.bytes_sent - bytes_before) / cycles;
}
BENCHMARK(BM_RippleCycleAt60Fps)->DenseRange(0, 4)->ArgName("mode")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zizivi

BENCHMARK_MAIN();
