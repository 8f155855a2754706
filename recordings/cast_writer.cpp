#include "recordings/cast_writer.h"

#include <cinttypes>
#include <cstdio>

namespace zizivi {

namespace {

constexpr char kTitle[] = "K9T ZIZIVI 97 :)";
// The player's terminal: 24-bit colour and the xterm control sequences the
// terminal display writes.
constexpr char kTerminalType[] = "xterm-256color";

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t at) { return static_cast<uint8_t>(text[at]); };
  const uint8_t lead = byte(0);
  std::size_t length = 0;
  uint8_t second_low = 0x80, second_high = 0xBF;  // excludes overlong forms and surrogates
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (lead == 0xE0) second_low = 0xA0;
  if (lead == 0xED) second_high = 0x9F;
  if (lead == 0xF0) second_low = 0x90;
  if (lead == 0xF4) second_high = 0x8F;
  if (length == 0 || text.size() < length) return 0;
  if (byte(1) < second_low || byte(1) > second_high) return 0;
  for (std::size_t at = 2; at < length; ++at) {
    if (byte(at) < 0x80 || byte(at) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  while (!text.empty()) {
    const auto lead = static_cast<uint8_t>(text.front());
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) {
      out += "\\ufffd";
      text.remove_prefix(1);
      continue;
    }
    if (lead == '"' || lead == '\\') {
      out += '\\';
      out += static_cast<char>(lead);
    } else if (lead < 0x20 || lead == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", lead);
      out += escaped;
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  out += '"';
}

CastWriter::CastWriter(SafeFile& file, int64_t unix_time_s) : file_(file) {
  line_ = "{\"version\": 2, \"width\": " + std::to_string(kColumns) +
          ", \"height\": " + std::to_string(kRows) +
          ", \"timestamp\": " + std::to_string(unix_time_s) + ", \"title\": ";
  AppendJsonString(line_, kTitle);
  line_ += ", \"env\": {\"TERM\": ";
  AppendJsonString(line_, kTerminalType);
  line_ += "}}\n";
  file_.Write(line_);
}

void CastWriter::Present(const TextScreen& screen, ShowTimeMs at_ms) {
  const TerminalFrame frame = CaptureFrame(screen);
  if (!shown_) event_output_ = EncodeSessionStart(kRows);
  const std::string output = EncodeFrame(shown_ ? &*shown_ : nullptr, frame);
  shown_ = frame;
  if (output.empty()) return;
  if (at_ms != event_at_ms_ && !event_output_.empty()) WriteEvent();
  event_at_ms_ = at_ms;
  event_output_ += output;
}

void CastWriter::Finish(ShowTimeMs) {
  if (!shown_) throw file_.Error("no frames");
  event_output_ += EncodeSessionEnd(*shown_);
  WriteEvent();
}

std::string CastWriter::Summary() const {
  return std::to_string(events_written_) + " events";
}

void CastWriter::WriteEvent() {
  char time_s[32];
  std::snprintf(time_s, sizeof time_s, "%" PRId64 ".%03" PRId64, event_at_ms_ / 1000,
                event_at_ms_ % 1000);
  line_ = "[";
  line_ += time_s;
  line_ += ", \"o\", ";
  AppendJsonString(line_, event_output_);
  line_ += "]\n";
  file_.Write(line_);
  event_output_.clear();
  ++events_written_;
}

}  // namespace zizivi
