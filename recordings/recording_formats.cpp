#include "recordings/recording_formats.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <vector>

#include "recordings/cast_writer.h"
#include "recordings/gif_writer.h"
#include "recordings/png_writer.h"
#include "recordings/record_show.h"
#include "recordings/video_writer.h"

namespace zizivi {

namespace {

using enum RecordingOption;

std::unique_ptr<Recorder> OpenCast(SafeFile& file, const RecordingSettings& settings,
                                   OpenVideoEncoder) {
  return std::make_unique<CastWriter>(file, static_cast<int64_t>(std::time(nullptr)),
                                      CastColourMode(settings.colour_choice));
}

std::unique_ptr<Recorder> OpenGif(SafeFile& file, const RecordingSettings& settings,
                                  OpenVideoEncoder) {
  return std::make_unique<GifWriter>(file, settings.loop, settings.shape);
}

std::unique_ptr<Recorder> OpenPng(SafeFile& file, const RecordingSettings& settings,
                                  OpenVideoEncoder) {
  return std::make_unique<PngWriter>(file, settings.still_at_ms, settings.shape);
}

template <VideoFormat format>
std::unique_ptr<Recorder> OpenVideo(SafeFile& file, const RecordingSettings& settings,
                                    OpenVideoEncoder open_video) {
  return std::make_unique<VideoWriter>(file, format, settings.frames_per_second, settings.shape,
                                       open_video);
}

const RecordingFormat kFormats[] = {
    {".cast", "asciinema", RecordingOptions({kColour, kFps}), true, OpenCast},
    {".gif", "", RecordingOptions({kLoop, kAspect, kFps}), true, OpenGif},
    {".png", "", RecordingOptions({kAt, kAspect, kFps}), true, OpenPng},
    {".mp4", "H.264, 2 x 2 pixels a dot", RecordingOptions({kAspect, kFps}), false,
     OpenVideo<VideoFormat::kMp4>},
    {".webm", "VP9", RecordingOptions({kAspect, kFps}), false, OpenVideo<VideoFormat::kWebm>},
};

}  // namespace

std::span<const RecordingFormat> RecordingFormats() {
  return kFormats;
}

const RecordingFormat* RecordingFormatOf(std::string_view path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const RecordingFormat& format : kFormats) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

std::string RecordingFormatList(std::string_view last_joint, std::optional<RecordingOption> option,
                                FormatNaming naming) {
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
