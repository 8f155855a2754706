#pragma once
// Whether a window manager has taken over an X display, as EWMH has it
// announce itself: the root window names a window of the manager's own.

#include <chrono>
#include <string>

namespace zizivi::testing {

// Waits until a window manager runs on the display: false when none did
// within `limit`, or the display cannot be reached.
bool WaitForWindowManager(const std::string& display_name, std::chrono::milliseconds limit);

}  // namespace zizivi::testing
