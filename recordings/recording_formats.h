#pragma once
// The formats the show can be recorded in, one row each: how a file name
// asks for it, its writer, which options it takes and how the console
// feeds it. The command line, its help and its messages and the recording
// itself all read this table, so a new format is a row and a writer.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "recordings/safe_file.h"
#include "recordings/video_encoder.h"
#include "show/show.h"

namespace zizivi {

class Recorder;
struct RecordingSettings;

// When each act of the recorded show begins, in order, and when it ends.
struct ShowTimeline {
  struct ActStart {
    Act act;
    ShowTimeMs at_ms;
  };
  std::vector<ActStart> acts;
  ShowTimeMs end_ms = 0;
};

// The options beyond the file name that only some formats take.
enum class RecordingOption : unsigned {
  kAt = 1u << 0,      // the still's show time
  kLoop = 1u << 1,    // playing forever
  kAspect = 1u << 2,  // the monitor's shape
  kColour = 1u << 3,  // the colours a terminal is sent
  kFps = 1u << 4,     // the frames a second
  kCodec = 1u << 5,   // the video codec, of those the format has
  kCrt = 1u << 6,     // the monitor's glass
};

constexpr unsigned RecordingOptions(std::initializer_list<RecordingOption> options) {
  unsigned bits = 0;
  for (const RecordingOption option : options) bits |= static_cast<unsigned>(option);
  return bits;
}

// A codec a format may be written in: its name for --codec, and the video
// it makes.
struct VideoCodec {
  const char* name;
  VideoFormat format;
};

// The codec of `codecs` named `name`, the first (the default) for an empty
// name, or none.
inline const VideoCodec* CodecNamed(std::span<const VideoCodec> codecs, std::string_view name) {
  if (name.empty()) return codecs.empty() ? nullptr : &codecs.front();
  for (const VideoCodec& codec : codecs) {
    if (name == codec.name) return &codec;
  }
  return nullptr;
}

struct RecordingFormat {
  const char* extension;  // ".gif": the names that end so, in any case
  const char* kind;       // said beside the extension in the help ("H.264"), or ""
  unsigned options;       // the RecordingOptions it takes
  // With kCodec: the codecs it may be written in, the default first.
  std::span<const VideoCodec> codecs;
  // Whether its writer goes front to back, so a pipe or a terminal may take
  // it as standard output does.
  Streaming streaming;
  // Its writer, writing into `file` the show that runs as `timeline` says;
  // videos are encoded by `open_video`'s encoders. The writer says how it
  // wants frames paced.
  std::unique_ptr<Recorder> (*open)(SafeFile& file, const RecordingSettings& settings,
                                    const ShowTimeline& timeline, OpenVideoEncoder open_video);

  bool Takes(RecordingOption option) const {
    return (options & static_cast<unsigned>(option)) != 0;
  }
};

std::span<const RecordingFormat> RecordingFormats();

// The format a file name asks for by its ending, in any case; none when the
// ending is not one of ours.
const RecordingFormat* RecordingFormatOf(std::string_view path);

enum class FormatNaming { kExtension, kExtensionAndKind };

// The formats that take `option` (every format without one), as a list for
// a sentence: ".gif, .png and .webm" with `last_joint` " and ".
// "av1 or vp9": the format's codecs for a sentence.
std::string CodecList(const RecordingFormat& format);

std::string RecordingFormatList(std::string_view last_joint,
                                std::optional<RecordingOption> option = std::nullopt,
                                FormatNaming naming = FormatNaming::kExtension);

}  // namespace zizivi
