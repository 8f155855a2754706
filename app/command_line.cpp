#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "recordings/recording_formats.h"
#include "screen/utf8.h"
#include "vga/crt_look_settings.h"
#include "window/window_id.h"

namespace zizivi {

namespace {

// The widest line of --help: a terminal of 80 columns shows it without
// wrapping.
constexpr std::size_t kHelpWidth = 79;

// Shared by HelpText and UsageErrorEnding; it carries its own line end, so both append to it
// directly.
constexpr char kUsageLine[] = "usage: zizivi97 [OPTION]...\n";

constexpr char kAbout[] =
    "The K9T ZIZIVI 97 text-mode intro, in your terminal, in a window or recorded.\n"
    "\n"
    "With no options the show runs in this terminal (at least 80 x 24 cells).\n"
    "Press a key during the rippling logo to go on to the credits. Ctrl-C is the\n"
    "old Ctrl-Break: the show ends with exit code 255 when it next draws or reads\n"
    "a key, or at once on a second Ctrl-C, or on the first with --loop (in a window,\n"
    "Ctrl+Pause; Ctrl+C is an ordinary key there).\n";

// What was typed, before it is checked. Numbers are kept as text so that the
// checks below, not the parser, say what is wrong with them.
struct Typed {
  std::string fps;
  bool window = false;
  bool root = false;
  std::string window_id;
  std::string scale;
  std::string record;
  std::string key_at;
  std::string at;
  bool loop = false;
  std::string aspect;
  std::string color;
  std::string codec;
  std::string crt;
  bool top_left = false;
  std::string time_limit;
};

// kOptionalValue: given alone or with =VALUE.
enum class Kind { kHelp, kVersion, kFlag, kValue, kOptionalValue };

// One option: its names as the parser takes them ("-h,--help"), the name of
// its value in the help, where what was typed goes, and its help text. In
// the help, FORMATS stands for the recording formats that take
// `formats_taking`, or, for an option without one, for every format.
struct OptionEntry {
  Kind kind;
  const char* names;
  const char* value_name;
  std::string Typed::*text;
  bool Typed::*flag;
  const char* help;
  std::optional<RecordingOption> formats_taking = std::nullopt;
};

using enum RecordingOption;

// The one table of options: --help lists them in this order.
const OptionEntry kOptions[] = {
    {Kind::kHelp, "-h,--help", "", nullptr, nullptr, "show this help and exit"},
    {Kind::kVersion, "-V,--version", "", nullptr, nullptr, "show the version and exit"},
    {Kind::kValue, "--fps", "N", &Typed::fps, nullptr,
     "most frames a second sent to the display\n(1 to 1000, default 60; 30 with --root)"},
    {Kind::kFlag, "--window", "", nullptr, &Typed::window,
     "show it in a window that looks like VGA text mode"},
    {Kind::kFlag, "--root", "", nullptr, &Typed::root,
     "as an XScreenSaver hack: loop in the window XSCREENSAVER_WINDOW names, else the root "
     "window, taking no keys"},
    {Kind::kValue, "--window-id", "ID", &Typed::window_id, nullptr,
     "draw in the X window ID instead (xscreensaver-settings' preview)"},
    {Kind::kValue, "--scale", "N", &Typed::scale, nullptr,
     "exactly N x (720 x 400) pixels (1 to 16)"},
    {Kind::kValue, "--record", "FILE", &Typed::record, nullptr,
     "record to FILE instead, in the format its name ends in: FORMATS; a video's "
     "frames fall on --fps ticks a second (70: the VGA's own refresh rate), an AV1 "
     "WebM's only on the ticks the picture changes; - writes a cast to standard output, for a "
     "pipe"},
    {Kind::kValue, "--key-at", "MS", &Typed::key_at, nullptr,
     "show time in ms when the key ending the logo\n"
     "comes (default: three ripple cycles into it)"},
    {Kind::kValue, "--at", "MS", &Typed::at, nullptr, "the frame shown at MS (default: the end)",
     kAt},
    {Kind::kFlag, "--loop", "", nullptr, &Typed::loop,
     "play the show again and again until Ctrl-C, no key needed; with a FORMATS "
     "recording: play forever instead of once",
     kLoop},
    {Kind::kValue, "--aspect", "4:3", &Typed::aspect, nullptr,
     "720 x 540 square pixels, the shape the monitor showed "
     "(default: 720 x 400, a pixel a dot, which videos still tell players to show 4:3)",
     kAspect},
    {Kind::kValue, "--color,--colour", "MODE", &Typed::color, nullptr,
     "colours the terminal is sent: auto (what it says it shows), 24bit, 256, 16 or palette; "
     "report prints what the terminal said and what auto chose, instead of the show; "
     "also for a FORMATS recording (--colour is the same)",
     kColour},
    {Kind::kValue, "--codec", "NAME", &Typed::codec, nullptr,
     "its video codec, if not the first that --record names", kCodec},
    {Kind::kOptionalValue, "--crt", "[=LOOK]", &Typed::crt, nullptr,
     "the monitor's glass: aperture grille, faint scan lines, bloom, afterglow, curvature and "
     "darker corners. LOOK: a preset, vga (the default) or flat (no curvature), then changes, "
     "each ,NAME=N: mask, scanlines, bloom, corners (0 to 100 %), curvature (0 to 20 %), "
     "afterglow (the phosphor's half-life, 0 to 1000 ms); in the window and FORMATS recordings",
     kCrt},
    {Kind::kFlag, "--top-left", "", nullptr, &Typed::top_left,
     "in a terminal larger than 80 x 25, draw the show in its top-left corner and leave the "
     "rest as it is (default: in the middle, the rest black)"},
    {Kind::kValue, "--time-limit", "SECS", &Typed::time_limit, nullptr,
     "in the terminal: end the show after SECS seconds (1 to 86400), leave the terminal as it was "
     "and say goodbye; for a show served to guests, with --loop"},
};

// The ways of showing the show. Each row lists the options it takes, and
// what is typed for one that does not take it is refused with the names of
// those that do; --help says "with X:" of an option only one of them takes.
enum class Presentation { kTerminal, kWindow, kRootWindow, kRecording };

struct PresentationRow {
  Presentation presentation;
  const char* chosen_by;  // the option that picks it; none: shown when no other is picked
  const char* named;      // as messages name it
  std::vector<std::string_view> takes;  // beyond --help and --version
};

const PresentationRow kPresentations[] = {
    {.presentation = Presentation::kTerminal,
     .chosen_by = nullptr,
     .named = "the terminal",
     .takes = {"--fps", "--loop", "--color", "--top-left", "--time-limit"}},
    {.presentation = Presentation::kWindow,
     .chosen_by = "--window",
     .named = "--window",
     .takes = {"--fps", "--scale", "--loop", "--crt"}},
    // The screensaver's own way: it loops anyway, so --loop is no error.
    {.presentation = Presentation::kRootWindow,
     .chosen_by = "--root",
     .named = "--root",
     .takes = {"--fps", "--window-id", "--loop"}},
    // Which formats take which of these, the format table says.
    {.presentation = Presentation::kRecording,
     .chosen_by = "--record",
     .named = "--record",
     .takes = {"--fps", "--key-at", "--at", "--loop", "--aspect", "--color", "--codec", "--crt"}},
};

// The option's first long name, as rows and messages name it.
std::string_view LongName(const OptionEntry& entry) {
  const std::string_view names = entry.names;
  const std::string_view from_long = names.substr(names.find("--"));
  return from_long.substr(0, from_long.find(','));
}

bool Takes(const PresentationRow& row, std::string_view option) {
  return std::find(row.takes.begin(), row.takes.end(), option) != row.takes.end();
}

bool ChoosesAPresentation(std::string_view option) {
  return std::any_of(std::begin(kPresentations), std::end(kPresentations),
                     [&](const PresentationRow& row) {
                       return row.chosen_by != nullptr && option == row.chosen_by;
                     });
}

// The presentations that take the option, as messages name them: a
// recording by its formats where the option is not for recordings alone.
std::vector<std::string> TakersNamed(const OptionEntry& entry) {
  std::vector<const PresentationRow*> takers;
  for (const PresentationRow& row : kPresentations) {
    if (Takes(row, LongName(entry))) takers.push_back(&row);
  }
  std::vector<std::string> names;
  for (const PresentationRow* row : takers) {
    const bool by_formats = row->presentation == Presentation::kRecording && takers.size() > 1;
    names.push_back(by_formats ? RecordingFormatList(" and ", entry.formats_taking) + " recordings"
                               : std::string(row->named));
  }
  return names;
}

// "--scale is for --window only"
std::string OnlyFor(const OptionEntry& entry) {
  const std::vector<std::string> takers = TakersNamed(entry);
  std::string message = std::string(LongName(entry)) + " is for ";
  for (std::size_t i = 0; i < takers.size(); ++i) {
    if (i > 0) message += i + 1 == takers.size() ? " and " : ", ";
    message += takers[i];
  }
  return message + " only";
}

// "with --window: ", where one presentation picked by an option takes it.
std::string OnlyTakerPrefix(const OptionEntry& entry) {
  const PresentationRow* only = nullptr;
  for (const PresentationRow& row : kPresentations) {
    if (!Takes(row, LongName(entry))) continue;
    if (only != nullptr) return "";
    only = &row;
  }
  if (only == nullptr || only->chosen_by == nullptr) return "";
  if (only->presentation == Presentation::kRecording && entry.formats_taking) {
    return "with a FORMATS recording: ";
  }
  return std::string("with ") + only->chosen_by + ": ";
}

struct WholeNumberRange {
  int64_t min;
  int64_t max;
};
constexpr WholeNumberRange kFpsRange{1, 1000};
constexpr int kScreensaverFps = 30;  // --root's default; its XML description says the same
constexpr WholeNumberRange kScaleRange{1, 16};
constexpr WholeNumberRange kTimeLimitSecondsRange{1, 24 * 60 * 60};

// Typed text quoted in a message: printable, and cut short when long.
std::string Quoted(std::string_view text) {
  // Counted in bytes of the raw text, before PrintableText has changed it. A text of exactly 40
  // bytes gets no dots; one of 41 loses its last byte and gets them.
  constexpr std::size_t kLongest = 40;
  std::string shown = PrintableText(text.substr(0, kLongest));
  if (text.size() > kLongest) shown += "...";
  return shown;
}

// `text` as a whole number from `range`, or none when it is not one. Digits
// only: no sign, no spaces, no exponent; any number too large for int64_t is
// simply out of range.
std::optional<int64_t> WholeNumberIn(const std::string& text, WholeNumberRange range) {
  // Eighteen digits reach at most 999999999999999999, which fits int64_t, so the std::stoll below
  // cannot throw. Leading zeros count towards the length: "0060" is still read as 60, but nineteen
  // zeros are refused.
  if (text.empty() || text.size() > 18) return std::nullopt;
  // std::stoll alone would skip leading spaces, take a sign and stop quietly at the first other
  // character, reading "60x" as 60.
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int64_t value = std::stoll(text);
  if (value < range.min || value > range.max) return std::nullopt;
  return value;
}

// For "--fps 0" this gives "--fps 0: must be a whole number from 1 to 1000". The limits come from
// the range that was checked, so message and check cannot drift apart.
std::string NumberError(const char* name, const std::string& text, WholeNumberRange range) {
  return std::string(name) + " " + Quoted(text) + ": must be a whole number from " +
         std::to_string(range.min) + " to " + std::to_string(range.max);
}

// The upper limit may depend on other options, so the caller also says in words what it stands
// for.
std::string MillisecondsError(const char* name, const std::string& text, ShowTimeMs max_ms,
                              const char* what_max_is) {
  return std::string(name) + " " + Quoted(text) + ": must be whole milliseconds from 0 to " +
         std::to_string(max_ms) + " (" + what_max_is + ")";
}

// What --help says of the option, its formats named.
std::string OptionHelp(const OptionEntry& entry) {
  std::string help = OnlyTakerPrefix(entry) + entry.help;
  if (const std::size_t at = help.find("FORMATS"); at != std::string::npos) {
    const FormatNaming naming =
        entry.formats_taking ? FormatNaming::kExtension : FormatNaming::kExtensionAndKind;
    help.replace(at, std::string_view("FORMATS").size(),
                 RecordingFormatList(" or ", entry.formats_taking, naming));
  }
  return help;
}

// `text` broken at spaces into lines of at most `width` characters; its own
// line ends are kept.
std::string WrappedText(std::string_view text, std::size_t width) {
  std::string wrapped;
  std::size_t line_length = 0;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
    const std::string_view word = text.substr(start, end - start);
    if (line_length > 0) {
      const bool fits = line_length + 1 + word.size() <= width;
      wrapped += fits ? ' ' : '\n';
      line_length = fits ? line_length + 1 : 0;
    }
    wrapped += word;
    line_length += word.size();
    if (end < text.size() && text[end] == '\n') {
      wrapped += '\n';
      line_length = 0;
    }
    start = end + 1;
  }
  return wrapped;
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
      case Kind::kOptionalValue:
        app.add_option(entry.names, typed.*entry.text, entry.help)
            ->type_name(entry.value_name)
            ->expected(0, 1);
        break;
    }
  }
}

// The option named at the start of one of the parser's messages ("--fps: ...").
std::string OptionNamedIn(const std::string& message) {
  // find_first_of takes a set of characters, so the name ends at the first colon or space,
  // whichever comes first. With neither, the count is npos and the whole message is returned.
  return message.substr(0, message.find_first_of(": "));
}

// An option that only some recording formats take: its name, what besides
// those recordings takes it, and for a flag, where it is set.
struct RecordingOptionRule {
  RecordingOption option;
  const char* name;
  const char* also_for;
  bool Typed::*flag = nullptr;
};

const RecordingOptionRule kRecordingOptionRules[] = {
    {kAt, "--at", ""},
    {kLoop, "--loop", "", &Typed::loop},
    {kAspect, "--aspect", ""},
    {kColour, "--color", "the terminal and "},
    {kFps, "--fps", "the terminal, the window and "},
    {kCodec, "--codec", ""},
    {kCrt, "--crt", "--window and "},
};

// The message for an option typed with a format that does not take it.
std::string OnlyForFormats(const RecordingOptionRule& rule) {
  return std::string(rule.name) + " is for " + rule.also_for +
         RecordingFormatList(" and ", rule.option) + " recordings only";
}

// The settings for what was typed, or what is wrong with it.
class Checker {
 public:
  // Keeps references only, so the parser and the typed text must both outlive the Checker.
  Checker(const CLI::App& app, const Typed& typed) : app_(app), typed_(typed) {}

  Request Check() const {
    ColourChoice colour_choice = ColourChoice::kAuto;
    if (Given("--color")) {
      const auto choice = ParseColourChoice(typed_.color);
      if (!choice) {
        return UsageError{"--color " + Quoted(typed_.color) +
                          ": must be auto, 24bit, 256, 16, palette or report"};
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
    }
    std::optional<CrtLookSettings> crt;
    if (Given("--crt")) {
      std::string error;
      crt = ParseCrtLook(typed_.crt, error);
      if (!crt) return UsageError{"--crt " + Quoted(typed_.crt) + ": " + error};
    }
    std::optional<ShowTimeMs> time_limit_ms;
    if (Given("--time-limit")) {
      const auto seconds = WholeNumberIn(typed_.time_limit, kTimeLimitSecondsRange);
      if (!seconds) {
        return UsageError{NumberError("--time-limit", typed_.time_limit, kTimeLimitSecondsRange)};
      }
      time_limit_ms = *seconds * 1000;
    }
    const PresentationRow* shown = nullptr;
    for (const PresentationRow& row : kPresentations) {
      if (row.chosen_by == nullptr || !Set(OptionNamed(row.chosen_by))) continue;
      if (shown != nullptr) {
        return UsageError{std::string(shown->chosen_by) + " and " + row.chosen_by +
                          " do not go together"};
      }
      shown = &row;
    }
    if (shown == nullptr) shown = &kPresentations[0];
    for (const OptionEntry& entry : kOptions) {
      const bool own = entry.kind == Kind::kHelp || entry.kind == Kind::kVersion ||
                       ChoosesAPresentation(LongName(entry));
      if (!own && Set(entry) && !Takes(*shown, LongName(entry))) {
        return UsageError{OnlyFor(entry)};
      }
    }
    switch (shown->presentation) {
      case Presentation::kTerminal:
        return TerminalSettings{
            .frames_per_second = frames_per_second,
            .colour_choice = colour_choice,
            .loop = typed_.loop,
            .placement = typed_.top_left ? ScreenPlacement::kTopLeft : ScreenPlacement::kCentred,
            .time_limit_ms = time_limit_ms};
      case Presentation::kWindow:
        return WindowSettings{.frames_per_second = frames_per_second,
                              .scale = Given("--scale") ? std::stoi(typed_.scale) : 0,
                              .loop = typed_.loop,
                              .crt = crt.has_value(),
                              .crt_look = crt.value_or(CrtLookSettings{})};
      case Presentation::kRootWindow:
        return CheckRootWindow(frames_per_second);
      case Presentation::kRecording:
        return CheckRecording(frames_per_second, colour_choice, crt);
    }
    return UsageError{"no way to show the show"};
  }

 private:
  bool Given(const char* name) const { return app_.count(name) > 0; }
  // Whether the option was typed, and for a flag, set.
  bool Set(const RecordingOptionRule& rule) const {
    return rule.flag != nullptr ? typed_.*rule.flag : Given(rule.name);
  }
  bool Set(const OptionEntry& entry) const {
    return entry.kind == Kind::kFlag ? typed_.*entry.flag
                                     : Given(std::string(LongName(entry)).c_str());
  }
  static const OptionEntry& OptionNamed(std::string_view name) {
    return *std::find_if(std::begin(kOptions), std::end(kOptions),
                         [&](const OptionEntry& entry) { return LongName(entry) == name; });
  }

  Request CheckRootWindow(int frames_per_second) const {
    std::optional<uint64_t> window_id;
    if (Given("--window-id") && !(window_id = WindowIdFrom(typed_.window_id))) {
      return UsageError{"--window-id " + Quoted(typed_.window_id) +
                        ": must be an X window id, as 0x1a00007"};
    }
    // A screensaver runs for hours on a machine nobody uses: at half the
    // usual rate the ripple still flows, for half the work.
    return WindowSettings{.frames_per_second = Given("--fps") ? frames_per_second : kScreensaverFps,
                          .loop = true,
                          .screensaver = true,
                          .window_id = window_id.value_or(0)};
  }

  Request CheckRecording(int frames_per_second, ColourChoice colour_choice,
                         const std::optional<CrtLookSettings>& crt) const {
    if (typed_.record.empty()) return UsageError{"--record needs a file name"};
    const RecordingFormat* format = RecordingFormatOf(typed_.record);
    if (format == nullptr) {
      return UsageError{"--record " + Quoted(typed_.record) +
                        ": unknown format (the name must end in " + RecordingFormatList(" or ") +
                        ")"};
    }
    for (const RecordingOptionRule& rule : kRecordingOptionRules) {
      if (Set(rule) && !format->Takes(rule.option)) return UsageError{OnlyForFormats(rule)};
    }
    RecordingSettings settings;
    settings.path = typed_.record;
    settings.frames_per_second = frames_per_second;
    settings.loop = typed_.loop;
    settings.colour_choice = colour_choice;
    if (Given("--codec")) {
      if (typed_.codec.empty() || CodecNamed(format->codecs, typed_.codec) == nullptr) {
        return UsageError{"--codec " + Quoted(typed_.codec) + ": must be " + CodecList(*format)};
      }
      settings.codec = typed_.codec;
    }
    if (Given("--aspect")) {
      if (typed_.aspect != "4:3") {
        return UsageError{"--aspect " + Quoted(typed_.aspect) + ": must be 4:3"};
      }
      // The glass has its own size, 2 x 2 pixels a dot.
      if (crt) return UsageError{"--aspect and --crt do not go together"};
      settings.shape = PictureShape::kMonitor;
    }
    settings.crt = crt;
    if (Given("--key-at")) {
      settings.key_at_ms = WholeNumberIn(typed_.key_at, {0, kLatestKeyAtMs});
      if (!settings.key_at_ms) {
        return UsageError{
            MillisecondsError("--key-at", typed_.key_at, kLatestKeyAtMs, "10 minutes")};
      }
    }
    if (Given("--at")) {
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

// What is wrong with the first argument the parser did not take, or "".
std::string FirstExtra(const CLI::App& app) {
  const std::vector<std::string> extras = app.remaining();
  if (extras.empty()) return "";
  const std::string& first = extras.front();
  const bool looks_like_option = first.size() > 1 && first[0] == '-';
  return (looks_like_option ? "unknown option " : "unexpected argument ") + Quoted(first);
}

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
    if (const std::string extra = FirstExtra(app); !extra.empty()) return UsageError{extra};
    return HelpWanted{};
  } catch (const CLI::CallForVersion&) {
    if (const std::string extra = FirstExtra(app); !extra.empty()) return UsageError{extra};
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
  if (const std::string extra = FirstExtra(app); !extra.empty()) return UsageError{extra};
  return Checker(app, typed).Check();
}

namespace {

// An option's names as --help shows them: "-h, --help", "--fps N". A second
// long name is another spelling, told in the option's help.
std::string ShownNames(const OptionEntry& entry) {
  std::string names;
  std::istringstream all(entry.names);
  bool long_name_shown = false;
  for (std::string name; std::getline(all, name, ',');) {
    const bool long_name = name.rfind("--", 0) == 0;
    if (long_name && long_name_shown) continue;
    long_name_shown = long_name_shown || long_name;
    names += (names.empty() ? "" : ", ") + name;
  }
  // "--crt[=LOOK]": an optional value follows without a space.
  if (*entry.value_name != '\0')
    names += (*entry.value_name == '[' ? "" : " ") + std::string(entry.value_name);
  return names;
}

}  // namespace

std::string HelpText() {
  constexpr std::size_t kHelpColumn = 20;
  std::string help = std::string(kUsageLine) + kAbout + "\nOptions:\n";
  for (const OptionEntry& entry : kOptions) {
    std::string line = "  " + ShownNames(entry);
    line += std::string(std::max<std::size_t>(2, kHelpColumn - std::min(kHelpColumn, line.size())),
                        ' ');
    const std::string text = WrappedText(OptionHelp(entry), kHelpWidth - kHelpColumn);
    for (const char c : text) {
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
