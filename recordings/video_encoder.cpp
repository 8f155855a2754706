#include "recordings/video_encoder.h"

#include <stdexcept>

#include "posix/program_module.h"
#include "recordings/video_module.h"

namespace zizivi {

namespace {

const VideoModuleFunctions& LoadVideoModule() {
  std::string error;
  void* module = OpenProgramModule(kVideoModuleFile, error);
  if (module == nullptr) throw std::runtime_error("cannot load the video encoder: " + error);
  const auto entry =
      reinterpret_cast<VideoModuleEntry>(ModuleFunction(module, kVideoModuleEntryName, error));
  if (entry == nullptr) throw std::runtime_error("cannot load the video encoder: " + error);
  return *entry();
}

// The module's encoder behind the encoder interface.
class ModuleVideoEncoder final : public VideoEncoder {
 public:
  ModuleVideoEncoder(const VideoModuleFunctions& module, VideoFormat format, int frames_per_second,
                     PictureSize picture)
      : module_(module),
        encoder_(module.open(static_cast<int>(format), frames_per_second, picture.width_px,
                             picture.height_px, error_, sizeof error_)) {
    if (encoder_ == nullptr) throw std::runtime_error(error_);
  }
  ~ModuleVideoEncoder() override { module_.close(encoder_); }
  ModuleVideoEncoder(const ModuleVideoEncoder&) = delete;
  ModuleVideoEncoder& operator=(const ModuleVideoEncoder&) = delete;

  void AddFrame(const RgbImage& picture) override {
    Check(module_.add_frame(encoder_, picture.rgb.data(), error_, sizeof error_));
  }
  void RepeatFrame() override { Check(module_.repeat_frame(encoder_, error_, sizeof error_)); }
  std::string Finish() override {
    const char* file = nullptr;
    std::size_t file_size = 0;
    Check(module_.finish(encoder_, &file, &file_size, error_, sizeof error_));
    return std::string(file, file_size);
  }
  int frames() const override { return module_.frames(encoder_); }

 private:
  void Check(bool done) const {
    if (!done) throw std::runtime_error(error_);
  }

  const VideoModuleFunctions& module_;
  char error_[kVideoModuleErrorSize] = "";
  void* encoder_;
};

}  // namespace

std::unique_ptr<VideoEncoder> OpenVideoEncoderModule(VideoFormat format, int frames_per_second,
                                                     PictureSize picture) {
  // Loaded once and kept: FFmpeg's libraries may run code at exit.
  static const VideoModuleFunctions& module = LoadVideoModule();
  return std::make_unique<ModuleVideoEncoder>(module, format, frames_per_second, picture);
}

}  // namespace zizivi
