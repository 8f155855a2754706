#pragma once
// Which colours a terminal has, from its own answers (see
// terminal_questions.h), where its terminfo entry and environment say less
// than it has: TERM=xterm in an xterm that shows 24-bit colour exactly, and
// COLORTERM lost on the way through ssh, which does not pass it on.

#include <string>

#include "terminal/colour_choice.h"
#include "terminal/colour_detection.h"
#include "terminal/terminal_questions.h"

namespace zizivi {

// Asked only when the choice is the program's, the entry and environment
// give less than 24-bit colour, and the terminal is not the Linux console
// (which would take a question's ESC P as the start of a palette command).
bool WorthAskingTerminal(const TerminalEnvironment& environment,
                         const TerminalCapabilities& capabilities, const ColourDecision& decision);

struct ColourVerdict {
  ColourMode mode = ColourMode::kIndexed256;
  std::string why;
};

// 24-bit where the terminal kept the test colour (DECRQSS), where its own
// termcap has RGB, or where it names itself as a terminal seen to show
// 24-bit colour exactly (VTE by its secondary attributes, XTerm by its
// version); 256 where its termcap's Co says so; else what the entry says.
// Never fewer colours than the entry's.
ColourVerdict ChooseFromAnswers(const TerminalAnswers& answers, ColourMode entry_mode);

// For a bug report: what the environment, the entry and the terminal said,
// and what was chosen, one fact a line, each answer in printable form.
std::string ColourReport(const TerminalEnvironment& environment,
                         const TerminalCapabilities& capabilities, const TerminalAnswers& answers,
                         const ColourVerdict& verdict);

}  // namespace zizivi
