// Arbitrary bytes as a run of console calls: texts with any of the 256
// codes, cursor moves on and off the screen, ink, paper, palette writes,
// mode resets, delays on the virtual clock, and keys and Ctrl-Break arriving
// on it (a break ends the run as it ends the program). After every call the cursor
// must be on the screen, and every frame the terminal display would send
// must hold only what is safe for a terminal and, fed to a real terminal
// emulator, show exactly the console's screen.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/program_exit.h"
#include "screen/virtual_machine.h"
#include "terminal/terminal_encoder.h"
#include "tests/support/linux_console.h"
#include "tests/support/terminal_output_check.h"
#include "tests/support/vterm_screen.h"

namespace {

using zizivi::TextScreen;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "console fuzzer: %s\n", what.c_str());
  std::abort();
}

// The terminal display's encoder, checked frame by frame.
class CheckedTerminal final : public zizivi::Display {
 public:
  int frames_per_second() const override { return 0; }  // every change
  explicit CheckedTerminal(zizivi::ColourMode mode) : encoder_({mode}) {}

  void Present(const TextScreen& screen, zizivi::ShowTimeMs) override {
    const std::string& bytes = encoder_.Encode(screen);
    const zizivi::ColourModeTraits traits = zizivi::TraitsOf(encoder_.options().colour_mode);
    if (std::string unsafe = zizivi::testing::FirstUnsafeByte(
            bytes, zizivi::testing::PaletteWritesOf(encoder_.options().colour_mode));
        !unsafe.empty()) {
      Fail("unsafe output: " + unsafe);
    }
    terminal_.Feed(bytes);
    // The emulator resolves indices to its own palette, so only 24-bit
    // frames and the Linux console's own palette can be compared colour for
    // colour.
    if (traits.codes != zizivi::ColourCodes::kRgb && !traits.codes_are_colour_numbers) {
      return;
    }
    if (std::string difference = CompareWithModel(terminal_.screen(), screen);
        !difference.empty()) {
      Fail("terminal differs from the screen: " + difference);
    }
  }

 private:
  zizivi::TerminalEncoder encoder_;
  zizivi::testing::LinuxConsole terminal_;
};

// Bytes handed out one at a time; zeros once they run out.
class Bytes {
 public:
  explicit Bytes(std::span<const uint8_t> data) : data_(data) {}
  bool empty() const { return at_ >= data_.size(); }
  uint8_t Next() { return at_ < data_.size() ? data_[at_++] : 0; }
  zizivi::Text NextText() {
    const std::size_t length =
        std::min<std::size_t>(Next(), data_.size() - std::min(at_, data_.size()));
    const zizivi::Text text = zizivi::Text::FromCodes(data_.subspan(at_, length));
    at_ += length;
    return text;
  }

 private:
  std::span<const uint8_t> data_;
  std::size_t at_ = 0;
};

// Up to four keys or breaks, at show times of up to about a minute.
std::vector<zizivi::ScriptedKey> KeyScript(Bytes& bytes) {
  std::vector<zizivi::ScriptedKey> script(bytes.Next() % 5);
  for (zizivi::ScriptedKey& entry : script) {
    const uint8_t high = bytes.Next();
    entry.at_ms = (high << 8) | bytes.Next();
    const uint8_t code = bytes.Next();
    entry.is_break = code & 0x80;
    entry.key = {static_cast<uint8_t>(code & 0x7F), static_cast<uint8_t>(code == 0 ? 72 : 0)};
  }
  return script;
}

void RunOneCall(zizivi::Console& console, Bytes& bytes) {
  switch (bytes.Next() % 16) {
    case 0: {
      const uint8_t column = bytes.Next();
      console.MoveCursor(column, bytes.Next());
      break;
    }
    case 1:
      console.WriteText(bytes.NextText());
      break;
    case 2:
      console.WriteChar(bytes.Next());
      break;
    case 3:
      console.LineEnd();
      break;
    case 4:
      console.ClearScreen();
      break;
    case 5: {
      const uint8_t high = bytes.Next();
      console.Delay(static_cast<uint16_t>((high << 8) | bytes.Next()));
      break;
    }
    case 6:
      console.KeyPressed();
      break;
    case 7:
      console.SetInk(bytes.Next());
      break;
    case 8:
      console.SetPaper(bytes.Next());
      break;
    case 9:
      console.HideCursor();
      break;
    case 10:
      console.ShowCursor();
      break;
    case 11:
      console.ResetTextMode();
      break;
    case 12: {
      const uint8_t index = bytes.Next(), red = bytes.Next(), green = bytes.Next();
      console.SetDacColor(index, red, green, bytes.Next());
      break;
    }
    case 13: {
      const uint8_t column = bytes.Next(), row = bytes.Next(), colour = bytes.Next();
      console.WriteAt(column, row, colour, bytes.NextText());
      break;
    }
    case 14:
      console.PresentNow();
      break;
    default:
      // Only a key that is waiting: read key would wait for ever otherwise.
      if (console.KeyPressed()) console.ReadKey();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Bytes bytes({data, size});
  const zizivi::ColourMode mode =
      zizivi::kEveryColourMode[bytes.Next() % std::size(zizivi::kEveryColourMode)];
  zizivi::VirtualClock clock;
  zizivi::ScriptedKeyboard keyboard(clock, KeyScript(bytes));
  CheckedTerminal terminal(mode);
  zizivi::Console console(clock, keyboard, terminal);
  try {
    while (!bytes.empty()) {
      RunOneCall(console, bytes);
      const zizivi::CursorPosition cursor = console.screen().cursor();
      if (cursor.column < 1 || cursor.column > zizivi::kColumns || cursor.row < 1 ||
          cursor.row > zizivi::kRows) {
        Fail("cursor left the screen");
      }
    }
  } catch (const zizivi::ProgramExit& exit) {
    if (exit.exit_code != 255) Fail("the console ended with " + std::to_string(exit.exit_code));
  }
  console.PresentNow();
  return 0;
}
