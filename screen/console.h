#pragma once
// The console services and the program's screen primitives: everything the
// acts draw, wait and read keys with. It owns the text screen and works it
// through the machine's clock, keyboard and display.

#include <cstdint>
#include <deque>
#include <optional>

#include "screen/machine.h"
#include "screen/text.h"
#include "screen/text_screen.h"

namespace zizivi {

// Frames are paced as the display asks (Display::frames_per_second): a
// change waits for the next frame slot, and changes between two slots are
// shown together; pacing never slows the show's clock. The first frame after
// a mode reset starts a new picture and is given at once, so each act is
// seen exactly when it begins.
class Console {
 public:
  Console(Clock& clock, Keyboard& keyboard, Display& display);

  const TextScreen& screen() const { return screen_; }

  // Console services.
  void MoveCursor(uint8_t column, uint8_t row);
  void WriteText(const Text& text);
  void WriteChar(uint8_t code);
  void LineEnd();
  void ClearScreen();
  void Delay(uint16_t delay_ms);
  bool KeyPressed();
  uint8_t ReadKey();

  // Screen primitives.
  void WriteAt(uint8_t column, uint8_t row, uint8_t colour, const Text& text);
  void SetInk(uint8_t colour);
  void SetPaper(uint8_t colour);
  void HideCursor();
  void ShowCursor();
  void ResetTextMode();
  void SetDacColor(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);

  // Presents the screen as it stands, whatever the frame pacing: at the end
  // of the program, so the last screen is always seen.
  void PresentNow();

  // From now on a Ctrl-Break ends the program as soon as it arrives, in a
  // delay too, not only at the next write or key read: for a show that never
  // ends by itself, where a long hold would otherwise keep it waiting.
  void EndAtBreakAtOnce() { break_ends_at_once_ = true; }

  // From now on the program ends, successfully and with the screen cleared,
  // once show time reaches `end_ms`, wherever the show is: in a delay or
  // waiting for a key too.
  void EndAt(ShowTimeMs end_ms) { end_ms_ = end_ms; }

 private:
  // Before every write: a noted Ctrl-Break ends the program here.
  void CheckBreak();
  // In every wait: past the end set by EndAt, the program ends here.
  void CheckEnd();
  // `wake_ms`, or the end set by EndAt when that comes first.
  ShowTimeMs WakeBeforeEnd(ShowTimeMs wake_ms) const;
  void TakeArrivedKeys();
  void PresentIfDue();
  void Present(ShowTimeMs now);
  bool FramePending() const { return screen_.revision() != presented_revision_; }

  static constexpr std::size_t kKeyBufferSize = 15;  // as the keyboard BIOS holds

  Clock& clock_;
  Keyboard& keyboard_;
  Display& display_;
  const int frames_per_second_;  // as the display asked
  TextScreen screen_;
  std::deque<uint8_t> key_codes_;
  bool break_noted_ = false;
  bool break_ends_at_once_ = false;
  std::optional<ShowTimeMs> end_ms_;
  ShowTimeMs last_deadline_ms_ = 0;
  uint64_t presented_revision_ = ~uint64_t{0};
  bool mode_reset_pending_ = false;  // presented at once, ahead of its frame slot
  ShowTimeMs next_frame_ms_ = 0;
};

}  // namespace zizivi
