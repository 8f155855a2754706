/*
 * Acts as a telnet client on a non-blocking loopback socket. TakeArrived does the main work: it
 * sends due answers, reads as much as the line rate allows and passes each byte to Handle, which
 * takes out the telnet commands, replies to them and gathers the rest for the screen. What the
 * screen answers is escaped and queued with a due time. A caller waits on fd() while MayRead()
 * holds, or until WakeAt(), and then calls TakeArrived again. An fd_ of -1 means no open
 * connection, and the methods check it before they touch the socket.
 */
#include "tests/support/telnet_viewer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zizivi::testing {

namespace {

// The telnet bytes and options (RFC 854, 1091 terminal type, 1073 window size).
constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                        kSe = 240;
constexpr unsigned char kEcho = 1, kSuppressGoAhead = 3, kTerminalType = 24, kWindowSize = 31;
constexpr unsigned char kIs = 0, kSend = 1;

using Clock = std::chrono::steady_clock;

int64_t Ns(Clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A telnet data byte 255 is sent twice.
std::string Escaped(std::string_view bytes) {
  std::string escaped;
  for (const char c : bytes) {
    escaped += c;
    if (static_cast<unsigned char>(c) == kIac) escaped += c;
  }
  return escaped;
}

}  // namespace

TelnetViewer::TelnetViewer(int port, ViewerTerminal terminal)
    : terminal_(terminal),
      screen_(terminal.rows, terminal.columns),
      rate_(terminal.read_bytes_per_s, Ns(Clock::now())) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // Before connecting, so the window offered is small from the start.
  if (fd_ >= 0 && terminal_.receive_buffer_bytes > 0) {
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &terminal_.receive_buffer_bytes,
               sizeof terminal_.receive_buffer_bytes);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On a non-blocking socket EINPROGRESS means the connection is still being made, so the
  // descriptor is kept; after any other error connected() is false.
  if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
      errno != EINPROGRESS) {
    close(fd_);
    fd_ = -1;
  }
  connected_at_ = std::chrono::steady_clock::now();
  // As inetutils' telnet does, the size is offered at once, unasked: telnetd
  // may start the show before it gets round to asking.
  if (terminal_.offers_size_unasked)
    Send(Bytes({kIac, kWill, kWindowSize}) + WindowSizeBytes(terminal_.columns, terminal_.rows));
}

// Each number goes as two bytes, high one first. 80 x 25 gives 255 250 31, 0 80 0 25, 255 240; a
// width of 255 has its low byte doubled, 0 255 255, so that it is not read as a command.
std::string WindowSizeBytes(int columns, int rows) {
  const auto high = [](int n) { return static_cast<unsigned char>(n >> 8); };
  const auto low = [](int n) { return static_cast<unsigned char>(n & 0xFF); };
  return Bytes({kIac, kSb, kWindowSize}) +
         Escaped(Bytes({high(columns), low(columns), high(rows), low(rows)})) + Bytes({kIac, kSe});
}

TelnetViewer::~TelnetViewer() {
  if (fd_ >= 0) close(fd_);
}

void TelnetViewer::HangUp() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void TelnetViewer::Type(std::string_view keys) {
  Send(Escaped(keys));
}

void TelnetViewer::Send(std::string_view bytes) {
  while (fd_ >= 0 && !bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // would by default end the whole process.
    const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    // The socket's buffer holds far more than a viewer ever says.
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

std::size_t TelnetViewer::SendWhatFits(std::string_view bytes) {
  for (;;) {
    if (fd_ < 0 || bytes.empty()) return 0;
    const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    // A full buffer and a failed connection both count as 0 bytes taken.
    return sent > 0 ? static_cast<std::size_t>(sent) : 0;
  }
}

bool TelnetViewer::MayRead() {
  return fd_ >= 0 && reading_ && rate_.Room(Ns(Clock::now())) > 0;
}

std::optional<Clock::time_point> TelnetViewer::WakeAt() const {
  std::optional<Clock::time_point> wake;
  if (!answers_due_.empty()) wake = answers_due_.front().first;
  const Clock::time_point room_at{std::chrono::nanoseconds(rate_.RoomAtNs())};
  // The line's time counts only while it lies ahead; after that the socket itself is what to wait
  // for. An answer due in 30 ms and room in 10 ms give 10 ms.
  if (fd_ >= 0 && room_at > Clock::now() && (!wake || room_at < *wake)) wake = room_at;
  return wake;
}

void TelnetViewer::SendDueAnswers(Clock::time_point now) {
  // Each answer gets the same delay, so the queue is in order of time and its front is the next
  // one due.
  while (!answers_due_.empty() && answers_due_.front().first <= now) {
    Send(answers_due_.front().second);
    answers_due_.pop_front();
  }
}

void TelnetViewer::TakeArrived() {
  // Comes before the check of reading_, so answers already queued still go out after
  // StopReading().
  SendDueAnswers(Clock::now());
  if (fd_ < 0 || !reading_) return;
  char buffer[16384];
  for (;;) {
    const int64_t room = rate_.Room(Ns(Clock::now()));
    if (room == 0) break;
    const ssize_t got =
        recv(fd_, buffer, static_cast<std::size_t>(std::min<int64_t>(room, sizeof buffer)), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;  // nothing more for now (or a reset: the next read says 0)
    // Leaves the loop without returning, so that bytes gathered in earlier rounds still reach the
    // screen. closed_by_server_ keeps connected() true although fd_ is now -1.
    if (got == 0) {
      closed_by_server_ = true;
      closed_at_ = Clock::now();
      close(fd_);
      fd_ = -1;
      break;
    }
    rate_.Took(got);
    bytes_received_ += got;
    // The parser's state is kept in members, so a command cut in two by the end of one read goes
    // on with the next.
    for (ssize_t i = 0; i < got; ++i) Handle(static_cast<unsigned char>(buffer[i]));
  }
  if (!data_.empty()) {
    screen_.Feed(data_);
    data_.clear();
  }
  const std::string answers = screen_.TakeAnswers();
  if (!terminal_.answers_queries || answers.empty()) return;
  // Queued even when the delay is 0, so a new answer cannot overtake one still waiting; the call
  // below then sends it at once.
  answers_due_.emplace_back(Clock::now() + terminal_.answer_delay, Escaped(answers));
  SendDueAnswers(Clock::now());
}

void TelnetViewer::Handle(unsigned char byte) {
  switch (state_) {
    case State::kData:
      if (byte == kIac) {
        state_ = State::kCommand;
      } else {
        data_ += static_cast<char>(byte);
      }
      return;
    case State::kCommand:
      if (byte == kIac) {
        data_ += static_cast<char>(byte);
        state_ = State::kData;
      } else if (byte == kDo || byte == kDont || byte == kWill || byte == kWont) {
        command_ = byte;
        state_ = State::kOption;
      } else if (byte == kSb) {
        subnegotiation_.clear();
        state_ = State::kSubnegotiation;
      } else {
        state_ = State::kData;  // a command without an option: nothing to answer
      }
      return;
    case State::kOption:
      // Set first because an option is a single byte: whichever reply follows, the next byte is
      // data again.
      state_ = State::kData;
      if (command_ == kDo) {
        if (byte == kTerminalType) {
          Send(Bytes({kIac, kWill, byte}));
        } else if (byte == kWindowSize) {
          // When the constructor has already offered the size, the offer is not repeated and only
          // the numbers are sent again.
          if (!terminal_.offers_size_unasked) Send(Bytes({kIac, kWill, byte}));
          Send(WindowSizeBytes(terminal_.columns, terminal_.rows));
        } else {
          // Any other option asked for is refused: DO 1 (255 253 1) is answered 255 252 1. DONT
          // and WONT get no reply.
          Send(Bytes({kIac, kWont, byte}));
        }
      } else if (command_ == kWill) {
        const bool wanted = byte == kEcho || byte == kSuppressGoAhead;
        Send(Bytes({kIac, wanted ? kDo : kDont, byte}));
      }
      return;
    case State::kSubnegotiation:
      if (byte == kIac) {
        state_ = State::kSubnegotiationCommand;
      } else {
        subnegotiation_ += static_cast<char>(byte);
      }
      return;
    case State::kSubnegotiationCommand:
      // 255 255 inside a subnegotiation stands for one data byte 255; only 255 240 ends it.
      if (byte != kSe) {
        subnegotiation_ += static_cast<char>(byte);
        state_ = State::kSubnegotiation;
        return;
      }
      state_ = State::kData;
      // The request must be exactly 24 1. The reply for xterm-256color is 255 250 24 0, the name,
      // then 255 240.
      if (subnegotiation_ == Bytes({kTerminalType, kSend})) {
        Send(Bytes({kIac, kSb, kTerminalType, kIs}) + terminal_.term + Bytes({kIac, kSe}));
      }
      return;
  }
}

std::u32string TelnetViewer::ScreenText() const {
  std::u32string text;
  for (int row = 1; row <= screen_.rows(); ++row) {
    for (int column = 1; column <= screen_.columns(); ++column) {
      text += screen_.Glyph(column, row);
    }
    text += U'\n';
  }
  return text;
}

bool TelnetViewer::Shows(std::u32string_view text) const {
  // Each row ends in a line end, so text that runs over from one row to the next is not found.
  return ScreenText().find(text) != std::u32string::npos;
}

}  // namespace zizivi::testing
