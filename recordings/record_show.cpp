#include "recordings/record_show.h"

#include <unistd.h>

#include <csignal>
#include <memory>
#include <stdexcept>
#include <string>

#include "raster_logo/ripple.h"
#include "recordings/progress_line.h"
#include "recordings/recorder.h"
#include "recordings/safe_file.h"
#include "screen/console.h"
#include "screen/virtual_machine.h"
#include "show/show.h"

namespace zizivi {

namespace {

// Shared by RecordedShowEndMs and WriteRecording, so the measured run gets the same key as the
// recorded one.
constexpr Key kRecordedKey{' ', 0};

std::string SizeText(long long bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  // Rounds to the nearest KiB: 1535 bytes give 1 KiB, 1536 give 2 KiB.
  return std::to_string((bytes + 512) / 1024) + " KiB";
}

}  // namespace

// Notes the show time at which each act begins.
class ActTimes final : public ActListener {
 public:
  ActTimes(Clock& clock, ShowTimeline& timeline) : clock_(clock), timeline_(timeline) {}
  void ActBegins(Act act) override { timeline_.acts.push_back({act, clock_.NowMs()}); }

 private:
  Clock& clock_;
  ShowTimeline& timeline_;
};

ShowTimeline RecordedShowTimeline(ShowTimeMs key_at_ms) {
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, {{key_at_ms, kRecordedKey}});
  NullDisplay display(60);  // as a terminal is paced; pacing never moves the show's clock
  Console console(clock, keyboard, display);
  ShowTimeline timeline;
  ActTimes acts(clock, timeline);
  RunShow(console, ShowSettings{.acts = &acts});
  timeline.end_ms = clock.NowMs();
  return timeline;
}

ShowTimeMs RecordedShowEndMs(ShowTimeMs key_at_ms) {
  return RecordedShowTimeline(key_at_ms).end_ms;
}

ShowTimeMs DefaultKeyAtMs() {
  // Halfway through the third cycle, so that three run.
  return kAct1Ms + 2 * kRippleCycleMs + kRippleCycleMs / 2;
}

RecordingReport WriteRecording(const RecordingSettings& settings, OpenVideoEncoder open_video) {
  const RecordingFormat* format = RecordingFormatOf(settings.path);
  if (!format) throw std::invalid_argument("not a recording format: " + settings.path);
  const std::string shown_path = TargetName(settings.path);
  SafeFile file(settings.path, format->streaming);
  const ShowTimeMs key_at_ms = settings.key_at_ms.value_or(DefaultKeyAtMs());
  const std::unique_ptr<Recorder> recorder =
      format->open(file, settings, RecordedShowTimeline(key_at_ms), open_video);
  // Beside a pipe, stderr's terminal may be showing what reads it, or be
  // the terminal recorded to.
  ProgressLine progress(stderr, isatty(STDERR_FILENO) != 0 && !file.written_straight_through(),
                        shown_path);
  ProgressDisplay display(*recorder, progress);
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, {{key_at_ms, kRecordedKey}});
  Console console(clock, keyboard, display);
  const int exit_code = RunShow(console);
  console.PresentNow();
  progress.Clear();
  const ShowTimeMs end_ms = clock.NowMs();
  if (exit_code != 0) {
    throw file.Error("the show ended early, with exit code " + std::to_string(exit_code));
  }
  recorder->Finish(end_ms);
  file.Commit();
  return {recorder->Summary(), file.bytes_written(), end_ms, file.on_standard_output()};
}

Outcome RecordShow(const RecordingSettings& settings, OpenVideoEncoder open_video) {
  // Past a file size limit a write should fail and be reported, not end the
  // program with the temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string shown_path = TargetName(settings.path);
  try {
    const RecordingReport report = WriteRecording(settings, open_video);
    // Standard output holds the recording and nothing else.
    if (report.on_standard_output) return Outcome::Ended(exit_code::kSuccess);
    return Outcome::Reported("wrote " + shown_path + ": " + report.summary + ", " +
                             SizeText(report.bytes));
  } catch (const RecordingError& error) {
    return Outcome::Failed(exit_code::kCannotWrite, error.what());
  } catch (const std::exception& error) {
    return Outcome::Failed(exit_code::kCannotWrite,
                           "cannot record " + shown_path + ": " + error.what());
  }
}

}  // namespace zizivi
