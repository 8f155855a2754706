/*
 * Joins the table's questions into one string for a single write, and files each answer by its
 * kind: a repeat replaces the earlier text, except for termcap, whose answers accumulate.
 */
#include "terminal/terminal_questions.h"

namespace zizivi {

std::string TerminalQuestionBytes() {
  std::string bytes;
  for (const TerminalQuestion& question : kTerminalQuestions) bytes += question.bytes;
  return bytes;
}

void Record(TerminalAnswers& answers, const Answer& answer) {
  const std::string text(answer.text());
  switch (answer.kind) {
    case AnswerKind::kDeviceAttributes:
      answers.device_attributes = text;
      return;
    case AnswerKind::kSecondaryAttributes:
      answers.secondary_attributes = text;
      return;
    case AnswerKind::kCursorReport:
      return;  // the UTF-8 probe's, not a question of these
    case AnswerKind::kStatusString:
      answers.status_string = text;
      return;
    case AnswerKind::kVersion:
      answers.version = text;
      return;
    case AnswerKind::kTermcap:
      // Termcap is asked in two parts, so "a" then "b" becomes "a b", with no space before the
      // first.
      if (!answers.termcap.empty()) answers.termcap += ' ';
      answers.termcap += text;
      return;
    case AnswerKind::kColour:
      answers.colour = text;
      return;
  }
}

}  // namespace zizivi
