#pragma once
// The show's machine on a real terminal: the monotonic clock, the keys typed
// at the terminal and the frames drawn on it, with what signals ask for
// (repaint after a resize or a resume, Ctrl-C as Ctrl-Break) handled between.

#include <cstdint>
#include <optional>
#include <string>

#include "screen/machine.h"
#include "terminal/frame_encoder.h"
#include "terminal/key_parser.h"
#include "terminal/terminal_encoder.h"
#include "terminal/tty_state.h"

namespace zizivi {

class TerminalSession final : public Clock, public Keyboard, public Display {
 public:
  TerminalSession(const TtyState& tty, ColourMode colour_mode, TerminalSize size);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Scrolls what the terminal showed into its scrollback; show time starts.
  void Start();
  // Leaves the last frame on the terminal with the cursor where the screen
  // has it, and the terminal as it was found.
  void End();

  ShowTimeMs NowMs() override;
  void WaitUntil(ShowTimeMs deadline_ms) override;
  std::optional<Key> TakeKey() override;
  bool TakeBreak() override;
  void Present(const TextScreen& screen, ShowTimeMs at_ms) override;

 private:
  void HandleSignals();
  void ReadKeys();
  void Resize(TerminalSize size);
  void Repaint();
  std::string RestoreBytes(bool synchronized_output_open) const;
  void Rebase(std::optional<int64_t> stopped_at_ns);
  void SendFrame(const std::string& bytes);
  void Send(const std::string& bytes);
  void TerminalGone();
  void ArmDeadlineTimer(int64_t deadline_ns);

  const TtyState& tty_;
  int deadline_timer_fd_ = -1;  // -1: waits end by ppoll's own timeout
  TerminalEncoder encoder_;
  TerminalSize size_;
  KeyParser keys_;
  int64_t show_start_ns_ = 0;
  ShowTimeMs latest_now_ms_ = 0;
  ShowTimeMs waiting_until_ms_ = 0;
  bool input_open_ = true;
  bool output_open_ = true;
  bool last_frame_synchronized_ = false;  // it began (and ended) synchronized output
  // A frame that began synchronized output may not have reached its end.
  bool synchronized_output_open_ = false;
};

}  // namespace zizivi
