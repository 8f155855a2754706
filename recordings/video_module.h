#pragma once
// The video encoder lives in a module of its own, loaded only when a video is
// recorded: FFmpeg brings over a hundred libraries, and every show in the
// terminal would otherwise load them at start, in time and memory.

#include <cstddef>
#include <cstdint>

namespace zizivi {

// The module's file and the function it exports.
inline constexpr char kVideoModuleFile[] = "zizivi97-video";
// Numbered: a module built for another interface is refused when loaded.
inline constexpr char kVideoModuleEntryName[] = "zizivi97_video_encoder_functions_2";

// Only plain C types cross between the two. Each function that can fail
// returns false and writes why into `error` (a terminated string of at most
// `error_size` bytes in all).
extern "C" {
struct VideoModuleChapter {
  const char* title;
  int64_t start_ms, end_ms;
};

struct VideoModuleSettings {
  int format;  // a VideoFormat's value
  int frames_per_second;
  int width_px, height_px;
  int pixel_width, pixel_height;
  const VideoModuleChapter* chapters;
  int chapter_count;
};

// The file the encoder writes, as VideoFile (video_encoder.h) has it.
struct VideoModuleFile {
  void* file;
  bool (*write_at)(void* file, int64_t offset, const uint8_t* data, std::size_t size);
  int64_t (*read_at)(void* file, int64_t offset, uint8_t* data, std::size_t size);
};

struct VideoModuleFunctions {
  // A new encoder, or nullptr.
  void* (*open)(const VideoModuleSettings* settings, VideoModuleFile file, char* error,
                std::size_t error_size);
  // Pictures are 3 bytes a pixel, of the size given to open.
  bool (*add_frame)(void* encoder, const uint8_t* rgb, char* error, std::size_t error_size);
  bool (*repeat_frame)(void* encoder, char* error, std::size_t error_size);
  bool (*finish)(void* encoder, char* error, std::size_t error_size);
  int (*frames)(const void* encoder);
  void (*close)(void* encoder);
};
}
using VideoModuleEntry = const VideoModuleFunctions* (*)();
inline constexpr std::size_t kVideoModuleErrorSize = 512;

}  // namespace zizivi
