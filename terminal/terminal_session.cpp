#include "terminal/terminal_session.h"

#include <algorithm>
#include <string>

namespace zizivi {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;
constexpr int64_t kNsPerS = 1'000'000'000;

// Where the cursor is left when a signal ends the show: below the show when
// the terminal has room, else on its last row. A signal may cut a frame
// that began synchronized output, and then ends it too.
std::string SignalRestoreBytes(TerminalSize size, ColourMode mode, bool synchronized_output_open) {
  TerminalFrame frame;
  frame.cursor = {1, std::min(size.rows, kRows + 1)};
  return EncodeSessionEnd(frame, mode, synchronized_output_open);
}

}  // namespace

TerminalSession::TerminalSession(Ports ports, ColourMode colour_mode, TerminalSize size,
                                 int frames_per_second)
    : clock_(ports.clock),
      line_(ports.line),
      signals_(ports.signals),
      encoder_({colour_mode}),
      size_(size),
      frame_interval_ns_(frames_per_second > 0 ? kNsPerS / frames_per_second : 0) {
  Resize(size);
}

void TerminalSession::Start() {
  Send(EncodeSessionStart(size_.rows));
  show_start_ns_ = clock_.NowNs();
}

void TerminalSession::End() {
  const TerminalFrame* last = encoder_.last_sent();
  Send(EncodeSessionEnd(last ? *last : TerminalFrame{}, encoder_.options().colour_mode,
                        synchronized_output_open_));
}

// A resume is taken first, so time spent stopped never shows as show time.
ShowTimeMs TerminalSession::NowMs() {
  HandleSignals();
  latest_now_ms_ = std::max(latest_now_ms_, (clock_.NowNs() - show_start_ns_) / kNsPerMs);
  return latest_now_ms_;
}

void TerminalSession::WaitUntil(ShowTimeMs deadline_ms) {
  HandleSignals();
  RepaintIfDue();
  waiting_until_ms_ = deadline_ms;
  int64_t wake_ns = show_start_ns_ + deadline_ms * kNsPerMs;
  if (repaint_due_) wake_ns = std::min(wake_ns, RepaintSlotNs());
  if (wake_ns <= clock_.NowNs()) return;
  clock_.WaitUntilNs(wake_ns);
  HandleSignals();
  ReadInput();
  RepaintIfDue();
}

// The console takes keys until there are none: input is read once for each
// such round, so a flood of keys that never stops cannot keep it taking.
std::optional<Key> TerminalSession::TakeKey() {
  HandleSignals();
  if (!read_this_round_) ReadInput();
  read_this_round_ = true;
  std::optional<Key> key = keys_.TakeKey(MonotonicMs());
  if (!key) read_this_round_ = false;
  return key;
}

bool TerminalSession::TakeBreak() {
  if (!signals_.TakeBreak()) return false;
  // The tty discards output still queued when Ctrl-C is typed, so the
  // terminal may hold a cut frame: the next one is sent whole, and the
  // synchronized output the cut one began is ended on the way out.
  encoder_.Invalidate();
  if (last_frame_synchronized_) synchronized_output_open_ = true;
  return true;
}

void TerminalSession::Present(const TextScreen& screen, ShowTimeMs) {
  HandleSignals();
  if (repaint_due_) {
    repaint_due_ = false;
    std::string bytes = EncodeEraseBeyondScreen(size_.columns, size_.rows);
    bytes += encoder_.Encode(screen);
    SendFrame(bytes);
    return;
  }
  SendFrame(encoder_.Encode(screen));
}

// Signals change what the session knows; what it sends waits for a frame
// slot, so a storm of resizes costs no more output than frames would.
void TerminalSession::HandleSignals() {
  if (const auto stopped_at_ns = signals_.TakeResumed()) {
    line_.EnterShowMode();
    Rebase(*stopped_at_ns != 0 ? stopped_at_ns : std::nullopt);
    signals_.TakeResized();  // the repaint covers it
    if (const auto size = line_.Size()) Resize(*size);
    MarkForRepaint();
  } else if (signals_.TakeResized()) {
    if (const auto size = line_.Size()) Resize(*size);
    MarkForRepaint();
  }
}

// After the signals: a resume puts the tty back in the show's input mode,
// where reads never wait. Whatever has been typed or pasted comes in large
// reads, but at most kMostReadAtOnce before the show goes on: a paste is
// worked through between the show's steps, never holding them up. The key
// parser keeps what the keyboard buffer would.
void TerminalSession::ReadInput() {
  constexpr std::size_t kMostReadAtOnce = 64 * 1024;
  std::size_t read_so_far = 0;
  while (input_open_ && read_so_far < kMostReadAtOnce) {
    const std::optional<std::size_t> got = line_.Read(input_bytes_);
    if (!got) input_open_ = false;
    if (!got || *got == 0) return;
    keys_.Feed({input_bytes_.data(), *got}, MonotonicMs());
    read_so_far += *got;
  }
}

void TerminalSession::Resize(TerminalSize size) {
  size_ = size;
  encoder_.SetVisibleArea(std::min(size.columns, kColumns), std::min(size.rows, kRows));
  line_.SetRestoreBytes(RestoreBytes(synchronized_output_open_));
}

std::string TerminalSession::RestoreBytes(bool synchronized_output_open) const {
  return SignalRestoreBytes(size_, encoder_.options().colour_mode, synchronized_output_open);
}

void TerminalSession::MarkForRepaint() {
  encoder_.Invalidate();
  repaint_due_ = encoder_.last_sent() != nullptr;
}

void TerminalSession::RepaintIfDue() {
  if (!repaint_due_ || clock_.NowNs() < RepaintSlotNs()) return;
  repaint_due_ = false;
  std::string bytes = EncodeEraseBeyondScreen(size_.columns, size_.rows);
  bytes += encoder_.RepaintAll();
  SendFrame(bytes);
}

// Show time does not pass while the program is stopped: it goes on from
// where it stopped (or, when stopped from outside, from the end of the wait
// in progress), never backwards.
void TerminalSession::Rebase(std::optional<int64_t> stopped_at_ns) {
  const int64_t now_ns = clock_.NowNs();
  int64_t resume_show_ns = 0;
  if (stopped_at_ns) {
    resume_show_ns = *stopped_at_ns - show_start_ns_;
  } else {
    resume_show_ns = std::max(latest_now_ms_, waiting_until_ms_) * kNsPerMs;
  }
  resume_show_ns = std::max(resume_show_ns, latest_now_ms_ * kNsPerMs);
  if (now_ns - show_start_ns_ > resume_show_ns) show_start_ns_ = now_ns - resume_show_ns;
}

// While a frame that begins synchronized output is written, a signal's
// restore bytes end it; once the frame (with its own end) is out, they don't.
void TerminalSession::SendFrame(std::string_view bytes) {
  last_frame_synchronized_ = HoldsSynchronizedOutput(bytes);
  if (!last_frame_synchronized_) {
    Send(bytes);
    return;
  }
  line_.SetRestoreBytes(RestoreBytes(true));
  Send(bytes);
  line_.SetRestoreBytes(RestoreBytes(false));
  synchronized_output_open_ = false;
}

void TerminalSession::Send(std::string_view bytes) {
  if (!output_open_ || bytes.empty()) return;
  if (!line_.Write(bytes)) output_open_ = false;
  last_write_ns_ = clock_.NowNs();
}

int64_t TerminalSession::MonotonicMs() const {
  return clock_.NowNs() / kNsPerMs;
}

}  // namespace zizivi
