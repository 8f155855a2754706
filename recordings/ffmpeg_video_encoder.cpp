#include "recordings/ffmpeg_video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace zizivi {

namespace {

constexpr int kIoBufferBytes = 64 * 1024;

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

void Check(int result, std::string_view step) {
  if (result < 0) throw std::runtime_error(std::string(step) + ": " + ErrorText(result));
}

// A file in memory that the muxer writes, seeks in and, to move the MP4
// index to the front, reads back through a second handle.
class MemoryFile {
 public:
  AVIOContext* OpenWriter() { return Open(/*writable=*/true); }
  AVIOContext* OpenReader() { return Open(/*writable=*/false); }
  static void Close(AVIOContext*& io) {
    if (io == nullptr) return;
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
  std::string& bytes() { return bytes_; }

 private:
  struct Handle {
    MemoryFile* file;
    int64_t position = 0;
  };

  AVIOContext* Open(bool writable) {
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    if (buffer == nullptr) throw std::bad_alloc();
    handles_.push_back(std::make_unique<Handle>(Handle{this}));
    AVIOContext* io =
        avio_alloc_context(buffer, kIoBufferBytes, writable ? 1 : 0, handles_.back().get(),
                           writable ? nullptr : &Read, writable ? &Write : nullptr, &Seek);
    if (io == nullptr) {
      av_free(buffer);
      throw std::bad_alloc();
    }
    return io;
  }

  static int Write(void* opaque, uint8_t* data, int size) {
    auto& handle = *static_cast<Handle*>(opaque);
    std::string& bytes = handle.file->bytes_;
    const auto end = static_cast<std::size_t>(handle.position) + static_cast<std::size_t>(size);
    if (end > bytes.size()) bytes.resize(end);
    std::memcpy(bytes.data() + handle.position, data, static_cast<std::size_t>(size));
    handle.position += size;
    return size;
  }

  static int Read(void* opaque, uint8_t* data, int size) {
    auto& handle = *static_cast<Handle*>(opaque);
    const std::string& bytes = handle.file->bytes_;
    const int64_t left = static_cast<int64_t>(bytes.size()) - handle.position;
    if (left <= 0) return AVERROR_EOF;
    const int count = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(data, bytes.data() + handle.position, static_cast<std::size_t>(count));
    handle.position += count;
    return count;
  }

  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto& handle = *static_cast<Handle*>(opaque);
    const auto size = static_cast<int64_t>(handle.file->bytes_.size());
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE:
        return size;
      case SEEK_SET:
        break;
      case SEEK_CUR:
        offset += handle.position;
        break;
      case SEEK_END:
        offset += size;
        break;
      default:
        return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    handle.position = offset;
    return offset;
  }

  std::string bytes_;
  std::vector<std::unique_ptr<Handle>> handles_;
};

struct FormatChoice {
  const char* muxer;
  const char* encoder;
  AVPixelFormat pixels;
  // Encoder options, chosen for pictures of flat colour cells that mostly
  // stand still: see the README's table of sizes and speeds.
  std::vector<std::pair<const char*, const char*>> options;
  const char* muxer_options;
};

// The fastest settings that keep every cell within a few colour levels and
// the default show small; measured in the README. x264's fastest preset
// with its arithmetic coder, B-frames and 8 x 8 transforms back on is as
// small as its slower presets here, where pictures hold still or change
// only colour. VP9's real-time mode is the only one fast enough; tuned for
// screen content it keeps thin strokes.
FormatChoice ChoiceFor(VideoFormat format) {
  if (format == VideoFormat::kMp4) {
    return {"mp4",
            "libx264",
            AV_PIX_FMT_YUV420P,
            {{"preset", "ultrafast"},
             {"x264-params", "cabac=1:bframes=3:8x8dct=1"},
             {"crf", "18"},
             {"profile", "high"}},
            "movflags=+faststart"};
  }
  return {"webm",
          "libvpx-vp9",
          AV_PIX_FMT_YUV444P,
          {{"deadline", "realtime"},
           {"cpu-used", "7"},
           {"crf", "27"},
           {"b", "0"},
           // Its loop filter otherwise smooths away strokes two dots thick.
           {"tune-content", "screen"},
           {"sharpness", "7"}},
          ""};
}

}  // namespace

struct FfmpegVideoEncoder::Ffmpeg {
  ~Ffmpeg() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format != nullptr) {
      format->pb = nullptr;  // ours, closed below
      avformat_free_context(format);
    }
    MemoryFile::Close(writer);
  }

  // The muxer opens the file again to read it back when it moves the index.
  static int OpenAgain(AVFormatContext* context, AVIOContext** io, const char*, int flags,
                       AVDictionary**) {
    if (flags & AVIO_FLAG_WRITE) return AVERROR(EPERM);
    auto* self = static_cast<Ffmpeg*>(context->opaque);
    *io = self->file.OpenReader();
    return 0;
  }
  static int CloseAgain(AVFormatContext*, AVIOContext* io) {
    MemoryFile::Close(io);
    return 0;
  }

  MemoryFile file;
  AVIOContext* writer = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
};

FfmpegVideoEncoder::FfmpegVideoEncoder(VideoFormat format, int frames_per_second,
                                       PictureSize picture)
    : ffmpeg_(std::make_unique<Ffmpeg>()) {
  // Failures come back as errors and are reported in one line of our own.
  av_log_set_level(AV_LOG_QUIET);
  Ffmpeg& f = *ffmpeg_;
  const FormatChoice choice = ChoiceFor(format);
  const PictureSize size = EncodedSize(format, picture);

  Check(avformat_alloc_output_context2(&f.format, nullptr, choice.muxer, nullptr), "container");
  f.writer = f.file.OpenWriter();
  f.format->pb = f.writer;
  f.format->opaque = &f;
  f.format->io_open = &Ffmpeg::OpenAgain;
  f.format->io_close2 = &Ffmpeg::CloseAgain;

  const AVCodec* codec = avcodec_find_encoder_by_name(choice.encoder);
  if (codec == nullptr) {
    throw std::runtime_error(std::string("this FFmpeg has no ") + choice.encoder + " encoder");
  }
  f.codec = avcodec_alloc_context3(codec);
  if (f.codec == nullptr) throw std::bad_alloc();
  f.codec->width = size.width_px;
  f.codec->height = size.height_px;
  f.codec->pix_fmt = choice.pixels;
  f.codec->time_base = {1, frames_per_second};
  f.codec->framerate = {frames_per_second, 1};
  f.codec->gop_size = 10 * frames_per_second;  // seekable every 10 s
  f.codec->thread_count = 1;                   // the same file on every machine
  // Studio-range BT.709, as players expect of pictures this size.
  f.codec->color_range = AVCOL_RANGE_MPEG;
  f.codec->colorspace = AVCOL_SPC_BT709;
  f.codec->color_primaries = AVCOL_PRI_BT709;
  f.codec->color_trc = AVCOL_TRC_BT709;
  if (f.format->oformat->flags & AVFMT_GLOBALHEADER) {
    f.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  AVDictionary* options = nullptr;
  for (const auto& [name, value] : choice.options) av_dict_set(&options, name, value, 0);
  const int opened = avcodec_open2(f.codec, codec, &options);
  av_dict_free(&options);
  Check(opened, std::string(choice.encoder) + " encoder");

  f.stream = avformat_new_stream(f.format, nullptr);
  if (f.stream == nullptr) throw std::bad_alloc();
  f.stream->time_base = f.codec->time_base;
  f.stream->avg_frame_rate = f.codec->framerate;
  Check(avcodec_parameters_from_context(f.stream->codecpar, f.codec), "stream parameters");
  AVDictionary* muxer_options = nullptr;
  av_dict_parse_string(&muxer_options, choice.muxer_options, "=", ":", 0);
  const int written = avformat_write_header(f.format, &muxer_options);
  av_dict_free(&muxer_options);
  Check(written, "container header");

  f.frame = av_frame_alloc();
  f.packet = av_packet_alloc();
  if (f.frame == nullptr || f.packet == nullptr) throw std::bad_alloc();
  f.frame->format = choice.pixels;
  f.frame->width = size.width_px;
  f.frame->height = size.height_px;
  f.frame->color_range = f.codec->color_range;
  f.frame->colorspace = f.codec->colorspace;
  Check(av_frame_get_buffer(f.frame, 0), "frame buffer");

  // Nearest-neighbour: a dot is copied, never blended with its neighbours.
  f.scaler = sws_getContext(picture.width_px, picture.height_px, AV_PIX_FMT_RGB24, size.width_px,
                            size.height_px, choice.pixels, SWS_POINT | SWS_ACCURATE_RND, nullptr,
                            nullptr, nullptr);
  if (f.scaler == nullptr)
    throw std::runtime_error("no colour conversion to " +
                             std::string(av_get_pix_fmt_name(choice.pixels)));
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  sws_setColorspaceDetails(f.scaler, bt709, /*srcRange full=*/1, bt709, /*dstRange full=*/0, 0,
                           1 << 16, 1 << 16);
}

FfmpegVideoEncoder::~FfmpegVideoEncoder() = default;

void FfmpegVideoEncoder::AddFrame(const RgbImage& picture) {
  Ffmpeg& f = *ffmpeg_;
  // The encoder may still hold the last frame's pixels.
  Check(av_frame_make_writable(f.frame), "frame buffer");
  const uint8_t* source[1] = {picture.rgb.data()};
  const int source_stride[1] = {picture.width_px * 3};
  sws_scale(f.scaler, source, source_stride, 0, picture.height_px, f.frame->data,
            f.frame->linesize);
  SendFrame(/*end_of_stream=*/false);
}

void FfmpegVideoEncoder::RepeatFrame() {
  if (frames_ == 0) throw std::logic_error("a repeated frame before the first one");
  SendFrame(/*end_of_stream=*/false);
}

std::string FfmpegVideoEncoder::Finish() {
  Ffmpeg& f = *ffmpeg_;
  SendFrame(/*end_of_stream=*/true);
  Check(av_write_trailer(f.format), "container index");
  avio_flush(f.writer);
  return std::move(f.file.bytes());
}

void FfmpegVideoEncoder::SendFrame(bool end_of_stream) {
  Ffmpeg& f = *ffmpeg_;
  if (end_of_stream) {
    Check(avcodec_send_frame(f.codec, nullptr), "end of stream");
  } else {
    f.frame->pts = frames_++;
    Check(avcodec_send_frame(f.codec, f.frame), "encoder");
  }
  for (;;) {
    const int received = avcodec_receive_packet(f.codec, f.packet);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
    Check(received, "encoder");
    if (f.packet->duration == 0) f.packet->duration = 1;  // the last frame lasts its tick too
    av_packet_rescale_ts(f.packet, f.codec->time_base, f.stream->time_base);
    f.packet->stream_index = f.stream->index;
    Check(av_interleaved_write_frame(f.format, f.packet), "container");
  }
}

std::unique_ptr<VideoEncoder> OpenFfmpegVideoEncoder(VideoFormat format, int frames_per_second,
                                                     PictureSize picture) {
  return std::make_unique<FfmpegVideoEncoder>(format, frames_per_second, picture);
}

}  // namespace zizivi
