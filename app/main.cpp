// zizivi97: the K9T ZIZIVI 97 text-mode intro.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "recordings/record_show.h"
#include "screen/utf8.h"
#include "show/options.h"
#include "terminal/run_in_terminal.h"
#include "window/window_module.h"

namespace {

constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "usage: zizivi97 [--fps N] [--window [--scale N]]\n"
    "       zizivi97 --record FILE [--key-at MS] [--at MS] [--loop] [--fps N]\n";

constexpr const char* kHelp =
    "zizivi97 - the K9T ZIZIVI 97 text-mode intro, in your terminal\n"
    "\n"
    "With no options the show runs in this terminal (at least 80 x 25 cells).\n"
    "Press a key during the rippling logo to go on to the credits. Ctrl-C is the\n"
    "old Ctrl-Break: the show ends with exit code 255 when it next draws or reads\n"
    "a key (in a window, Ctrl+Pause; Ctrl+C is an ordinary key there).\n"
    "\n"
    "  --fps N          most frames a second sent to the display (1-1000, default 60)\n"
    "  --window         show it in a window that looks like VGA text mode\n"
    "  --scale N        with --window: exactly N x (720 x 400) pixels (1-16)\n"
    "  --record FILE    record to FILE instead: .cast (asciinema), .gif, .png,\n"
    "                   .mp4 (H.264) or .webm (VP9); a video has --fps frames a\n"
    "                   second exactly (70: the VGA's own refresh rate)\n"
    "  --key-at MS      with --record: show time in ms when the key ending the logo\n"
    "                   comes (default: three ripple cycles into it)\n"
    "  --at MS          with --record FILE.png: the frame shown at MS (default: the end)\n"
    "  --loop           with --record FILE.gif: play forever instead of once\n"
    "  --help           show this help\n"
    "  --version        show the version\n";

}  // namespace

int main(int argc, char** argv) {
  zizivi::ShowOptions options;
  CLI::App app{"", "zizivi97"};
  app.set_version_flag("--version", std::string("zizivi97 ") + ZIZIVI_VERSION);
  app.add_option("--fps", options.frames_per_second, "Most frames a second sent to the display")
      ->check(CLI::Range(1, 1000));
  auto* window = app.add_flag("--window", options.window, "Show it in a VGA-like window");
  app.add_option("--scale", options.window_scale, "Window size as a whole multiple of 720 x 400")
      ->check(CLI::Range(1, 16))
      ->needs(window);
  auto* record = app.add_option("--record", options.record_path,
                                "Record to FILE (.cast, .gif, .png, .mp4, .webm) instead")
                     ->type_name("FILE")
                     ->excludes(window);
  app.add_option("--key-at", options.key_at_ms,
                 "Recording: show time in ms when the key ending act 2 comes")
      ->check(CLI::NonNegativeNumber)
      ->needs(record);
  app.add_option("--at", options.still_at_ms, "Recording to .png: the frame shown at MS")
      ->type_name("MS")
      ->check(CLI::NonNegativeNumber)
      ->needs(record);
  app.add_flag("--loop", options.loop, "Recording to .gif: play forever")->needs(record);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(kHelp, stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::printf("zizivi97 %s\n", ZIZIVI_VERSION);
    return 0;
  } catch (const CLI::ParseError& error) {
    // The message may quote what was typed, control bytes and all.
    std::fprintf(stderr, "zizivi97: %s\n%s", zizivi::PrintableText(error.what()).c_str(), kUsage);
    return kUsageError;
  }

  if (!options.record_path.empty()) return zizivi::RecordShow(options);
  if (options.window) return zizivi::RunInWindowModule(options);
  return zizivi::RunInTerminal(options);
}
