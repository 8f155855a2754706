// zizivi97: the K9T ZIZIVI 97 text-mode intro. The one place that prints how
// a run ended and exits with its code.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <variant>

#include "app/command_line.h"
#include "recordings/record_show.h"
#include "screen/outcome.h"
#include "screen/utf8.h"
#include "terminal/run_in_terminal.h"
#include "window/window_module.h"

namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Spelled out for compilers (clang 14, which builds the fuzz targets) that do
// not yet deduce an aggregate's template arguments.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

zizivi::Outcome Run(const zizivi::Request& request) {
  using namespace zizivi;
  return std::visit(Overloaded{
                        [](const UsageError& error) {
                          return Outcome::Failed(exit_code::kUsageError, error.message);
                        },
                        [](HelpWanted) { return Outcome::Reported(HelpText()); },
                        [](VersionWanted) { return Outcome::Reported(VersionText()); },
                        [](const TerminalSettings& settings) { return RunInTerminal(settings); },
                        [](const WindowSettings& settings) { return RunInWindowModule(settings); },
                        [](const RecordingSettings& settings) { return RecordShow(settings); },
                    },
                    request);
}

// `text` with a line end after it unless it has one.
void PrintLines(const std::string& text, std::FILE* stream) {
  std::fputs(text.c_str(), stream);
  if (!text.empty() && text.back() != '\n') std::fputc('\n', stream);
}

// As GNU programs do, a report that could not be written (a full disk, a
// closed standard output) is a failure, not silence. Why, when it was not.
std::string WriteFailure(std::FILE* stream) {
  errno = 0;
  if (std::fflush(stream) == 0 && !std::ferror(stream)) return "";
  return std::string("cannot write to standard output: ") +
         (errno != 0 ? std::strerror(errno) : "write error");
}

}  // namespace

int main(int argc, char** argv) {
  const zizivi::Request request = zizivi::ReadCommandLine(argc, argv);
  zizivi::Outcome outcome = Run(request);
  PrintLines(outcome.report, stdout);
  if (!outcome.report.empty()) {
    if (std::string failure = WriteFailure(stdout); !failure.empty() && outcome.error.empty()) {
      outcome.error = std::move(failure);
      outcome.exit_code = zizivi::exit_code::kCannotWrite;
    }
  }
  // Errors carry outside text (file names, what the libraries say about the
  // environment): never a control byte to the user's terminal.
  if (!outcome.error.empty()) {
    std::fprintf(stderr, "zizivi97: %s\n", zizivi::PrintableText(outcome.error).c_str());
  }
  if (std::holds_alternative<zizivi::UsageError>(request)) {
    std::fputs(zizivi::UsageErrorEnding().c_str(), stderr);
  }
  return outcome.exit_code;
}
