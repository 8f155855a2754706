#pragma once
// A private X server (Xvfb) on a display number it picks itself, for as
// long as the object lives.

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
  // Ends the server now, as a lost session does.
  void Stop();

 private:
  std::optional<ChildProcess> server_;
  std::string display_;
};

}  // namespace zizivi::testing
