#pragma once
// The machine of a show in the window: real monotonic time whose waits keep
// the window alive, the window's key presses, and the window as display.

#include <chrono>

#include "screen/machine.h"
#include "window/vga_window.h"

namespace zizivi {

class WindowClock final : public Clock {
 public:
  explicit WindowClock(VgaWindow& window)
      : window_(window), started_at_(std::chrono::steady_clock::now()) {}

  ShowTimeMs NowMs() override;
  // Handles the window's events while it waits. Closing the window ends the
  // program at once.
  void WaitUntil(ShowTimeMs deadline_ms) override;

 private:
  VgaWindow& window_;
  SteadyTime started_at_;
};

class WindowKeyboard final : public Keyboard {
 public:
  explicit WindowKeyboard(VgaWindow& window) : window_(window) {}
  std::optional<Key> TakeKey() override { return window_.TakeKey(); }
  bool TakeBreak() override { return window_.TakeBreak(); }

 private:
  VgaWindow& window_;
};

class WindowDisplay final : public Display {
 public:
  explicit WindowDisplay(VgaWindow& window) : window_(window) {}
  void Present(const TextScreen& screen, ShowTimeMs) override { window_.Show(screen); }

 private:
  VgaWindow& window_;
};

}  // namespace zizivi
