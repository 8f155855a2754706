/*
 * Runs a display's output through libvterm and compares the resulting cells with the show's own
 * screen model. Feed drives the emulator; callbacks update the cursor flag, the bell and scroll
 * counts and the answers, while cells are read from libvterm on demand. A coloured blank is read
 * back as a full block, so cells are compared as CellFace values through LookAlike, not by raw
 * glyph. The comparing functions return the first difference as text, or "" for none. Positions
 * are 1-based here and 0-based in libvterm.
 */
#include "tests/support/vterm_screen.h"

#include <vterm.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <utility>

#include "screen/cp437.h"

namespace zizivi::testing {

namespace {

// The PC orders the colour bits blue, green, red; ANSI red, green, blue.
int AnsiIndex(uint8_t colour) {
  // 0x0A keeps green and brightness where they are, and bits 0 and 2 change places: PC 1 (blue)
  // becomes 4, PC 4 (red) becomes 1, PC 9 becomes 12.
  return (colour & 0x0A) | ((colour & 1) << 2) | ((colour >> 2) & 1);
}

VTermColor RgbColour(Rgb8 colour) {
  VTermColor result;
  vterm_color_rgb(&result, colour.red, colour.green, colour.blue);
  return result;
}

// The 16 colours of the VGA text palette in ANSI order (index 1 red, 4
// blue), so that a test sees the same RGB whether a display used an index or
// 24-bit colour.
void SetVgaPalette(VTermState* state) {
  const Palette vga = Palette::VgaDefault();
  for (uint8_t colour = 0; colour < 16; ++colour) {
    const VTermColor rgb = RgbColour(ToRgb8(vga.ColourShown(colour)));
    vterm_state_set_palette_color(state, AnsiIndex(colour), &rgb);
  }
  // The defaults get the RGB of colours 7 and 0, but libvterm still marks them as default. That
  // mark is how BackgroundIsDefault tells an unpainted cell from one painted black.
  VTermColor foreground = RgbColour(ToRgb8(vga.ColourShown(7)));
  VTermColor background = RgbColour(ToRgb8(vga.ColourShown(0)));
  vterm_state_set_default_colors(state, &foreground, &background);
}

std::string Describe(Rgb8 colour) {
  std::ostringstream out;
  out << "(" << int{colour.red} << "," << int{colour.green} << "," << int{colour.blue} << ")";
  return out.str();
}

}  // namespace

// Kept out of the unnamed namespaces because VtermScreen's friend declaration names
// zizivi::testing::VtermCallbacks. In each function `user` is the VtermScreen that the constructor
// registered.
struct VtermCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<VtermScreen*>(user)->cursor_visible_ = value->boolean != 0;
    }
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<VtermScreen*>(user)->bells_rung_;
    return 1;
  }
  static int PushLine(int, const VTermScreenCell*, void* user) {
    ++static_cast<VtermScreen*>(user)->lines_scrolled_;
    return 1;
  }
  static void Answer(const char* bytes, size_t length, void* user) {
    static_cast<VtermScreen*>(user)->answers_.append(bytes, length);
  }
};

namespace {
// libvterm keeps a pointer to this table, not a copy, so it needs static storage.
const VTermScreenCallbacks kScreenCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = &VtermCallbacks::SetTermProp,
    .bell = &VtermCallbacks::Bell,
    .resize = nullptr,
    .sb_pushline = &VtermCallbacks::PushLine,
    .sb_popline = nullptr,
};
}  // namespace

VtermScreen::VtermScreen(int rows, int columns) : vterm_(vterm_new(rows, columns)) {
  vterm_set_utf8(vterm_, 1);
  // libvterm holds `this` from here on, so the object must stay at its address. The callbacks are
  // in place before Reset, so a cursor change reported during the reset is not missed.
  vterm_output_set_callback(vterm_, &VtermCallbacks::Answer, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  Reset();
}

// The character set is taken up when the terminal is reset.
void VtermScreen::Reset() {
  vterm_screen_reset(screen_, 1);
  SetVgaPalette(vterm_obtain_state(vterm_));
  // Bold makes the 8 colours bright, as on the Linux console.
  vterm_state_set_bold_highbright(vterm_obtain_state(vterm_), 1);
}

void VtermScreen::SetPaletteColour(int ansi_index, Rgb8 colour) {
  const VTermColor rgb = RgbColour(colour);
  vterm_state_set_palette_color(vterm_obtain_state(vterm_), ansi_index, &rgb);
}

void VtermScreen::ResetPalette() {
  SetVgaPalette(vterm_obtain_state(vterm_));
}

VtermScreen::~VtermScreen() {
  vterm_free(vterm_);
}

std::string VtermScreen::TakeAnswers() {
  return std::exchange(answers_, {});
}

// A sequence or a UTF-8 character may be split between calls: libvterm keeps its state from one
// write to the next.
void VtermScreen::Feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void VtermScreen::SetUtf8(bool on) {
  vterm_set_utf8(vterm_, on ? 1 : 0);
  Reset();
}

void VtermScreen::Resize(int rows, int columns) {
  vterm_set_size(vterm_, rows, columns);
}

int VtermScreen::rows() const {
  int rows = 0, columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  return rows;
}

int VtermScreen::columns() const {
  int rows = 0, columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  return columns;
}

namespace {

VTermScreenCell CellAt(VTermScreen* screen, int column, int row) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

// Taken by value because the conversion overwrites it. An indexed colour is looked up in the
// palette as it is now, and colour.rgb holds its RGB only after that.
Rgb8 Resolve(VTermScreen* screen, VTermColor colour) {
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

}  // namespace

namespace {

constexpr char32_t kFullBlock = U'\u2588';

// An empty cell has chars[0] == 0 and counts as blank. Under reverse video the foreground colour
// fills the cell, so that is the one tested. A default colour does not count, even where it
// resolves to something other than black.
bool IsColouredBlank(VTermScreen* screen, const VTermScreenCell& cell) {
  if (cell.chars[0] != 0 && cell.chars[0] != ' ') return false;
  const VTermColor background = cell.attrs.reverse ? cell.fg : cell.bg;
  const bool is_default = cell.attrs.reverse ? VTERM_COLOR_IS_DEFAULT_FG(&background)
                                             : VTERM_COLOR_IS_DEFAULT_BG(&background);
  return !is_default && Resolve(screen, background) != Rgb8{};
}

}  // namespace

char32_t VtermScreen::Glyph(int column, int row) const {
  const VTermScreenCell cell = CellAt(screen_, column, row);
  if (IsColouredBlank(screen_, cell)) return kFullBlock;
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

Rgb8 VtermScreen::Foreground(int column, int row) const {
  const VTermScreenCell cell = CellAt(screen_, column, row);
  // The two conditions cancel out. A blank on red has red in bg, so bg is returned as the block's
  // foreground; a reversed blank with red in fg gives true != true, so fg is returned. Either way
  // the result equals Background.
  const bool reversed = cell.attrs.reverse != IsColouredBlank(screen_, cell);
  return Resolve(screen_, reversed ? cell.bg : cell.fg);
}

Rgb8 VtermScreen::Background(int column, int row) const {
  const VTermScreenCell cell = CellAt(screen_, column, row);
  return Resolve(screen_, cell.attrs.reverse ? cell.fg : cell.bg);
}

bool VtermScreen::BackgroundIsDefault(int column, int row) const {
  const VTermScreenCell cell = CellAt(screen_, column, row);
  return cell.attrs.reverse ? VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)
                            : VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
}

CursorPosition VtermScreen::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.col + 1, position.row + 1};
}

bool VtermScreen::CursorVisible() const {
  return cursor_visible_;
}

bool VtermScreen::PenIsDefault() const {
  const VTermState* state = vterm_obtain_state(vterm_);
  VTermValue value{};
  for (VTermAttr flag : {VTERM_ATTR_BOLD, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE}) {
    vterm_state_get_penattr(state, flag, &value);
    if (value.boolean != 0) return false;
  }
  vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value);
  if (value.number != 0) return false;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  if (!VTERM_COLOR_IS_DEFAULT_FG(&value.color)) return false;
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  return VTERM_COLOR_IS_DEFAULT_BG(&value.color);
}

CellFace FaceAt(const VtermScreen& terminal, int column, int row) {
  return {terminal.Glyph(column, row), terminal.Foreground(column, row),
          terminal.Background(column, row)};
}

// The model's blank keeps its own glyph, unlike the terminal's: a blank on blue is U+0020 here and
// U+2588 from the overload above. LookAlike evens this out.
CellFace FaceAt(const TextScreen& model, int column, int row) {
  return {kCp437ToUnicode[model.At(column, row).code], ToRgb8(model.ForegroundShown(column, row)),
          ToRgb8(model.BackgroundShown(column, row))};
}

namespace {

// The one colour a cell shows all over, if it does.
std::optional<Rgb8> SolidColour(const CellFace& face) {
  if (face.glyph == kFullBlock) return face.foreground;
  if (face.glyph == U' ') return face.background;
  return std::nullopt;
}

}  // namespace

bool LookAlike(const CellFace& a, const CellFace& b) {
  const std::optional<Rgb8> solid = SolidColour(a);
  // A terminal's block in blue and a model's blank on blue both give blue, so they match without
  // their glyphs being compared. Past this line at least one face is not a solid colour.
  if (solid && SolidColour(b)) return solid == SolidColour(b);
  return a.glyph == b.glyph && a.background == b.background &&
         (a.glyph == U' ' || a.foreground == b.foreground);
}

namespace {

bool CursorWithin(const VtermScreen& terminal, const TextScreen& model, int left, int top) {
  return model.cursor().column + left <= terminal.columns() &&
         model.cursor().row + top <= terminal.rows();
}

}  // namespace

std::string CompareWithModelAt(const VtermScreen& terminal, const TextScreen& model, int left,
                               int top) {
  // A terminal smaller than the model cuts the range: 24 rows with top 0 compares rows 1 to 24. An
  // offset past the edge makes the count zero or negative, and the loop does not run.
  const int rows = std::min(kRows, terminal.rows() - top);
  const int columns = std::min(kColumns, terminal.columns() - left);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const int shown_column = left + column;
      const int shown_row = top + row;
      // Described only on a difference: this runs for every cell of every
      // frame a fuzzer makes.
      const auto where = [&] {
        std::ostringstream out;
        out << "cell (" << column << ", " << row << "): ";
        return out.str();
      };
      const CellFace shown = FaceAt(terminal, shown_column, shown_row);
      const CellFace expected = FaceAt(model, column, row);
      if (LookAlike(shown, expected)) continue;
      // The glyph is reported first, so a blank on the wrong colour shows up as a glyph
      // difference: a terminal blank on red against a model blank on blue reads as U+2588, model
      // U+20. Once glyph and background agree, the foreground is what differs.
      if (shown.glyph != expected.glyph) {
        std::ostringstream out;
        out << where() << "glyph U+" << std::hex << static_cast<uint32_t>(shown.glyph)
            << ", model U+" << static_cast<uint32_t>(expected.glyph);
        return out.str();
      }
      if (shown.background != expected.background) {
        return where() + "background " + Describe(shown.background) + ", model " +
               Describe(expected.background);
      }
      return where() + "foreground " + Describe(shown.foreground) + ", model " +
             Describe(expected.foreground);
    }
  }
  // A cursor the terminal has no cell for is hidden while the show runs
  // and at the terminal's edge once it has ended: either is right.
  if (CursorWithin(terminal, model, left, top) &&
      terminal.CursorVisible() != model.cursor_visible()) {
    return std::string("cursor ") + (terminal.CursorVisible() ? "shown" : "hidden") + ", model " +
           (model.cursor_visible() ? "shown" : "hidden");
  }
  return "";
}

std::string CompareWithBlackField(const VtermScreen& terminal, int left, int top) {
  for (int row = 1; row <= terminal.rows(); ++row) {
    for (int column = 1; column <= terminal.columns(); ++column) {
      // With left 10 and top 2, columns 11 to 90 and rows 3 to 27 belong to the show and are
      // skipped.
      const bool on_screen =
          column > left && column <= left + kColumns && row > top && row <= top + kRows;
      if (on_screen) continue;
      // A default background resolves to black here, yet it is reported, because a user's theme
      // may give it another colour.
      if (terminal.Glyph(column, row) != U' ' || terminal.Background(column, row) != Rgb8{} ||
          terminal.BackgroundIsDefault(column, row)) {
        std::ostringstream out;
        out << "terminal cell (" << column << ", " << row << "): glyph U+" << std::hex
            << static_cast<uint32_t>(terminal.Glyph(column, row)) << " on "
            << (terminal.BackgroundIsDefault(column, row)
                    ? "the terminal's own background"
                    : Describe(terminal.Background(column, row)));
        return out.str();
      }
    }
  }
  return "";
}

std::string CompareWithModel(const VtermScreen& terminal, const TextScreen& model) {
  if (std::string difference = CompareWithModelAt(terminal, model, 0, 0); !difference.empty()) {
    return difference;
  }
  // If the cursor is within the terminal, both sides already agree on whether it is shown, so its
  // position is what remains to check. A hidden cursor may be anywhere.
  if (model.cursor_visible() && CursorWithin(terminal, model, 0, 0) &&
      terminal.Cursor() != model.cursor()) {
    std::ostringstream out;
    out << "cursor at (" << terminal.Cursor().column << ", " << terminal.Cursor().row
        << "), model (" << model.cursor().column << ", " << model.cursor().row << ")";
    return out.str();
  }
  return "";
}

}  // namespace zizivi::testing
