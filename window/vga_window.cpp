#include "window/vga_window.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "vga/sharp_scaling.h"
#include "window/library_stderr.h"
#include "window/pc_keys.h"
#include "window/screensaver_window.h"
#include "window/x11_errors.h"
#include "window/x11_full_screen.h"

namespace zizivi {

namespace {

constexpr const char* kWindowTitle = "zizivi97";

// "Comfortably": the default window leaves a margin of the desktop free.
constexpr double kDesktopShare = 0.9;

// SDL falls back quietly on drivers that draw into memory only (evdev is
// the dummy with keyboard devices): for a window nobody can see or type
// into, that is no display at all.
bool ShowsNothing(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

void AddReason(std::string& reasons, std::string_view driver, std::string_view reason) {
  if (!reasons.empty()) reasons += "; ";
  if (!driver.empty()) (reasons += driver) += ": ";
  reasons += reason;
}

// Starts SDL's video on the driver the hint names; on failure adds why.
bool InitVideo(std::string_view driver, std::string& reasons) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    AddReason(reasons, driver, SDL_GetError());
    SDL_Quit();
    return false;
  }
  const char* current = SDL_GetCurrentVideoDriver();
  if (const std::string_view chosen = current ? current : ""; ShowsNothing(chosen)) {
    AddReason(reasons, chosen, "this SDL driver shows nothing on a screen");
    SDL_Quit();
    return false;
  }
  return true;
}

// The driver SDL_VIDEODRIVER asks for, or else the first that opens a
// display among those SDL has.
bool InitVideoOnADisplay(std::string& reasons) {
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  if (requested && *requested) return InitVideo("", reasons);
  for (int index = 0; index < SDL_GetNumVideoDrivers(); ++index) {
    const std::string driver = SDL_GetVideoDriver(index);
    if (ShowsNothing(driver)) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
    if (InitVideo(driver, reasons)) return true;
  }
  if (reasons.empty()) reasons = "SDL has no video driver for a display";
  return false;
}

struct WindowSize {
  int width_px;
  int height_px;
};

// The default window: 4:3, as large as fits the desktop's usable area,
// preferring a whole number of screen pixels per scan line.
WindowSize DefaultWindowSize() {
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int room_width_px = static_cast<int>(usable.w * kDesktopShare);
  const int room_height_px = static_cast<int>(usable.h * kDesktopShare);
  int height_px =
      std::min(room_height_px, room_width_px * kMonitorAspectHeight / kMonitorAspectWidth);
  // Scan lines all equally tall, unless that wastes much of the room.
  const int whole_scan_lines_px = height_px - height_px % kVgaHeightPx;
  if (whole_scan_lines_px * 4 >= height_px * 3) height_px = whole_scan_lines_px;
  height_px = std::max(height_px, kVgaHeightPx / 2);
  return {height_px * kMonitorAspectWidth / kMonitorAspectHeight, height_px};
}

}  // namespace

struct VgaWindow::SdlSession {
  ~SdlSession() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  // A texture for the picture scaled up by `whole`, which the renderer
  // takes to the window's size with linear filtering.
  bool MakeTexture(WholeScale whole, int width_px = kVgaWidthPx, int height_px = kVgaHeightPx) {
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                whole.horizontal * width_px, whole.vertical * height_px);
    if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    texture_scale = whole;
    texture_width_px = width_px;
    texture_height_px = height_px;
    return texture != nullptr;
  }
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  WholeScale texture_scale;
  int texture_width_px = kVgaWidthPx, texture_height_px = kVgaHeightPx;  // before the scale
};

namespace {

// Starts SDL's video on `driver`, or on the first that opens a display when
// none is named: the same for a window of our own and for the
// screensaver's, so both say the same line when there is no display.
bool StartVideo(const char* driver, std::string& error) {
  // SIGINT and SIGTERM end the process as they end any other, so whoever
  // sent them sees the signal in its exit status.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::string reasons;
  bool started = false;
  if (driver != nullptr) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    started = InitVideo(driver, reasons);
  } else {
    started = InitVideoOnADisplay(reasons);
  }
  if (!started) {
    error = "no display to open a window on: " + reasons;
    return false;
  }
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") CatchX11Errors();
  return true;
}

}  // namespace

std::unique_ptr<VgaWindow> VgaWindow::Open(int scale, std::string& error) {
  LibraryStderrKeptOff library_stderr;
  if (!StartVideo(nullptr, error)) return nullptr;
  auto session = std::make_unique<SdlSession>();
  const WindowSize size =
      scale > 0 ? WindowSize{scale * kVgaWidthPx, scale * kVgaHeightPx} : DefaultWindowSize();
  const Uint32 flags = scale > 0 ? 0 : SDL_WINDOW_RESIZABLE;
  session->window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     size.width_px, size.height_px, flags);
  if (session->window) {
    // Frames go out with the display's refresh where the driver can do it.
    session->renderer = SDL_CreateRenderer(session->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!session->renderer) session->renderer = SDL_CreateRenderer(session->window, -1, 0);
  }
  if (!session->renderer || !session->MakeTexture(WholeScale{})) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // Keys are read as key presses; no input method is wanted.
  SDL_StopTextInput();
  return std::unique_ptr<VgaWindow>(
      new VgaWindow(scale, std::move(session), Input::kKeys, Owner::kThisProgram));
}

std::unique_ptr<VgaWindow> VgaWindow::OpenScreensaverWindow(uint64_t window_id,
                                                            std::string& error) {
  LibraryStderrKeptOff library_stderr;
  if (!StartVideo("x11", error)) return nullptr;
  auto session = std::make_unique<SdlSession>();
  const std::optional<uint64_t> id = ScreensaverWindow(window_id, error);
  if (!id) return nullptr;
  session->window =
      SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(*id)));
  // Drawn in memory and put into the window as an image: that works on any
  // window, whatever visual the screensaver gave it.
  if (session->window) {
    session->renderer = SDL_CreateRenderer(session->window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!session->renderer || !session->MakeTexture(WholeScale{})) {
    error = std::string("cannot draw in the screensaver's window: ") + SDL_GetError();
    return nullptr;
  }
  return std::unique_ptr<VgaWindow>(
      new VgaWindow(0, std::move(session), Input::kNone, Owner::kAnotherProgram));
}

VgaWindow::VgaWindow(int scale, std::unique_ptr<SdlSession> session, Input input, Owner owner)
    : scale_(scale),
      input_(input),
      owner_(owner),
      session_(std::move(session)),
      opened_at_(std::chrono::steady_clock::now()) {
  screen_.SetCursorShape(CursorShape::kHidden);
  RenderAndDraw(opened_at_);
}

VgaWindow::~VgaWindow() = default;

void VgaWindow::Present(const TextScreen& screen, ShowTimeMs) {
  screen_ = screen;
  RenderAndDraw(std::chrono::steady_clock::now());
}

void VgaWindow::HandleEventsUntil(SteadyTime deadline) {
  input_arrived_ = false;
  for (;;) {
    // A still picture draws nothing for seconds: another program's window
    // is looked at once a frame, so that its end is noticed as soon as a
    // moving picture would notice it.
    if (owner_ == Owner::kAnotherProgram) CheckWindowIsThere(session_->window);
    SteadyTime now = std::chrono::steady_clock::now();
    if (screen_.cursor_visible() && CursorBlinkOn(now) != cursor_drawn_on_) RenderAndDraw(now);
    // Once the glow has died away a still picture is drawn no more.
    const bool glowing = look_ && !look_->settled();
    if (glowing && now >= glowed_at_ + FrameTime()) DrawGlow(now);
    if (now >= deadline || input_arrived_ || close_requested_) return;
    SteadyTime wake = deadline;
    if (look_ && !look_->settled()) wake = std::min(wake, glowed_at_ + FrameTime());
    if (screen_.cursor_visible()) wake = std::min(wake, NextBlinkFlip(now));
    if (owner_ == Owner::kAnotherProgram) wake = std::min(wake, now + FrameTime());
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<int64_t>(wait.count(), 1)))) {
      HandleEvent(event);
      while (SDL_PollEvent(&event)) HandleEvent(event);
    }
  }
}

std::optional<Key> VgaWindow::TakeKey() {
  return keys_.Take();
}

bool VgaWindow::TakeBreak() {
  return keys_.TakeBreak();
}

void VgaWindow::ForgetInput() {
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  keys_.Clear();
}

bool VgaWindow::CursorBlinkOn(SteadyTime now) const {
  return CursorBlinkOnAt(std::chrono::duration_cast<std::chrono::microseconds>(now - opened_at_));
}

SteadyTime VgaWindow::NextBlinkFlip(SteadyTime now) const {
  const auto phases = (now - opened_at_) / kCursorBlinkHalfPeriod + 1;
  return opened_at_ + phases * kCursorBlinkHalfPeriod;
}

SteadyTime::duration VgaWindow::FrameTime() const {
  return std::chrono::duration_cast<SteadyTime::duration>(std::chrono::seconds(1)) /
         frames_per_second_;
}

void VgaWindow::SetCrtLook(const CrtLookSettings& settings) {
  look_.emplace(settings);
  glowed_at_ = std::chrono::steady_clock::now();
  RenderAndDraw(glowed_at_);
}

void VgaWindow::RenderAndDraw(SteadyTime now) {
  cursor_drawn_on_ = CursorBlinkOn(now);
  RenderScreen(screen_, cursor_drawn_on_, image_);
  if (look_) {
    look_->Glow(image_, GlowStep(now));
    look_->Shade(glass_);
  }
  texture_current_ = false;
  Draw();
}

void VgaWindow::DrawGlow(SteadyTime now) {
  look_->Decay(GlowStep(now));
  look_->Shade(glass_);
  texture_current_ = false;
  Draw();
}

int64_t VgaWindow::GlowStep(SteadyTime now) {
  const auto step = std::chrono::floor<std::chrono::milliseconds>(now - glowed_at_);
  glowed_at_ += step;  // the part of a millisecond left counts next time
  return step.count();
}

// Sharp bilinear scaling: the whole factors here, the rest on the card.
void VgaWindow::UpdateTexture(const SDL_Rect& picture) {
  const RgbImage& shown = Shown();
  const WholeScale whole = SharpPrescale(shown.width_px, shown.height_px, picture.w, picture.h);
  if (!session_->texture || whole != session_->texture_scale ||
      shown.width_px != session_->texture_width_px ||
      shown.height_px != session_->texture_height_px) {
    // Too large a texture for the card: plain linear filtering instead.
    if (!session_->MakeTexture(whole, shown.width_px, shown.height_px)) {
      session_->MakeTexture(WholeScale{}, shown.width_px, shown.height_px);
    }
    texture_current_ = false;
  }
  if (texture_current_ || !session_->texture) return;
  ScaleWhole(shown, session_->texture_scale, prescaled_);
  SDL_UpdateTexture(session_->texture, nullptr, prescaled_.rgb.data(), prescaled_.width_px * 3);
  texture_current_ = true;
}

void VgaWindow::Draw() {
  const SDL_Rect picture = PictureRect();
  UpdateTexture(picture);
  SDL_SetRenderDrawColor(session_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(session_->renderer);
  if (session_->texture) SDL_RenderCopy(session_->renderer, session_->texture, nullptr, &picture);
  SDL_RenderPresent(session_->renderer);
}

// Where the picture goes in the window, the rest black: with a scale, the
// largest whole multiple of 720 x 400 that fits; otherwise the largest 4:3
// rectangle.
SDL_Rect VgaWindow::PictureRect() const {
  int output_width_px = 0, output_height_px = 0;
  SDL_GetRendererOutputSize(session_->renderer, &output_width_px, &output_height_px);
  int width_px = 0, height_px = 0;
  const int whole_multiple =
      std::min(output_width_px / kVgaWidthPx, output_height_px / kVgaHeightPx);
  if (scale_ > 0 && whole_multiple >= 1) {
    width_px = whole_multiple * kVgaWidthPx;
    height_px = whole_multiple * kVgaHeightPx;
  } else {
    const int aspect_width = scale_ > 0 ? kVgaWidthPx : kMonitorAspectWidth;
    const int aspect_height = scale_ > 0 ? kVgaHeightPx : kMonitorAspectHeight;
    // The full extent of the axis that limits, the other rounded to the
    // nearest pixel: rounding both down would leave a 1066 x 800 window a
    // 1066 x 799 picture, and every scan line blurred.
    if (output_width_px * aspect_height >= output_height_px * aspect_width) {
      height_px = output_height_px;
      width_px = std::min(output_width_px,
                          (output_height_px * aspect_width + aspect_height / 2) / aspect_height);
    } else {
      width_px = output_width_px;
      height_px = std::min(output_height_px,
                           (output_width_px * aspect_height + aspect_width / 2) / aspect_width);
    }
  }
  return {(output_width_px - width_px) / 2, (output_height_px - height_px) / 2, width_px,
          height_px};
}

void VgaWindow::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      close_requested_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) close_requested_ = true;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Draw();
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The card lost its textures: make the picture's anew.
      session_->MakeTexture(session_->texture_scale, session_->texture_width_px,
                            session_->texture_height_px);
      RenderAndDraw(std::chrono::steady_clock::now());
      break;
    case SDL_RENDER_TARGETS_RESET:
      RenderAndDraw(std::chrono::steady_clock::now());
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key.keysym, event.key.repeat != 0);
      break;
    default:
      break;
  }
}

// Held keys repeat as the keyboard's typematic does, except the window's
// own full-screen toggle.
void VgaWindow::HandleKeyDown(const SDL_Keysym& keysym, bool repeat) {
  if (input_ == Input::kNone) return;
  const bool alt_enter =
      (keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) && (keysym.mod & KMOD_ALT);
  if (keysym.sym == SDLK_F11 || alt_enter) {
    if (!repeat) ToggleFullScreen();
    return;
  }
  if (IsCtrlBreak(keysym)) {
    keys_.NoteBreak();
    input_arrived_ = true;
    return;
  }
  const std::optional<Key> key = PcKeyFor(keysym);
  if (!key) return;
  keys_.Add(*key);
  input_arrived_ = true;
}

void VgaWindow::ToggleFullScreen() {
  const bool full_screen = SDL_GetWindowFlags(session_->window) & SDL_WINDOW_FULLSCREEN;
  if (windowed_bounds_) {
    LeaveTheScreen();
  } else if (full_screen) {
    SDL_SetWindowFullscreen(session_->window, 0);
  } else if (DesktopDoesFullScreen(session_->window)) {
    SDL_SetWindowFullscreen(session_->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    CoverTheScreen();
  }
  Draw();
}

// Full screen where nobody else makes it: the window itself moved and sized
// to its display's bounds (with no window manager it has no frame to hide).
void VgaWindow::CoverTheScreen() {
  SDL_Rect screen;
  const int display = std::max(SDL_GetWindowDisplayIndex(session_->window), 0);
  if (SDL_GetDisplayBounds(display, &screen) != 0) {
    return;
  }
  SDL_Rect windowed;
  SDL_GetWindowPosition(session_->window, &windowed.x, &windowed.y);
  SDL_GetWindowSize(session_->window, &windowed.w, &windowed.h);
  windowed_bounds_ = windowed;
  SDL_SetWindowPosition(session_->window, screen.x, screen.y);
  SDL_SetWindowSize(session_->window, screen.w, screen.h);
  SDL_RaiseWindow(session_->window);
}

void VgaWindow::LeaveTheScreen() {
  SDL_SetWindowSize(session_->window, windowed_bounds_->w, windowed_bounds_->h);
  SDL_SetWindowPosition(session_->window, windowed_bounds_->x, windowed_bounds_->y);
  windowed_bounds_.reset();
}

}  // namespace zizivi
