#pragma once
// A display that records the show into a file instead of showing it. The
// show presents frames to it as on any display; once the show has ended the
// recorder is told so and writes what is left.

#include <string>

#include "screen/machine.h"

namespace zizivi {

class Recorder : public Display {
 public:
  // The pacing the recorder wants (Display::frames_per_second): 0 where it
  // takes its own frames from every change.
  explicit Recorder(int frames_per_second) : frames_per_second_(frames_per_second) {}
  int frames_per_second() const final { return frames_per_second_; }

  // The show ended at `end_ms`; the last frame has been presented.
  virtual void Finish(ShowTimeMs end_ms) = 0;
  // What was written, for the line printed on success ("123 frames").
  virtual std::string Summary() const = 0;

 private:
  int frames_per_second_;
};

}  // namespace zizivi
