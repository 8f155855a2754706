#pragma once
// The Linux text console for tests: its palette sequences (ESC ] P nrrggbb
// sets console colour n, ESC ] R resets all 16), which libvterm does not
// know, taken out of the byte stream and applied to a libvterm screen that
// gets everything else. Any other ESC ] sequence is noted as unexpected.

#include <string>
#include <string_view>

#include "tests/support/vterm_screen.h"

namespace zizivi::testing {

class LinuxConsole {
 public:
  void Feed(std::string_view bytes);

  const VtermScreen& screen() const { return screen_; }
  int palette_writes() const { return palette_writes_; }
  int palette_resets() const { return palette_resets_; }
  // What followed an ESC ] that was neither P nor R, or a cut P sequence.
  const std::string& unexpected() const { return unexpected_; }
  // Inside an unfinished palette sequence.
  bool in_sequence() const { return !pending_.empty(); }

 private:
  void TakeSequence(char c);

  VtermScreen screen_;
  std::string pending_;  // the palette sequence read so far, from its ESC
  int palette_writes_ = 0;
  int palette_resets_ = 0;
  std::string unexpected_;
};

}  // namespace zizivi::testing
