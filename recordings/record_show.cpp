#include "recordings/record_show.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "raster_logo/raster_logo.h"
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

constexpr int kCannotWrite = 1;
constexpr int kUsageError = 2;
// Longer than anyone watches the ripple; keeps a mistyped number from
// recording for hours.
constexpr ShowTimeMs kLatestKeyAtMs = 10 * 60 * 1000;
constexpr Key kRecordedKey{' ', 0};

enum class Format { kCast, kGif, kPng, kMp4, kWebm };

std::optional<Format> FormatOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".cast") return Format::kCast;
  if (extension == ".gif") return Format::kGif;
  if (extension == ".png") return Format::kPng;
  if (extension == ".mp4") return Format::kMp4;
  if (extension == ".webm") return Format::kWebm;
  return std::nullopt;
}

// The options that make no sense for the format, or "" when all are fine.
std::string OptionMisfit(const ShowOptions& options, std::optional<Format> format) {
  const std::string shown = PrintablePath(options.record_path);
  if (!format)
    return "--record " + shown +
           ": unknown format (the name must end in .cast, .gif, .png, .mp4 or .webm)";
  if (options.loop && format != Format::kGif) return "--loop is for .gif recordings only";
  if (options.still_at_ms && format != Format::kPng) return "--at is for .png recordings only";
  if (options.key_at_ms && *options.key_at_ms > kLatestKeyAtMs) {
    return "--key-at " + std::to_string(*options.key_at_ms) + ": at most " +
           std::to_string(kLatestKeyAtMs) + " ms (10 minutes)";
  }
  return "";
}

std::unique_ptr<Recorder> MakeRecorder(Format format, SafeFile& file, const ShowOptions& options) {
  switch (format) {
    case Format::kCast:
      return std::make_unique<CastWriter>(file, static_cast<int64_t>(std::time(nullptr)));
    case Format::kGif:
      return std::make_unique<GifWriter>(file, options.loop);
    case Format::kPng:
      return std::make_unique<PngWriter>(file, options.still_at_ms);
    case Format::kMp4:
      return std::make_unique<VideoWriter>(file, VideoFormat::kMp4, options.frames_per_second);
    case Format::kWebm:
      return std::make_unique<VideoWriter>(file, VideoFormat::kWebm, options.frames_per_second);
  }
  return nullptr;
}

std::string SizeText(long long bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  return std::to_string((bytes + 512) / 1024) + " KiB";
}

// The show time at which act 2 ends when its key comes at `key_at_ms`, on a
// machine of its own.
ShowTimeMs Act2EndMs(ShowTimeMs key_at_ms) {
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, {{key_at_ms, kRecordedKey}});
  NullDisplay display;
  Console console(clock, keyboard, display);
  try {
    RunTitleSequence(console);
    ShowRasterLogo(console);
  } catch (const ProgramExit&) {
    // The show ended early; the recording itself will say so.
  }
  return clock.NowMs();
}

}  // namespace

ShowTimeMs DefaultKeyAtMs() {
  // Measured rather than assumed: a key waiting before act 2 lets one cycle
  // run; a key just after that cycle's end lets two run.
  const ShowTimeMs one_cycle_end_ms = Act2EndMs(0);
  const ShowTimeMs cycle_ms = Act2EndMs(one_cycle_end_ms + 1) - one_cycle_end_ms;
  return one_cycle_end_ms + cycle_ms + cycle_ms / 2;
}

RecordingReport WriteRecording(const ShowOptions& options) {
  const std::optional<Format> format = FormatOf(options.record_path);
  if (std::string misfit = OptionMisfit(options, format); !misfit.empty()) {
    throw RecordingUsageError(misfit);
  }
  const std::string shown_path = PrintablePath(options.record_path);
  SafeFile file(options.record_path);
  const std::unique_ptr<Recorder> recorder = MakeRecorder(*format, file, options);
  ProgressLine progress(stderr, isatty(STDERR_FILENO) != 0, shown_path);
  ProgressDisplay display(*recorder, progress);
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, {{options.key_at_ms.value_or(DefaultKeyAtMs()), kRecordedKey}});
  // A video takes its frames on its own grid from every change the show makes.
  const bool video = format == Format::kMp4 || format == Format::kWebm;
  Console console(clock, keyboard, display, {video ? 0 : options.frames_per_second});
  const int exit_code = RunShow(console);
  console.PresentNow();
  progress.Clear();
  const ShowTimeMs end_ms = clock.NowMs();
  if (exit_code != 0) {
    throw file.Error("the show ended early, with exit code " + std::to_string(exit_code));
  }
  if (options.still_at_ms && *options.still_at_ms > end_ms) {
    throw RecordingUsageError("--at " + std::to_string(*options.still_at_ms) +
                              ": past the end of the show at " + std::to_string(end_ms) + " ms");
  }
  recorder->Finish(end_ms);
  file.Commit();
  return {recorder->Summary(), file.bytes_written(), end_ms};
}

int RecordShow(const ShowOptions& options) {
  // Past a file size limit a write should fail and be reported, not end the
  // program with the temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string shown_path = PrintablePath(options.record_path);
  try {
    const RecordingReport report = WriteRecording(options);
    std::printf("wrote %s: %s, %s\n", shown_path.c_str(), report.summary.c_str(),
                SizeText(report.bytes).c_str());
    return 0;
  } catch (const RecordingUsageError& error) {
    std::fprintf(stderr, "zizivi97: %s\nRun zizivi97 --help for the options.\n", error.what());
    return kUsageError;
  } catch (const RecordingError& error) {
    std::fprintf(stderr, "zizivi97: %s\n", error.what());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zizivi97: cannot record %s: %s\n", shown_path.c_str(), error.what());
  }
  return kCannotWrite;
}

}  // namespace zizivi
