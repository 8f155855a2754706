/*
 * Runs a command line through the system's shell, with both output streams sent to files that are
 * read back into the result and then removed.
 */
#include "tests/support/command.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zizivi::testing {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Within single quotes the shell takes everything literally except the quote itself, which has to
// close the string, add an escaped quote and open it again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

CommandResult RunCommand(const std::string& command, const std::string& folder) {
  // The output goes beside the folder, so the folder holds only what the
  // command made.
  const std::string out_path = folder + ".out";
  const std::string err_path = folder + ".err";
  // The braces make the redirections cover all of `command`, so `a; b` has the output of both
  // kept, and && skips it when cd fails.
  const std::string line = "cd " + ShellQuoted(folder) + " && { " + command + " ; } >" +
                           ShellQuoted(out_path) + " 2>" + ShellQuoted(err_path) + " </dev/null";
  const int status = std::system(line.c_str());
  CommandResult result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return result;
}

}  // namespace zizivi::testing
