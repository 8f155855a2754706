#pragma once
// A real terminal emulator (libvterm) for tests: feed it what a display
// writes and read back every cell as a terminal would show it.

#include <string>
#include <string_view>

#include "screen/palette.h"
#include "screen/text_screen.h"

struct VTerm;
struct VTermScreen;

namespace zizivi::testing {

class VtermScreen {  // 80 x 25 (or the given size), UTF-8, palette set to VGA
 public:
  explicit VtermScreen(int rows = kRows, int columns = kColumns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  // Off: every byte is a character of its own, as in a terminal set to an
  // 8-bit character set (Latin-1), not UTF-8. The terminal is reset.
  void SetUtf8(bool on);
  // The terminal's window made this size; what it showed is kept where it fits.
  void Resize(int rows, int columns);
  int rows() const;
  int columns() const;
  // 1-based; an empty cell is U' '. A blank on a colour other than black
  // is the same picture as a full block in that colour, and reads as one:
  // the glyph U+2588, the foreground its background.
  char32_t Glyph(int column, int row) const;
  Rgb8 Foreground(int column, int row) const;  // resolved to RGB
  Rgb8 Background(int column, int row) const;
  // In the terminal's own background, which a user's theme may make any colour.
  bool BackgroundIsDefault(int column, int row) const;
  CursorPosition Cursor() const;
  bool CursorVisible() const;
  // No colour or attribute set: what follows is drawn in the terminal's own
  // default colours.
  bool PenIsDefault() const;
  int bells_rung() const { return bells_rung_; }  // BEL bytes received
  // Lines scrolled off the top into the scrollback, by line feeds at the
  // bottom row or anything else that scrolls the whole screen.
  int lines_scrolled() const { return lines_scrolled_; }
  // What the terminal has answered to queries among the bytes fed (device
  // attributes, for one), as it would type them, since the last call.
  std::string TakeAnswers();
  // One of the 16 colours (ANSI order: 1 red, 4 blue); cells already drawn
  // in it show the new colour, as on a terminal with a settable palette.
  void SetPaletteColour(int ansi_index, Rgb8 colour);
  void ResetPalette();  // the VGA colours again

 private:
  friend struct VtermCallbacks;
  void Reset();
  VTerm* vterm_;
  ::VTermScreen* screen_;
  bool cursor_visible_ = true;
  int bells_rung_ = 0;
  int lines_scrolled_ = 0;
  std::string answers_;
};

// What a cell shows, as far as a picture of it goes.
struct CellFace {
  char32_t glyph = U' ';
  Rgb8 foreground{};
  Rgb8 background{};
};
CellFace FaceAt(const VtermScreen& terminal, int column, int row);
CellFace FaceAt(const TextScreen& model, int column, int row);
// Whether two cells look the same: a blank shows only its background, a
// full block only its foreground, so a full block and a blank on its colour
// are alike.
bool LookAlike(const CellFace& a, const CellFace& b);

// "" when every cell's glyph and colours and the cursor match the model;
// otherwise a one-line description of the first difference. A blank cell
// shows no foreground, so only its background is compared.
std::string CompareWithModel(const VtermScreen& terminal, const TextScreen& model);
// The same for the cells of the model shown with `left` columns to their
// left and `top` rows above them, and whether the cursor is shown. Cells
// that would lie beyond the terminal's last row or column are not there
// to compare (row 25 of a 24-row terminal), nor is a cursor there.
std::string CompareWithModelAt(const VtermScreen& terminal, const TextScreen& model, int left,
                               int top);
// "" when every cell of the terminal outside the 80 x 25 cells from
// (left + 1, top + 1) is a black blank; else the first that is not.
std::string CompareWithBlackField(const VtermScreen& terminal, int left, int top);

}  // namespace zizivi::testing
