#pragma once
// The encoder a terminal is driven through: it owns the frame the terminal
// was last sent, so each screen goes out as the difference from it, and
// frames that fall due while the terminal is busy merge into one. After
// anything that leaves the terminal's content unknown (a resize, a resume,
// cut output) it is invalidated and the next frame goes out whole.

#include <optional>
#include <string>

#include "terminal/frame_encoder.h"

namespace zizivi {

class TerminalEncoder {
 public:
  explicit TerminalEncoder(EncodeOptions options = {}) : options_(options) {}

  // The bytes that take the terminal from the last frame sent to `next`,
  // which becomes the last frame sent. Valid until the next call; the buffer
  // is kept, so once grown to the largest frame encoding allocates nothing.
  const std::string& Encode(const TerminalFrame& next);
  const std::string& Encode(const TextScreen& screen) { return Encode(CaptureFrame(screen)); }

  // The terminal's content is unknown: the next frame is sent whole.
  void Invalidate() { content_known_ = false; }
  // The last frame sent, in full; "" when nothing was sent yet.
  const std::string& RepaintAll();

  // A change of the part of the screen the terminal can show, or of where
  // it goes; the next frame is sent whole.
  void SetVisibleArea(int columns, int rows);
  void SetOptions(const EncodeOptions& options);
  const EncodeOptions& options() const { return options_; }

  // What the terminal was last sent, or nullptr before the first frame.
  const TerminalFrame* last_sent() const { return last_sent_ ? &*last_sent_ : nullptr; }

 private:
  EncodeOptions options_;
  std::optional<TerminalFrame> last_sent_;
  bool content_known_ = false;
  std::string bytes_;
};

}  // namespace zizivi
