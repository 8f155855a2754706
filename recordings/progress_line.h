#pragma once
// A progress line on stderr for recordings that take a while: shown only on
// a terminal and only once a recording has taken longer than a second,
// updated in place and cleared at the end.

#include <chrono>
#include <cstdio>
#include <string>

#include "screen/machine.h"

namespace zizivi {

class ProgressLine {
 public:
  // `enabled`: stderr is a terminal.
  ProgressLine(std::FILE* out, bool enabled, std::string what);
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Update(ShowTimeMs show_ms);
  void Clear();

 private:
  using WallClock = std::chrono::steady_clock;

  std::FILE* out_;
  bool enabled_;
  std::string what_;
  WallClock::time_point started_;
  WallClock::time_point next_update_;
  bool shown_ = false;
};

// Passes every frame on to the recorder and keeps the progress line going.
class ProgressDisplay final : public Display {
 public:
  ProgressDisplay(Display& recorder, ProgressLine& progress)
      : recorder_(recorder), progress_(progress) {}
  int frames_per_second() const override { return recorder_.frames_per_second(); }
  void Present(const TextScreen& screen, ShowTimeMs at_ms) override {
    recorder_.Present(screen, at_ms);
    progress_.Update(at_ms);
  }

 private:
  Display& recorder_;
  ProgressLine& progress_;
};

}  // namespace zizivi
