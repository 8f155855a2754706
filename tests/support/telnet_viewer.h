#pragma once
// One viewer of the show by telnet, as a telnet client and its terminal:
// it says its TERM and window size when telnetd asks, and its terminal
// (libvterm) shows what arrives and, unless told to stay silent, answers
// the show's queries as a terminal does.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tests/support/line_rate.h"
#include "tests/support/vterm_screen.h"

namespace zizivi::testing {

struct ViewerTerminal {
  std::string term = "xterm-256color";
  int columns = 80;
  int rows = 25;
  bool answers_queries = true;  // false: a terminal that never answers
  // false: the size only once telnetd asks, which is after the show starts
  bool offers_size_unasked = true;
  // The answers go this long after their question arrived, as over a
  // distant line.
  std::chrono::milliseconds answer_delay{0};
  // A slow line: read at most this many bytes a second (0: as they come).
  int64_t read_bytes_per_s = 0;
  // A receive buffer of this many bytes, or as near as the kernel allows
  // (0: the kernel's own): with a small one, a viewer who stops reading
  // backs the line up at once.
  int receive_buffer_bytes = 0;
};

// The window size subnegotiation for any size, as a client may send it.
std::string WindowSizeBytes(int columns, int rows);

class TelnetViewer {
 public:
  // Connects to 127.0.0.1:`port`; connected() says whether it did.
  TelnetViewer(int port, ViewerTerminal terminal);
  ~TelnetViewer();
  TelnetViewer(const TelnetViewer&) = delete;
  TelnetViewer& operator=(const TelnetViewer&) = delete;

  bool connected() const { return fd_ >= 0 || closed_by_server_; }
  int fd() const { return fd_; }
  // Reads what has arrived and the line carries, without waiting, and
  // answers it; sends the answers that are due.
  void TakeArrived();
  // Whether the line carries more now: when not, waiting for the socket
  // is waiting for WakeAt().
  bool MayRead();
  // From now on nothing more is read, as by a viewer whose client hangs.
  void StopReading() { reading_ = false; }
  // When an answer is next due or the line carries more, if either waits.
  std::optional<std::chrono::steady_clock::time_point> WakeAt() const;
  bool closed_by_server() const { return closed_by_server_; }
  // The viewer hangs up.
  void HangUp();
  void Type(std::string_view keys);
  // Telnet bytes as they are, commands and all: as many as the socket takes
  // now, without waiting. How many it took.
  std::size_t SendWhatFits(std::string_view bytes);

  // Whether the text shows anywhere on the screen.
  bool Shows(std::u32string_view text) const;
  std::u32string ScreenText() const;  // rows joined by line ends
  std::chrono::steady_clock::time_point connected_at() const { return connected_at_; }
  std::chrono::steady_clock::time_point closed_at() const { return closed_at_; }
  long long bytes_received() const { return bytes_received_; }

 private:
  void Handle(unsigned char byte);
  void SendDueAnswers(std::chrono::steady_clock::time_point now);
  void Send(std::string_view bytes);

  ViewerTerminal terminal_;
  VtermScreen screen_;
  int fd_ = -1;
  bool closed_by_server_ = false;
  bool reading_ = true;
  std::chrono::steady_clock::time_point connected_at_;
  std::chrono::steady_clock::time_point closed_at_;
  long long bytes_received_ = 0;
  // Where the telnet parser stands.
  enum class State { kData, kCommand, kOption, kSubnegotiation, kSubnegotiationCommand };
  State state_ = State::kData;
  unsigned char command_ = 0;
  std::string subnegotiation_;
  std::string data_;
  LineRate rate_;
  std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> answers_due_;
};

}  // namespace zizivi::testing
