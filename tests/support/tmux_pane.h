#pragma once
// A tmux server of the test's own (its own socket, no configuration) holding
// one pane: a real terminal for the built program, read back as text.

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace zizivi::testing {

class TmuxPane {
 public:
  TmuxPane();
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  const std::filesystem::path& dir() const { return dir_.path(); }

  void Start(int columns, int rows, const std::string& shell_command);
  void SendKeys(const std::string& keys);
  void Resize(int columns, int rows);
  std::string Display(const std::string& format);
  // The visible screen and the history above it, as text. A blank on a
  // colour other than black reads as a full block in that colour.
  std::string Screen();
  // The same with the colours, as SGR sequences.
  std::string ScreenWithColours();
  // The same with the blanks at the ends of lines.
  std::string ScreenWithColoursAndBlanks();
  std::string History();

  // Waits until the visible screen holds `text`, or (exactly) is `text`;
  // false when it has not within `limit`. Waiting on what is shown rather
  // than for a fixed time keeps a slow or loaded machine from sending keys
  // to the wrong act.
  bool WaitForScreen(const std::string& text, std::chrono::seconds limit, bool exactly = false);
  // Waits until the pane's display-message `format` gives `expected`.
  bool WaitForDisplay(const std::string& format, const std::string& expected,
                      std::chrono::seconds limit);
  // The contents of a file the pane's command writes when it is done. The
  // command writes it whole under another name and renames it, so once it
  // is there it is complete.
  std::string WaitForFile(const std::string& name, std::chrono::seconds limit);

 private:
  std::string Command(const std::string& arguments);
  void Tmux(const std::string& arguments);
  std::string Output(const std::string& arguments);

  TempFolder dir_;
};

}  // namespace zizivi::testing
