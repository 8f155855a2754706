/*
 * Weighs a terminal's replies against the colour mode already chosen for it, and writes the
 * evidence out as text. WorthAskingTerminal is the gate before any question is put;
 * ChooseFromAnswers then ranks what the replies show and moves only to a richer mode; ColourReport
 * prints the inputs beside the verdict. A reply that fits none of the forms looked for counts as
 * no evidence, not as an error. Nothing here talks to the terminal or keeps state between calls.
 */
#include "terminal/colour_from_answers.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include "screen/utf8.h"

namespace zizivi {

namespace {

// The test colour the questions set, as terminals name it back.
constexpr std::string_view kTestColourForms[] = {";38:2::10:20:30;", ";38:2:10:20:30;",
                                                 ";38;2;10;20;30;"};

// A status string answer of the test colour: "1$r" and the SGR's
// parameters, "m" last.
bool KeepsTestColour(std::string_view status) {
  // Passing both tests means at least four characters, so the two removals below stay in range.
  if (!status.starts_with("1$r") || !status.ends_with("m")) return false;
  status.remove_prefix(3);
  status.remove_suffix(1);
  // The added semicolons let a form match at either end of the list, and on whole parameters only:
  // "1$r0;38;2;10;20;30m" becomes ";0;38;2;10;20;30;" and matches, while a last value of 300 would
  // not.
  const std::string parameters = ";" + std::string(status) + ";";
  for (std::string_view form : kTestColourForms) {
    if (parameters.find(form) != std::string::npos) return true;
  }
  return false;
}

std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string text;
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(hex.data() + at, hex.data() + at + 2, value, 16);
    // Both digits must be used up: "4g" parses as 4 but stops early, and is refused.
    if (error != std::errc() || end != hex.data() + at + 2) return std::nullopt;
    text += static_cast<char>(value);
  }
  return text;
}

// A capability in the termcap answers ("1+r" then hex name=hex value pairs
// separated by ";"): its value, "" for a flag; nothing when not there.
std::optional<std::string> TermcapValue(std::string_view answers, std::string_view name) {
  // Several answers may stand in one string, split at spaces. From "1+r436F=323536" the name
  // decodes to "Co" and the value to "256".
  while (!answers.empty()) {
    const std::size_t space = answers.find(' ');
    std::string_view answer = answers.substr(0, space);
    answers = space == std::string_view::npos ? "" : answers.substr(space + 1);
    if (!answer.starts_with("1+r")) continue;
    answer.remove_prefix(3);
    while (!answer.empty()) {
      const std::size_t semicolon = answer.find(';');
      const std::string_view pair = answer.substr(0, semicolon);
      answer = semicolon == std::string_view::npos ? "" : answer.substr(semicolon + 1);
      const std::size_t equals = pair.find('=');
      // A name that is not valid hex decodes to nothing, which equals no name, so the pair is
      // skipped. Bad hex in the value of a matching pair ends the search with nothing.
      if (FromHex(pair.substr(0, equals)) != name) continue;
      if (equals == std::string_view::npos) return "";
      return FromHex(pair.substr(equals + 1));
    }
  }
  return std::nullopt;
}

// XTerm(N): direct colour came with patch 331; its version answer came
// later still, so every xterm that answers has it where it was built in,
// as Debian's is.
constexpr int kXtermWithDirectColour = 331;

std::optional<int> XtermPatch(std::string_view version) {
  constexpr std::string_view kPrefix = ">|XTerm(";
  if (!version.starts_with(kPrefix)) return std::nullopt;
  version.remove_prefix(kPrefix.size());
  int patch = 0;
  const auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), patch);
  // The end is tested before *end is read, since text cut off after the digits leaves no character
  // there. ">|XTerm(379)" gives 379.
  if (error != std::errc() || end == version.data() + version.size() || *end != ')') {
    return std::nullopt;
  }
  return patch;
}

// Fewer colours first.
int Richness(ColourMode mode) {
  // Only the order of these ranks matters; modes that share one never replace each other in
  // ChooseFromAnswers.
  switch (mode) {
    case ColourMode::kNearest8:
      return 0;
    case ColourMode::kNearest16:
    case ColourMode::kLinuxConsolePalette:
      return 1;
    case ColourMode::kTerminalPalette:  // exact colours, but only 16 at a time
      return 2;
    case ColourMode::kIndexed256:
      return 2;
    case ColourMode::kTrueColour:
      return 3;
  }
  return 0;
}

ColourVerdict FromAnswersAlone(const TerminalAnswers& answers) {
  // The 24-bit tests all give the same mode, so their order decides only which reason is reported.
  // Co has to come after them, or a terminal that shows both would stop at 256.
  if (KeepsTestColour(answers.status_string)) {
    return {ColourMode::kTrueColour, "it kept the 24-bit test colour (DECRQSS)"};
  }
  if (TermcapValue(answers.termcap, "RGB")) {
    return {ColourMode::kTrueColour, "its termcap has RGB (XTGETTCAP)"};
  }
  if (answers.secondary_attributes.starts_with(">65;")) {
    return {ColourMode::kTrueColour, "it is VTE (secondary attributes 65)"};
  }
  if (const auto patch = XtermPatch(answers.version); patch && *patch >= kXtermWithDirectColour) {
    return {ColourMode::kTrueColour, "it is xterm " + std::to_string(*patch) + " (XTVERSION)"};
  }
  if (const auto colours = TermcapValue(answers.termcap, "Co")) {
    int count = 0;
    // Text that is no number, or one too large for an int, leaves count at 0 and so proves
    // nothing.
    std::from_chars(colours->data(), colours->data() + colours->size(), count);
    if (count >= 256) return {ColourMode::kIndexed256, "its termcap's Co is 256 (XTGETTCAP)"};
  }
  // This has the lowest rank, so ChooseFromAnswers replaces it whatever the entry's mode, and the
  // blank reason never leaves it.
  return {ColourMode::kNearest8, ""};
}

std::string Shown(std::string_view answer) {
  return answer.empty() ? "(none)" : PrintableText(answer);
}

// Takes null, which a string_view cannot be built from. The quotes tell a variable set to nothing
// from one not set.
std::string Shown(const char* variable) {
  return variable == nullptr ? "(not set)" : "\"" + PrintableText(variable) + "\"";
}

}  // namespace

bool WorthAskingTerminal(const TerminalEnvironment& environment,
                         const TerminalCapabilities& capabilities, const ColourDecision& decision) {
  const std::string_view term = environment.term != nullptr ? environment.term : "";
  // The name is tested as well as the capability, so a Linux console without a terminfo entry is
  // still left alone.
  return decision.refusal.empty() && decision.mode != ColourMode::kTrueColour &&
         !capabilities.linux_palette && !term.starts_with("linux");
}

ColourVerdict ChooseFromAnswers(const TerminalAnswers& answers, ColourMode entry_mode) {
  ColourVerdict verdict = FromAnswersAlone(answers);
  // A tie keeps the entry's mode: kTerminalPalette and a Co of 256 both rank 2, so the palette
  // stays. From kNearest16, rank 1, the same Co moves up to kIndexed256.
  if (Richness(verdict.mode) <= Richness(entry_mode)) {
    return {entry_mode, "as TERM's terminfo entry says"};
  }
  return verdict;
}

std::string ColourReport(const TerminalEnvironment& environment,
                         const TerminalCapabilities& capabilities, const TerminalAnswers& answers,
                         const ColourVerdict& verdict) {
  std::string report;
  auto line = [&report](std::string_view name, const std::string& value) {
    report += std::string(name) + ": " + value + "\n";
  };
  line("TERM", Shown(environment.term));
  line("COLORTERM", Shown(environment.colorterm));
  line("terminfo", !capabilities.known ? "no entry"
                                       : std::to_string(capabilities.colours) + " colours" +
                                             (capabilities.direct_colour ? ", RGB" : ""));
  if (!answers.asked) {
    line("asked the terminal", "no");
  } else {
    // The answers are listed even when the wait ran out, so whatever did arrive is still shown.
    // Milliseconds are cut, not rounded: 1,999,999 ns prints as 1 ms.
    line("asked the terminal",
         answers.fenced
             ? "yes, answered in " + std::to_string(answers.round_trip_ns / 1'000'000) + " ms"
             : "yes, no answer within 3 s");
    line("device attributes (DA1)", Shown(answers.device_attributes));
    line("secondary attributes (DA2)", Shown(answers.secondary_attributes));
    line("status string (DECRQSS)", Shown(answers.status_string));
    line("version (XTVERSION)", Shown(answers.version));
    line("termcap (XTGETTCAP)", Shown(answers.termcap));
  }
  line("colours", std::string(ToString(verdict.mode)) + ", " + verdict.why);
  return report;
}

}  // namespace zizivi
