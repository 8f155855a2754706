/*
 * Encodes video through a module loaded at run time and reached by a table of plain functions. The
 * first request loads it, and later encoders share the table. Each encoder opens its own handle
 * and passes it to the module's calls until its destructor closes it. The module reads and writes
 * the output through callbacks into the caller's VideoFile, and its reported failures become
 * std::runtime_error here.
 */
#include "recordings/video_encoder.h"

#include <stdexcept>

#include "posix/program_module.h"
#include "recordings/video_module.h"

namespace zizivi {

namespace {

// A throw here leaves the caller's static unset, so the next request tries the load again.
const VideoModuleFunctions& LoadVideoModule() {
  std::string error;
  void* module = OpenProgramModule(kVideoModuleFile, ZIZIVI_VIDEO_PACKAGE, error);
  if (module == nullptr) throw std::runtime_error("cannot load the video encoder: " + error);
  const auto entry =
      reinterpret_cast<VideoModuleEntry>(ModuleFunction(module, kVideoModuleEntryName, error));
  if (entry == nullptr) throw std::runtime_error("cannot load the video encoder: " + error);
  return *entry();
}

// The file as the module takes it: plain functions. Nothing may be thrown
// through the module's C code, so a failure is only reported; the file
// keeps why.
VideoModuleFile ModuleFileOf(VideoFile& file) {
  // The file's address comes back to each callback as `f`, since a lambda that captures nothing is
  // what converts to a plain function pointer.
  return {&file,
          [](void* f, int64_t offset, const uint8_t* data, std::size_t size) {
            return static_cast<VideoFile*>(f)->WriteAt(offset, data, size);
          },
          [](void* f, int64_t offset, uint8_t* data, std::size_t size) {
            return static_cast<VideoFile*>(f)->ReadAt(offset, data, size);
          }};
}

// The module's encoder behind the encoder interface.
class ModuleVideoEncoder final : public VideoEncoder {
 public:
  ModuleVideoEncoder(const VideoModuleFunctions& module, const VideoSettings& settings,
                     VideoFile& file)
      : module_(module) {
    // The titles point into `settings` and this array ends with the constructor, so both are sure
    // to last only through `open`.
    std::vector<VideoModuleChapter> chapters;
    for (const VideoChapter& chapter : settings.chapters) {
      chapters.push_back({chapter.title.c_str(), chapter.start_ms, chapter.end_ms});
    }
    // The format crosses as its enum position (kWebmAv1 is 2), so reordering VideoFormat changes
    // what the module is told.
    const VideoModuleSettings given{static_cast<int>(settings.format),
                                    settings.frames_per_second,
                                    settings.picture.width_px,
                                    settings.picture.height_px,
                                    settings.pixel_width,
                                    settings.pixel_height,
                                    chapters.data(),
                                    static_cast<int>(chapters.size())};
    encoder_ = module.open(&given, ModuleFileOf(file), error_, sizeof error_);
    // Throwing from the constructor skips the destructor, so `close` never gets this null handle.
    if (encoder_ == nullptr) throw std::runtime_error(error_);
  }
  ~ModuleVideoEncoder() override { module_.close(encoder_); }
  ModuleVideoEncoder(const ModuleVideoEncoder&) = delete;
  ModuleVideoEncoder& operator=(const ModuleVideoEncoder&) = delete;

  void AddFrame(const RgbImage& picture) override {
    // Only a pointer crosses, without a size: the picture must have the dimensions given at
    // opening.
    Check(module_.add_frame(encoder_, picture.rgb.data(), error_, sizeof error_));
  }
  void RepeatFrame() override { Check(module_.repeat_frame(encoder_, error_, sizeof error_)); }
  void Finish() override { Check(module_.finish(encoder_, error_, sizeof error_)); }
  int frames() const override { return module_.frames(encoder_); }

 private:
  // The module call is Check's argument, so it has finished with `error_` before this reads it.
  void Check(bool done) const {
    if (!done) throw std::runtime_error(error_);
  }

  const VideoModuleFunctions& module_;
  char error_[kVideoModuleErrorSize] = "";
  void* encoder_ = nullptr;
};

}  // namespace

std::unique_ptr<VideoEncoder> OpenVideoEncoderModule(const VideoSettings& settings,
                                                     VideoFile& file) {
  // Loaded once and kept: FFmpeg's libraries may run code at exit.
  static const VideoModuleFunctions& module = LoadVideoModule();
  return std::make_unique<ModuleVideoEncoder>(module, settings, file);
}

}  // namespace zizivi
