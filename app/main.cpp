// zizivi97: the K9T ZIZIVI 97 text-mode intro.

#include <cstdio>
#include <variant>

#include "app/command_line.h"
#include "recordings/record_show.h"
#include "terminal/run_in_terminal.h"
#include "window/window_module.h"

namespace {

constexpr int kUsageErrorExitCode = 2;

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

}  // namespace

int main(int argc, char** argv) {
  const zizivi::Request request = zizivi::ReadCommandLine(argc, argv);
  return std::visit(
      Overloaded{
          [](const zizivi::UsageError& error) {
            std::fputs(zizivi::UsageErrorText(error).c_str(), stderr);
            return kUsageErrorExitCode;
          },
          [](zizivi::HelpWanted) {
            std::fputs(zizivi::HelpText().c_str(), stdout);
            return 0;
          },
          [](zizivi::VersionWanted) {
            std::fputs(zizivi::VersionText().c_str(), stdout);
            return 0;
          },
          [](const zizivi::TerminalSettings& settings) { return zizivi::RunInTerminal(settings); },
          [](const zizivi::WindowSettings& settings) {
            return zizivi::RunInWindowModule(settings);
          },
          [](const zizivi::RecordingSettings& settings) { return zizivi::RecordShow(settings); },
      },
      request);
}
