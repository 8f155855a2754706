// The video module's one export: the FFmpeg encoder behind plain C functions.

#include "recordings/video_module.h"

#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include "recordings/ffmpeg_video_encoder.h"

namespace zizivi {
namespace {

struct ModuleEncoder {
  FfmpegVideoEncoder encoder;
  RgbImage picture;
  std::string file;
};

void Say(const char* why, char* error, std::size_t error_size) {
  if (error_size == 0) return;
  std::strncpy(error, why, error_size - 1);
  error[error_size - 1] = '\0';
}

// Runs `step`, turning what it throws into false and a line in `error`.
template <typename Step>
bool Guarded(Step step, char* error, std::size_t error_size) {
  try {
    step();
    return true;
  } catch (const std::exception& failure) {
    Say(failure.what(), error, error_size);
  } catch (...) {
    Say("unknown failure", error, error_size);
  }
  return false;
}

void* Open(int format, int frames_per_second, int width_px, int height_px, char* error,
           std::size_t error_size) {
  ModuleEncoder* opened = nullptr;
  Guarded(
      [&] {
        opened = new ModuleEncoder{
            FfmpegVideoEncoder(static_cast<VideoFormat>(format), frames_per_second,
                               {width_px, height_px}),
            RgbImage{width_px, height_px,
                     std::vector<uint8_t>(static_cast<std::size_t>(width_px) * height_px * 3)},
            {}};
      },
      error, error_size);
  return opened;
}

bool AddFrame(void* encoder, const uint8_t* rgb, char* error, std::size_t error_size) {
  auto& e = *static_cast<ModuleEncoder*>(encoder);
  return Guarded(
      [&] {
        std::memcpy(e.picture.rgb.data(), rgb, e.picture.rgb.size());
        e.encoder.AddFrame(e.picture);
      },
      error, error_size);
}

bool RepeatFrame(void* encoder, char* error, std::size_t error_size) {
  auto& e = *static_cast<ModuleEncoder*>(encoder);
  return Guarded([&] { e.encoder.RepeatFrame(); }, error, error_size);
}

bool Finish(void* encoder, const char** file, std::size_t* file_size, char* error,
            std::size_t error_size) {
  auto& e = *static_cast<ModuleEncoder*>(encoder);
  const bool finished = Guarded([&] { e.file = e.encoder.Finish(); }, error, error_size);
  *file = e.file.data();
  *file_size = e.file.size();
  return finished;
}

int Frames(const void* encoder) {
  return static_cast<const ModuleEncoder*>(encoder)->encoder.frames();
}

void Close(void* encoder) {
  delete static_cast<ModuleEncoder*>(encoder);
}

constexpr VideoModuleFunctions kFunctions{Open, AddFrame, RepeatFrame, Finish, Frames, Close};

}  // namespace
}  // namespace zizivi

extern "C" __attribute__((visibility("default"))) const zizivi::VideoModuleFunctions*
zizivi97_video_encoder_functions() {
  return &zizivi::kFunctions;
}

// The loader calls the entry through this type.
static_assert(
    std::is_same_v<decltype(&zizivi97_video_encoder_functions), zizivi::VideoModuleEntry>);

// The loader finds the entry by name; this fails to build if the two differ.
static_assert(std::string_view(zizivi::kVideoModuleEntryName) ==
              "zizivi97_video_encoder_functions");
