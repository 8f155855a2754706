#include "tests/support/tmux_pane.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/support/command.h"

namespace zizivi::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TmuxPane::TmuxPane() : dir_("tmux") {}

TmuxPane::~TmuxPane() {
  Tmux("kill-server");
}

void TmuxPane::Start(int columns, int rows, const std::string& shell_command) {
  Tmux("new-session -d -s show -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
       " " + ShellQuoted("sh -c " + ShellQuoted(shell_command)));
}

void TmuxPane::SendKeys(const std::string& keys) {
  Tmux("send-keys -t show " + keys);
}

void TmuxPane::Resize(int columns, int rows) {
  Tmux("resize-window -t show -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string TmuxPane::Display(const std::string& format) {
  return Output("display-message -p -t show " + ShellQuoted(format));
}

std::string TmuxPane::Screen() {
  return Output("capture-pane -p -t show");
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
  if (FILE* pipe = popen((Command(arguments) + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
    pclose(pipe);
  }
  return text;
}

}  // namespace zizivi::testing
