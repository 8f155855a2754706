#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "screen/utf8.h"

namespace zizivi {

namespace {

constexpr char kUsageLine[] = "usage: zizivi97 [OPTION]...\n";

constexpr char kAbout[] =
    "The K9T ZIZIVI 97 text-mode intro, in your terminal, in a window or recorded.\n"
    "\n"
    "With no options the show runs in this terminal (at least 80 x 25 cells).\n"
    "Press a key during the rippling logo to go on to the credits. Ctrl-C is the\n"
    "old Ctrl-Break: the show ends with exit code 255 when it next draws or reads\n"
    "a key, or at once on a second Ctrl-C, or on the first with --loop (in a window,\n"
    "Ctrl+Pause; Ctrl+C is an ordinary key there).\n";

// What was typed, before it is checked. Numbers are kept as text so that the
// checks below, not the parser, say what is wrong with them.
struct Typed {
  std::string fps;
  bool window = false;
  std::string scale;
  std::string record;
  std::string key_at;
  std::string at;
  bool loop = false;
  std::string aspect;
  std::string color;
};

enum class Kind { kHelp, kVersion, kFlag, kValue };

// One option: its names as the parser takes them ("-h,--help"), the name of
// its value in the help, where what was typed goes, and its help text
// (lines after the first are indented under it).
struct OptionEntry {
  Kind kind;
  const char* names;
  const char* value_name;
  std::string Typed::*text;
  bool Typed::*flag;
  const char* help;
};

// The one table of options: --help lists them in this order.
const OptionEntry kOptions[] = {
    {Kind::kHelp, "-h,--help", "", nullptr, nullptr, "show this help and exit"},
    {Kind::kVersion, "-V,--version", "", nullptr, nullptr, "show the version and exit"},
    {Kind::kValue, "--fps", "N", &Typed::fps, nullptr,
     "most frames a second sent to the display\n(1 to 1000, default 60)"},
    {Kind::kFlag, "--window", "", nullptr, &Typed::window,
     "show it in a window that looks like VGA text mode"},
    {Kind::kValue, "--scale", "N", &Typed::scale, nullptr,
     "with --window: exactly N x (720 x 400) pixels (1 to 16)"},
    {Kind::kValue, "--record", "FILE", &Typed::record, nullptr,
     "record to FILE instead: .cast (asciinema), .gif, .png,\n"
     ".mp4 (H.264) or .webm (VP9); a video has exactly --fps\n"
     "frames a second (70: the VGA's own refresh rate)"},
    {Kind::kValue, "--key-at", "MS", &Typed::key_at, nullptr,
     "with --record: show time in ms when the key ending the logo\n"
     "comes (default: three ripple cycles into it)"},
    {Kind::kValue, "--at", "MS", &Typed::at, nullptr,
     "with --record FILE.png: the frame shown at MS\n(default: the end)"},
    {Kind::kFlag, "--loop", "", nullptr, &Typed::loop,
     "play the show again and again until Ctrl-C, no key needed;\n"
     "with --record FILE.gif: a GIF that plays forever"},
    {Kind::kValue, "--aspect", "4:3", &Typed::aspect, nullptr,
     "with --record to any file but .cast: 720 x 540, the shape\n"
     "the monitor showed (default: 720 x 400, a pixel a dot;\n"
     "an MP4 is twice that both ways)"},
    {Kind::kValue, "--color", "MODE", &Typed::color, nullptr,
     "colours the terminal is sent: auto (what it says it\n"
     "shows), 24bit, 256 or 16; also for --record FILE.cast"},
};

struct WholeNumberRange {
  int64_t min;
  int64_t max;
};
constexpr WholeNumberRange kFpsRange{1, 1000};
constexpr WholeNumberRange kScaleRange{1, 16};

// Typed text quoted in a message: printable, and cut short when long.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  std::string shown = PrintableText(text.substr(0, kLongest));
  if (text.size() > kLongest) shown += "...";
  return shown;
}

// `text` as a whole number from `range`, or none when it is not one. Digits
// only: no sign, no spaces, no exponent; any number too large for int64_t is
// simply out of range.
std::optional<int64_t> WholeNumberIn(const std::string& text, WholeNumberRange range) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int64_t value = std::stoll(text);
  if (value < range.min || value > range.max) return std::nullopt;
  return value;
}

std::string NumberError(const char* name, const std::string& text, WholeNumberRange range) {
  return std::string(name) + " " + Quoted(text) + ": must be a whole number from " +
         std::to_string(range.min) + " to " + std::to_string(range.max);
}

std::string MillisecondsError(const char* name, const std::string& text, ShowTimeMs max_ms,
                              const char* what_max_is) {
  return std::string(name) + " " + Quoted(text) + ": must be whole milliseconds from 0 to " +
         std::to_string(max_ms) + " (" + what_max_is + ")";
}

// The parser with every option of the table bound to `typed`.
void DescribeOptions(CLI::App& app, Typed& typed) {
  for (const OptionEntry& entry : kOptions) {
    switch (entry.kind) {
      case Kind::kHelp:
        app.set_help_flag(entry.names, entry.help);
        break;
      case Kind::kVersion:
        app.set_version_flag(entry.names, VersionText(), entry.help);
        break;
      case Kind::kFlag:
        app.add_flag(entry.names, typed.*entry.flag, entry.help);
        break;
      case Kind::kValue:
        app.add_option(entry.names, typed.*entry.text, entry.help)->type_name(entry.value_name);
        break;
    }
  }
}

// The option named at the start of one of the parser's messages ("--fps: ...").
std::string OptionNamedIn(const std::string& message) {
  return message.substr(0, message.find_first_of(": "));
}

// The settings for what was typed, or what is wrong with it.
class Checker {
 public:
  Checker(const CLI::App& app, const Typed& typed) : app_(app), typed_(typed) {}

  Request Check() const {
    ColourChoice colour_choice = ColourChoice::kAuto;
    if (Given("--color")) {
      const auto choice = ParseColourChoice(typed_.color);
      if (!choice) {
        return UsageError{"--color " + Quoted(typed_.color) + ": must be auto, 24bit, 256 or 16"};
      }
      colour_choice = *choice;
    }
    int frames_per_second = 60;
    if (Given("--fps")) {
      const auto fps = WholeNumberIn(typed_.fps, kFpsRange);
      if (!fps) return UsageError{NumberError("--fps", typed_.fps, kFpsRange)};
      frames_per_second = static_cast<int>(*fps);
    }
    if (Given("--scale")) {
      const auto scale = WholeNumberIn(typed_.scale, kScaleRange);
      if (!scale) return UsageError{NumberError("--scale", typed_.scale, kScaleRange)};
      if (!typed_.window) return UsageError{"--scale is for --window only"};
    }
    if (Given("--record")) return CheckRecording(frames_per_second, colour_choice);
    for (const char* name : {"--key-at", "--at"}) {
      if (Given(name)) return UsageError{std::string(name) + " is for --record only"};
    }
    if (Given("--aspect")) return UsageError{"--aspect is for --record only"};
    if (typed_.window && Given("--color")) {
      return UsageError{"--color is for the terminal and .cast recordings only"};
    }
    if (typed_.window) {
      const int scale = Given("--scale") ? std::stoi(typed_.scale) : 0;
      return WindowSettings{frames_per_second, scale, typed_.loop};
    }
    return TerminalSettings{frames_per_second, colour_choice, typed_.loop};
  }

 private:
  bool Given(const char* name) const { return app_.count(name) > 0; }

  Request CheckRecording(int frames_per_second, ColourChoice colour_choice) const {
    if (typed_.record.empty()) return UsageError{"--record needs a file name"};
    if (typed_.window) return UsageError{"--window and --record do not go together"};
    const std::optional<RecordingFormat> format = RecordingFormatOf(typed_.record);
    if (!format) {
      return UsageError{"--record " + Quoted(typed_.record) +
                        ": unknown format (the name must end in .cast, .gif, .png, .mp4 or .webm)"};
    }
    RecordingSettings settings;
    settings.path = typed_.record;
    settings.frames_per_second = frames_per_second;
    settings.loop = typed_.loop;
    settings.colour_choice = colour_choice;
    if (Given("--color") && format != RecordingFormat::kCast) {
      return UsageError{"--color is for the terminal and .cast recordings only"};
    }
    if (settings.loop && format != RecordingFormat::kGif) {
      return UsageError{"--loop is for .gif recordings only"};
    }
    if (Given("--aspect")) {
      if (typed_.aspect != "4:3") {
        return UsageError{"--aspect " + Quoted(typed_.aspect) + ": must be 4:3"};
      }
      if (format == RecordingFormat::kCast) {
        return UsageError{"--aspect is for .gif, .png, .mp4 and .webm recordings only"};
      }
      settings.shape = PictureShape::kMonitor;
    }
    if (Given("--key-at")) {
      settings.key_at_ms = WholeNumberIn(typed_.key_at, {0, kLatestKeyAtMs});
      if (!settings.key_at_ms) {
        return UsageError{
            MillisecondsError("--key-at", typed_.key_at, kLatestKeyAtMs, "10 minutes")};
      }
    }
    if (Given("--at")) {
      if (format != RecordingFormat::kPng) return UsageError{"--at is for .png recordings only"};
      const ShowTimeMs end_ms = RecordedShowEndMs(settings.key_at_ms.value_or(DefaultKeyAtMs()));
      settings.still_at_ms = WholeNumberIn(typed_.at, {0, end_ms});
      if (!settings.still_at_ms) {
        return UsageError{MillisecondsError("--at", typed_.at, end_ms, "the end of the show")};
      }
    }
    return settings;
  }

  const CLI::App& app_;
  const Typed& typed_;
};

}  // namespace

Request ReadCommandLine(int argc, const char* const* argv) {
  Typed typed;
  CLI::App app{"", "zizivi97"};
  DescribeOptions(app, typed);
  // Left over arguments are reported below, in words of our own.
  app.allow_extras();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return HelpWanted{};
  } catch (const CLI::CallForVersion&) {
    return VersionWanted{};
  } catch (const CLI::ArgumentMismatch& error) {
    return UsageError{Quoted(OptionNamedIn(error.what())) + " needs a value"};
  } catch (const CLI::ConversionError& error) {
    // Only a flag given a value other than true or false gets here.
    const std::string message = error.what();
    const std::size_t name_at = message.find("--");
    if (name_at == std::string::npos) return UsageError{Quoted(message)};
    const std::string name = message.substr(name_at, message.find(' ', name_at) - name_at);
    return UsageError{Quoted(name) + " takes no value"};
  } catch (const CLI::ParseError& error) {
    return UsageError{Quoted(error.what())};
  }
  if (const std::vector<std::string> extras = app.remaining(); !extras.empty()) {
    const std::string& first = extras.front();
    const bool looks_like_option = first.size() > 1 && first[0] == '-';
    return UsageError{(looks_like_option ? "unknown option " : "unexpected argument ") +
                      Quoted(first)};
  }
  return Checker(app, typed).Check();
}

std::string HelpText() {
  constexpr std::size_t kHelpColumn = 20;
  std::string help = std::string(kUsageLine) + kAbout + "\nOptions:\n";
  for (const OptionEntry& entry : kOptions) {
    std::string names = entry.names;
    std::replace(names.begin(), names.end(), ',', ' ');
    if (const std::size_t space = names.find(' '); space != std::string::npos) {
      names.insert(space, ",");
    }
    if (*entry.value_name != '\0') names += std::string(" ") + entry.value_name;
    std::string line = "  " + names;
    line += std::string(std::max<std::size_t>(2, kHelpColumn - std::min(kHelpColumn, line.size())),
                        ' ');
    for (const char c : std::string_view(entry.help)) {
      line += c;
      if (c == '\n') line += std::string(kHelpColumn, ' ');
    }
    help += line + "\n";
  }
  return help;
}

std::string VersionText() {
  return std::string("zizivi97 ") + ZIZIVI_VERSION + "\n";
}

std::string UsageErrorEnding() {
  return std::string(kUsageLine) + "Try 'zizivi97 --help' for more information.\n";
}

}  // namespace zizivi
