#pragma once
// What the recording tests share: a folder of their own for the files, and
// the show run again on a keeping display, so a recording can be compared
// with the frames the show presented.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recordings/record_show.h"
#include "tests/support/command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_console.h"
#include "vga/vga_renderer.h"

namespace zizivi::testing {

// The show as a recorder sees it: every frame presented, and the end.
struct ShowFrames {
  std::vector<PresentedFrame> frames;
  ShowTimeMs end_ms = 0;

  // The last frame presented at or before `at_ms`.
  const TextScreen& ShownAt(ShowTimeMs at_ms) const;
};

ShowFrames RunShowFrames(ShowTimeMs key_at_ms, int frames_per_second = 60);

// Act 1 on its own, for choosing show times inside act 2.
ShowTimeMs Act1Ms();

// A PNG file as libpng reads it, in RGB; empty (and a test failure) when it
// cannot be read.
RgbImage ReadPng(const std::string& path);

class RecordingTest : public ::testing::Test {
 protected:
  std::string PathIn(const std::string& name) const { return folder_ + "/" + name; }
  // The names of the files in the folder, sorted.
  std::vector<std::string> FolderEntries() const;
  // Records to `name` in the folder; returns the exit code.
  int Record(const std::string& name, RecordingSettings options = {}) const;

  const TempFolder temp_folder_{"recording"};
  const std::string folder_ = temp_folder_.string();
};

}  // namespace zizivi::testing
