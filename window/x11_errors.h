#pragma once
// Xlib's own answer to a lost window or display is a dump of several lines
// and exit(1): the window destroyed by another program ("BadWindow"), the X
// server gone. These handlers say it in one line of ours and end the
// program with exit code 2, as when there is no display at all.

namespace zizivi {

// Takes over Xlib's error handlers; call once SDL's X11 video is running.
void CatchX11Errors();

}  // namespace zizivi
