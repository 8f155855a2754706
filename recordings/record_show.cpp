/*
 * Runs the whole show on a virtual clock with one scripted key press, its frames going to a file
 * writer instead of a screen. WriteRecording picks the writer by the path's ending, runs the show,
 * then lets the writer finish and commits the file. Until that commit the target is untouched, and
 * an exception on the way removes the temporary file through SafeFile's destructor. RecordShow
 * turns such exceptions into a failed outcome, while RecordedShowEndMs makes the run without a
 * file, just to read the clock at its end.
 */
#include "recordings/record_show.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "raster_logo/ripple.h"
#include "recordings/cast_writer.h"
#include "recordings/gif_writer.h"
#include "recordings/png_writer.h"
#include "recordings/progress_line.h"
#include "recordings/safe_file.h"
#include "recordings/video_writer.h"
#include "screen/console.h"
#include "screen/program_exit.h"
#include "screen/virtual_machine.h"
#include "show/show.h"

namespace zizivi {

namespace {

// Shared by RecordedShowEndMs and WriteRecording, so the measured run gets the same key as the
// recorded one.
constexpr Key kRecordedKey{' ', 0};

std::unique_ptr<Recorder> MakeRecorder(RecordingFormat format, SafeFile& file,
                                       const RecordingSettings& settings,
                                       OpenVideoEncoder open_video) {
  switch (format) {
    case RecordingFormat::kCast:
      return std::make_unique<CastWriter>(file, static_cast<int64_t>(std::time(nullptr)),
                                          CastColourMode(settings.colour_choice));
    case RecordingFormat::kGif:
      return std::make_unique<GifWriter>(file, settings.loop, settings.shape);
    case RecordingFormat::kPng:
      return std::make_unique<PngWriter>(file, settings.still_at_ms, settings.shape);
    case RecordingFormat::kMp4:
      return std::make_unique<VideoWriter>(file, VideoFormat::kMp4, settings.frames_per_second,
                                           settings.shape, open_video);
    case RecordingFormat::kWebm:
      return std::make_unique<VideoWriter>(file, VideoFormat::kWebm, settings.frames_per_second,
                                           settings.shape, open_video);
  }
  // Not reached for the enumerators above. A new format needs its own case, because WriteRecording
  // uses the result without a null check.
  return nullptr;
}

std::string SizeText(long long bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  // Rounds to the nearest KiB: 1535 bytes give 1 KiB, 1536 give 2 KiB.
  return std::to_string((bytes + 512) / 1024) + " KiB";
}

}  // namespace

std::optional<RecordingFormat> RecordingFormatOf(const std::string& path) {
  // A name that is nothing but ".gif" has no extension by std::filesystem's rules, so it yields
  // nullopt.
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".cast") return RecordingFormat::kCast;
  if (extension == ".gif") return RecordingFormat::kGif;
  if (extension == ".png") return RecordingFormat::kPng;
  if (extension == ".mp4") return RecordingFormat::kMp4;
  if (extension == ".webm") return RecordingFormat::kWebm;
  return std::nullopt;
}

ShowTimeMs RecordedShowEndMs(ShowTimeMs key_at_ms) {
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, {{key_at_ms, kRecordedKey}});
  NullDisplay display;
  Console console(clock, keyboard, display);
  RunShow(console);
  return clock.NowMs();
}

ShowTimeMs DefaultKeyAtMs() {
  // Halfway through the third cycle, so that three run.
  return kAct1Ms + 2 * kRippleCycleMs + kRippleCycleMs / 2;
}

RecordingReport WriteRecording(const RecordingSettings& settings, OpenVideoEncoder open_video) {
  const std::optional<RecordingFormat> format = RecordingFormatOf(settings.path);
  if (!format) throw std::invalid_argument("not a recording format: " + settings.path);
  const std::string shown_path = PrintablePath(settings.path);
  // Created before the show runs, so a target that cannot be written fails at once. It also comes
  // before the recorder, which keeps a reference to it and so must be destroyed first.
  SafeFile file(settings.path);
  const std::unique_ptr<Recorder> recorder = MakeRecorder(*format, file, settings, open_video);
  ProgressLine progress(stderr, isatty(STDERR_FILENO) != 0, shown_path);
  ProgressDisplay display(*recorder, progress);
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, {{settings.key_at_ms.value_or(DefaultKeyAtMs()), kRecordedKey}});
  // A video takes its frames on its own grid from every change the show makes.
  const bool video = format == RecordingFormat::kMp4 || format == RecordingFormat::kWebm;
  Console console(clock, keyboard, display, {video ? 0 : settings.frames_per_second});
  const int exit_code = RunShow(console);
  // Has to precede Finish, which relies on the last frame having been presented.
  console.PresentNow();
  progress.Clear();
  const ShowTimeMs end_ms = clock.NowMs();
  // Throwing before Commit discards the partial recording and leaves an existing target as it was.
  if (exit_code != 0) {
    throw file.Error("the show ended early, with exit code " + std::to_string(exit_code));
  }
  // Finish may still write to the file, so it comes before Commit, which closes the file and
  // renames it. The summary and the byte count are read only after both.
  recorder->Finish(end_ms);
  file.Commit();
  return {recorder->Summary(), file.bytes_written(), end_ms};
}

Outcome RecordShow(const RecordingSettings& settings, OpenVideoEncoder open_video) {
  // Past a file size limit a write should fail and be reported, not end the
  // program with the temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string shown_path = PrintablePath(settings.path);
  try {
    const RecordingReport report = WriteRecording(settings, open_video);
    return Outcome::Reported("wrote " + shown_path + ": " + report.summary + ", " +
                             SizeText(report.bytes));
  } catch (const RecordingError& error) {
    // This error's text already names the file; the handler below has to add the path itself.
    return Outcome::Failed(exit_code::kCannotWrite, error.what());
  } catch (const std::exception& error) {
    return Outcome::Failed(exit_code::kCannotWrite,
                           "cannot record " + shown_path + ": " + error.what());
  }
}

}  // namespace zizivi
