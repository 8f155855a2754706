#include "terminal/run_in_terminal.h"

#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "show/show.h"
#include "terminal/character_set.h"
#include "terminal/colour_detection.h"
#include "terminal/colour_from_answers.h"
#include "terminal/posix_terminal.h"
#include "terminal/terminal_session.h"
#include "terminal/terminal_signals.h"
#include "terminal/tty_state.h"

namespace zizivi {

namespace {

Outcome Refuse(const std::string& why) {
  return Outcome::Failed(exit_code::kBadEnvironment, why);
}

// Why this terminal cannot take the show, or "" when it can.
std::string CheckTerminal(const TtyState& tty, const ColourDecision& colours) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set, so the terminal type is unknown";
  if (std::string_view(term) == "dumb") {
    return "TERM is \"dumb\": this terminal cannot move the cursor or show colours";
  }
  if (!colours.refusal.empty()) return colours.refusal;
  const auto size = tty.Size();
  if (!size) return "cannot read the terminal's size";
  // A side not known yet is no reason to refuse: the show is drawn for the
  // screen's own size until the size arrives.
  const bool too_narrow = size->columns > 0 && size->columns < kSmallestTerminal.columns;
  const bool too_short = size->rows > 0 && size->rows < kSmallestTerminal.rows;
  if (too_narrow || too_short) {
    return "the terminal is " + std::to_string(size->columns) + " x " + std::to_string(size->rows) +
           " cells; the show needs at least " + std::to_string(kSmallestTerminal.columns) + " x " +
           std::to_string(kSmallestTerminal.rows);
  }
  return "";
}

// Where the entry and environment undersell the terminal, its own answers
// may say more; the choice holds for the whole show.
ColourVerdict AskTheTerminal(TerminalSession& session, const TerminalEnvironment& environment,
                             const TerminalCapabilities& capabilities,
                             const ColourDecision& colours, ColourChoice choice) {
  const bool programs_choice = choice == ColourChoice::kAuto || choice == ColourChoice::kReport;
  if (!programs_choice || !WorthAskingTerminal(environment, capabilities, colours)) {
    return {colours.mode,
            programs_choice ? "as TERM's terminfo entry and COLORTERM say" : "as --color says"};
  }
  const ColourVerdict verdict = ChooseFromAnswers(session.AskTerminal(), colours.mode);
  session.SetColourMode(verdict.mode);
  return verdict;
}

// The answers still owed read, and the terminal as it was found.
void GiveBack(TtyState& tty) {
  terminal_signals::DrainAnswers(FlowControl::kMostEndWaitNs);
  tty.Restore();
  terminal_signals::Uninstall();
}

}  // namespace

Outcome RunInTerminal(const TerminalSettings& settings) {
  std::string error;
  auto tty = TtyState::Open(error);
  if (!tty) return Refuse(error);
  const TerminalEnvironment environment = EnvironmentOfThisProcess();
  const TerminalCapabilities capabilities = ReadTerminalCapabilities(environment.term);
  const ColourDecision colours =
      ChooseColourMode(environment, capabilities, settings.colour_choice);
  if (std::string why = CheckTerminal(*tty, colours); !why.empty()) return Refuse(why);
  const LocaleCharacterSet locale = LocaleOfThisProcess();
  const Utf8Verdict locale_says = Utf8FromCodeset(locale.codeset);
  if (locale_says == Utf8Verdict::kNo) return Refuse(LocaleRefusal(locale));

  const terminal_signals::RestoreTarget target{tty->input_fd(), tty->output_fd(),
                                               tty->nonblocking_output_fd(), tty->saved()};
  if (!terminal_signals::Install(target)) return Refuse("cannot set up signal handling");
  if (!tty->EnterShowMode()) {
    terminal_signals::Uninstall();
    return Refuse("cannot set the terminal's input mode");
  }

  PosixTerminal machine(*tty);
  TerminalSession session({machine, machine, machine}, colours.mode,
                          tty->Size().value_or(TerminalSize{}), settings.frames_per_second,
                          settings.placement);
  if (locale_says == Utf8Verdict::kUnclear) {
    if (const Utf8Probe probe = session.ProbeUtf8(); probe.verdict == Utf8Verdict::kNo) {
      tty->Restore();
      terminal_signals::Uninstall();
      return Refuse(TerminalRefusal(probe.cells));
    }
  }
  const ColourVerdict verdict =
      AskTheTerminal(session, environment, capabilities, colours, settings.colour_choice);
  if (settings.colour_choice == ColourChoice::kReport) {
    GiveBack(*tty);
    return Outcome::Reported(ColourReport(environment, capabilities, session.answers(), verdict));
  }
  Outcome outcome = Outcome::Ended(exit_code::kInternalError);
  try {
    session.Start();
    Console console(session, session, session);
    // A guest's show, served to someone who may never press a key or leave.
    if (settings.time_limit_ms) console.EndAt(*settings.time_limit_ms);
    outcome.exit_code = RunShow(console, ShowSettings{settings.loop});
    console.PresentNow();
    session.FinishFrames();
  } catch (const std::exception& failure) {
    outcome.error = failure.what();
  }
  // Said once the terminal is as it was, so it stays on the viewer's screen.
  const bool goodbye =
      settings.time_limit_ms && outcome.exit_code == exit_code::kSuccess && outcome.error.empty();
  {
    terminal_signals::TerminalWriteGuard guard;
    session.End(goodbye ? kGoodbyeLine : "");
    GiveBack(*tty);
  }
  return outcome;
}

}  // namespace zizivi
