#pragma once
// The command line: one table of options, from which --help is written and
// by which what the user typed is read and checked. Each way of presenting
// the show gets only the settings of its own.

#include <string>
#include <variant>

#include "recordings/record_show.h"
#include "terminal/run_in_terminal.h"
#include "window/window_settings.h"

namespace zizivi {

struct HelpWanted {};
struct VersionWanted {};
// What is wrong with the command line, in one printable line.
struct UsageError {
  std::string message;
};

using Request = std::variant<UsageError, HelpWanted, VersionWanted, TerminalSettings,
                             WindowSettings, RecordingSettings>;

Request ReadCommandLine(int argc, const char* const* argv);

// The full --help text, usage line first.
std::string HelpText();
// "zizivi97 1.0.0" and a line end.
std::string VersionText();
// What follows every usage error's message on standard error: the usage
// line and where to read more.
std::string UsageErrorEnding();

}  // namespace zizivi
