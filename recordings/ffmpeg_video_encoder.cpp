#include "recordings/ffmpeg_video_encoder.h"

#include <sched.h>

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
#include <thread>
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

// The muxer's view of the video file: a handle that writes and seeks, and,
// to move the MP4 index to the front, a second one that reads it back.
class FileHandles {
 public:
  explicit FileHandles(VideoFile& file) : file_(file) {}
  AVIOContext* OpenWriter() { return Open(/*writable=*/true); }
  AVIOContext* OpenReader() { return Open(/*writable=*/false); }
  VideoFile& file() { return file_; }
  static void Close(AVIOContext*& io) {
    if (io == nullptr) return;
    av_freep(&io->buffer);
    avio_context_free(&io);
  }

 private:
  struct Handle {
    FileHandles* files;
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
    FileHandles& files = *handle.files;
    if (!files.file_.WriteAt(handle.position, data, static_cast<std::size_t>(size))) {
      return AVERROR(EIO);
    }
    handle.position += size;
    files.size_ = std::max(files.size_, handle.position);
    return size;
  }

  static int Read(void* opaque, uint8_t* data, int size) {
    auto& handle = *static_cast<Handle*>(opaque);
    const int64_t count =
        handle.files->file_.ReadAt(handle.position, data, static_cast<std::size_t>(size));
    if (count < 0) return AVERROR(EIO);
    if (count == 0) return AVERROR_EOF;
    handle.position += count;
    return static_cast<int>(count);
  }

  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto& handle = *static_cast<Handle*>(opaque);
    const int64_t size = handle.files->size_;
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

  VideoFile& file_;
  int64_t size_ = 0;  // the end of what was written
  std::vector<std::unique_ptr<Handle>> handles_;
};

struct FormatChoice {
  const char* muxer;
  const char* encoder;
  AVPixelFormat pixels;
  // A key frame at each act's start, so a chapter jump shows a whole
  // picture. Without, none is placed in the last act either.
  bool key_frame_each_act;
  // The most seconds from one key frame to the next. A seek decodes from
  // the key frame before, and the WebM index lists only key frames: mpv
  // throws away an index of three entries or fewer.
  int key_frame_every_s;
  // The most threads that make the same stream as one: libaom's rows and
  // tiles and libvpx's tiles are coded alike on any number, but x264's
  // frame threads change what it decides.
  int most_threads;
  // Encoder options, chosen for pictures of flat colour cells that mostly
  // stand still: docs/recording.md gives the sizes and speeds they make.
  std::vector<std::pair<const char*, const char*>> options;
  const char* muxer_options;
  // The muxer rounds a display size of non-square pixels (Matroska keeps
  // whole numbers of them), so the exact one is written over it at the end.
  bool display_size_written_over = false;
};

// The settings that keep every cell within a few colour levels, measured in
// in docs/recording.md. x264's fastest preset with its arithmetic coder, B-frames and
// 8 x 8 transforms back on is as small as its slower presets here, where
// pictures hold still or change only colour.
//
// libaom finds the picture's few colours and repeated glyphs with its
// screen-content tools (palette mode, intra block copy). Real-time mode at
// speed 6 is the quickest that keeps every block: from speed 7 it skips
// blocks whose luma hardly changed and leaves magenta ones tens of levels
// stale. Tools that find nothing in flat cells are off, which makes it a
// quarter quicker. At a higher CRF the ripple's small steps of colour drift
// past three levels. Its tiles and rows let it use four cores.
//
// VP9's real-time mode, tuned for screen content, keeps thin strokes.
FormatChoice ChoiceFor(VideoFormat format) {
  switch (format) {
    case VideoFormat::kMp4:
      return {.muxer = "mp4",
              .encoder = "libx264",
              .pixels = AV_PIX_FMT_YUV420P,
              .key_frame_each_act = true,
              // Its index lists every frame, and its key frames are large.
              .key_frame_every_s = 10,
              .most_threads = 1,
              .options = {{"preset", "ultrafast"},
                          // forced-idr: an act's key frame is one a player can start at
                          {"x264-params", "cabac=1:bframes=3:8x8dct=1:forced-idr=1"},
                          {"crf", "18"},
                          {"profile", "high"}},
              .muxer_options = "movflags=+faststart"};
    case VideoFormat::kWebmAv1:
      return {.muxer = "webm",
              .encoder = "libaom-av1",
              .pixels = AV_PIX_FMT_YUV444P,
              .key_frame_each_act = true,
              .key_frame_every_s = 2,
              .most_threads = 4,  // a tile each
              .options = {{"usage", "realtime"},
                          {"cpu-used", "6"},
                          {"crf", "22"},
                          {"b", "0"},
                          {"row-mt", "1"},
                          {"tiles", "2x2"},
                          {"enable-tx64", "0"},
                          {"enable-global-motion", "0"},
                          {"enable-obmc", "0"},
                          {"enable-restoration", "0"},
                          {"aom-params",
                           "tune-content=screen:coeff-cost-upd-freq=3:mode-cost-upd-freq=3:"
                           "mv-cost-upd-freq=3"}},
              .muxer_options = "",
              .display_size_written_over = true};
    case VideoFormat::kWebmVp9:
      return {.muxer = "webm",
              .encoder = "libvpx-vp9",
              .pixels = AV_PIX_FMT_YUV444P,
              // Its real-time key frames come out coarse, and the credits held
              // after one stayed seven levels off.
              .key_frame_each_act = false,
              .key_frame_every_s = 2,
              .most_threads = 2,  // a tile column each: 720 dots have room for two
              .options = {{"deadline", "realtime"},
                          {"cpu-used", "7"},
                          {"crf", "27"},
                          {"b", "0"},
                          // Its loop filter otherwise smooths away strokes two dots thick.
                          {"tune-content", "screen"},
                          {"sharpness", "7"}},
              .muxer_options = "",
              .display_size_written_over = true};
  }
  throw std::logic_error("no such video format");
}

// The cores this process may run on (taskset narrows them).
int UsableCores() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return CPU_COUNT(&cores);
  return static_cast<int>(std::thread::hardware_concurrency());
}

// As many threads as asked for or, by default, as there are cores, up to
// the most that make the same stream as one.
int ThreadsFor(const FormatChoice& choice, int asked) {
  return std::clamp(asked > 0 ? asked : UsableCores(), 1, choice.most_threads);
}

// The chapters as the muxer takes them, in milliseconds.
void AddChapters(AVFormatContext& format, const std::vector<VideoChapter>& chapters) {
  for (const VideoChapter& chapter : chapters) {
    auto* added = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (added == nullptr) throw std::bad_alloc();
    added->id = static_cast<int64_t>(format.nb_chapters) + 1;
    added->time_base = {1, 1000};
    added->start = chapter.start_ms;
    added->end = chapter.end_ms;
    av_dict_set(&added->metadata, "title", chapter.title.c_str(), 0);
    // Owned by the context from here: avformat_free_context frees them.
    auto* grown = static_cast<AVChapter**>(
        av_realloc_array(format.chapters, format.nb_chapters + 1, sizeof(AVChapter*)));
    if (grown == nullptr) {
      av_dict_free(&added->metadata);
      av_free(added);
      throw std::bad_alloc();
    }
    format.chapters = grown;
    format.chapters[format.nb_chapters++] = added;
  }
}

// An unsigned EBML element as Matroska writes it: its ID, its length as one
// byte with the marker bit, and the value in as few bytes as it needs.
std::string EbmlUnsigned(uint16_t id, uint64_t value) {
  std::string bytes;
  for (uint64_t rest = value; rest != 0 || bytes.empty(); rest >>= 8) {
    bytes.insert(bytes.begin(), static_cast<char>(rest & 0xFF));
  }
  return std::string{static_cast<char>(id >> 8), static_cast<char>(id & 0xFF),
                     static_cast<char>(0x80 | bytes.size())} +
         bytes;
}

// A WebM track's display size is in whole pixels, and FFmpeg's muxer keeps
// the height and rounds the width (533 x 400 for 720 x 400 at 20:27, not
// quite 4:3): the exact size is written over it, the width kept and the
// height stretched (720 x 540), in bytes of the same lengths.
void SetExactDisplaySize(VideoFile& file, PictureSize size, AVRational pixel) {
  const auto rounded_width = static_cast<uint64_t>(av_rescale(size.width_px, pixel.num, pixel.den));
  const int64_t stretched = int64_t{size.height_px} * pixel.den;
  if (stretched % pixel.num != 0) return;  // no exact size in whole pixels
  constexpr uint16_t kDisplayWidthId = 0x54B0;
  constexpr uint16_t kDisplayHeightId = 0x54BA;
  const std::string old_width = EbmlUnsigned(kDisplayWidthId, rounded_width);
  const std::string old_height =
      EbmlUnsigned(kDisplayHeightId, static_cast<uint64_t>(size.height_px));
  const std::string new_width = EbmlUnsigned(kDisplayWidthId, static_cast<uint64_t>(size.width_px));
  const std::string new_height =
      EbmlUnsigned(kDisplayHeightId, static_cast<uint64_t>(stretched / pixel.num));
  // The track header comes within the first few hundred bytes.
  std::string head(4096, '\0');
  const int64_t read = file.ReadAt(0, reinterpret_cast<uint8_t*>(head.data()), head.size());
  if (read < 0) throw std::runtime_error("container: cannot read the track header back");
  head.resize(static_cast<std::size_t>(read));
  const std::size_t width_at = head.find(old_width);
  const std::size_t height_at = head.find(old_height, width_at);
  if (width_at == std::string::npos || height_at == std::string::npos ||
      old_width.size() != new_width.size() || old_height.size() != new_height.size()) {
    throw std::runtime_error("container: no display size to make exact");
  }
  const auto write = [&](std::size_t at, const std::string& bytes) {
    if (!file.WriteAt(static_cast<int64_t>(at), reinterpret_cast<const uint8_t*>(bytes.data()),
                      bytes.size())) {
      throw std::runtime_error("container: cannot write the display size");
    }
  };
  write(width_at, new_width);
  write(height_at, new_height);
}

// Each act begins on a key frame, so a chapter jump shows a whole picture,
// and key frames come by time, in ticks: the encoders count frames, which
// in the AV1 WebM come only on a change.
KeyFrameTicks KeyFrameTicksFor(const FormatChoice& choice, const VideoSettings& settings) {
  const int fps = settings.frames_per_second;
  // The first tick at or after a show time.
  const auto tick_at = [&](ShowTimeMs at_ms) { return (at_ms * fps + 999) / 1000; };
  std::vector<int64_t> act_ticks;
  int64_t timed_end_tick = INT64_MAX;
  if (choice.key_frame_each_act) {
    for (const VideoChapter& chapter : settings.chapters) {
      act_ticks.push_back(tick_at(chapter.start_ms));
    }
  } else if (!settings.chapters.empty()) {
    // The last act, the credits, holds still: the coarse key frame would
    // stay on it.
    timed_end_tick = tick_at(settings.chapters.back().start_ms);
  }
  return {int64_t{choice.key_frame_every_s} * fps, std::move(act_ticks), timed_end_tick};
}

// Options the library did not take are a mistake here, not a choice.
void CheckAllTaken(AVDictionary* left, std::string_view what) {
  if (const AVDictionaryEntry* entry = av_dict_get(left, "", nullptr, AV_DICT_IGNORE_SUFFIX)) {
    throw std::runtime_error(std::string(what) + " has no option " + entry->key);
  }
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
    FileHandles::Close(writer);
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
    FileHandles::Close(io);
    return 0;
  }

  explicit Ffmpeg(VideoFile& video_file) : file(video_file) {}

  FileHandles file;
  AVIOContext* writer = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
};

FfmpegVideoEncoder::FfmpegVideoEncoder(const VideoSettings& settings, VideoFile& file)
    : ffmpeg_(std::make_unique<Ffmpeg>(file)), timing_(FrameTimingOf(settings.format)) {
  // Failures come back as errors and are reported in one line of our own.
  av_log_set_level(AV_LOG_QUIET);
  Ffmpeg& f = *ffmpeg_;
  const FormatChoice choice = ChoiceFor(settings.format);
  display_size_written_over_ = choice.display_size_written_over;
  const PictureSize picture = settings.picture;
  const PictureSize size = EncodedSize(settings.format, picture);
  const int frames_per_second = settings.frames_per_second;

  Check(avformat_alloc_output_context2(&f.format, nullptr, choice.muxer, nullptr), "container");
  // No random identifiers or version strings: the same show makes the same
  // file, byte for byte.
  f.format->flags |= AVFMT_FLAG_BITEXACT;
  f.writer = f.file.OpenWriter();
  f.format->pb = f.writer;
  f.format->opaque = &f;
  f.format->io_open = &Ffmpeg::OpenAgain;
  f.format->io_close2 = &Ffmpeg::CloseAgain;
  // Before the header: the MP4 muxer sets up its chapter track there.
  AddChapters(*f.format, settings.chapters);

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
  held_frame_every_ticks_ = int64_t{kHeldFrameEveryS} * frames_per_second;
  // Every key frame is one of key_frames_: the encoders' own would fall by
  // their count of frames. (x264 takes this as no limit.)
  f.codec->gop_size = 1 << 30;
  f.codec->thread_count = ThreadsFor(choice, settings.threads);
  // Studio-range BT.709, as players expect of pictures this size.
  f.codec->color_range = AVCOL_RANGE_MPEG;
  f.codec->colorspace = AVCOL_SPC_BT709;
  f.codec->color_primaries = AVCOL_PRI_BT709;
  f.codec->color_trc = AVCOL_TRC_BT709;
  f.codec->sample_aspect_ratio = {settings.pixel_width, settings.pixel_height};
  if (f.format->oformat->flags & AVFMT_GLOBALHEADER) {
    f.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  AVDictionary* options = nullptr;
  for (const auto& [name, value] : choice.options) av_dict_set(&options, name, value, 0);
  const int opened = avcodec_open2(f.codec, codec, &options);
  const std::string encoder_name = std::string(choice.encoder) + " encoder";
  try {
    Check(opened, encoder_name);
    CheckAllTaken(options, encoder_name);
  } catch (...) {
    av_dict_free(&options);
    throw;
  }
  av_dict_free(&options);

  f.stream = avformat_new_stream(f.format, nullptr);
  if (f.stream == nullptr) throw std::bad_alloc();
  f.stream->time_base = f.codec->time_base;
  f.stream->avg_frame_rate = f.codec->framerate;
  f.stream->sample_aspect_ratio = f.codec->sample_aspect_ratio;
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

  key_frames_ = KeyFrameTicksFor(choice, settings);
}

FfmpegVideoEncoder::~FfmpegVideoEncoder() = default;

void FfmpegVideoEncoder::AddFrame(const RgbImage& picture) {
  Ffmpeg& f = *ffmpeg_;
  // The held picture's last tick gets a frame of its own, from the buffer
  // that still holds it: a tool that shows the first frame at or after a
  // time (ffmpeg -ss, a thumbnailer) then shows the held picture up to the
  // change, not the change.
  if (repeat_unsent_) SendFrameAt(ticks_ - 1);
  // The encoder may still hold the last frame's pixels.
  Check(av_frame_make_writable(f.frame), "frame buffer");
  const uint8_t* source[1] = {picture.rgb.data()};
  const int source_stride[1] = {picture.width_px * 3};
  sws_scale(f.scaler, source, source_stride, 0, picture.height_px, f.frame->data,
            f.frame->linesize);
  SendFrameAt(ticks_++);
}

void FfmpegVideoEncoder::RepeatFrame() {
  if (frames_ == 0) throw std::logic_error("a repeated frame before the first one");
  if (timing_ == FrameTiming::kOnChange && ticks_ - last_frame_tick_ < held_frame_every_ticks_) {
    ++ticks_;
    repeat_unsent_ = true;
    return;
  }
  SendFrameAt(ticks_++);
}

void FfmpegVideoEncoder::Finish() {
  Ffmpeg& f = *ffmpeg_;
  // The last picture is held to the last tick, so the video lasts as long.
  if (repeat_unsent_) SendFrameAt(ticks_ - 1);
  SendEndOfStream();
  Check(av_write_trailer(f.format), "container index");
  avio_flush(f.writer);
  Check(f.writer->error, "container");
  const AVRational pixel = f.codec->sample_aspect_ratio;
  if (display_size_written_over_ && pixel.num != pixel.den) {
    SetExactDisplaySize(f.file.file(), {f.codec->width, f.codec->height}, pixel);
  }
}

void FfmpegVideoEncoder::SendFrameAt(int64_t tick) {
  Ffmpeg& f = *ffmpeg_;
  f.frame->pts = tick;
  f.frame->pict_type = key_frames_.IsKeyFrame(tick) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  Check(avcodec_send_frame(f.codec, f.frame), "encoder");
  ++frames_;
  last_frame_tick_ = tick;
  repeat_unsent_ = false;
  WritePackets();
}

bool KeyFrameTicks::IsKeyFrame(int64_t tick) {
  bool key = tick - last_key_tick_ >= every_ticks_ && tick < timed_end_tick_;
  for (; next_act_ < act_ticks_.size() && tick >= act_ticks_[next_act_]; ++next_act_) key = true;
  if (key) last_key_tick_ = tick;
  return key;
}

void FfmpegVideoEncoder::SendEndOfStream() {
  Check(avcodec_send_frame(ffmpeg_->codec, nullptr), "end of stream");
  WritePackets();
}

void FfmpegVideoEncoder::WritePackets() {
  Ffmpeg& f = *ffmpeg_;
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

std::unique_ptr<VideoEncoder> OpenFfmpegVideoEncoder(const VideoSettings& settings,
                                                     VideoFile& file) {
  return std::make_unique<FfmpegVideoEncoder>(settings, file);
}

}  // namespace zizivi
