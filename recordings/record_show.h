#pragma once
// Recording the show to a file instead of showing it: an asciicast (.cast),
// an animated GIF (.gif), a still (.png) or a video (.mp4, .webm), made on the virtual clock as
// fast as the machine allows.

#include <stdexcept>
#include <string>

#include "screen/machine.h"
#include "show/options.h"

namespace zizivi {

// Records the show to options.record_path; prints what was written, or one
// line saying why not. Returns the process exit code: 0, 1 when the file
// could not be written, 2 for a usage error.
int RecordShow(const ShowOptions& options);

// Options that do not fit together or with the file's format.
class RecordingUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RecordingReport {
  std::string summary;  // "123 frames"
  long long bytes = 0;
  ShowTimeMs show_ms = 0;  // how long the recorded show runs
};

// The recording itself, without messages. Throws RecordingUsageError, or
// RecordingError (recordings/safe_file.h) when the file cannot be written.
RecordingReport WriteRecording(const ShowOptions& options);

// When the key ending act 2 comes by default: in the middle of its third
// ripple cycle, so exactly three cycles run.
ShowTimeMs DefaultKeyAtMs();

}  // namespace zizivi
