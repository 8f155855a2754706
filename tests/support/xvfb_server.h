#pragma once
// A private X server (Xvfb) on a display number it picks itself, for as
// long as the object lives.

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/child_process.h"

namespace zizivi::testing {

class XvfbServer {
 public:
  // Returns once the server accepts clients, or has failed to start.
  XvfbServer();

  // ":N", or "" when the server did not come up (package xvfb).
  const std::string& display() const { return display_; }
  // Waits until a window whose name matches the regular expression
  // `name_pattern` is on the display: its id, or "" when none came within
  // `limit` (or xdotool is missing).
  std::string WaitForWindow(const std::string& name_pattern, std::chrono::milliseconds limit);
  // Ends the server now, as a lost session does.
  void Stop();

 private:
  std::optional<ChildProcess> server_;
  std::string display_;
};

}  // namespace zizivi::testing
