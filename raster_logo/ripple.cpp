#include "raster_logo/ripple.h"

#include <cstdint>

namespace zizivi {

namespace {

constexpr uint8_t kGreyRingsEntry = 7;
constexpr uint8_t kGreenRingsEntry = 2;
constexpr uint8_t kTopLevel = kRippleStepsPerHalf;
constexpr uint16_t kStepDelayMs = kRippleStepMs;

// The opposite sweep is written as the byte 256 - level; the DAC keeps its
// low six bits, 64 - level, so one counter drives both directions.
constexpr uint8_t Opposite(uint8_t level) {
  return static_cast<uint8_t>(256 - level);
}

// Entry 7 grows in green while entry 2 fades from green.
void RisingHalf(Console& console) {
  for (uint8_t level = 1; level <= kTopLevel; ++level) {
    console.SetDacColor(kGreyRingsEntry, 0, level, 0);
    console.SetDacColor(kGreenRingsEntry, 0, Opposite(level), 0);
    console.Delay(kStepDelayMs);
  }
}

// Entry 7 fades from magenta while entry 2 grows in magenta.
void FallingHalf(Console& console) {
  for (uint8_t level = kTopLevel; level >= 1; --level) {
    console.SetDacColor(kGreyRingsEntry, level, 0, level);
    console.SetDacColor(kGreenRingsEntry, Opposite(level), 0, Opposite(level));
    console.Delay(kStepDelayMs);
  }
}

}  // namespace

void RippleUntilKey(Console& console, std::optional<int> most_cycles) {
  for (int cycles = 1;; ++cycles) {
    RisingHalf(console);
    FallingHalf(console);
    if (console.KeyPressed() || (most_cycles && cycles >= *most_cycles)) return;
  }
}

}  // namespace zizivi
