#pragma once
// The Linux text console for tests: its palette sequences (ESC ] P nrrggbb
// sets console colour n, ESC ] R resets all 16), which libvterm does not
// know, taken out of the byte stream and applied to a libvterm screen that
// gets everything else. A terminal's palette strings (OSC 4 and 104) are
// taken as xterm takes them; other OSC strings (ESC ] and a number) are
// passed on and counted; any other ESC ] sequence is noted as unexpected.

#include <string>
#include <string_view>

#include "tests/support/vterm_screen.h"

namespace zizivi::testing {

class LinuxConsole {
 public:
  explicit LinuxConsole(int rows = kRows, int columns = kColumns) : screen_(rows, columns) {}

  void Feed(std::string_view bytes);

  const VtermScreen& screen() const { return screen_; }
  // Bytes fed here bypass the palette sequences' model.
  VtermScreen& screen() { return screen_; }
  int palette_writes() const { return palette_writes_; }
  int palette_resets() const { return palette_resets_; }
  // No palette sequence since the last reset: the console shows its own colours.
  bool palette_as_reset() const { return palette_as_reset_; }
  // What followed an ESC ] that was neither P, R nor a number, or a P
  // sequence with a byte other than a hex digit.
  const std::string& unexpected() const { return unexpected_; }
  int other_strings() const { return other_strings_; }  // OSC strings passed on
  // Inside an unfinished palette sequence.
  bool in_sequence() const { return !pending_.empty(); }

 private:
  void TakeSequence(char c);
  bool TakeTerminalPaletteString();

  VtermScreen screen_;
  std::string pending_;  // the palette sequence read so far, from its ESC
  int palette_writes_ = 0;
  int palette_resets_ = 0;
  int other_strings_ = 0;
  bool palette_as_reset_ = true;
  std::string unexpected_;
};

}  // namespace zizivi::testing
