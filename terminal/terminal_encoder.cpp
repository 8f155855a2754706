/*
 * Encodes each frame as the change from the one before; while content_known_ is false, Encode
 * passes nullptr instead, so the frame comes out whole.
 */
#include "terminal/terminal_encoder.h"

namespace zizivi {

const std::string& TerminalEncoder::Encode(const TerminalFrame& next) {
  const TerminalFrame* before = content_known_ ? last_sent() : nullptr;
  EncodeFrameInto(bytes_, before, next, options_);
  // Replaced only after encoding, because `before` points into last_sent_.
  last_sent_ = next;
  content_known_ = true;
  return bytes_;
}

const std::string& TerminalEncoder::RepaintAll() {
  if (!last_sent_) {
    bytes_.clear();
    return bytes_;
  }
  EncodeFrameInto(bytes_, nullptr, *last_sent_, options_);
  content_known_ = true;
  return bytes_;
}

void TerminalEncoder::SetVisibleArea(int columns, int rows) {
  if (columns == options_.visible_columns && rows == options_.visible_rows) return;
  options_.visible_columns = columns;
  options_.visible_rows = rows;
  content_known_ = false;
}

}  // namespace zizivi
