#pragma once
// A video file read back with FFmpeg's demuxers and decoders, as a player
// reads it: the stream's codec and timing, every frame's time, and the
// pictures of chosen frames as RGB at the size the show was drawn in.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vga/vga_renderer.h"

namespace zizivi::testing {

struct DecodedChapter {
  std::string title;
  double start_s = 0, end_s = 0;
};

struct DecodedVideo {
  std::string codec;         // "h264", "vp9", "av1"
  std::string pixel_format;  // "yuv420p", "yuv444p"
  int width_px = 0, height_px = 0;
  double frames_per_second = 0;           // the stream's frame rate
  double duration_s = 0;                  // the container's duration
  std::vector<double> frame_times_s;      // every decoded frame, in order
  std::vector<double> key_frame_times_s;  // the frames a player can start at
  std::map<int, RgbImage> pictures;       // frame number: its picture
  std::string display_aspect;             // "4:3": how a player shapes the picture
  std::vector<DecodedChapter> chapters;
  std::vector<std::string> top_boxes;  // MP4 only: the top-level boxes in order
  std::string error;                   // empty when the whole file decoded
};

// Decodes every frame of `path`, keeping the pictures of `keep` at
// `width_px` x `height_px` (the encoded size or a whole fraction of it).
DecodedVideo DecodeVideo(const std::string& path, const std::set<int>& keep, int width_px,
                         int height_px);

// The same, showing every frame's picture to `look` instead of keeping any.
using FrameLook = std::function<void(int frame, const RgbImage& picture)>;
DecodedVideo DecodeVideo(const std::string& path, const FrameLook& look, int width_px,
                         int height_px);

// The first frame at or after a time, as `ffmpeg -ss` and thumbnailers
// find it: a seek in the container's index, then decoding forward.
struct SeekedFrame {
  double time_s = -1;  // the frame's own time
  RgbImage picture;
  std::string error;  // empty when a frame was found
};

SeekedFrame SeekLikeFfmpeg(const std::string& path, double at_s, int width_px, int height_px);

// The times of the key frames the container's index lists (Matroska's
// Cues, MP4's sync samples): where a player's seek may land.
std::vector<double> IndexedKeyFrameTimes(const std::string& path);

}  // namespace zizivi::testing
