#pragma once
// What the program asks a terminal about itself before the show, when its
// terminfo entry and environment undersell it, and what it answered. The
// questions go out in one burst, device attributes last: every terminal
// answers that one, and in the order asked, so once it has come every other
// answer that will come has.

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/answer_kind.h"
#include "terminal/key_parser.h"

namespace zizivi {

struct TerminalQuestion {
  AnswerKind kind;
  std::string_view bytes;
  int answers;  // how many answers the question may get
};

// A 24-bit test colour, the terminal asked what it now draws with (DECRQSS
// for SGR; a terminal that keeps the colour names it back), and the colour
// undone; its version (XTVERSION); its secondary attributes (DA2); its own
// termcap's Co and RGB (XTGETTCAP), asked one by one, since a terminal
// that lacks the first name of a list (mlterm lacks RGB) answers the list
// as invalid; and the fence. All are sequences a terminal that knows none of
// them ignores, but for the Linux console, which takes ESC P as a palette
// command: it is never asked.
inline constexpr TerminalQuestion kTerminalQuestions[] = {
    {AnswerKind::kStatusString, "\x1b[38:2::10:20:30m\x1bP$qm\x1b\\\x1b[0m", 1},
    {AnswerKind::kVersion, "\x1b[>0q", 1},
    {AnswerKind::kSecondaryAttributes, "\x1b[>c", 1},
    {AnswerKind::kTermcap, "\x1bP+q436f\x1b\\\x1bP+q524742\x1b\\", 2},
    {AnswerKind::kDeviceAttributes, "\x1b[c", 1},
};

// The questions as one write.
std::string TerminalQuestionBytes();

// What came back, each answer's bytes between its introducer and its end.
struct TerminalAnswers {
  bool asked = false;
  bool fenced = false;  // the device attributes came, so all that will come has
  int64_t round_trip_ns = 0;
  std::string device_attributes;
  std::string secondary_attributes;
  std::string status_string;
  std::string version;
  std::string termcap;  // the answers one after another, separated by spaces
  std::string colour;
};

void Record(TerminalAnswers& answers, const Answer& answer);

}  // namespace zizivi
