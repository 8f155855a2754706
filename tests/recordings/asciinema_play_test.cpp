// The real client: a recorded cast played by `asciinema play` in a tmux
// pane of 80 x 25 must leave the credits there, with the cursor on row 23.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "recordings/record_show.h"
#include "tests/recordings/recording_fixture.h"
#include "tests/support/command.h"

namespace zizivi::testing {
namespace {

class AsciinemaPlay : public RecordingTest {
 protected:
  void TearDown() override {
    RunCommand(Tmux() + " kill-server", folder_);
    RecordingTest::TearDown();
  }
  // tmux on a socket of this test's own, outside the recording's folder.
  std::string Tmux() const {
    return ShellQuoted(ZIZIVI_TMUX) + " -S " + ShellQuoted(folder_ + ".tmux");
  }
  std::string TmuxOutput(const std::string& arguments) const {
    return RunCommand(Tmux() + " " + arguments, folder_).out;
  }
};

TEST_F(AsciinemaPlay, LeavesTheCreditsInTheTerminalWithTheCursorOnRow23) {
  if (std::string(ZIZIVI_ASCIINEMA).empty() || std::string(ZIZIVI_TMUX).empty()) {
    GTEST_SKIP() << "asciinema or tmux is not installed";
  }
  // The key at once: act 2 runs one cycle; played with pauses cut to 0.2 s.
  RecordingSettings options;
  options.key_at_ms = 0;
  ASSERT_EQ(Record("show.cast", options), 0);
  const std::string play =
      ShellQuoted(ZIZIVI_ASCIINEMA) + " play -i 0.2 show.cast; touch played; sleep 60";
  const CommandResult started = RunCommand(
      Tmux() + " -f /dev/null new-session -d -s show -x 80 -y 25 " + ShellQuoted(play), folder_);
  ASSERT_EQ(started.exit_code, 0) << started.err;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(PathIn("played")) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(std::filesystem::exists(PathIn("played"))) << "asciinema play did not finish";

  const std::string pane = TmuxOutput("capture-pane -p -N -t show");
  const ShowFrames show = RunShowFrames(0);
  const TextScreen& credits = show.frames.back().screen;
  std::string expected;
  for (int row = 1; row <= kRows; ++row) expected += RowText(credits, row) + "\n";
  EXPECT_EQ(pane, expected);
  EXPECT_EQ(TmuxOutput("display -p -t show '#{cursor_x},#{cursor_y},#{cursor_flag}'"), "0,22,1\n");
}

}  // namespace
}  // namespace zizivi::testing
