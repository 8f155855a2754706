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

// The program's file behind the encoder's interface.
class ModuleFile final : public VideoFile {
 public:
  explicit ModuleFile(VideoModuleFile file) : file_(file) {}
  bool WriteAt(int64_t offset, const uint8_t* data, std::size_t size) override {
    return file_.write_at(file_.file, offset, data, size);
  }
  int64_t ReadAt(int64_t offset, uint8_t* data, std::size_t size) override {
    return file_.read_at(file_.file, offset, data, size);
  }

 private:
  // A copy of the caller's struct, but what its pointers lead to stays the caller's and must
  // remain usable as long as the encoder may read or write.
  VideoModuleFile file_;
};

VideoSettings SettingsOf(const VideoModuleSettings& given) {
  VideoSettings settings;
  settings.format = static_cast<VideoFormat>(given.format);
  settings.frames_per_second = given.frames_per_second;
  settings.picture = {given.width_px, given.height_px};
  settings.pixel_width = given.pixel_width;
  settings.pixel_height = given.pixel_height;
  for (int i = 0; i < given.chapter_count; ++i) {
    const VideoModuleChapter& chapter = given.chapters[i];
    settings.chapters.push_back({chapter.title, chapter.start_ms, chapter.end_ms});
  }
  return settings;
}

struct ModuleEncoder {
  ModuleEncoder(const VideoModuleSettings& settings, VideoModuleFile file)
      : file(file),
        encoder(SettingsOf(settings), this->file),
        picture{settings.width_px, settings.height_px,
                std::vector<uint8_t>(static_cast<std::size_t>(settings.width_px) *
                                     static_cast<std::size_t>(settings.height_px) * 3)} {}

  // Declared before `encoder`, whose constructor is handed this member: members are built in this
  // order and destroyed in reverse, so the file is there for the encoder's whole life.
  ModuleFile file;
  FfmpegVideoEncoder encoder;
  // One buffer reused for every frame, three bytes a pixel: 720 x 400 takes 864,000 bytes.
  RgbImage picture;
};

void Say(const char* why, char* error, std::size_t error_size) {
  // With no room even for the terminator, `error_size - 1` would wrap round to a huge count.
  if (error_size == 0) return;
  std::strncpy(error, why, error_size - 1);
  // strncpy adds no terminator when the text fills the space: of 512 bytes, 511 can be text.
  error[error_size - 1] = '\0';
}

// Runs `step`, turning what it throws into false and a line in `error`.
template <typename Step>
bool Guarded(Step step, char* error, std::size_t error_size) {
  // No exception may leave through the plain C functions, so both handlers end here in false. On
  // success `error` is left untouched.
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

void* Open(const VideoModuleSettings* settings, VideoModuleFile file, char* error,
           std::size_t error_size) {
  ModuleEncoder* opened = nullptr;
  // If the constructor throws, `new` frees the memory and `opened` is still null, which is how the
  // caller learns of the failure.
  Guarded([&] { opened = new ModuleEncoder(*settings, file); }, error, error_size);
  return opened;
}

bool AddFrame(void* encoder, const uint8_t* rgb, char* error, std::size_t error_size) {
  auto& e = *static_cast<ModuleEncoder*>(encoder);
  return Guarded(
      [&] {
        // The length comes from the size given to Open, not from the caller, so `rgb` must hold at
        // least that many bytes.
        std::memcpy(e.picture.rgb.data(), rgb, e.picture.rgb.size());
        e.encoder.AddFrame(e.picture);
      },
      error, error_size);
}

bool RepeatFrame(void* encoder, char* error, std::size_t error_size) {
  auto& e = *static_cast<ModuleEncoder*>(encoder);
  return Guarded([&] { e.encoder.RepeatFrame(); }, error, error_size);
}

bool Finish(void* encoder, char* error, std::size_t error_size) {
  auto& e = *static_cast<ModuleEncoder*>(encoder);
  return Guarded([&] { e.encoder.Finish(); }, error, error_size);
}

int Frames(const void* encoder) {
  return static_cast<const ModuleEncoder*>(encoder)->encoder.frames();
}

void Close(void* encoder) {
  // The cast back gives delete the real type, so the members' destructors run; a null pointer does
  // nothing.
  delete static_cast<ModuleEncoder*>(encoder);
}

// Filled by position: RepeatFrame and Finish have the same signature, so swapping them would still
// compile.
constexpr VideoModuleFunctions kFunctions{Open, AddFrame, RepeatFrame, Finish, Frames, Close};

}  // namespace
}  // namespace zizivi

extern "C" __attribute__((visibility("default"))) const zizivi::VideoModuleFunctions*
zizivi97_video_encoder_functions_2() {
  return &zizivi::kFunctions;
}

// The loader calls the entry through this type.
static_assert(
    std::is_same_v<decltype(&zizivi97_video_encoder_functions_2), zizivi::VideoModuleEntry>);

// The loader finds the entry by name; this fails to build if the two differ.
static_assert(std::string_view(zizivi::kVideoModuleEntryName) ==
              "zizivi97_video_encoder_functions_2");
