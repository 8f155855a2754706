#pragma once
// Which colours the terminal can take, from what its terminfo entry and its
// environment say, or from what the user says with --color.

#include <optional>
#include <string>

#include "terminal/colour_choice.h"
#include "terminal/frame_encoder.h"

namespace zizivi {

// What a terminal's terminfo entry says about it.
struct TerminalCapabilities {
  bool known = false;              // an entry for the name was found
  int colours = 0;                 // colors#; 0 when it has none
  bool direct_colour = false;      // the RGB or Tc extension
  bool cursor_addressing = false;  // cup
  // Sets its 16 colours with the Linux console's own sequence (ESC ] P).
  bool linux_palette = false;
};

// The entry for `term` in the machine's terminfo database, read through the
// terminfo library, which looks where curses looks ($TERMINFO, ~/.terminfo,
// $TERMINFO_DIRS, the system directories). Not known when there is none.
TerminalCapabilities ReadTerminalCapabilities(const char* term);

// The environment variables that tell where the show runs; null when unset.
struct TerminalEnvironment {
  const char* term = nullptr;
  const char* colorterm = nullptr;
  const char* term_program = nullptr;
  const char* tmux = nullptr;
  const char* sty = nullptr;  // set by GNU screen in its windows
};

TerminalEnvironment EnvironmentOfThisProcess();

struct ColourDecision {
  ColourMode mode = ColourMode::kIndexed256;
  std::string refusal;  // why the terminal cannot take the show, or ""
};

// No cursor addressing is a refusal. A choice other than auto (or report,
// which chooses as auto does) is then taken as it stands (16 colours on the
// Linux console are its palette). Auto:
// 24-bit colour where the entry has RGB or Tc; the Linux console's palette
// where the entry sets colours that way; a refusal where the entry has fewer
// than 8 colours; 24-bit where COLORTERM says "truecolor" or "24bit" (not
// in GNU screen, which drops it, nor in macOS Terminal, which may say so
// without having it); else 256, 16 or 8 colours as the entry says. A
// terminal without an entry gets 256 colours. The terminal's own answers
// may then say more (see colour_from_answers.h).
ColourDecision ChooseColourMode(const TerminalEnvironment& environment,
                                const TerminalCapabilities& capabilities, ColourChoice choice);

}  // namespace zizivi
