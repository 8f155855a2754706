#pragma once
// Running the built program (or another tool) as a user would, through the
// shell, with its exit code and output kept for the test.

#include <string>

namespace zizivi::testing {

struct CommandResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs `command` with /bin/sh in `folder`.
CommandResult RunCommand(const std::string& command, const std::string& folder);

// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// `text` quoted for /bin/sh.
std::string ShellQuoted(const std::string& text);

}  // namespace zizivi::testing
