#include "terminal/terminal_session.h"

#include <algorithm>
#include <string>
#include <utility>

namespace zizivi {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;
constexpr int64_t kNsPerS = 1'000'000'000;

// Where the cursor is left when a signal ends the show: below the show when
// the terminal has room, else on its last row. A signal may cut a frame
// that began synchronized output, and then ends it too.
std::string SignalRestoreBytes(TerminalSize size, const EncodeOptions& options,
                               bool synchronized_output_open) {
  TerminalFrame frame;
  frame.cursor = {1, PaintsBlackField(options) ? kRows + 1 : std::min(size.rows, kRows + 1)};
  return EncodeSessionEnd(frame, options, synchronized_output_open);
}

}  // namespace

TerminalSession::TerminalSession(Ports ports, ColourMode colour_mode, TerminalSize size,
                                 int frames_per_second, ScreenPlacement placement)
    : clock_(ports.clock),
      line_(ports.line),
      signals_(ports.signals),
      encoder_({colour_mode}),
      placement_(placement),
      frames_per_second_(frames_per_second),
      frame_interval_ns_(frames_per_second > 0 ? kNsPerS / frames_per_second : 0) {
  Resize(size);
}

Utf8Probe TerminalSession::ProbeUtf8() {
  const std::optional<CursorReport> before = AskCursorPosition("");
  if (!before) return {};
  const std::optional<CursorReport> after = AskCursorPosition(kUtf8ProbeGlyph);
  Send(EraseUtf8Probe(*before));
  return after ? Utf8FromCursorMove(*before, *after) : Utf8Probe{};
}

// Keys typed meanwhile stay for the show; a report that comes too late is
// still taken as one, never as a key.
std::optional<CursorReport> TerminalSession::AskCursorPosition(std::string_view written_first) {
  keys_.AwaitCursorReport();
  cursor_report_owed_ = true;
  cursor_report_.reset();
  NoteAnswersOwed();
  Send(std::string(written_first) + std::string(kAskCursorPosition));
  const int64_t until_ns = clock_.NowNs() + kCursorReportWithinNs;
  while (!cursor_report_ && input_open_ && output_open_ && clock_.NowNs() < until_ns) {
    const bool input_may_wait = clock_.WaitUntilNs(until_ns, false);
    HandleSignals();
    if (input_may_wait) ReadInput();
  }
  cursor_report_owed_ = false;
  NoteAnswersOwed();
  return std::exchange(cursor_report_, std::nullopt);
}

TerminalAnswers TerminalSession::AskTerminal() {
  for (const TerminalQuestion& question : kTerminalQuestions) {
    keys_.ledger().Ask(question.kind, question.answers);
  }
  answers_.asked = true;
  questions_fence_owed_ = true;
  waiting_for_questions_ = true;
  questions_asked_ns_ = clock_.NowNs();
  NoteAnswersOwed();
  Send(TerminalQuestionBytes());
  const int64_t until_ns = questions_asked_ns_ + FlowControl::kFirstAnswerWithinNs;
  // A stop meanwhile reads the answers owed before the shell gets the
  // terminal: those not yet taken are gone, and the show goes on without.
  while (questions_fence_owed_ && input_open_ && output_open_ && clock_.NowNs() < until_ns) {
    const bool input_may_wait = clock_.WaitUntilNs(until_ns, false);
    HandleSignals();
    if (input_may_wait) ReadInput();
  }
  waiting_for_questions_ = false;
  NoteAnswersOwed();
  return answers_;
}

void TerminalSession::SetColourMode(ColourMode mode) {
  encoder_.SetOptions(OptionsForTerminal(mode, size_.columns, size_.rows, placement_));
  line_.SetRestoreBytes(RestoreBytes(synchronized_output_open_));
}

void TerminalSession::Start() {
  Send(EncodeSessionStart(size_.rows) + EraseBeyondDrawnArea());
  show_start_ns_ = clock_.NowNs();
}

void TerminalSession::FinishFrames() {
  WriteUnsent(true);
  if (frame_held_) {
    frame_held_ = false;
    SendFrame(encoder_.Encode(held_frame_));
  }
}

void TerminalSession::End(std::string_view farewell) {
  WriteUnsent(true);
  if (frame_held_) {
    frame_held_ = false;
    WriteFrame(encoder_.Encode(held_frame_));
  }
  const TerminalFrame* last = encoder_.last_sent();
  Send(EncodeSessionEnd(last ? *last : TerminalFrame{}, encoder_.options(),
                        synchronized_output_open_));
  if (!farewell.empty()) SendFarewell(farewell);
}

// A telnetd ends the connection the moment its program has gone, with what
// it had not yet read from the pty: so a question follows the line, and the
// way out reads the answer, which the terminal gives only once it has the
// line. A terminal that has never answered cannot say so: it gets a moment
// to take the line before the program goes.
void TerminalSession::SendFarewell(std::string_view farewell) {
  std::string text = std::string(farewell) + "\r\n";
  const bool asked = flow_.pacing() && flow_.Sending(clock_.NowNs(), text.size());
  if (asked) {
    text += FlowControl::kQuery;
    keys_.ledger().Ask(AnswerKind::kDeviceAttributes);
  }
  Send(text);
  NoteAnswersOwed();
  if (asked) return;
  const int64_t until_ns = clock_.NowNs() + kFarewellLingerNs;
  while (clock_.NowNs() < until_ns) {
    if (clock_.WaitUntilNs(until_ns)) ReadInput();
  }
}

// A resume is taken first, so time spent stopped never shows as show time.
ShowTimeMs TerminalSession::NowMs() {
  HandleSignals();
  latest_now_ms_ = std::max(latest_now_ms_, (clock_.NowNs() - show_start_ns_) / kNsPerMs);
  return latest_now_ms_;
}

void TerminalSession::WaitUntil(ShowTimeMs deadline_ms) {
  HandleSignals();
  RepaintIfDue();
  const int64_t now_ns = clock_.NowNs();
  int64_t wake_ns = show_start_ns_ + deadline_ms * kNsPerMs;
  if (repaint_due_) wake_ns = std::min(wake_ns, RepaintSlotNs());
  if (const auto give_up_ns = flow_.GiveUpAtNs(); give_up_ns && frame_held_) {
    wake_ns = std::min(wake_ns, *give_up_ns);
  }
  if (wake_ns <= now_ns) return;
  // A stop from outside (SIGSTOP) is seen only at the resume: the stop
  // began in the wait in progress, which never lasts longer than this.
  wake_ns = std::min(wake_ns, now_ns + kLongestWaitNs);
  waiting_until_ms_ = (wake_ns - show_start_ns_) / kNsPerMs;
  const bool input_may_wait = clock_.WaitUntilNs(wake_ns, unsent_from_ < unsent_.size());
  HandleSignals();
  WriteUnsent(false);
  if (input_may_wait) ReadInput();
  SendHeldFrameIfFree();
  RepaintIfDue();
}

// The console takes keys until there are none: input is read once for each
// such round, so a flood of keys that never stops cannot keep it taking.
std::optional<Key> TerminalSession::TakeKey() {
  HandleSignals();
  if (!read_this_round_) ReadInput();
  read_this_round_ = true;
  SendHeldFrameIfFree();
  std::optional<Key> key = keys_.TakeKey(MonotonicMs());
  if (!key) read_this_round_ = false;
  return key;
}

bool TerminalSession::TakeBreak() {
  if (!signals_.TakeBreak()) return false;
  // The tty discards output still queued when Ctrl-C is typed, so the
  // terminal may hold a cut frame: the next one is sent whole, and the
  // synchronized output the cut one began is ended on the way out. A query
  // cut with it is never answered.
  encoder_.Invalidate();
  if (last_frame_synchronized_) synchronized_output_open_ = true;
  flow_.AnswersLost();
  keys_.ledger().Lose();
  NoteAnswersOwed();
  unsent_.clear();  // its beginning may be gone
  unsent_from_ = 0;
  return true;
}

void TerminalSession::Present(const TextScreen& screen, ShowTimeMs) {
  HandleSignals();
  if (!flow_.MaySend(clock_.NowNs())) {
    held_frame_ = CaptureFrame(screen);
    frame_held_ = true;
    return;
  }
  frame_held_ = false;
  SendFrame(encoder_.Encode(screen));
}

// Once the terminal has taken the last frame, the newest screen goes out,
// as the difference from what the terminal shows.
void TerminalSession::SendHeldFrameIfFree() {
  if (!frame_held_ || !flow_.MaySend(clock_.NowNs())) return;
  frame_held_ = false;
  SendFrame(encoder_.Encode(held_frame_));
}

// A frame, after a resize or resume what lies beyond the screen blanked
// (a black field is painted by the whole frame itself), and the
// flow-control query, in one write.
void TerminalSession::SendFrame(std::string_view frame_bytes) {
  out_.clear();
  if (repaint_due_) {
    repaint_due_ = false;
    if (rows_to_scroll_back_ > 0) {
      out_ += EncodeScrollIntoScrollback(size_.rows, std::exchange(rows_to_scroll_back_, 0));
    }
    if (!PaintsBlackField(encoder_.options())) {
      out_ += EncodeEraseBeyondScreen(size_.columns, size_.rows);
    } else {
      out_ += EraseBeyondDrawnArea();
    }
  }
  if (frame_bytes.empty() && out_.empty()) return;
  out_ += frame_bytes;
  if (flow_.Sending(clock_.NowNs(), out_.size())) {
    out_ += FlowControl::kQuery;
    keys_.ledger().Ask(AnswerKind::kDeviceAttributes);
    NoteAnswersOwed();
  }
  WriteFrame(out_);
}

// Signals change what the session knows; what it sends waits for a frame
// slot, so a storm of resizes costs no more output than frames would.
void TerminalSession::HandleSignals() {
  if (const auto stopped_at_ns = signals_.TakeResumed()) {
    line_.EnterShowMode();
    Rebase(*stopped_at_ns != 0 ? stopped_at_ns : std::nullopt);
    flow_.AnswersDrained();  // read before the program stopped
    keys_.ledger() = AnswerLedger();
    questions_fence_owed_ = false;
    NoteAnswersOwed();
    signals_.TakeResized();  // the repaint covers it
    if (const auto size = line_.Size()) Resize(*size);
    MarkForRepaint();
  } else if (signals_.TakeResized()) {
    if (const auto size = line_.Size()) Resize(*size);
    MarkForRepaint();
  }
}

// After the signals: a resume puts the tty back in the show's input mode,
// where reads never wait. Whatever has been typed or pasted comes in large
// reads, but at most kMostReadAtOnce before the show goes on: a paste is
// worked through between the show's steps, never holding them up. The key
// parser keeps what the keyboard buffer would.
void TerminalSession::ReadInput() {
  constexpr std::size_t kMostReadAtOnce = 64 * 1024;
  std::size_t read_so_far = 0;
  while (input_open_ && read_so_far < kMostReadAtOnce) {
    const std::optional<std::size_t> got = line_.Read(input_bytes_);
    if (!got) input_open_ = false;
    if (!got || *got == 0) break;
    keys_.Feed({input_bytes_.data(), *got}, MonotonicMs());
    read_so_far += *got;
  }
  TakeAnswers();
}

// Answers are in the order asked: the questions' fence comes before any
// flow-control answer.
void TerminalSession::TakeAnswers() {
  int flow_answers = 0;
  bool taken = false;
  while (const std::optional<Answer> answer = keys_.TakeAnswer()) {
    taken = true;
    if (answer->kind == AnswerKind::kCursorReport) {
      cursor_report_ = CursorReportIn(*answer);
    } else if (answer->kind != AnswerKind::kDeviceAttributes) {
      Record(answers_, *answer);
    } else if (questions_fence_owed_) {
      questions_fence_owed_ = false;
      answers_.fenced = true;
      answers_.round_trip_ns = clock_.NowNs() - questions_asked_ns_;
      Record(answers_, *answer);
    } else {
      ++flow_answers;
    }
  }
  if (flow_answers > 0) flow_.Answered(flow_answers, clock_.NowNs());
  if (taken) NoteAnswersOwed();
}

// An answer arriving after the program has gone would be typed at the
// shell: the way out reads those still owed first.
void TerminalSession::NoteAnswersOwed() {
  keys_.SetAwaitingAnswer(flow_.awaiting_answer() || cursor_report_owed_ || waiting_for_questions_);
  line_.SetAnswersOwed(OwedAtTheEnd());
}

// Every answer owed comes before the last device attributes answer owed, so
// reading those is reading all. They are waited for as flow control says,
// or, once the questions have been answered, three times as long as they
// took, or while the questions are being waited for, as long as a stalled
// terminal gets to take the restore bytes.
AnswersOwed TerminalSession::OwedAtTheEnd() const {
  const AnswersOwed flow = flow_.Owed();
  int64_t wait_ns = flow.wait_ns;
  if (waiting_for_questions_) {
    wait_ns = std::max(wait_ns, FlowControl::kMostEndWaitNs);
  } else if (answers_.fenced) {
    wait_ns =
        std::max(wait_ns, std::clamp(FlowControl::kGiveUpFactor * answers_.round_trip_ns,
                                     FlowControl::kLeastEndWaitNs, FlowControl::kMostEndWaitNs));
  }
  const AnswerLedger& ledger = keys_.ledger();
  const int count =
      flow.count < 0 || ledger.lost() ? -1 : ledger.Owed(AnswerKind::kDeviceAttributes);
  // The UTF-8 probe's report is waited for as long as the probe waits.
  const int cursor_reports = cursor_report_owed_ ? 1 : 0;
  if (cursor_reports > 0) wait_ns = std::max(wait_ns, kCursorReportWithinNs);
  if ((count == 0 && cursor_reports == 0) || wait_ns == 0) return {};
  return {.count = count, .wait_ns = wait_ns, .cursor_reports = cursor_reports};
}

// A size that arrives after none was known is no growth: the terminal had
// it all along, and only the tty did not know.
void TerminalSession::Resize(TerminalSize reported) {
  reported_size_ = reported;
  size_ = DrawnSize(reported);
  if (SizeKnown(reported)) {
    if (tallest_rows_ > 0 && size_.rows > tallest_rows_) {
      rows_to_scroll_back_ += size_.rows - tallest_rows_;
    }
    tallest_rows_ = std::max(tallest_rows_, size_.rows);
  }
  encoder_.SetOptions(
      OptionsForTerminal(encoder_.options().colour_mode, size_.columns, size_.rows, placement_));
  line_.SetRestoreBytes(RestoreBytes(synchronized_output_open_));
}

// A black field ends where the drawn size does; a terminal larger still
// gets the rest erased to its own colours, in a few bytes a row.
std::string TerminalSession::EraseBeyondDrawnArea() const {
  if (!PaintsBlackField(encoder_.options())) return "";
  const bool larger = reported_size_.columns > size_.columns || reported_size_.rows > size_.rows;
  if (!larger) return "";
  return EncodeEraseBeyond(size_.columns, size_.rows, reported_size_.columns, reported_size_.rows);
}

std::string TerminalSession::RestoreBytes(bool synchronized_output_open) const {
  return SignalRestoreBytes(size_, encoder_.options(), synchronized_output_open);
}

void TerminalSession::MarkForRepaint() {
  encoder_.Invalidate();
  repaint_due_ = encoder_.last_sent() != nullptr;
}

void TerminalSession::RepaintIfDue() {
  if (!repaint_due_ || clock_.NowNs() < RepaintSlotNs() || !flow_.MaySend(clock_.NowNs())) return;
  SendFrame(encoder_.RepaintAll());
}

// Show time does not pass while the program is stopped: it goes on from
// where it stopped (or, when stopped from outside, from the end of the wait
// in progress, at most kLongestWaitNs later), never backwards.
void TerminalSession::Rebase(std::optional<int64_t> stopped_at_ns) {
  const int64_t now_ns = clock_.NowNs();
  int64_t resume_show_ns = 0;
  if (stopped_at_ns) {
    resume_show_ns = *stopped_at_ns - show_start_ns_;
  } else {
    resume_show_ns = std::max(latest_now_ms_, waiting_until_ms_) * kNsPerMs;
  }
  resume_show_ns = std::max(resume_show_ns, latest_now_ms_ * kNsPerMs);
  if (now_ns - show_start_ns_ > resume_show_ns) show_start_ns_ = now_ns - resume_show_ns;
}

// While a frame that begins synchronized output is written, a signal's
// restore bytes end it; once the frame (with its own end) is out, they don't.
// Once the terminal answers queries, a frame it does not take at once is
// finished as it takes output, between the show's waits.
void TerminalSession::WriteFrame(std::string_view bytes) {
  WriteUnsent(true);
  last_frame_synchronized_ = HoldsSynchronizedOutput(bytes);
  if (last_frame_synchronized_) line_.SetRestoreBytes(RestoreBytes(true));
  if (!flow_.pacing() || !output_open_) {
    Send(bytes);
    FrameWritten();
    return;
  }
  const std::optional<std::size_t> taken = line_.WriteSome(bytes);
  last_write_ns_ = clock_.NowNs();
  if (!taken) {
    output_open_ = false;
    return;
  }
  if (*taken == bytes.size()) {
    FrameWritten();
    return;
  }
  unsent_.assign(bytes.substr(*taken));
  unsent_from_ = 0;
}

void TerminalSession::WriteUnsent(bool waiting_allowed) {
  if (unsent_from_ >= unsent_.size()) return;
  const std::string_view rest = std::string_view(unsent_).substr(unsent_from_);
  if (waiting_allowed || !output_open_) {
    Send(rest);
    unsent_from_ = unsent_.size();
  } else if (const std::optional<std::size_t> taken = line_.WriteSome(rest)) {
    unsent_from_ += *taken;
  } else {
    output_open_ = false;
  }
  if (unsent_from_ < unsent_.size()) return;
  unsent_.clear();
  unsent_from_ = 0;
  FrameWritten();
}

void TerminalSession::FrameWritten() {
  if (!last_frame_synchronized_) return;
  line_.SetRestoreBytes(RestoreBytes(false));
  synchronized_output_open_ = false;
}

void TerminalSession::Send(std::string_view bytes) {
  if (!output_open_ || bytes.empty()) return;
  if (!line_.Write(bytes)) output_open_ = false;
  last_write_ns_ = clock_.NowNs();
}

int64_t TerminalSession::MonotonicMs() const {
  return clock_.NowNs() / kNsPerMs;
}

}  // namespace zizivi
