// Reading a terminfo entry through the terminfo library. Kept apart: the
// library's header defines a macro for every capability name.

// Our own header first, before the macros exist.
#include "terminal/colour_detection.h"
// clang-format off
#include <sys/stat.h>
#include <term.h>
#include <unistd.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace zizivi {

namespace {

// The folders the library looks in for an entry, in its order.
std::vector<std::string> EntryFolders() {
  std::vector<std::string> folders;
  auto named = [&folders](const char* variable, std::string_view suffix = "") {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') folders.push_back(value + std::string(suffix));
  };
  const std::vector<std::string> built_in = {"/etc/terminfo", "/lib/terminfo",
                                             "/usr/share/terminfo"};
  named("TERMINFO");
  named("HOME", "/.terminfo");
  if (const char* list = std::getenv("TERMINFO_DIRS"); list != nullptr) {
    std::string_view rest = list;
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view folder = rest.substr(0, colon);
      if (folder.empty()) {
        folders.insert(folders.end(), built_in.begin(), built_in.end());
      } else {
        folders.emplace_back(folder);
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  folders.insert(folders.end(), built_in.begin(), built_in.end());
  return folders;
}

// The library opens the entry it finds and reads it to its end: a FIFO or
// a device there would hold the program up for ever. So the entry it would
// find is looked at first, and one that is not a file is not read.
bool EntryIsAFileOrMissing(std::string_view term) {
  if (term.find('/') != std::string_view::npos) return true;  // the library refuses it
  char hex_folder[3];
  std::snprintf(hex_folder, sizeof hex_folder, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& folder : EntryFolders()) {
    for (const std::string& letter_folder : {std::string(1, term[0]), std::string(hex_folder)}) {
      const std::string path = folder + "/" + letter_folder + "/" + std::string(term);
      struct stat entry {};
      if (stat(path.c_str(), &entry) == 0) return S_ISREG(entry.st_mode);
    }
  }
  return true;
}

bool HasString(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

}  // namespace

TerminalCapabilities ReadTerminalCapabilities(const char* term) {
  TerminalCapabilities found;
  if (term == nullptr || *term == '\0' || !EntryIsAFileOrMissing(term)) return found;
  // With an error out-parameter the library neither prints nor exits.
  int error = 0;
  TERMINAL* const previous = cur_term;
  if (setupterm(term, STDOUT_FILENO, &error) != 0 || error != 1) {
    set_curterm(previous);
    return found;
  }
  found.known = true;
  found.colours = tigetnum("colors") > 0 ? tigetnum("colors") : 0;
  found.direct_colour =
      tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || HasString("RGB") || tigetflag("Tc") > 0;
  found.cursor_addressing = HasString("cup");
  const char* set_colour = tigetstr("initc");
  found.linux_palette = tigetflag("ccc") > 0 && HasString("initc") &&
                        std::string_view(set_colour).starts_with("\x1b]P");
  del_curterm(set_curterm(previous));
  return found;
}

}  // namespace zizivi
