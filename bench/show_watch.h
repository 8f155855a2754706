#pragma once
// Watches the show from the terminal's side: fed the bytes as they arrive,
// it keeps a terminal emulator's screen and notes when each moment of the
// show is first seen, and what the ripple costs in bytes and frames.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/text_screen.h"
#include "tests/support/vterm_screen.h"

namespace zizivi::bench {

// What the show should look like, taken from the show itself run on the
// virtual machine: the pictures to recognise and the ring cells to watch.
struct ShowModel {
  std::array<char32_t, kColumns * kRows> title_glyphs{};
  std::array<char32_t, kColumns * kRows> credits_glyphs{};
  CursorPosition grey_ring_cell{};     // a cell shown in colour 7 during the ripple
  CursorPosition green_ring_cell{};    // a cell shown in colour 2
  std::size_t logo_repaint_bytes = 0;  // the logo sent whole, as after a resize
  std::size_t ripple_frame_bytes = 0;  // one 60 fps ripple frame sent as a difference
};

ShowModel ModelShow();

// Moments as CLOCK_MONOTONIC nanoseconds; empty when never seen.
struct ShowMoments {
  std::optional<int64_t> title;             // the whole title picture is on the screen
  std::optional<int64_t> black;             // then every cell is blank and black
  std::optional<int64_t> switch_off_first;  // the white line on row 12
  std::optional<int64_t> switch_off_last;   // the last bytes before the logo
  std::optional<int64_t> logo;              // the green rings of the first rising half
  std::vector<int64_t> falling_starts;      // a grey ring cell turns magenta
  std::optional<int64_t> key_sent;
  std::optional<int64_t> credits;  // the whole credits picture
  std::optional<int64_t> end;      // the cursor shown again
  int64_t ripple_bytes = 0;        // sent after the logo's first frame, before the credits
  int64_t ripple_frames = 0;
  // Pictures of the ripple seen: changes of a ring cell's colour, one a
  // frame when every frame arrives.
  int64_t ripple_pictures = 0;
  int64_t bytes = 0;  // all the terminal received
};

class ShowWatcher {
 public:
  // `key_after_cycles`: the key ending act 2 is typed when this many falling
  // halves have been seen, so act 2 runs exactly that many cycles; none for
  // a player, which takes keys as its own commands.
  ShowWatcher(const ShowModel& model, std::optional<int> key_after_cycles);

  // Returns the bytes to type at the terminal, if any: the terminal's
  // answers to queries (device attributes) and the key.
  std::string Feed(std::string_view bytes, int64_t arrived_ns);

  const ShowMoments& moments() const { return moments_; }

 private:
  enum class Phase { kBeforeTitle, kTitle, kBlack, kSwitchOff, kRipple, kCredits, kEnded };

  bool Shows(const std::array<char32_t, kColumns * kRows>& glyphs) const;
  bool AllBlack() const;
  Rgb8 ShownColour(CursorPosition cell) const;
  std::string WatchRipple(std::string_view bytes, int64_t arrived_ns);

  const ShowModel& model_;
  std::optional<int> key_after_cycles_;
  testing::VtermScreen terminal_;
  Phase phase_ = Phase::kBeforeTitle;
  ShowMoments moments_;
  int64_t last_chunk_ns_ = 0;
  bool grey_ring_falling_ = false;  // red in the grey ring: a falling half
  Rgb8 grey_ring_colour_{};
};

}  // namespace zizivi::bench
