#pragma once
// The SDL window that shows the VGA picture: it draws the text screen,
// blinks the cursor, handles the window's events and collects key presses.

#include <SDL.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "screen/key_queue.h"
#include "screen/machine.h"
#include "screen/text_screen.h"
#include "vga/crt_look.h"
#include "vga/sharp_scaling.h"
#include "vga/vga_renderer.h"

namespace zizivi {

using SteadyTime = std::chrono::steady_clock::time_point;

class VgaWindow final : public Keyboard, public Display {
 public:
  // scale 0: the monitor's 4:3 shape, as large as fits the desktop, and
  // resizable. scale N: exactly N * 720 x N * 400 with square pixels.
  // Nothing, and `error` says why, when there is no display to open it on.
  static std::unique_ptr<VgaWindow> Open(int scale, std::string& error);
  // In the window a screensaver gives its hack (`window_id`, unless 0; else
  // XSCREENSAVER_WINDOW; else the root window), the picture as large as fits
  // in the monitor's shape. It takes no keys: the screensaver has them.
  static std::unique_ptr<VgaWindow> OpenScreensaverWindow(uint64_t window_id, std::string& error);
  ~VgaWindow();
  VgaWindow(const VgaWindow&) = delete;
  VgaWindow& operator=(const VgaWindow&) = delete;

  // Shows the screen from now on, until the next call.
  void Present(const TextScreen& screen, ShowTimeMs at_ms) override;
  // At most this many frames a second (--fps), as a terminal is given them.
  int frames_per_second() const override { return frames_per_second_; }
  void SetFramesPerSecond(int frames_per_second) { frames_per_second_ = frames_per_second; }
  // Shows the monitor's glass (vga/crt_look.h) from the next frame on.
  void SetCrtLook(const CrtLookSettings& settings);

  // Handles the window's events until `deadline`, or until a key, a
  // Ctrl-Break or a close request arrives.
  void HandleEventsUntil(SteadyTime deadline);

  std::optional<Key> TakeKey() override;
  bool TakeBreak() override;
  // Drops every key and Ctrl-Break that has come so far.
  void ForgetInput();
  bool close_requested() const { return close_requested_; }

 private:
  struct SdlSession;
  enum class Input { kKeys, kNone };
  // Whose the window is: one another program made may be destroyed by it.
  enum class Owner { kThisProgram, kAnotherProgram };
  VgaWindow(int scale, std::unique_ptr<SdlSession> session, Input input, Owner owner);

  bool CursorBlinkOn(SteadyTime now) const;
  SteadyTime NextBlinkFlip(SteadyTime now) const;
  SteadyTime::duration FrameTime() const;
  void RenderAndDraw(SteadyTime now);
  // The glass's glow fading on a still picture, a frame at a time.
  void DrawGlow(SteadyTime now);
  // The phosphor `now`, in whole milliseconds since it was last lit.
  int64_t GlowStep(SteadyTime now);
  const RgbImage& Shown() const { return look_ ? glass_ : image_; }
  void Draw();
  void UpdateTexture(const SDL_Rect& picture);
  SDL_Rect PictureRect() const;
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_Keysym& keysym, bool repeat);
  void ToggleFullScreen();
  void CoverTheScreen();
  void LeaveTheScreen();

  int scale_;
  int frames_per_second_ = 60;
  Input input_;
  Owner owner_;
  std::unique_ptr<SdlSession> session_;
  SteadyTime opened_at_;
  TextScreen screen_;
  bool cursor_drawn_on_ = false;
  RgbImage image_;
  RgbImage prescaled_;  // the picture shown scaled up by the texture's whole factors
  std::optional<CrtLook> look_;
  RgbImage glass_;        // image_ on the monitor's glass
  SteadyTime glowed_at_;  // when the phosphor was last brought up to date
  bool texture_current_ = false;
  KeyQueue keys_;
  bool close_requested_ = false;
  bool input_arrived_ = false;
  // Where the window was while it covers the screen by itself, with no
  // window manager to make it full screen.
  std::optional<SDL_Rect> windowed_bounds_;
};

}  // namespace zizivi
