/*
 * Turns frames into terminal bytes, as a difference from the stored last frame while
 * content_known_ holds and whole otherwise; both encoding paths reuse one buffer.
 */
#include "terminal/terminal_encoder.h"

#include <tuple>

namespace zizivi {

const std::string& TerminalEncoder::Encode(const TerminalFrame& next) {
  const TerminalFrame* before = content_known_ ? last_sent() : nullptr;
  EncodeFrameInto(bytes_, before, next, options_);
  // Stored only after encoding: before may point into last_sent_, so an earlier copy would compare
  // next with itself.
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
  EncodeOptions options = options_;
  options.visible_columns = columns;
  options.visible_rows = rows;
  SetOptions(options);
}

void TerminalEncoder::SetOptions(const EncodeOptions& options) {
  const auto place = [](const EncodeOptions& o) {
    return std::tuple(o.colour_mode, o.visible_columns, o.visible_rows, o.left_margin, o.top_margin,
                      o.terminal_columns, o.terminal_rows);
  };
  // Equal values here leave content_known_ alone, so the next frame can still be a difference.
  if (place(options) == place(options_)) return;
  options_ = options;
  content_known_ = false;
}

}  // namespace zizivi
