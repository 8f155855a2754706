#pragma once
// The terminal the show is drawn on: its file descriptors, its size, and its
// termios, saved at the start and put back at the end.

#include <termios.h>

#include <optional>
#include <string>

#include "terminal/terminal_size.h"

namespace zizivi {

class TtyState {
 public:
  // The terminal on standard output, keys read from standard input when that
  // is the same terminal open for reading, otherwise from the terminal opened
  // by name. Nothing
  // when there is none usable; `error` then says why.
  static std::optional<TtyState> Open(std::string& error);
  ~TtyState();
  TtyState(TtyState&& other) noexcept;
  TtyState& operator=(TtyState&&) = delete;

  int input_fd() const { return input_fd_; }
  int output_fd() const { return output_fd_; }
  // A second description of the output that never blocks, or -1.
  int nonblocking_output_fd() const { return nonblocking_output_fd_; }
  const termios& saved() const { return saved_; }

  // As the tty reports it, a side of 0 when not known yet (see
  // terminal_size.h); nothing when it cannot be read at all.
  std::optional<TerminalSize> Size() const;
  // Keys come one at a time and are not echoed; reads never wait. Ctrl-C
  // still raises SIGINT. Typed-ahead keys are kept.
  bool EnterShowMode();
  // The termios as they were, with any key typed during the show discarded
  // so it does not reach the shell.
  void Restore();

 private:
  TtyState() = default;

  int input_fd_ = -1;
  int output_fd_ = -1;
  int nonblocking_output_fd_ = -1;
  bool owns_input_fd_ = false;
  termios saved_{};
};

}  // namespace zizivi
