/*
 * Writes a recording as lines of JSON: a header when the writer is constructed, then output events
 * and markers in time order. Present gathers encoded screen changes in one pending event, which
 * goes out once output for another time arrives or Finish is called. Lines share one buffer, and
 * their text passes through AppendJsonString.
 */
#include "recordings/cast_writer.h"

#include <cinttypes>
#include <cstdio>

#include "screen/utf8.h"

namespace zizivi {

namespace {

constexpr char kTitle[] = "K9T ZIZIVI 97 :)";
// The player's terminal: 24-bit colour and the xterm control sequences the
// terminal display writes.
constexpr char kTerminalType[] = "xterm-256color";

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  while (!text.empty()) {
    const auto lead = static_cast<uint8_t>(text.front());
    const Utf8Character character = DecodeUtf8(text);
    const std::size_t length = character.length;
    // Each undecodable byte becomes its own U+FFFD, and stepping over just one byte lets decoding
    // resume at the next valid character.
    if (length == 0) {
      out += "\\ufffd";
      text.remove_prefix(1);
      continue;
    }
    if (lead == '"' || lead == '\\') {
      out += '\\';
      out += static_cast<char>(lead);
    } else if (character.value < 0x20 || (character.value >= 0x7F && character.value < 0xA0)) {
      // C1 controls too: a cast may be written to a terminal.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(character.value));
      out += escaped;
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  out += '"';
}

CastWriter::CastWriter(SafeFile& file, int frames_per_second, int64_t unix_time_s, ColourMode mode,
                       std::vector<CastMarker> markers)
    : Recorder(frames_per_second), file_(file), player_({mode}), markers_(std::move(markers)) {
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
  if (!player_.last_sent()) event_output_ = EncodeSessionStart(kRows);
  const std::string& output = player_.Encode(screen);
  // An unchanged screen leaves the pending event and its time alone.
  if (output.empty()) return;
  // Frames with the same time share an event; a new time first flushes the old one.
  if (at_ms != event_at_ms_ && !event_output_.empty()) WriteEvent();
  event_at_ms_ = at_ms;
  event_output_ += output;
}

void CastWriter::Finish(ShowTimeMs end_ms) {
  if (!player_.last_sent()) throw file_.Error("no frames");
  // The closing sequences join the last pending event at its own time; end_ms only limits the
  // markers, and later ones are dropped.
  event_output_ += EncodeSessionEnd(*player_.last_sent(), player_.options().colour_mode);
  WriteEvent();
  WriteMarkersUntil(end_ms);
}

std::string CastWriter::Summary() const {
  return std::to_string(events_written_) + " events";
}

void CastWriter::WriteEvent() {
  WriteMarkersUntil(event_at_ms_);
  WriteLine(event_at_ms_, "o", event_output_);
  event_output_.clear();
  ++events_written_;
}

void CastWriter::WriteMarkersUntil(ShowTimeMs at_ms) {
  // Markers must be sorted by time, since the loop stops at the first later one. One at an event's
  // exact time precedes it.
  for (; markers_written_ < markers_.size() && markers_[markers_written_].at_ms <= at_ms;
       ++markers_written_) {
    WriteLine(markers_[markers_written_].at_ms, "m", markers_[markers_written_].label);
  }
}

void CastWriter::WriteLine(ShowTimeMs at_ms, const char* type, std::string_view text) {
  char time_s[32];
  // Integer arithmetic keeps milliseconds exact: 12045 gives 12.045.
  std::snprintf(time_s, sizeof time_s, "%" PRId64 ".%03" PRId64, at_ms / 1000, at_ms % 1000);
  line_ = "[";
  line_ += time_s;
  line_ += ", \"";
  line_ += type;
  line_ += "\", ";
  AppendJsonString(line_, text);
  line_ += "]\n";
  file_.Write(line_);
}

}  // namespace zizivi
