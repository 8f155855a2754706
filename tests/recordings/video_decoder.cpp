/*
 * Decodes a video file with libavformat and libavcodec into frame times, stream facts and RGB
 * pictures. Each entry point makes a Decoder of its own, whose Open picks the video stream before
 * packets pass through Send, which numbers and times the frames and has ToRgb convert the wanted
 * ones for a callback. Run reads from the first packet to the last, while SeekTo jumps through the
 * container's index and stops at one frame. Failures travel as text in the result's error field,
 * and frames decoded before a failure stay in the result. The MP4 box list and the index's key
 * frame times are read apart from the decoding.
 */
#include "tests/recordings/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <fstream>

namespace zizivi::testing {

namespace {

// The top-level boxes of an MP4 file, by their four-letter types.
std::vector<std::string> TopLevelBoxes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> boxes;
  unsigned char header[16];
  std::streamoff at = 0;
  while (file.seekg(at) && file.read(reinterpret_cast<char*>(header), 8)) {
    // A big-endian 32-bit size that counts the header too: bytes 0, 0, 0, 32 put the next box 32
    // bytes after this one's start. The first byte is widened before its shift, as 128 or more
    // would not fit an int.
    uint64_t size = uint64_t{header[0]} << 24 | header[1] << 16 | header[2] << 8 | header[3];
    boxes.emplace_back(reinterpret_cast<char*>(header + 4), 4);
    // Size 1 says that the real size is the 64-bit number after the type.
    if (size == 1 && file.read(reinterpret_cast<char*>(header + 8), 8)) {
      size = 0;
      for (int i = 8; i < 16; ++i) size = size << 8 | header[i];
    }
    // Size 0 means a box that runs to the end of the file, so none follows. Any size below the
    // 8-byte header ends the walk too; with 0, the loop would read the same box forever.
    if (size < 8) break;
    at += static_cast<std::streamoff>(size);
  }
  return boxes;
}

void AddBoxes(const std::string& path, DecodedVideo& video) {
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".mp4") == 0) {
    video.top_boxes = TopLevelBoxes(path);
  }
}

class Decoder {
 public:
  // Each of these calls accepts a pointer that is still null, so an Open that gave up halfway is
  // cleaned up here as well.
  ~Decoder() {
    sws_freeContext(to_rgb_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }

  // Only the frames `wanted` picks are converted to RGB (all without it).
  Decoder(int width_px, int height_px, std::function<bool(int)> wanted = {})
      : width_px_(width_px), height_px_(height_px), wanted_(std::move(wanted)) {}

  void Run(const std::string& path, const FrameLook& look, DecodedVideo& video) {
    if (!Open(path, video)) return;
    while (av_read_frame(format_, packet_) >= 0) {
      if (packet_->stream_index == stream_) {
        if (packet_->flags & AV_PKT_FLAG_KEY) {
          video.key_frame_times_s.push_back(static_cast<double>(packet_->pts) * time_base_s_);
        }
        Send(packet_, look, video);
      }
      // The packet holds a reference to its data whichever stream it came from, so it is released
      // before the next read.
      av_packet_unref(packet_);
    }
    // A null packet tells the decoder that the input has ended, and it hands out the frames it
    // still holds for reordering. Without it the last frames would be missing.
    Send(nullptr, look, video);
  }

  // As ffmpeg -ss seeks: to the key frame at or before the time (a little
  // earlier where frames are reordered), decoding forward and dropping the
  // frames that begin before it.
  SeekedFrame SeekTo(const std::string& path, double at_s) {
    SeekedFrame seeked;
    DecodedVideo video;
    if (!Open(path, video)) return {-1, {}, video.error};
    const auto at_us = static_cast<int64_t>(std::llround(at_s * AV_TIME_BASE));
    // With reordering the seek aims 3 * 1000000 / 23 = 130434 microseconds early: a request for
    // 5.4 s seeks to 5269566.
    const int64_t reorder_us =
        format_->streams[stream_]->codecpar->video_delay > 0 ? 3 * AV_TIME_BASE / 23 : 0;
    // Stream -1 means that the times are in AV_TIME_BASE units. The target is also the upper
    // limit, so the seek may not land after it.
    if (avformat_seek_file(format_, -1, INT64_MIN, at_us - reorder_us, at_us - reorder_us, 0) < 0) {
      return {-1, {}, "cannot seek"};
    }
    const AVStream* stream = format_->streams[stream_];
    const int64_t at_pts = av_rescale_q(at_us, AVRational{1, AV_TIME_BASE}, stream->time_base);
    bool found = false;
    // Send asks this just after receiving a frame, so frame_ is the one in question. Testing found
    // keeps later frames from the same packet or the final drain from replacing the picture. The
    // function refers to locals and is valid only until SeekTo returns.
    wanted_ = [&](int) { return !found && frame_->best_effort_timestamp >= at_pts; };
    const FrameLook first_from_time = [&](int, const RgbImage& picture) {
      found = true;
      seeked.time_s = static_cast<double>(frame_->best_effort_timestamp) * time_base_s_;
      seeked.picture = picture;
    };
    while (!found && av_read_frame(format_, packet_) >= 0) {
      if (packet_->stream_index == stream_) Send(packet_, first_from_time, video);
      av_packet_unref(packet_);
    }
    // Near the end of the file the frame sought may still be inside the decoder when the packets
    // run out.
    if (!found) Send(nullptr, first_from_time, video);
    if (!video.error.empty()) seeked.error = video.error;
    if (!found && seeked.error.empty()) seeked.error = "no frame at or after the time";
    return seeked;
  }

 private:
  // On failure it sets video.error and returns false, leaving frame_ and packet_ null, so callers
  // must stop there. It frees nothing from an earlier call: one Decoder serves one file.
  bool Open(const std::string& path, DecodedVideo& video) {
    if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(format_, nullptr) < 0) {
      video.error = "cannot open";
      return false;
    }
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream_ < 0) {
      video.error = "no video stream";
      return false;
    }
    const AVStream* stream = format_->streams[stream_];
    codec_ = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec_, stream->codecpar);
    codec_->thread_count = 1;
    if (avcodec_open2(codec_, decoder, nullptr) < 0) {
      video.error = "cannot open the decoder";
      return false;
    }
    video.codec = avcodec_get_name(stream->codecpar->codec_id);
    video.pixel_format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format));
    video.width_px = stream->codecpar->width;
    video.height_px = stream->codecpar->height;
    video.frames_per_second = av_q2d(stream->avg_frame_rate);
    video.duration_s = format_->duration / double{AV_TIME_BASE};
    const AVRational pixel =
        av_guess_sample_aspect_ratio(format_, format_->streams[stream_], nullptr);
    AVRational display{};
    // The shape is the coded size times the pixel's own shape: 1440x800 with pixels of 20:27 gives
    // 28800:21600, reduced to 4:3. An unknown pixel shape comes as 0:1, which max turns into 1:1.
    // The products are 64-bit so that they cannot overflow an int.
    av_reduce(&display.num, &display.den, int64_t{video.width_px} * std::max(pixel.num, 1),
              int64_t{video.height_px} * std::max(pixel.den, 1), 1 << 20);
    video.display_aspect = std::to_string(display.num) + ":" + std::to_string(display.den);
    for (unsigned i = 0; i < format_->nb_chapters; ++i) {
      const AVChapter& chapter = *format_->chapters[i];
      const AVDictionaryEntry* title = av_dict_get(chapter.metadata, "title", nullptr, 0);
      video.chapters.push_back({title != nullptr ? title->value : "",
                                chapter.start * av_q2d(chapter.time_base),
                                chapter.end * av_q2d(chapter.time_base)});
    }
    time_base_s_ = av_q2d(stream->time_base);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    return true;
  }

  // Receiving until the decoder has no more to give leaves it ready for the next packet. A packet
  // that fails only records the error, and decoding goes on.
  void Send(const AVPacket* packet, const FrameLook& look, DecodedVideo& video) {
    if (avcodec_send_packet(codec_, packet) < 0) video.error = "a packet did not decode";
    while (avcodec_receive_frame(codec_, frame_) == 0) {
      // The count so far is the frame's number, so unwanted frames are numbered too. Its time is
      // stored before look runs.
      const int number = static_cast<int>(video.frame_times_s.size());
      video.frame_times_s.push_back(frame_->best_effort_timestamp * time_base_s_);
      if (!wanted_ || wanted_(number)) look(number, ToRgb());
    }
  }

  // RGB at the decoded size with each colour sample spread over the pixels
  // it covers, then one pixel of every doubled block: the picture's pixel.
  RgbImage ToRgb() {
    const int width = frame_->width, height = frame_->height;
    // The cached context is reused while size and format stay the same and replaced otherwise, so
    // the returned pointer must be kept. Equal source and target sizes leave only the colour
    // conversion and the spreading of colour samples.
    to_rgb_ = sws_getCachedContext(
        to_rgb_, width, height, static_cast<AVPixelFormat>(frame_->format), width, height,
        AV_PIX_FMT_RGB24, SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
        nullptr);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // Limited-range BT.709 in, full-range RGB out, with brightness 0 and contrast and saturation
    // at 1.0 in 16.16 fixed point. swscale's default matrix is BT.601, which would shift the
    // colours.
    sws_setColorspaceDetails(to_rgb_, bt709, /*srcRange=*/0, bt709, /*dstRange=*/1, 0, 1 << 16,
                             1 << 16);
    std::vector<uint8_t> full(static_cast<std::size_t>(width) * height * 3);
    uint8_t* target[1] = {full.data()};
    const int stride[1] = {width * 3};
    sws_scale(to_rgb_, frame_->data, frame_->linesize, 0, height, target, stride);
    RgbImage picture;
    picture.width_px = width_px_;
    picture.height_px = height_px_;
    picture.rgb.resize(static_cast<std::size_t>(width_px_) * height_px_ * 3);
    // Whole-number division: 1440x800 shown at 720x400 repeats by 2 each way, so pixel (5, 3) is
    // read from (10, 6). The requested size must be nonzero and divide the decoded size.
    const int repeat_x = width / width_px_, repeat_y = height / height_px_;
    for (int y = 0; y < height_px_; ++y) {
      for (int x = 0; x < width_px_; ++x) {
        const uint8_t* pixel =
            &full[(static_cast<std::size_t>(y) * repeat_y * width + x * repeat_x) * 3];
        std::copy(pixel, pixel + 3,
                  &picture.rgb[(static_cast<std::size_t>(y) * width_px_ + x) * 3]);
      }
    }
    return picture;
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* to_rgb_ = nullptr;
  int width_px_, height_px_;
  std::function<bool(int)> wanted_;
  int stream_ = -1;
  double time_base_s_ = 0;
};

}  // namespace

DecodedVideo DecodeVideo(const std::string& path, const std::set<int>& keep, int width_px,
                         int height_px) {
  DecodedVideo video;
  DecodedVideo kept;
  // An empty keep converts no picture and still gathers all times. The temporary Decoder closes
  // the file at the end of this statement, before AddBoxes opens it again.
  Decoder(width_px, height_px, [&](int frame) { return keep.count(frame) != 0; })
      .Run(
          path, [&](int frame, const RgbImage& picture) { kept.pictures[frame] = picture; }, video);
  video.pictures = std::move(kept.pictures);
  AddBoxes(path, video);
  return video;
}

SeekedFrame SeekLikeFfmpeg(const std::string& path, double at_s, int width_px, int height_px) {
  // No filter is passed, as SeekTo sets its own.
  return Decoder(width_px, height_px).SeekTo(path, at_s);
}

std::vector<double> IndexedKeyFrameTimes(const std::string& path) {
  // Only the header and the index are read: no frames, which the demuxer
  // could add to the index itself.
  AVFormatContext* format = nullptr;
  // A file that does not open gives an empty list, just like one without a video stream or an
  // index.
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return {};
  std::vector<double> times;
  const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  // Matroska reads its index on the first seek.
  if (video >= 0 && av_seek_frame(format, video, 0, AVSEEK_FLAG_BACKWARD) >= 0) {
    AVStream* stream = format->streams[video];
    for (int i = 0; i < avformat_index_get_entries_count(stream); ++i) {
      const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
      // MP4's index has an entry for every sample, so the flag is what singles out the key frames.
      if (entry->flags & AVINDEX_KEYFRAME) {
        times.push_back(static_cast<double>(entry->timestamp) * av_q2d(stream->time_base));
      }
    }
  }
  avformat_close_input(&format);
  return times;
}

DecodedVideo DecodeVideo(const std::string& path, const FrameLook& look, int width_px,
                         int height_px) {
  DecodedVideo video;
  // look runs during the decoding, before the caller has the returned times; a caller that needs
  // them inside look must decode once beforehand.
  Decoder(width_px, height_px).Run(path, look, video);
  AddBoxes(path, video);
  return video;
}

}  // namespace zizivi::testing
