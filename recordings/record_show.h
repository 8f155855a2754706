#pragma once
// Recording the show to a file instead of showing it, in one of the formats
// of recording_formats.h, on the virtual clock as fast as the machine allows.

#include <optional>
#include <string>

#include "recordings/recorded_picture.h"
#include "recordings/recording_formats.h"
#include "recordings/video_encoder.h"
#include "screen/machine.h"
#include "screen/outcome.h"
#include "terminal/colour_choice.h"

namespace zizivi {

// What a recording needs from the command line.
struct RecordingSettings {
  std::string path;
  int frames_per_second = 60;
  std::optional<ShowTimeMs> key_at_ms;               // when the key ending act 2 comes
  std::optional<ShowTimeMs> still_at_ms;             // .png: the frame shown at this show time
  bool loop = false;                                 // .gif: play forever
  PictureShape shape = PictureShape::kDots;          // .gif, .png: 720 x 400 or 4:3
  ColourChoice colour_choice = ColourChoice::kAuto;  // .cast: what its terminal is sent
  std::string codec;                                 // one of the format's codecs; empty: its first
  std::optional<CrtLookSettings> crt;                // .gif, .png, videos: the monitor's glass
};

// Longer than anyone watches the ripple; keeps a mistyped number from
// recording for hours.
inline constexpr ShowTimeMs kLatestKeyAtMs = 10 * 60 * 1000;

// Records the show to settings.path; the outcome reports what was written,
// or says why not (exit code 1: the file could not be written).
// Videos are encoded by `open_video`'s encoders.
Outcome RecordShow(const RecordingSettings& settings,
                   OpenVideoEncoder open_video = OpenVideoEncoderModule);

struct RecordingReport {
  std::string summary;  // "123 frames"
  long long bytes = 0;
  ShowTimeMs show_ms = 0;  // how long the recorded show runs
  bool on_standard_output = false;
};

// The recording itself, without messages. The settings must fit each other
// (the command line sees to that: a known format, --at within the show).
// Throws RecordingError (recordings/safe_file.h) when the file cannot be
// written.
RecordingReport WriteRecording(const RecordingSettings& settings,
                               OpenVideoEncoder open_video = OpenVideoEncoderModule);

// When the acts of the recorded show begin and when it ends, when the key
// ending act 2 comes at `key_at_ms`.
ShowTimeline RecordedShowTimeline(ShowTimeMs key_at_ms);

// The show time at which the recorded show ends when the key ending act 2
// comes at `key_at_ms`.
ShowTimeMs RecordedShowEndMs(ShowTimeMs key_at_ms);

// When the key ending act 2 comes by default: in the middle of its third
// ripple cycle, so exactly three cycles run.
ShowTimeMs DefaultKeyAtMs();

}  // namespace zizivi
