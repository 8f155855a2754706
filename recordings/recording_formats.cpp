/*
 * Maps a recording's file extension to the recorder that writes it. One table, kFormats, holds for
 * each format its options, codecs, streaming mode and open function; the path lookup and the lists
 * of names for messages all read it, so they stay in step. WriteRecording finds the row by path,
 * creates the file with the row's streaming mode, then calls its open function with the settings
 * and a timeline measured beforehand. The open functions share one signature and leave unnamed the
 * parameters their recorder has no use for.
 */
#include "recordings/recording_formats.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "recordings/cast_writer.h"
#include "recordings/gif_writer.h"
#include "recordings/png_writer.h"
#include "recordings/record_show.h"
#include "recordings/safe_file.h"
#include "recordings/video_writer.h"

namespace zizivi {

namespace {

using enum RecordingOption;

std::vector<CastMarker> CastMarkersOf(const ShowTimeline& timeline) {
  std::vector<CastMarker> markers;
  for (const ShowTimeline::ActStart& start : timeline.acts) {
    markers.push_back({start.at_ms, ActName(start.act)});
  }
  return markers;
}

// A chapter an act: from its start to the next one's, the last to the end.
std::vector<VideoChapter> VideoChaptersOf(const ShowTimeline& timeline) {
  std::vector<VideoChapter> chapters;
  for (std::size_t i = 0; i < timeline.acts.size(); ++i) {
    // With acts at 0 and 5000 ms and the show's end at 9000, the chapters are 0 to 5000 and 5000
    // to 9000. This relies on the acts being listed in show order; no acts give no chapters.
    const ShowTimeMs end_ms =
        i + 1 < timeline.acts.size() ? timeline.acts[i + 1].at_ms : timeline.end_ms;
    chapters.push_back({ActName(timeline.acts[i].act), timeline.acts[i].at_ms, end_ms});
  }
  return chapters;
}

std::unique_ptr<Recorder> OpenCast(SafeFile& file, const RecordingSettings& settings,
                                   const ShowTimeline& timeline, OpenVideoEncoder) {
  // std::time gives the real date in seconds, unlike the timeline, whose times are milliseconds of
  // show time.
  return std::make_unique<CastWriter>(
      file, settings.frames_per_second, static_cast<int64_t>(std::time(nullptr)),
      CastColourMode(settings.colour_choice), CastMarkersOf(timeline));
}

std::unique_ptr<Recorder> OpenGif(SafeFile& file, const RecordingSettings& settings,
                                  const ShowTimeline&, OpenVideoEncoder) {
  return std::make_unique<GifWriter>(file, settings.frames_per_second, settings.loop,
                                     settings.shape, settings.crt);
}

std::unique_ptr<Recorder> OpenPng(SafeFile& file, const RecordingSettings& settings,
                                  const ShowTimeline&, OpenVideoEncoder) {
  return std::make_unique<PngWriter>(file, settings.frames_per_second, settings.still_at_ms,
                                     settings.shape, settings.crt);
}

std::unique_ptr<Recorder> OpenVideo(VideoFormat format, SafeFile& file,
                                    const RecordingSettings& settings, const ShowTimeline& timeline,
                                    OpenVideoEncoder open_video) {
  // The codec setting is not looked at here: the caller has already settled it in the format.
  return std::make_unique<VideoWriter>(file, format, settings.frames_per_second, settings.shape,
                                       VideoChaptersOf(timeline), open_video, settings.crt);
}

std::unique_ptr<Recorder> OpenMp4(SafeFile& file, const RecordingSettings& settings,
                                  const ShowTimeline& timeline, OpenVideoEncoder open_video) {
  return OpenVideo(VideoFormat::kMp4, file, settings, timeline, open_video);
}

// The order counts: an empty codec setting stands for a format's first codec, so av1 is the
// default.
constexpr VideoCodec kWebmCodecs[] = {{.name = "av1", .format = VideoFormat::kWebmAv1},
                                      {.name = "vp9", .format = VideoFormat::kWebmVp9}};

std::unique_ptr<Recorder> OpenWebm(SafeFile& file, const RecordingSettings& settings,
                                   const ShowTimeline& timeline, OpenVideoEncoder open_video) {
  const VideoCodec* codec = CodecNamed(kWebmCodecs, settings.codec);
  if (codec == nullptr) throw std::invalid_argument("no such WebM codec: " + settings.codec);
  return OpenVideo(codec->format, file, settings, timeline, open_video);
}

// Extensions are written in lower case with their dot, because the lookup lowers the path's
// extension before comparing. The order of the rows is the order in which the lists name them.
const RecordingFormat kFormats[] = {
    {".cast", "asciinema", RecordingOptions({kColour, kFps}), {}, Streaming::kText, OpenCast},
    {".gif", "", RecordingOptions({kLoop, kAspect, kFps, kCrt}), {}, Streaming::kBinary, OpenGif},
    {".png", "", RecordingOptions({kAt, kAspect, kFps, kCrt}), {}, Streaming::kBinary, OpenPng},
    // A video's container goes back to its header once the video is encoded.
    {".mp4",
     "H.264, 2 x 2 pixels a dot",
     RecordingOptions({kAspect, kFps, kCrt}),
     {},
     Streaming::kNone,
     OpenMp4},
    {".webm", "AV1, or VP9 with --codec vp9", RecordingOptions({kAspect, kFps, kCodec, kCrt}),
     kWebmCodecs, Streaming::kNone, OpenWebm},
};

}  // namespace

std::span<const RecordingFormat> RecordingFormats() {
  return kFormats;
}

// The result points into the static table, so it stays valid and must not be freed; null means no
// format matches. "Show.GIF" finds ".gif", but a file named just ".gif" has no extension by
// std::filesystem's rules and finds nothing.
const RecordingFormat* RecordingFormatOf(std::string_view path) {
  // Only text may go where a terminal may be: a cast's control bytes are
  // written as JSON escapes.
  std::string extension = path == kStandardOutputPath
                              ? std::string(".cast")
                              : std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const RecordingFormat& format : kFormats) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

std::string CodecList(const RecordingFormat& format) {
  std::string list;
  for (std::size_t i = 0; i < format.codecs.size(); ++i) {
    // The joint goes before each name but the first, so two codecs read "av1 or vp9", one stands
    // alone and none give an empty string.
    if (i > 0) list += i + 1 == format.codecs.size() ? " or " : ", ";
    list += format.codecs[i].name;
  }
  return list;
}

std::string RecordingFormatList(std::string_view last_joint, std::optional<RecordingOption> option,
                                FormatNaming naming) {
  // The names are gathered first because the last joint can only be placed once the option has
  // filtered the formats. For kCrt and a last joint of " or " the list is ".gif, .png, .mp4 or
  // .webm". The joint brings its own spaces.
  std::vector<std::string> names;
  for (const RecordingFormat& format : kFormats) {
    if (option && !format.Takes(*option)) continue;
    std::string name = format.extension;
    if (naming == FormatNaming::kExtensionAndKind && *format.kind != '\0') {
      name += std::string(" (") + format.kind + ")";
    }
    names.push_back(std::move(name));
  }
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? std::string(last_joint) : std::string(", ");
    list += names[i];
  }
  return list;
}

}  // namespace zizivi
