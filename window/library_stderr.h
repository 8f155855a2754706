#pragma once
// The libraries under the window (SDL, Xlib, libwayland) write their own
// warnings straight to standard error while a window is opened ("error:
// XDG_RUNTIME_DIR is invalid or not set" and the like), in words of theirs
// and with whatever text the environment gave them. For as long as this
// lives, standard error goes nowhere, so the user reads only our one line.

namespace zizivi {

class LibraryStderrKeptOff {
 public:
  LibraryStderrKeptOff();
  ~LibraryStderrKeptOff() { Stop(); }
  LibraryStderrKeptOff(const LibraryStderrKeptOff&) = delete;
  LibraryStderrKeptOff& operator=(const LibraryStderrKeptOff&) = delete;

  // Standard error as it was, before this goes.
  void Stop();

 private:
  int saved_stderr_fd_ = -1;
};

}  // namespace zizivi
