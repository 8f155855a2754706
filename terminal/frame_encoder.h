#pragma once
// Turning text-screen frames into the bytes a terminal needs: a pure encoder
// of the difference between the frame last sent and the next one. It knows
// nothing of ttys or signals, so recordings can use it too.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screen/palette.h"
#include "screen/text_screen.h"
#include "terminal/colour_mode.h"

namespace zizivi {

// A cell as the terminal shows it: a one-column glyph, resolved colours and
// the text colour numbers they come from.
struct TerminalCell {
  char32_t glyph = U' ';
  Rgb8 foreground{};
  Rgb8 background{};
  uint8_t foreground_number = 7;  // 0-15
  uint8_t background_number = 0;  // 0-7
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

struct TerminalFrame {
  std::array<TerminalCell, kColumns * kRows> cells{};
  std::array<Rgb8, 16> colours_shown{};  // the live colour of each colour number
  CursorPosition cursor{};
  bool cursor_visible = true;
  int bells_rung = 0;  // as counted by the screen since the show started
};

// The frame a terminal should show for the screen: glyphs by kCp437ToUnicode,
// colours from the live palette.
TerminalFrame CaptureFrame(const TextScreen& screen);

struct EncodeOptions {
  ColourMode colour_mode = ColourMode::kTrueColour;
  // The part of the 80 x 25 screen the terminal can show; cells beyond it are
  // not sent, so a small terminal neither wraps nor scrolls.
  int visible_columns = kColumns;
  int visible_rows = kRows;
  // Where the screen sits in the terminal: the columns to its left and the
  // rows above it.
  int left_margin = 0;
  int top_margin = 0;
  // The whole terminal, when all of it around the screen is black, as the
  // monitor's border was: painted with every whole frame. 0 x 0 when what
  // lies around the screen is the terminal's own.
  int terminal_columns = 0;
  int terminal_rows = 0;
  // Where the show sets the terminal's palette: its 16 colours (ANSI order)
  // as read before the show, set back as they were when it ends; an entry
  // not read is reset to the terminal's own (OSC 104).
  std::array<std::optional<Rgb8>, 16> terminal_palette_found{};
};

// Where the screen goes in a terminal larger than it.
enum class ScreenPlacement {
  kCentred,  // in the middle of a black field
  kTopLeft,  // in the top-left corner, the rest left to the terminal
};

// The options for a terminal of the given size: the part of the screen it
// shows and where. Centred, an odd column or row left over goes to the
// right or below.
EncodeOptions OptionsForTerminal(ColourMode mode, int terminal_columns, int terminal_rows,
                                 ScreenPlacement placement);

// Whether whole frames paint a black field around the screen.
constexpr bool PaintsBlackField(const EncodeOptions& options) {
  return options.terminal_columns > 0 && options.terminal_rows > 0;
}

// The bytes that turn a terminal showing `before` (nullptr: unknown, repaint
// everything) into `after`. A bell rung since `before` sends one BEL; a
// repaint rings none.
std::string EncodeFrame(const TerminalFrame* before, const TerminalFrame& after,
                        const EncodeOptions& options = {});
// The same into `out`, replacing what it held: a buffer kept from frame to
// frame grows to the largest frame once, and encoding then allocates nothing.
void EncodeFrameInto(std::string& out, const TerminalFrame* before, const TerminalFrame& after,
                     const EncodeOptions& options = {});

// Bytes sent once before the first frame: what the terminal showed is
// scrolled into its scrollback (terminal_rows newlines from the bottom row),
// line wrap off, cursor home.
std::string EncodeSessionStart(int terminal_rows);
// Bytes that scroll the top `lines` lines of what a terminal of
// `terminal_rows` shows into its scrollback, in its default colours.
std::string EncodeScrollIntoScrollback(int terminal_rows, int lines);

// Bytes sent after the last frame: synchronized output ended when a frame
// may have left it begun, colours reset (the Linux console's palette too,
// and a terminal's palette set back as it was found),
// cursor visible, line wrap on, cursor at the frame's cursor position. In a
// black field the cursor goes to the start of its terminal line, and from
// there down (or, where the screen shows something there, from below the
// screen down) the terminal's own colours come back for the shell.
std::string EncodeSessionEnd(const TerminalFrame& last, const EncodeOptions& options,
                             bool synchronized_output_open = false);
std::string EncodeSessionEnd(const TerminalFrame& last, ColourMode mode = ColourMode::kTrueColour,
                             bool synchronized_output_open = false);

// Whether encoded bytes begin synchronized output somewhere (and so, cut
// short, would leave it begun).
bool HoldsSynchronizedOutput(std::string_view frame_bytes);

// Bytes that blank what a terminal of the given size shows beside and below
// the 80 x 25 screen, in its default colours, for a repaint after a resize or
// a suspend left foreign text there. The screen's own cells are left to the
// repaint, so nothing flashes and nothing is pushed into the scrollback.
std::string EncodeEraseBeyondScreen(int terminal_columns, int terminal_rows);
// The same beside and below the terminal's top-left `area_columns` x
// `area_rows` cells: a few bytes for each row of the area, however large
// the terminal.
std::string EncodeEraseBeyond(int area_columns, int area_rows, int terminal_columns,
                              int terminal_rows);

// The 256-colour index nearest to `colour`, from the 6 x 6 x 6 cube (16-231)
// or the grey ramp (232-255); never 0-15, which users re-theme.
uint8_t NearestIndexed256(Rgb8 colour);

// The ANSI colour index (0-15: black, red, green, yellow, blue, magenta, cyan,
// white, then the bright ones) nearest to `colour` among the standard VGA
// text colours; with `bright_allowed` false, among the first 8 only.
uint8_t NearestAnsi16(Rgb8 colour, bool bright_allowed = true);

// The ANSI colour index of a text colour number: the PC orders the colour
// bits blue, green, red; ANSI orders them red, green, blue.
constexpr uint8_t AnsiIndexOfColour(uint8_t colour) {
  return static_cast<uint8_t>((colour & 0x0A) | ((colour & 1) << 2) | ((colour >> 2) & 1));
}

// Frames larger than this are wrapped in synchronized-output marks so the
// terminal shows them at once.
inline constexpr std::size_t kSynchronizedOutputMinBytes = 4096;

}  // namespace zizivi
