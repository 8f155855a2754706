#pragma once
// The video encoder lives in a module of its own, loaded only when a video is
// recorded: FFmpeg brings over a hundred libraries, and every show in the
// terminal would otherwise load them at start, in time and memory.

#include <cstddef>
#include <cstdint>

namespace zizivi {

// The module's file and the function it exports.
inline constexpr char kVideoModuleFile[] = "zizivi97-video.so";
inline constexpr char kVideoModuleEntryName[] = "zizivi97_video_encoder_functions";

// Only plain C types cross between the two. Each function that can fail
// returns false and writes why into `error` (a terminated string of at most
// `error_size` bytes in all).
extern "C" {
struct VideoModuleFunctions {
  // A new encoder (format: a VideoFormat's value), or nullptr.
  void* (*open)(int format, int frames_per_second, int width_px, int height_px, char* error,
                std::size_t error_size);
  // Pictures are 3 bytes a pixel, of the size given to open.
  bool (*add_frame)(void* encoder, const uint8_t* rgb, char* error, std::size_t error_size);
  bool (*repeat_frame)(void* encoder, char* error, std::size_t error_size);
  // The complete file, kept by the encoder until it is closed.
  bool (*finish)(void* encoder, const char** file, std::size_t* file_size, char* error,
                 std::size_t error_size);
  int (*frames)(const void* encoder);
  void (*close)(void* encoder);
};
}
using VideoModuleEntry = const VideoModuleFunctions* (*)();
inline constexpr std::size_t kVideoModuleErrorSize = 512;

}  // namespace zizivi
