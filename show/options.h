#pragma once
// What the command line chose: where the show is presented and how.

#include <cstdint>
#include <optional>
#include <string>

namespace zizivi {

// What --color asks for: what the terminal is told it can show.
enum class ColourChoice { kAuto, kTrueColour, kIndexed256, kIndexed16 };

struct ShowOptions {
  int frames_per_second = 60;
  bool window = false;
  int window_scale = 0;                              // 0: as large as fits the desktop
  std::string record_path;                           // empty: no recording
  std::optional<int64_t> key_at_ms;                  // recording: when the key ending act 2 comes
  std::optional<int64_t> still_at_ms;                // .png: the frame shown at this show time
  bool loop = false;                                 // .gif: play forever
  ColourChoice colour_choice = ColourChoice::kAuto;  // --color
};

}  // namespace zizivi
