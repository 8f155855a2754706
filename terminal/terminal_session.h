#pragma once
// The show's machine on a real terminal: show time kept by the monotonic
// clock, the keys typed at the terminal and the frames drawn on it, with
// what signals ask for (repaint after a resize or a resume, Ctrl-C as
// Ctrl-Break) handled between. On a slow line frames wait for the terminal
// to take the last one (see FlowControl) and merge meanwhile. The machine
// itself comes in through the session's ports.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screen/machine.h"
#include "terminal/character_set.h"
#include "terminal/flow_control.h"
#include "terminal/key_parser.h"
#include "terminal/session_ports.h"
#include "terminal/terminal_encoder.h"
#include "terminal/terminal_questions.h"

namespace zizivi {

class TerminalSession final : public Clock, public Keyboard, public Display {
 public:
  struct Ports {
    MonotonicClock& clock;
    TerminalLine& line;
    SignalEvents& signals;
  };
  // At most `frames_per_second` frames (0: every change); repaints keep to
  // it too. `size` as the tty reports it: see DrawnSize.
  TerminalSession(Ports ports, ColourMode colour_mode, TerminalSize size, int frames_per_second,
                  ScreenPlacement placement = ScreenPlacement::kCentred);
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Before the show: writes a glyph and asks the terminal where its cursor
  // went, to see whether it decodes UTF-8, then takes the glyph away.
  // Unclear when the terminal does not say within kCursorReportWithinNs.
  Utf8Probe ProbeUtf8();
  static constexpr int64_t kCursorReportWithinNs = 1'000'000'000;
  // Before the show: asks the terminal what it is (see
  // terminal_questions.h) and waits for the answers, as long as the first
  // flow-control answer may take; those that come later are still read as
  // answers, never as keys.
  TerminalAnswers AskTerminal();
  const TerminalAnswers& answers() const { return answers_; }
  // The colours chosen from the answers, for every frame from now on.
  void SetColourMode(ColourMode mode);

  // The longest a wait lasts, however far its deadline: a stop from outside
  // (SIGSTOP, which no handler sees) takes at most this from the show.
  static constexpr int64_t kLongestWaitNs = 20'000'000;
  // How long a terminal that never answers gets to take a farewell line.
  static constexpr int64_t kFarewellLingerNs = 250'000'000;

  // Scrolls what the terminal showed into its scrollback; show time starts.
  void Start();
  // Sends a frame still held for a busy terminal.
  void FinishFrames();
  // Leaves the last frame on the terminal with the cursor where the screen
  // has it, and the terminal as it was found; then the `farewell` line, if
  // any, which a terminal that answers confirms before the way out ends.
  void End(std::string_view farewell = {});

  ShowTimeMs NowMs() override;
  void WaitUntil(ShowTimeMs deadline_ms) override;
  std::optional<Key> TakeKey() override;
  bool TakeBreak() override;
  void Present(const TextScreen& screen, ShowTimeMs at_ms) override;
  int frames_per_second() const override { return frames_per_second_; }

 private:
  void HandleSignals();
  void ReadInput();
  void Resize(TerminalSize reported);
  std::string EraseBeyondDrawnArea() const;
  void MarkForRepaint();
  int64_t RepaintSlotNs() const { return last_write_ns_ + frame_interval_ns_; }
  void RepaintIfDue();
  void SendHeldFrameIfFree();
  void SendFarewell(std::string_view farewell);
  void SendFrame(std::string_view frame_bytes);
  void TakeAnswers();
  std::optional<CursorReport> AskCursorPosition(std::string_view written_first);
  void NoteAnswersOwed();
  AnswersOwed OwedAtTheEnd() const;
  void Rebase(std::optional<int64_t> stopped_at_ns);
  std::string RestoreBytes(bool synchronized_output_open) const;
  void WriteFrame(std::string_view bytes);
  void WriteUnsent(bool waiting_allowed);
  void FrameWritten();
  void Send(std::string_view bytes);
  int64_t MonotonicMs() const;

  MonotonicClock& clock_;
  TerminalLine& line_;
  SignalEvents& signals_;
  TerminalEncoder encoder_;
  ScreenPlacement placement_;
  TerminalSize reported_size_;
  TerminalSize size_;  // drawn for
  // Terminals that grow taller bring lines of their scrollback back onto
  // the screen (tmux does), where a repaint would overwrite them: the
  // repaint first scrolls as many lines back as the terminal has grown
  // beyond the tallest it was (0: no size known yet).
  int tallest_rows_ = 0;
  int rows_to_scroll_back_ = 0;
  KeyParser keys_;
  FlowControl flow_;
  // The newest screen, while the terminal is still taking the last frame.
  TerminalFrame held_frame_;
  bool frame_held_ = false;
  std::string out_;  // kept from frame to frame, so frames allocate nothing
  // The rest of a frame the terminal did not take at once; written as it
  // takes output, so a slow line never holds up the show's clock.
  std::string unsent_;
  std::size_t unsent_from_ = 0;
  int frames_per_second_;
  int64_t frame_interval_ns_ = 0;
  std::array<char, 64 * 1024> input_bytes_{};
  bool read_this_round_ = false;
  int64_t show_start_ns_ = 0;
  ShowTimeMs latest_now_ms_ = 0;
  ShowTimeMs waiting_until_ms_ = 0;
  int64_t last_write_ns_ = 0;
  // What the terminal shows is in doubt (a resize, a resume): the screen is
  // sent whole at the next frame slot.
  bool repaint_due_ = false;
  bool cursor_report_owed_ = false;
  std::optional<CursorReport> cursor_report_;
  // The questions' fence is still to come (and the first device attributes
  // answer is it, whatever has been asked since); they are waited for.
  bool questions_fence_owed_ = false;
  bool waiting_for_questions_ = false;
  int64_t questions_asked_ns_ = 0;
  TerminalAnswers answers_;
  bool input_open_ = true;
  bool output_open_ = true;
  bool last_frame_synchronized_ = false;  // it began (and ended) synchronized output
  // A frame that began synchronized output may not have reached its end.
  bool synchronized_output_open_ = false;
};

}  // namespace zizivi
