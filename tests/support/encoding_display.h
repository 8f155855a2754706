#pragma once
// A display that encodes every frame for a terminal as the terminal display
// does, short of the write: tests and benches count the bytes, keep them,
// or look at each frame's bytes as it is sent. Allocates nothing per frame
// unless asked to keep the output.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "screen/machine.h"
#include "terminal/terminal_encoder.h"

namespace zizivi::testing {

class EncodingDisplay final : public Display {
 public:
  // Called with each frame's bytes, after they are counted.
  using FrameSeen = std::function<void(const std::string& bytes, ShowTimeMs at_ms)>;

  explicit EncodingDisplay(EncodeOptions options = {}, FrameSeen frame_seen = {})
      : encoder_(options), frame_seen_(std::move(frame_seen)) {}

  void Present(const TextScreen& screen, ShowTimeMs at_ms) override {
    const std::string& bytes = encoder_.Encode(screen);
    ++frames;
    bytes_sent += bytes.size();
    if (keep_output) output += bytes;
    if (frame_seen_) frame_seen_(bytes, at_ms);
  }

  int frames_per_second() const override { return 60; }  // as the terminal's
  TerminalEncoder& encoder() { return encoder_; }

  int64_t frames = 0;
  std::size_t bytes_sent = 0;
  bool keep_output = false;
  std::string output;  // every frame's bytes, when keep_output is set

 private:
  TerminalEncoder encoder_;
  FrameSeen frame_seen_;
};

}  // namespace zizivi::testing
