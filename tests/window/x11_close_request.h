#pragma once
// What a window manager sends when the user clicks a window's close button.

#include <string>

namespace zizivi::testing {

// Sends WM_DELETE_WINDOW to the window (an id as xdotool prints it) on the
// X display. False when the display or the window cannot be reached.
bool AskWindowToClose(const std::string& display_name, const std::string& window_id);

}  // namespace zizivi::testing
