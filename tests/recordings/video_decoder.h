#pragma once
// A video file read back with FFmpeg's demuxers and decoders, as a player
// reads it: the stream's codec and timing, every frame's time, and the
// pictures of chosen frames as 720 x 400 RGB.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vga/vga_renderer.h"

namespace zizivi::testing {

struct DecodedVideo {
  std::string codec;         // "h264", "vp9"
  std::string pixel_format;  // "yuv420p", "yuv444p"
  int width_px = 0, height_px = 0;
  double frames_per_second = 0;        // the stream's frame rate
  double duration_s = 0;               // the container's duration
  std::vector<double> frame_times_s;   // every decoded frame, in order
  std::map<int, RgbImage> pictures;    // frame number: its picture at 720 x 400
  std::vector<std::string> top_boxes;  // MP4 only: the top-level boxes in order
  std::string error;                   // empty when the whole file decoded
};

// Decodes every frame of `path`, keeping the pictures of `keep`.
DecodedVideo DecodeVideo(const std::string& path, const std::set<int>& keep);

}  // namespace zizivi::testing
