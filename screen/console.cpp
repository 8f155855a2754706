#include "screen/console.h"

#include <algorithm>

#include "screen/outcome.h"
#include "screen/program_exit.h"

namespace zizivi {

namespace {

// A delay that starts within this long of the previous one's deadline is
// chained onto that deadline, so a run of short delays adds up exactly
// instead of drifting by each wake-up's overshoot. A longer gap (the machine
// was busy or stopped) starts afresh from now.
constexpr ShowTimeMs kChainSlackMs = 20;

// How long read key waits between looks at the keyboard when the machine
// does not wake it on input.
constexpr ShowTimeMs kKeyPollMs = 10;

}  // namespace

Console::Console(Clock& clock, Keyboard& keyboard, Display& display)
    : clock_(clock),
      keyboard_(keyboard),
      display_(display),
      frames_per_second_(display.frames_per_second()) {}

void Console::MoveCursor(uint8_t column, uint8_t row) {
  screen_.MoveCursor(column, row);
}

void Console::WriteText(const Text& text) {
  CheckBreak();
  for (uint8_t code : text.codes()) screen_.PutCode(code);
}

void Console::WriteChar(uint8_t code) {
  CheckBreak();
  screen_.PutCode(code);
}

void Console::LineEnd() {
  CheckBreak();
  screen_.LineEnd();
}

void Console::ClearScreen() {
  screen_.Clear();
}

void Console::Delay(uint16_t delay_ms) {
  ShowTimeMs start = clock_.NowMs();
  if (start >= last_deadline_ms_ && start - last_deadline_ms_ <= kChainSlackMs) {
    start = last_deadline_ms_;
  }
  const ShowTimeMs deadline = start + delay_ms;
  last_deadline_ms_ = deadline;
  PresentIfDue();
  CheckEnd();
  for (ShowTimeMs now = clock_.NowMs(); now < deadline; now = clock_.NowMs()) {
    ShowTimeMs wake = deadline;
    if (FramePending()) wake = std::min(wake, std::max(next_frame_ms_, now));
    clock_.WaitUntil(WakeBeforeEnd(wake));
    PresentIfDue();
    if (break_ends_at_once_) CheckBreak();
    CheckEnd();
  }
}

bool Console::KeyPressed() {
  PresentIfDue();
  CheckEnd();
  TakeArrivedKeys();
  return break_noted_ || !key_codes_.empty();
}

uint8_t Console::ReadKey() {
  PresentIfDue();
  for (;;) {
    TakeArrivedKeys();
    CheckBreak();
    if (!key_codes_.empty()) {
      const uint8_t code = key_codes_.front();
      key_codes_.pop_front();
      return code;
    }
    CheckEnd();
    clock_.WaitUntil(WakeBeforeEnd(clock_.NowMs() + kKeyPollMs));
    PresentIfDue();
  }
}

void Console::WriteAt(uint8_t column, uint8_t row, uint8_t colour, const Text& text) {
  const Text local = text;
  MoveCursor(column, row);
  SetInk(colour);
  WriteText(local);
}

void Console::SetInk(uint8_t colour) {
  if (colour & 0xF0) colour = (colour & 0x0F) | 0x80;
  screen_.SetWriteAttribute((screen_.write_attribute() & 0x70) | (colour & 0x8F));
}

void Console::SetPaper(uint8_t colour) {
  screen_.SetWriteAttribute((screen_.write_attribute() & 0x8F) | ((colour & 0x07) << 4));
}

void Console::HideCursor() {
  screen_.SetCursorShape(CursorShape::kHidden);
}

void Console::ShowCursor() {
  screen_.SetCursorShape(CursorShape::kUnderline);
}

void Console::ResetTextMode() {
  screen_.ResetMode();
  mode_reset_pending_ = true;
}

void Console::SetDacColor(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  screen_.SetDacEntry(index, red, green, blue);
}

void Console::PresentNow() {
  Present(clock_.NowMs());
}

void Console::Present(ShowTimeMs now) {
  display_.Present(screen_, now);
  presented_revision_ = screen_.revision();
  mode_reset_pending_ = false;
}

void Console::CheckBreak() {
  if (keyboard_.TakeBreak()) break_noted_ = true;
  if (!break_noted_) return;
  // The console empties the key buffer, echoes the break and ends the program.
  key_codes_.clear();
  break_noted_ = false;
  screen_.PutCode('^');
  screen_.PutCode('C');
  screen_.LineEnd();
  throw ProgramExit{exit_code::kBreak};
}

void Console::CheckEnd() {
  if (!end_ms_ || clock_.NowMs() < *end_ms_) return;
  // The show is cut off wherever it stands: what is left is a cleared
  // screen with the cursor home, not half a picture.
  ResetTextMode();
  throw ProgramExit{exit_code::kSuccess};
}

ShowTimeMs Console::WakeBeforeEnd(ShowTimeMs wake_ms) const {
  return end_ms_ ? std::min(wake_ms, *end_ms_) : wake_ms;
}

void Console::TakeArrivedKeys() {
  while (const std::optional<Key> key = keyboard_.TakeKey()) {
    const std::size_t codes = key->code == 0 ? 2 : 1;
    if (key_codes_.size() + codes > kKeyBufferSize) continue;  // a full buffer drops keys
    key_codes_.push_back(key->code);
    if (key->code == 0) key_codes_.push_back(key->second_code);
  }
  if (keyboard_.TakeBreak()) break_noted_ = true;
}

void Console::PresentIfDue() {
  if (!FramePending()) return;
  const ShowTimeMs now = clock_.NowMs();
  if (now < next_frame_ms_ && !mode_reset_pending_) return;
  Present(now);
  const int fps = frames_per_second_;
  if (fps > 0) {
    const ShowTimeMs next_slot = now * fps / 1000 + 1;
    next_frame_ms_ = (next_slot * 1000 + fps - 1) / fps;
  }
}

}  // namespace zizivi
