/*
 * Drives a private tmux server through shell command lines and turns what its pane shows into
 * text. Command builds each tmux line with the same socket in dir_, so they reach one server and
 * its session "show"; Tmux runs a line and drops what it prints, Output returns it. Start has to
 * come first, since the others address that session. Screen also rewrites coloured blanks as
 * blocks, and the waiting methods poll until a deadline.
 */
#include "tests/support/tmux_pane.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/command.h"

namespace zizivi::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TmuxPane::TmuxPane() : dir_("tmux") {}

TmuxPane::~TmuxPane() {
  // dir_ is destroyed after this body has run, so the socket's path still holds when the server is
  // told to end.
  Tmux("kill-server");
}

// The command is quoted twice because two shells read it: the one behind std::system takes off the
// outer quotes, the one tmux starts takes off the inner, and sh -c gets the command as one
// argument.
void TmuxPane::Start(int columns, int rows, const std::string& shell_command) {
  Tmux("new-session -d -s show -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
       " " + ShellQuoted("sh -c " + ShellQuoted(shell_command)));
}

// The keys go in unquoted, so the shell splits them and one call can send several: "Space Enter"
// is two keys. A key the shell treats specially must come already quoted.
void TmuxPane::SendKeys(const std::string& keys) {
  Tmux("send-keys -t show " + keys);
}

void TmuxPane::Resize(int columns, int rows) {
  Tmux("resize-window -t show -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string TmuxPane::Display(const std::string& format) {
  return Output("display-message -p -t show " + ShellQuoted(format));
}

namespace {

// Whether the background an SGR's parameters leave is a colour other than
// black, given whether it was one before.
bool ColouredAfter(std::string_view parameters, bool coloured) {
  std::vector<int> numbers;
  // An empty parameter counts as 0, and the loop runs once even for an empty string, so a bare ESC
  // [ m is read as a reset.
  for (std::size_t at = 0; at <= parameters.size();) {
    const std::size_t end = std::min(parameters.find_first_of(";:", at), parameters.size());
    numbers.push_back(std::atoi(std::string(parameters.substr(at, end - at)).c_str()));
    at = end + 1;
  }
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    // An extended colour takes its arguments with it, so the 41 in 38;5;41 is not read as a red
    // background. 48;5;21 sets coloured, while 48;5;16 and 48;2;0;0;0 are black and clear it.
    const bool extended = (n == 38 || n == 48) && i + 1 < numbers.size();
    if (extended && numbers[i + 1] == 5 && i + 2 < numbers.size()) {
      if (n == 48) coloured = numbers[i + 2] != 0 && numbers[i + 2] != 16;
      i += 2;
    } else if (extended && numbers[i + 1] == 2 && i + 4 < numbers.size()) {
      if (n == 48) coloured = numbers[i + 2] + numbers[i + 3] + numbers[i + 4] != 0;
      i += 4;
    } else if (n == 0 || n == 49 || n == 40) {
      coloured = false;
    } else if ((n > 40 && n <= 47) || (n >= 100 && n <= 107)) {
      coloured = true;
    }
  }
  return coloured;
}

// The text of a capture with its colours: each blank on a colour other than
// black is the same picture as a full block in that colour, and reads as one.
std::string ColouredBlanksAsBlocks(const std::string& coloured) {
  std::string text;
  bool background_coloured = false;
  for (std::size_t at = 0; at < coloured.size(); ++at) {
    if (coloured.compare(at, 2, "\x1b[") == 0) {
      const std::size_t end = coloured.find_first_not_of("0123456789;:", at + 2);
      if (end != std::string::npos && coloured[end] == 'm') {
        background_coloured = ColouredAfter(std::string_view(coloured).substr(at + 2, end - at - 2),
                                            background_coloured);
      }
      // Left on the sequence's last byte, which ++at then passes; a sequence cut off by the end of
      // the text ends the loop.
      at = end == std::string::npos ? coloured.size() : end;
      continue;
    }
    if (coloured[at] == '\n') background_coloured = false;  // tmux starts each line afresh
    text += coloured[at] == ' ' && background_coloured ? std::string("\u2588")
                                                       : std::string(1, coloured[at]);
  }
  // Blanks at the ends of lines are left out, as tmux leaves them out of
  // text (and of coloured blanks too, so these come with -N).
  std::string trimmed;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    // On a line of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the line
    // becomes empty. Blocks are not blanks and stay.
    trimmed += line.substr(0, line.find_last_not_of(' ') + 1);
    if (end < text.size()) trimmed += '\n';
    at = end + 1;
  }
  return trimmed;
}

}  // namespace

std::string TmuxPane::Screen() {
  return ColouredBlanksAsBlocks(ScreenWithColoursAndBlanks());
}

std::string TmuxPane::ScreenWithColours() {
  return Output("capture-pane -p -e -t show");
}

std::string TmuxPane::ScreenWithColoursAndBlanks() {
  return Output("capture-pane -p -e -N -t show");
}

std::string TmuxPane::History() {
  return Output("capture-pane -p -S - -E -1 -t show");
}

bool TmuxPane::WaitForScreen(const std::string& text, std::chrono::seconds limit, bool exactly) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The screen is read before the deadline is checked, so a limit of zero still gets one look.
    const std::string screen = Screen();
    if (exactly ? screen == text : screen.find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(50ms);
  }
}

bool TmuxPane::WaitForDisplay(const std::string& format, const std::string& expected,
                              std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (Display(format) != expected + "\n") {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::string TmuxPane::WaitForFile(const std::string& name, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  const fs::path path = dir_.path() / name;
  while (!fs::exists(path) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(50ms);
  }
  return ReadFile(path);
}

std::string TmuxPane::Command(const std::string& arguments) {
  return "tmux -S " + ShellQuoted((dir_.path() / "socket").string()) + " -f /dev/null " + arguments;
}

void TmuxPane::Tmux(const std::string& arguments) {
  [[maybe_unused]] int status = std::system((Command(arguments) + " >/dev/null 2>&1").c_str());
}

std::string TmuxPane::Output(const std::string& arguments) {
  std::string text;
  // A failed popen gives "", the same as a command that printed nothing.
  if (FILE* pipe = popen((Command(arguments) + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
    pclose(pipe);
  }
  return text;
}

}  // namespace zizivi::testing
