/*
 * Recognises the moments of the show on an emulated terminal screen. ModelShow first runs the show
 * on a virtual console and takes from its frames the pictures and cells to look for.
 * ShowWatcher::Feed then passes each chunk to the emulator and tests only for what the current
 * phase expects, so chunks must come in order of arrival. WatchRipple takes over during act 2,
 * counting bytes and frames and choosing when the key is typed.
 */
#include "bench/show_watch.h"

#include <stdexcept>

#include "raster_logo/ripple.h"
#include "screen/cp437.h"
#include "show/show.h"
#include "terminal/frame_encoder.h"
#include "tests/support/virtual_console.h"

namespace zizivi::bench {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;
// Bytes arriving within this of the previous chunk belong to the same frame:
// the pty hands one write over in pieces, frames come milliseconds apart.
constexpr int64_t kSameFrameNs = 2 * kNsPerMs;
constexpr ShowTimeMs kAct2StartMs = kAct1Ms;
constexpr ShowTimeMs kHalfCycleMs = kRippleCycleMs / 2;

std::array<char32_t, kColumns * kRows> Glyphs(const TextScreen& screen) {
  std::array<char32_t, kColumns * kRows> glyphs{};
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // Screen positions count from 1 and the array from 0, so column 1 of row 2 lands at index
      // kColumns. Shows must use the same formula.
      glyphs[(row - 1) * kColumns + column - 1] = kCp437ToUnicode[screen.At(column, row).code];
    }
  }
  return glyphs;
}

bool IsBlankCode(uint8_t code) {
  return kCp437ToUnicode[code] == U' ';
}

// The first cell whose shown colour (its ink, or its paper when blank) is
// `colour`.
CursorPosition FirstCellShowing(const TextScreen& screen, uint8_t colour) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      // The low four bits of the attribute are the ink and the next three the paper; the top bit
      // is masked off. Attribute 0x27 shows colour 2 in a blank cell and colour 7 in any other.
      const int shown =
          IsBlankCode(cell.code) ? (cell.attribute >> 4) & 0x07 : cell.attribute & 0x0F;
      if (shown == colour) return {column, row};
    }
  }
  throw std::runtime_error("the logo shows no cell in colour " + std::to_string(colour));
}

}  // namespace

ShowModel ModelShow() {
  // A key half a cycle into act 2 ends the ripple early, so the model holds the title, the logo,
  // some ripple frames and the credits without a long run.
  testing::VirtualConsole vc({testing::KeyAt(kAct2StartMs + kHalfCycleMs)});
  RunShow(vc.console);
  vc.console.PresentNow();
  const auto& frames = vc.display.frames;
  std::size_t logo = 0;
  while (logo + 1 < frames.size() && frames[logo].at_ms < kAct2StartMs) ++logo;
  // At least two frames must follow the logo: a ripple frame to encode as a difference and a last
  // one for the credits. Adding to the index, rather than subtracting from the unsigned size,
  // cannot wrap round.
  if (logo + 2 >= frames.size()) throw std::runtime_error("the model show has no ripple frames");

  ShowModel model;
  model.title_glyphs = Glyphs(frames.front().screen);
  model.credits_glyphs = Glyphs(frames.back().screen);
  const TextScreen& logo_screen = frames[logo].screen;
  model.grey_ring_cell = FirstCellShowing(logo_screen, 7);
  model.green_ring_cell = FirstCellShowing(logo_screen, 2);
  const TerminalFrame first = CaptureFrame(logo_screen);
  const TerminalFrame second = CaptureFrame(frames[logo + 1].screen);
  // Without a previous frame the encoder sends the whole picture; with one, as on the next line,
  // only the difference.
  model.logo_repaint_bytes = EncodeFrame(nullptr, first).size();
  model.ripple_frame_bytes = EncodeFrame(&first, second).size();
  return model;
}

ShowWatcher::ShowWatcher(const ShowModel& model, std::optional<int> key_after_cycles)
    : model_(model), key_after_cycles_(key_after_cycles) {}

std::string ShowWatcher::Feed(std::string_view bytes, int64_t arrived_ns) {
  terminal_.Feed(bytes);
  moments_.bytes += static_cast<int64_t>(bytes.size());
  // Taken in every phase, so queries are answered even when no moment is due.
  std::string typed = terminal_.TakeAnswers();
  switch (phase_) {
    case Phase::kBeforeTitle:
      if (Shows(model_.title_glyphs)) {
        moments_.title = arrived_ns;
        phase_ = Phase::kTitle;
      }
      break;
    case Phase::kTitle:
      if (AllBlack()) {
        moments_.black = arrived_ns;
        phase_ = Phase::kBlack;
      }
      break;
    case Phase::kBlack:
      if (terminal_.Glyph(40, 12) == U'─') {
        moments_.switch_off_first = arrived_ns;
        phase_ = Phase::kSwitchOff;
      } else if (ShownColour(model_.green_ring_cell).green > 0) {
        // A terminal that answers late gets frames far apart: the
        // switch-off may have been merged into the logo.
        moments_.logo = arrived_ns;
        // switch_off_first stays empty on this path, so the black screen and switch-off figures
        // have no value for the run, while title to logo still does.
        phase_ = Phase::kRipple;
      }
      break;
    case Phase::kSwitchOff:
      if (ShownColour(model_.green_ring_cell).green > 0) {
        moments_.logo = arrived_ns;
        phase_ = Phase::kRipple;
      } else {
        // Overwritten by each chunk until the logo shows, which leaves the time of the last one
        // before it.
        moments_.switch_off_last = arrived_ns;
      }
      break;
    case Phase::kRipple:
      typed += WatchRipple(bytes, arrived_ns);
      break;
    case Phase::kCredits:
      if (terminal_.CursorVisible()) {
        moments_.end = arrived_ns;
        phase_ = Phase::kEnded;
      }
      break;
    case Phase::kEnded:
      break;
  }
  // Set after the switch, because WatchRipple needs the previous chunk's time to tell a new frame
  // from a further piece.
  last_chunk_ns_ = arrived_ns;
  return typed;
}

std::string ShowWatcher::WatchRipple(std::string_view bytes, int64_t arrived_ns) {
  // Tested before any counting, so the chunk that completes the credits adds nothing to the
  // ripple's bytes or frames.
  if (Shows(model_.credits_glyphs)) {
    moments_.credits = arrived_ns;
    phase_ = Phase::kCredits;
    return "";
  }
  moments_.ripple_bytes += static_cast<int64_t>(bytes.size());
  // Chunks at 0, 0.4 and 16.7 ms count as two frames: the second joins the first, the third comes
  // at least 2 ms after its predecessor.
  if (arrived_ns - last_chunk_ns_ >= kSameFrameNs) ++moments_.ripple_frames;
  const Rgb8 grey_ring_colour = ShownColour(model_.grey_ring_cell);
  if (grey_ring_colour != grey_ring_colour_) ++moments_.ripple_pictures;
  grey_ring_colour_ = grey_ring_colour;
  const bool falling = grey_ring_colour.red > 0;
  // Only the change from no red to red marks a start; later frames of the same falling half add
  // nothing.
  if (falling && !grey_ring_falling_) moments_.falling_starts.push_back(arrived_ns);
  grey_ring_falling_ = falling;
  if (key_after_cycles_ && !moments_.key_sent &&
      moments_.falling_starts.size() >= static_cast<std::size_t>(*key_after_cycles_)) {
    // Recording the time also keeps the key from being typed twice, since the condition above
    // requires it to be empty.
    moments_.key_sent = arrived_ns;
    return " ";
  }
  return "";
}

bool ShowWatcher::Shows(const std::array<char32_t, kColumns * kRows>& glyphs) const {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (terminal_.Glyph(column, row) != glyphs[(row - 1) * kColumns + column - 1]) return false;
    }
  }
  return true;
}

bool ShowWatcher::AllBlack() const {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // Both tests are needed: a space on a coloured background is still visible. The ink of a
      // blank cell does not matter.
      if (terminal_.Glyph(column, row) != U' ') return false;
      if (terminal_.Background(column, row) != Rgb8{}) return false;
    }
  }
  return true;
}

Rgb8 ShowWatcher::ShownColour(CursorPosition cell) const {
  // The same rule as in FirstCellShowing, paper for a blank cell and ink otherwise, so the cells
  // chosen there are read alike here.
  if (terminal_.Glyph(cell.column, cell.row) == U' ') {
    return terminal_.Background(cell.column, cell.row);
  }
  return terminal_.Foreground(cell.column, cell.row);
}

}  // namespace zizivi::bench
