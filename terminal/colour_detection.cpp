#include "terminal/colour_detection.h"

#include <cstdlib>
#include <string_view>

#include "screen/utf8.h"

namespace zizivi {

namespace {

std::string_view Value(const char* variable) {
  return variable != nullptr ? variable : "";
}

// GNU screen drops 24-bit colour codes, and passes COLORTERM on from the
// terminal it was started in. It sets STY in its windows (also seen through
// a tmux inside it, which then converts for screen and would not send 24-bit
// colour either) and TERM=screen*; tmux sets TERM=screen* too, but also TMUX,
// and converts what it is sent for its own terminal.
bool InsideGnuScreen(const TerminalEnvironment& environment) {
  if (environment.sty != nullptr) return true;
  return environment.tmux == nullptr && Value(environment.term).starts_with("screen");
}

bool SaysTrueColour(const TerminalEnvironment& environment) {
  const std::string_view says = Value(environment.colorterm);
  return says == "truecolor" || says == "24bit";
}

std::string Quoted(const char* term) {
  return "TERM is \"" + PrintableText(Value(term)) + "\"";
}

}  // namespace

TerminalEnvironment EnvironmentOfThisProcess() {
  return {std::getenv("TERM"), std::getenv("COLORTERM"), std::getenv("TERM_PROGRAM"),
          std::getenv("TMUX"), std::getenv("STY")};
}

ColourDecision ChooseColourMode(const TerminalEnvironment& environment,
                                const TerminalCapabilities& capabilities, ColourChoice choice) {
  if (capabilities.known && !capabilities.cursor_addressing) {
    return {ColourMode::kIndexed256,
            Quoted(environment.term) + ": this terminal cannot move the cursor"};
  }
  switch (choice) {
    case ColourChoice::kTrueColour:
      return {ColourMode::kTrueColour, ""};
    case ColourChoice::kIndexed256:
      return {ColourMode::kIndexed256, ""};
    case ColourChoice::kIndexed16:
      return {
          capabilities.linux_palette ? ColourMode::kLinuxConsolePalette : ColourMode::kNearest16,
          ""};
    case ColourChoice::kPalette:
      if (capabilities.linux_palette) return {ColourMode::kLinuxConsolePalette, ""};
      // tmux and screen do not pass a palette on to the terminal outside.
      if (environment.tmux != nullptr || InsideGnuScreen(environment)) {
        return {ColourMode::kIndexed256, ""};
      }
      return {ColourMode::kTerminalPalette, ""};
    case ColourChoice::kAuto:
    case ColourChoice::kReport:
      break;
  }
  const bool apple_terminal = Value(environment.term_program) == "Apple_Terminal";
  const bool true_colour_said = SaysTrueColour(environment) && !InsideGnuScreen(environment);
  if (!apple_terminal && capabilities.direct_colour) return {ColourMode::kTrueColour, ""};
  // The console maps 24-bit colours to its 16 whatever COLORTERM says.
  if (capabilities.linux_palette) return {ColourMode::kLinuxConsolePalette, ""};
  // An entry without colours is believed over COLORTERM, which a terminal
  // passes on to whatever runs inside it.
  if (capabilities.known && capabilities.colours < 8) {
    return {
        ColourMode::kIndexed256,
        Quoted(environment.term) +
            ": this terminal shows fewer than 8 colours (--color 16 or 256 says it shows more)"};
  }
  if (!apple_terminal && true_colour_said) return {ColourMode::kTrueColour, ""};
  if (!capabilities.known || capabilities.colours >= 256) return {ColourMode::kIndexed256, ""};
  if (capabilities.colours >= 16) return {ColourMode::kNearest16, ""};
  return {ColourMode::kNearest8, ""};
}

}  // namespace zizivi
