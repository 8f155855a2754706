#include "terminal/frame_encoder.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "screen/cp437.h"
#include "screen/utf8.h"

namespace zizivi {

namespace {

constexpr std::string_view kCsi = "\x1b[";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kWrapOff = "\x1b[?7l";
constexpr std::string_view kWrapOn = "\x1b[?7h";
constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";
constexpr std::string_view kResetColours = "\x1b[0m";
constexpr std::string_view kResetConsolePalette = "\x1b]R";
constexpr char kBell = '\a';
constexpr std::string_view kStringTerminator = "\x1b\\";

constexpr std::array<uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

void AppendNumber(std::string& out, int value) {
  // A 32-bit int needs at most 11 characters with its sign, so the conversion cannot run out of
  // room and its error code is not checked.
  char digits[12];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
  out.append(digits, result.ptr);
}

// A glyph must never reach the terminal as a control character.
void AppendGlyph(std::string& out, char32_t c) {
  const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
  // AppendUtf8 accepts only Unicode scalar values, so surrogates and values beyond the range are
  // replaced too.
  const bool invalid = c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF);
  AppendUtf8(out, control || invalid ? U'?' : c);
}

void AppendCursorPosition(std::string& out, CursorPosition at) {
  out += kCsi;
  // Coordinates of 1 are the terminal's defaults and are left out where possible: (1, 1) gives
  // "H", column 1 of row 5 gives "5H", but column 7 of row 1 needs "1;7H".
  if (at.row != 1 || at.column != 1) AppendNumber(out, at.row);
  if (at.column != 1) {
    out += ';';
    AppendNumber(out, at.column);
  }
  out += 'H';
}

// A colour as the terminal is told it: the packed RGB in 24-bit mode, the
// palette or colour index otherwise. Two colours with the same key look the
// same. A frame holds only the few colours of the palette, so the nearest
// index is looked up once per colour, not once per cell.
class ColourKeys {
 public:
  explicit ColourKeys(ColourMode mode) : traits_(TraitsOf(mode)) {}

  const ColourModeTraits& traits() const { return traits_; }

  int Foreground(const TerminalCell& cell) {
    if (traits_.codes_are_colour_numbers) return AnsiIndexOfColour(cell.foreground_number);
    return Key(cell.foreground, true);
  }
  int Background(const TerminalCell& cell) {
    if (traits_.codes_are_colour_numbers) return AnsiIndexOfColour(cell.background_number & 15);
    return Key(cell.background, false);
  }

 private:
  int Key(Rgb8 colour, bool foreground) {
    const int packed = (colour.red << 16) | (colour.green << 8) | colour.blue;
    if (traits_.codes == ColourCodes::kRgb) return packed;
    // Only 8 colours make the two sides differ: bright is bold, for foregrounds only.
    const int looked_up = packed | (traits_.eight_colours && foreground ? 1 << 24 : 0);
    Slot& slot = slots_[(looked_up ^ (looked_up >> 7) ^ (looked_up >> 15)) % slots_.size()];
    if (slot.looked_up != looked_up) slot = {looked_up, Nearest(colour, foreground)};
    return slot.index;
  }

  int Nearest(Rgb8 colour, bool foreground) const {
    switch (traits_.codes) {
      case ColourCodes::kIndexed256:
        return NearestIndexed256(colour);
      case ColourCodes::kAnsi:
        return NearestAnsi16(colour, !traits_.eight_colours || foreground);
      case ColourCodes::kRgb:
        break;
    }
    return (colour.red << 16) | (colour.green << 8) | colour.blue;
  }

  struct Slot {
    // Real keys are never negative, so -1 marks an empty slot.
    int looked_up = -1;
    int index = 0;
  };
  ColourModeTraits traits_;
  std::array<Slot, 64> slots_{};
};

char HexDigit(int value) {
  return "0123456789abcdef"[value & 0x0F];
}

// The Linux console's own palette sequence: ESC ] P, the console colour as
// one hex digit, then rrggbb.
void AppendConsolePaletteEntry(std::string& out, uint8_t colour_number, Rgb8 colour) {
  out += "\x1b]P";
  out += HexDigit(AnsiIndexOfColour(colour_number));
  for (uint8_t level : {colour.red, colour.green, colour.blue}) {
    // HexDigit keeps only the low four bits, so the whole level can be passed for the second
    // digit: A8 hex gives "a", then "8".
    out += HexDigit(level >> 4);
    out += HexDigit(level);
  }
}

// One of a terminal's 16 colours set with OSC 4, in the form xterm and
// PuTTY answer a question with.
void AppendTerminalPaletteEntry(std::string& out, int ansi_index, Rgb8 colour) {
  out += "\x1b]4;";
  AppendNumber(out, ansi_index);
  const uint8_t levels[] = {colour.red, colour.green, colour.blue};
  for (std::size_t i = 0; i < std::size(levels); ++i) {
    out += i == 0 ? ";rgb:" : "/";
    out += HexDigit(levels[i] >> 4);
    out += HexDigit(levels[i]);
  }
  out += kStringTerminator;
}

// The terminal's palette as the show found it: each entry read set back,
// each other reset.
void AppendTerminalPaletteFound(std::string& out,
                                const std::array<std::optional<Rgb8>, 16>& found) {
  for (int index = 0; index < 16; ++index) {
    if (found[index]) {
      AppendTerminalPaletteEntry(out, index, *found[index]);
    } else {
      out += "\x1b]104;";
      AppendNumber(out, index);
      out += kStringTerminator;
    }
  }
}

bool IsBlank(char32_t glyph) {
  return glyph == U' ';
}

constexpr char32_t kFullBlock = U'\u2588';

// The state of the terminal the encoder is writing to, as far as it is known.
class FrameWriter {
 public:
  FrameWriter(std::string& out, const EncodeOptions& options, ColourKeys& keys,
              std::optional<CursorPosition> cursor)
      : keys_(keys),
        columns_(std::clamp(options.visible_columns, 0, kColumns)),
        left_(options.left_margin),
        top_(options.top_margin),
        cursor_(cursor),
        out_(out) {}

  // `to` on the screen, not in the terminal.
  void MoveTo(CursorPosition to) {
    if (cursor_ == to) return;
    std::string best;
    AppendCursorPosition(best, {to.column + left_, to.row + top_});
    if (cursor_) {
      std::string relative = RelativeMove(*cursor_, to, left_ == 0);
      if (!relative.empty() && relative.size() < best.size()) best = std::move(relative);
    }
    out_ += best;
    cursor_ = to;
  }

  void Put(const TerminalCell& cell) {
    SetColours(cell);
    AppendGlyph(out_, cell.glyph);
    // Past the last visible column the terminal keeps the cursor where it
    // likes; the next move is absolute.
    if (cursor_->column >= columns_) {
      cursor_.reset();
    } else {
      ++cursor_->column;
    }
  }

  // A terminal erases what a resize or a scroll uncovers in the pen's
  // background (libvterm does), so a frame never leaves it on a block's
  // colour.
  void LeaveBackgroundBlack() {
    TerminalCell black;
    if (background_ != -1 && background_ != keys_.Background(black)) SetColours(black);
  }

  // Everything of the terminal around the screen black: blanks in the black
  // background, written rather than erased, since an erase takes the
  // terminal's own background in terminals without background colour erase
  // (GNU screen, for one).
  void PaintBlackField(const EncodeOptions& options) {
    TerminalCell black;
    black.background = {};
    black.background_number = 0;
    SetColours(black);
    const int columns = std::clamp(options.visible_columns, 0, kColumns);
    const int rows = std::clamp(options.visible_rows, 0, kRows);
    const int right = left_ + columns;  // the screen's last column in the terminal
    for (int row = 1; row <= options.terminal_rows; ++row) {
      const bool beside_the_screen = row > top_ && row <= top_ + rows;
      if (!beside_the_screen) {
        AppendBlanks({1, row}, options.terminal_columns);
        continue;
      }
      if (left_ > 0) AppendBlanks({1, row}, left_);
      if (right < options.terminal_columns) {
        AppendBlanks({right + 1, row}, options.terminal_columns - right);
      }
    }
    cursor_.reset();
  }

 private:
  // `count` blanks from `at`, a place in the terminal.
  void AppendBlanks(CursorPosition at, int count) {
    AppendCursorPosition(out_, at);
    out_.append(static_cast<std::size_t>(count), ' ');
  }

  void SetColours(const TerminalCell& cell) {
    const int background = keys_.Background(cell);
    const bool set_background = background != background_;
    const int foreground = keys_.Foreground(cell);
    const bool set_foreground = !IsBlank(cell.glyph) && foreground != foreground_;
    if (!set_foreground && !set_background) return;
    out_ += kCsi;
    if (set_foreground) AppendColour(38, cell.foreground, foreground, foreground_);
    if (set_foreground && set_background) out_ += ';';
    if (set_background) AppendColour(48, cell.background, background, background_);
    out_ += 'm';
    if (set_foreground) foreground_ = foreground;
    background_ = background;
  }

  // A carriage return goes to the terminal's first column, which is the
  // screen's only when nothing lies to its left.
  static std::string RelativeMove(CursorPosition from, CursorPosition to, bool return_allowed) {
    std::string move;
    if (from.row == to.row) {
      if (to.column == 1 && return_allowed) return "\r";
      AppendCursorStep(move, to.column - from.column, 'C', 'D');
    } else if (to.row > from.row &&
               ((to.column == 1 && return_allowed) || to.column == from.column)) {
      if (to.column != from.column) move += '\r';
      AppendCursorStep(move, to.row - from.row, 'B', 'A');
    }
    return move;
  }

  static void AppendCursorStep(std::string& out, int steps, char forward, char back) {
    out += kCsi;
    // A missing count means one step.
    if (std::abs(steps) != 1) AppendNumber(out, std::abs(steps));
    out += steps > 0 ? forward : back;
  }

  // `selector` 38 for the foreground, 48 for the background; `previous` is
  // the key that side had (-1: unknown).
  void AppendColour(int selector, Rgb8 colour, int key, int previous) {
    switch (keys_.traits().codes) {
      case ColourCodes::kAnsi:
        AppendAnsiColour(selector == 38, key, previous);
        return;
      case ColourCodes::kIndexed256:
        AppendNumber(out_, selector);
        out_ += ";5;";
        AppendNumber(out_, key);
        return;
      case ColourCodes::kRgb:
        break;
    }
    AppendNumber(out_, selector);
    out_ += ";2;";
    AppendNumber(out_, colour.red);
    out_ += ';';
    AppendNumber(out_, colour.green);
    out_ += ';';
    AppendNumber(out_, colour.blue);
  }

  // Bright foregrounds are 90-97, or bold with 8 colours. Both leave the
  // Linux console bold until normal intensity (22) is asked for, so a dark
  // colour after a bright one (or an unknown one) asks for it.
  void AppendAnsiColour(bool foreground, int index, int previous) {
    const bool bright = index >= 8;
    if (!foreground) {
      AppendNumber(out_, (bright ? 100 : 40) + index % 8);
      return;
    }
    const bool was_bright = previous < 0 || previous >= 8;
    const bool was_dark = previous < 0 || previous < 8;
    if (!bright && was_bright) out_ += "22;";
    if (bright && keys_.traits().eight_colours) {
      if (was_dark) out_ += "1;";
      AppendNumber(out_, 30 + index % 8);
      return;
    }
    AppendNumber(out_, (bright ? 90 : 30) + index % 8);
  }

  ColourKeys& keys_;
  int columns_;
  int left_;
  int top_;
  std::optional<CursorPosition> cursor_;  // on the screen
  int foreground_ = -1;                   // unknown
  int background_ = -1;
  std::string& out_;
};

// A full block as the terminal is sent it: a space on the block's colour
// wherever a background can be exactly that colour, since a font whose
// block is shorter than the cell would leave a dark line through every row
// of blocks. A block in its own background's colour shows no line in any
// font, and a bright one without bright backgrounds cannot be a space:
// those stay glyphs.
TerminalCell AsDrawn(const TerminalCell& cell, ColourKeys& keys) {
  if (cell.glyph != kFullBlock) return cell;
  const int foreground = keys.Foreground(cell);
  if (foreground == keys.Background(cell)) return cell;
  if (!keys.traits().bright_backgrounds && foreground >= 8) return cell;
  TerminalCell space = cell;
  space.glyph = U' ';
  space.background = cell.foreground;
  space.background_number = cell.foreground_number;
  return space;
}

// Compares what the terminal would show, not the exact colours: two shades that map to the same
// index count as equal and cause no redraw.
bool LooksTheSame(const TerminalCell& a, const TerminalCell& b, ColourKeys& keys) {
  if (a.glyph != b.glyph) return false;
  if (a == b) return true;
  if (keys.Background(a) != keys.Background(b)) return false;
  // A blank shows only its background.
  return IsBlank(a.glyph) || keys.Foreground(a) == keys.Foreground(b);
}

// Bright foregrounds are bold where there are only 8 colours.
bool DrawnBold(const TerminalCell& cell, ColourKeys& keys) {
  return keys.traits().eight_colours && !IsBlank(cell.glyph) && keys.Foreground(cell) >= 8;
}

// The console colours whose live colour changed (all of them when the
// terminal's palette is unknown).
void AppendConsolePalette(std::string& out, const TerminalFrame* before,
                          const TerminalFrame& after) {
  for (uint8_t number = 0; number < 16; ++number) {
    if (before != nullptr && before->colours_shown[number] == after.colours_shown[number]) continue;
    AppendConsolePaletteEntry(out, number, after.colours_shown[number]);
  }
}

// The terminal's entries whose live colour changed (all of them when its
// palette is unknown).
void AppendTerminalPalette(std::string& out, const TerminalFrame* before,
                           const TerminalFrame& after) {
  for (uint8_t number = 0; number < 16; ++number) {
    if (before != nullptr && before->colours_shown[number] == after.colours_shown[number]) continue;
    AppendTerminalPaletteEntry(out, AnsiIndexOfColour(number), after.colours_shown[number]);
  }
}

// The first row, from `row` on, where the rest of the screen down shows
// nothing but black blanks.
int BlankRowsStart(const TerminalFrame& frame, int row, const EncodeOptions& options) {
  const int columns = std::clamp(options.visible_columns, 0, kColumns);
  const int rows = std::clamp(options.visible_rows, 0, kRows);
  for (int shown = rows; shown >= std::max(row, 1); --shown) {
    for (int column = 1; column <= columns; ++column) {
      const TerminalCell& cell = frame.cells[(shown - 1) * kColumns + (column - 1)];
      if (!IsBlank(cell.glyph) || cell.background != Rgb8{}) return shown + 1;
    }
  }
  return std::max(row, 1);
}

// A cursor beyond the visible part of a small terminal counts as hidden, since it could not be
// placed there.
bool CursorShown(const TerminalFrame& frame, int columns, int rows) {
  return frame.cursor_visible && frame.cursor.column <= columns && frame.cursor.row <= rows;
}

}  // namespace

TerminalFrame CaptureFrame(const TextScreen& screen) {
  TerminalFrame frame;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      TerminalCell& cell = frame.cells[(row - 1) * kColumns + (column - 1)];
      cell.glyph = kCp437ToUnicode[screen.At(column, row).code];
      cell.foreground = ToRgb8(screen.ForegroundShown(column, row));
      cell.background = ToRgb8(screen.BackgroundShown(column, row));
      // The numbers are kept beside the RGB values because the Linux console mode selects colours
      // by number, while the other modes work from RGB.
      cell.foreground_number = ForegroundColour(screen.At(column, row).attribute);
      cell.background_number = BackgroundColour(screen.At(column, row).attribute);
    }
  }
  for (uint8_t number = 0; number < 16; ++number) {
    frame.colours_shown[number] = ToRgb8(screen.palette().ColourShown(number));
  }
  frame.cursor = screen.cursor();
  frame.cursor_visible = screen.cursor_visible();
  frame.bells_rung = screen.bells_rung();
  return frame;
}

std::string EncodeFrame(const TerminalFrame* before, const TerminalFrame& after,
                        const EncodeOptions& options) {
  std::string out;
  EncodeFrameInto(out, before, after, options);
  return out;
}

void EncodeFrameInto(std::string& out, const TerminalFrame* before, const TerminalFrame& after,
                     const EncodeOptions& options) {
  const int columns = std::clamp(options.visible_columns, 0, kColumns);
  const int rows = std::clamp(options.visible_rows, 0, kRows);
  const bool was_shown = before == nullptr || CursorShown(*before, columns, rows);
  std::optional<CursorPosition> known_cursor;
  if (before != nullptr && was_shown) known_cursor = before->cursor;

  ColourKeys keys(options.colour_mode);
  out.clear();
  FrameWriter writer(out, options, keys, known_cursor);
  if (before == nullptr) {
    out += kResetColours;
    out += kWrapOff;
  }
  if (keys.traits().sets_console_palette) AppendConsolePalette(out, before, after);
  if (keys.traits().sets_terminal_palette) AppendTerminalPalette(out, before, after);
  if (before == nullptr && PaintsBlackField(options)) writer.PaintBlackField(options);
  bool cursor_hidden = !was_shown;
  for (int row = 1; row <= rows; ++row) {
    bool left_was_bold = false;
    for (int column = 1; column <= columns; ++column) {
      const std::size_t index = (row - 1) * kColumns + (column - 1);
      // Most cells of a frame are as they were: those are not looked at more.
      const bool equal = before != nullptr && before->cells[index] == after.cells[index];
      const bool unchanged =
          equal || (before != nullptr && LooksTheSame(AsDrawn(before->cells[index], keys),
                                                      AsDrawn(after.cells[index], keys), keys));
      // A bold glyph may spill a dot column into the cell to its right
      // (xterm draws bold by striking the glyph twice, a dot apart): when it
      // goes, that cell is drawn again too.
      const bool spilled_on = left_was_bold;
      left_was_bold = !unchanged && before != nullptr && DrawnBold(before->cells[index], keys);
      if (unchanged && !spilled_on) continue;
      if (!cursor_hidden) {
        out += kHideCursor;  // no cursor flickering over the cells being drawn
        cursor_hidden = true;
      }
      writer.MoveTo({column, row});
      writer.Put(AsDrawn(after.cells[index], keys));
    }
  }
  writer.LeaveBackgroundBlack();
  if (CursorShown(after, columns, rows)) {
    writer.MoveTo(after.cursor);
    if (cursor_hidden) out += kShowCursor;
  } else if (!cursor_hidden) {
    out += kHideCursor;
  }

  if (out.size() >= kSynchronizedOutputMinBytes) {
    out.insert(0, kSyncBegin);
    out += kSyncEnd;
  }
  if (before != nullptr && after.bells_rung > before->bells_rung) out += kBell;
}

EncodeOptions OptionsForTerminal(ColourMode mode, int terminal_columns, int terminal_rows,
                                 ScreenPlacement placement) {
  EncodeOptions options{mode, std::clamp(terminal_columns, 0, kColumns),
                        std::clamp(terminal_rows, 0, kRows)};
  const bool larger = terminal_columns > kColumns || terminal_rows > kRows;
  if (placement == ScreenPlacement::kTopLeft || !larger) return options;
  options.left_margin = std::max(terminal_columns - kColumns, 0) / 2;
  options.top_margin = std::max(terminal_rows - kRows, 0) / 2;
  options.terminal_columns = terminal_columns;
  options.terminal_rows = terminal_rows;
  return options;
}

std::string EncodeScrollIntoScrollback(int terminal_rows, int lines) {
  std::string out(kResetColours);
  AppendCursorPosition(out, {1, std::max(terminal_rows, 1)});
  out.append(static_cast<std::size_t>(std::max(lines, 0)), '\n');
  return out;
}

std::string EncodeSessionStart(int terminal_rows) {
  std::string out = EncodeScrollIntoScrollback(terminal_rows, terminal_rows);
  out += kWrapOff;
  out += "\x1b[H";
  return out;
}

std::string EncodeSessionEnd(const TerminalFrame& last, ColourMode mode,
                             bool synchronized_output_open) {
  return EncodeSessionEnd(last, EncodeOptions{mode}, synchronized_output_open);
}

std::string EncodeSessionEnd(const TerminalFrame& last, const EncodeOptions& options,
                             bool synchronized_output_open) {
  std::string out;
  if (synchronized_output_open) out += kSyncEnd;
  out += kResetColours;
  if (TraitsOf(options.colour_mode).sets_console_palette) out += kResetConsolePalette;
  if (TraitsOf(options.colour_mode).sets_terminal_palette) {
    AppendTerminalPaletteFound(out, options.terminal_palette_found);
  }
  out += kWrapOn;
  if (!PaintsBlackField(options)) {
    AppendCursorPosition(out, last.cursor);
  } else {
    // The shell's prompt starts a line below what the screen shows, and its
    // lines are in the user's own colours, not the show's black.
    const int from_row = options.top_margin + BlankRowsStart(last, last.cursor.row, options);
    AppendCursorPosition(out, {1, std::min(from_row, options.terminal_rows)});
    if (from_row <= options.terminal_rows) out += "\x1b[J";
  }
  out += kShowCursor;
  return out;
}

std::string EncodeEraseBeyondScreen(int terminal_columns, int terminal_rows) {
  return EncodeEraseBeyond(kColumns, kRows, terminal_columns, terminal_rows);
}

std::string EncodeEraseBeyond(int area_columns, int area_rows, int terminal_columns,
                              int terminal_rows) {
  std::string out(kResetColours);
  if (terminal_columns > area_columns) {
    for (int row = 1; row <= std::min(terminal_rows, area_rows); ++row) {
      AppendCursorPosition(out, {area_columns + 1, row});
      out += "\x1b[K";  // to the end of the row
    }
  }
  if (terminal_rows > area_rows) {
    AppendCursorPosition(out, {1, area_rows + 1});
    out += "\x1b[J";  // to the end of the screen
  }
  return out;
}

bool HoldsSynchronizedOutput(std::string_view frame_bytes) {
  return frame_bytes.find(kSyncBegin) != std::string_view::npos;
}

uint8_t NearestAnsi16(Rgb8 colour, bool bright_allowed) {
  // Distances are measured to the fixed default palette, not the live one, because the modes that
  // search here leave the terminal's own colours unchanged.
  static constexpr Palette kStandard = Palette::VgaDefault();
  int best_colour = 0;
  int best_distance = -1;
  for (uint8_t number = 0; number < (bright_allowed ? 16 : 8); ++number) {
    const Rgb8 candidate = ToRgb8(kStandard.ColourShown(number));
    const int red = candidate.red - colour.red, green = candidate.green - colour.green,
              blue = candidate.blue - colour.blue;
    const int distance = red * red + green * green + blue * blue;
    // The strict comparison keeps the lowest number on a tie.
    if (best_distance < 0 || distance < best_distance) {
      best_colour = number;
      best_distance = distance;
    }
  }
  return AnsiIndexOfColour(static_cast<uint8_t>(best_colour));
}

// Finds the nearest colour in the 6 x 6 x 6 cube and the nearest of the 24 greys, then takes the
// closer one. Each channel can be rounded separately because the cube is a regular grid.
uint8_t NearestIndexed256(Rgb8 colour) {
  const int channels[3] = {colour.red, colour.green, colour.blue};
  int cube_index = 16;
  int cube_distance = 0;
  for (int channel = 0; channel < 3; ++channel) {
    int step = 0;
    for (int s = 1; s < 6; ++s) {
      if (std::abs(kCubeLevels[s] - channels[channel]) <
          std::abs(kCubeLevels[step] - channels[channel])) {
        step = s;
      }
    }
    constexpr int kWeights[3] = {36, 6, 1};
    cube_index += kWeights[channel] * step;
    const int difference = kCubeLevels[step] - channels[channel];
    cube_distance += difference * difference;
  }
  // The grey nearest to a colour is the ramp level nearest to its mean.
  const int sum = channels[0] + channels[1] + channels[2];
  int grey_step = 0;
  for (int i = 1; i < 24; ++i) {
    // Both sides are multiplied by 3, so the mean needs no division and loses no fraction.
    if (std::abs(3 * (8 + 10 * i) - sum) < std::abs(3 * (8 + 10 * grey_step) - sum)) grey_step = i;
  }
  int grey_distance = 0;
  for (int value : channels) {
    const int difference = 8 + 10 * grey_step - value;
    grey_distance += difference * difference;
  }
  // For (170, 170, 170) the cube offers 175 at squared distance 75 and the ramp 168 at distance
  // 12, so the result is 232 + 16 = 248. A tie goes to the cube.
  return static_cast<uint8_t>(grey_distance < cube_distance ? 232 + grey_step : cube_index);
}

}  // namespace zizivi
