#pragma once
// The show as an asciicast v2 recording (newline-delimited JSON) that
// `asciinema play` and web players replay: a header, then "o" events with
// exactly the bytes the terminal display writes, at the show times it
// writes them.

#include <cstdint>
#include <string>
#include <vector>

#include "recordings/recorder.h"
#include "recordings/safe_file.h"
#include "terminal/frame_encoder.h"
#include "terminal/terminal_encoder.h"

namespace zizivi {

// A marker event: a place in the recording that players can jump to.
struct CastMarker {
  ShowTimeMs at_ms;
  std::string label;
};

class CastWriter final : public Recorder {
 public:
  // `frames_per_second`: the most frames a second it is given; `unix_time_s`:
  // when the recording was made, for the header; `mode`: the colours the
  // player's terminal is sent; `markers`, in time order, are written among
  // the output at their times.
  CastWriter(SafeFile& file, int frames_per_second, int64_t unix_time_s,
             ColourMode mode = ColourMode::kTrueColour, std::vector<CastMarker> markers = {});

  void Present(const TextScreen& screen, ShowTimeMs at_ms) override;
  void Finish(ShowTimeMs end_ms) override;
  std::string Summary() const override;

 private:
  void WriteEvent();
  // Writes the markers not yet written whose time is at or before `at_ms`.
  void WriteMarkersUntil(ShowTimeMs at_ms);
  void WriteLine(ShowTimeMs at_ms, const char* type, std::string_view text);

  SafeFile& file_;
  TerminalEncoder player_;  // knows what the player's terminal shows
  // Output is gathered per show time, so event times strictly increase.
  ShowTimeMs event_at_ms_ = 0;
  std::string event_output_;
  std::string line_;
  int events_written_ = 0;
  std::vector<CastMarker> markers_;
  std::size_t markers_written_ = 0;
};

// `text` as a JSON string literal: quotes, backslashes and control bytes
// escaped, and anything that is not valid UTF-8 replaced by U+FFFD, so the
// line is valid JSON whatever it holds.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace zizivi
