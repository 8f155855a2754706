// The GIF recording read back by giflib's decoder and played frame by frame
// as a browser would: canvas, timing, loop, and every sampled picture equal
// to the renderer's image of what the show presented.

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <set>

#include "raster_logo/ripple.h"
#include "recordings/gif_writer.h"
#include "recordings/record_show.h"
#include "recordings/safe_file.h"
#include "show/show.h"
#include "tests/recordings/recording_fixture.h"
#include "vga/vga_renderer.h"

namespace zizivi::testing {
namespace {

// The deleter for DecodedGif; unique_ptr does not call it for a null handle, so a failed open
// needs no special case. The close error is not asked for.
struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using DecodedGif = std::unique_ptr<GifFileType, GifCloser>;

// Returns null after recording a test failure, so callers must check the result before using it.
// On success DGifSlurp has read the whole file, and SavedImages holds each frame with its
// extensions.
DecodedGif Decode(const std::string& path) {
  int error = 0;
  DecodedGif gif(DGifOpenFileName(path.c_str(), &error));
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  if (gif && DGifSlurp(gif.get()) != GIF_OK) {
    ADD_FAILURE() << "DGifSlurp: " << GifErrorString(gif->Error);
    gif.reset();
  }
  return gif;
}

// giflib attaches the extension blocks that precede an image to that image, so the loop extension
// is looked for on the first frame.
bool LoopsForever(const GifFileType& gif) {
  const SavedImage& first = gif.SavedImages[0];
  for (int i = 0; i < first.ExtensionBlockCount; ++i) {
    const ExtensionBlock& block = first.ExtensionBlocks[i];
    // The identifier is 11 bytes with no terminator, hence the length check before memcmp.
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
      return true;
    }
  }
  return false;
}

// A decoder's canvas: draws the frames in order, honouring each frame's
// transparency and the previous frame's disposal.
class GifPlayer {
 public:
  // Keeps a reference, so the GIF must outlive the player. The canvas starts black.
  explicit GifPlayer(const GifFileType& gif) : gif_(gif) {
    canvas.width_px = gif.SWidth;
    canvas.height_px = gif.SHeight;
    canvas.rgb.assign(static_cast<std::size_t>(gif.SWidth) * gif.SHeight * 3, 0);
  }

  struct FrameCheck {
    bool opaque_pixels_all_change = true;  // no unchanged pixel is sent
    bool rect_is_tight = true;             // each edge of the frame has a change
  };

  // Frames must be drawn one after another from 0, since each builds on the canvas the one before
  // left. The order inside matters too: dispose of the previous frame, save the canvas if this
  // frame will ask for it back, then paint.
  FrameCheck Draw(int frame) {
    Dispose(frame - 1);
    const SavedImage& image = gif_.SavedImages[frame];
    GraphicsControlBlock control{};
    // giflib takes a non-const pointer here although it only reads. A frame without a control
    // block gets a transparent index of -1, which matches no pixel.
    DGifSavedExtensionToGCB(const_cast<GifFileType*>(&gif_), frame, &control);
    if (control.DisposalMode == DISPOSE_PREVIOUS) saved_ = canvas;
    const GifImageDesc& desc = image.ImageDesc;
    // A frame's own colour table takes precedence over the file's shared one.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif_.SColorMap;
    std::vector<bool> row_changed(desc.Height), column_changed(desc.Width);
    FrameCheck check;
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const int index = image.RasterBits[y * desc.Width + x];
        // A transparent pixel keeps what the canvas shows and counts as no change, so a border of
        // such pixels makes the rectangle too large.
        if (index == control.TransparentColor) continue;
        const GifColorType colour = map->Colors[index];
        // The frame's offset is added before the lookup: on a canvas 720 wide, the first pixel of
        // a frame at left 10, top 2 is byte (2 * 720 + 10) * 3 = 4350.
        uint8_t* pixel = &canvas.rgb[((desc.Top + y) * canvas.width_px + desc.Left + x) * 3];
        const bool changes =
            pixel[0] != colour.Red || pixel[1] != colour.Green || pixel[2] != colour.Blue;
        if (!changes) check.opaque_pixels_all_change = false;
        row_changed[y] = row_changed[y] || changes;
        column_changed[x] = column_changed[x] || changes;
        pixel[0] = colour.Red, pixel[1] = colour.Green, pixel[2] = colour.Blue;
      }
    }
    // A frame of one pixel may change nothing and only prolong the picture, so it is exempt from
    // the tightness check.
    const bool pause_frame = desc.Width == 1 && desc.Height == 1;
    check.rect_is_tight = pause_frame || (row_changed.front() && row_changed.back() &&
                                          column_changed.front() && column_changed.back());
    return check;
  }

  RgbImage canvas;

 private:
  // Applies the disposal that the given frame asked for, just before the next one is drawn.
  // Restoring uses the copy Draw saved before painting; clearing blackens only that frame's
  // rectangle. Other modes leave the canvas alone, and -1, before the first frame, does nothing.
  void Dispose(int frame) {
    if (frame < 0) return;
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(const_cast<GifFileType*>(&gif_), frame, &control);
    const GifImageDesc& desc = gif_.SavedImages[frame].ImageDesc;
    if (control.DisposalMode == DISPOSE_PREVIOUS) canvas = saved_;
    if (control.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = desc.Top; y < desc.Top + desc.Height; ++y) {
        std::memset(&canvas.rgb[(y * canvas.width_px + desc.Left) * 3], 0, desc.Width * 3);
      }
    }
  }

  const GifFileType& gif_;
  RgbImage saved_;
};

// `dots` is only the intermediate picture here; what comes back is the one in the requested shape.
RgbImage Rendered(const TextScreen& screen, PictureShape shape) {
  RgbImage dots, image;
  RecordedPicture(screen, shape, dots, image);
  return image;
}

struct GifCase {
  const char* name;
  int frames_per_second;
  bool loop;
  PictureShape shape = PictureShape::kDots;
  friend void PrintTo(const GifCase& c, std::ostream* out) { *out << c.name; }
};

class GifRecording : public RecordingTest, public ::testing::WithParamInterface<GifCase> {};

TEST_P(GifRecording, PlaysTheShowFrameByFrameWithExactColoursAndTiming) {
  RecordingSettings options;
  options.frames_per_second = GetParam().frames_per_second;
  options.loop = GetParam().loop;
  options.shape = GetParam().shape;
  ASSERT_EQ(Record("show.gif", options), 0);
  // The show is run again at the recording's own frame rate, so its pictures can be matched to the
  // GIF's frames by time.
  const ShowFrames show = RunShowFrames(DefaultKeyAtMs(), GetParam().frames_per_second);
  const DecodedGif gif = Decode(PathIn("show.gif"));
  ASSERT_NE(gif, nullptr);
  const PictureSize size =
      GetParam().shape == PictureShape::kDots ? PictureSize{720, 400} : PictureSize{720, 540};
  EXPECT_EQ(gif->SWidth, size.width_px);
  EXPECT_EQ(gif->SHeight, size.height_px);
  EXPECT_EQ(LoopsForever(*gif), GetParam().loop);

  const int count = gif->ImageCount;
  ASSERT_GE(count, 3);
  // Each start is the sum of the delays before it. GIF delays are in hundredths of a second, so a
  // delay of 2 adds 20 ms.
  std::vector<ShowTimeMs> start_ms(count + 1, 0);  // start_ms[count]: the end
  for (int frame = 0; frame < count; ++frame) {
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), frame, &control), GIF_OK);
    // Browsers commonly slow down frames with shorter delays, which would spoil the timing.
    EXPECT_GE(control.DelayTime, 2) << "frame " << frame;
    start_ms[frame + 1] = start_ms[frame] + control.DelayTime * 10;
  }
  EXPECT_NEAR(start_ms[count], show.end_ms, 10);

  // Frame k shows the last picture presented before frame k + 1's first
  // one, which the show presented within 5 ms of when frame k + 1 starts;
  // the final picture may start up to 2 cs early, to last 2 cs.
  auto matches_show_before = [&](const RgbImage& canvas, int frame) {
    const ShowTimeMs next_start_ms = start_ms[frame + 1];
    // Frame count - 2 is followed by the final picture, so its window after the next start grows
    // from 5 to 25 ms.
    const ShowTimeMs early_ms = frame == count - 2 ? 20 : 0;
    // Each picture is paired with its successor's time. The last has none and is compared after
    // the loop instead.
    for (std::size_t j = 0; j + 1 < show.frames.size(); ++j) {
      const ShowTimeMs next_at_ms = show.frames[j + 1].at_ms;
      // The times are tested first, so only the few pictures inside the window are rendered.
      if (next_at_ms >= next_start_ms - 5 && next_at_ms < next_start_ms + 5 + early_ms &&
          Rendered(show.frames[j].screen, GetParam().shape).rgb == canvas.rgb) {
        return true;
      }
    }
    return false;
  };
  // One full cycle and half of the next into act 2, 630 + 315 = 945 ms after it starts.
  const ShowTimeMs mid_ripple_ms = Act1Ms() + kRippleCycleMs + kRippleCycleMs / 2;
  int mid_ripple_frame = -1;
  GifPlayer player(*gif);
  for (int frame = 0; frame < count; ++frame) {
    const GifPlayer::FrameCheck check = player.Draw(frame);
    if (frame > 0) {  // the first frame is the whole canvas
      EXPECT_TRUE(check.opaque_pixels_all_change) << "frame " << frame << " resends pixels";
      EXPECT_TRUE(check.rect_is_tight) << "frame " << frame << " is larger than its change";
    }
    // Only two frames are compared with the show, the first and the first one starting at or after
    // mid-ripple; -1 means that one is still to come. All frames are drawn regardless, because
    // later canvases depend on them.
    const bool sampled = frame == 0 || (mid_ripple_frame < 0 && start_ms[frame] >= mid_ripple_ms);
    if (sampled && frame != 0) mid_ripple_frame = frame;
    if (sampled) {
      EXPECT_TRUE(matches_show_before(player.canvas, frame))
          << "frame " << frame << " at " << start_ms[frame] << " ms";
    }
  }
  // Fails if no frame started late enough, in which case the ripple was never compared.
  EXPECT_GT(mid_ripple_frame, 0);
  EXPECT_TRUE(player.canvas.rgb == Rendered(show.frames.back().screen, GetParam().shape).rgb)
      << "the last frame is not the final screen";
}

// At 1000 frames a second pictures can come faster than the 20 ms minimum delay, so one GIF frame
// has to stand for several of them.
INSTANTIATE_TEST_SUITE_P(Table, GifRecording,
                         ::testing::Values(GifCase{"SixtyFramesASecondOnce", 60, false},
                                           GifCase{"ThousandFramesASecondLooping", 1000, true},
                                           GifCase{"MonitorShape", 60, false,
                                                   PictureShape::kMonitor}),
                         [](const auto& info) { return std::string(info.param.name); });

// Scaled to the monitor's shape, a screen of all 128 colour pairs blends
// into more colours than a GIF frame's table holds: the whole dots keep
// their exact colours and the blends take the nearest of the rest.
TEST_F(RecordingTest, MonitorShapeFrameWithMoreColoursThanATableKeepsTheDotsExact) {
  TextScreen screen;
  // Keeps the cursor out of the picture, which should hold nothing but the colour pairs.
  screen.SetCursorShape(CursorShape::kHidden);
  for (int cell = 0; cell < kColumns * kRows; ++cell) {
    screen.MoveCursor(cell % kColumns + 1, cell / kColumns + 1);
    // As 7 and 128 share no factor, any 128 cells in a row use each attribute from 0 to 127 once,
    // with neighbours 7 apart: cell 20 gets 140 % 128 = 12. The 2000 cells show each pair at least
    // 15 times.
    screen.SetWriteAttribute(static_cast<uint8_t>(cell % 128 * 7 % 128));
    screen.PutCode(0xDF);  // ▀: the foreground above, the background below
  }
  RgbImage dots, expected;
  RecordedPicture(screen, PictureShape::kMonitor, dots, expected);
  std::set<uint32_t> colours, dot_colours;
  // Three bytes are packed into one number, so the set counts distinct colours, not channel
  // values.
  for (std::size_t at = 0; at < expected.rgb.size(); at += 3) {
    colours.insert(expected.rgb[at] << 16 | expected.rgb[at + 1] << 8 | expected.rgb[at + 2]);
  }
  for (std::size_t at = 0; at < dots.rgb.size(); at += 3) {
    dot_colours.insert(dots.rgb[at] << 16 | dots.rgb[at + 1] << 8 | dots.rgb[at + 2]);
  }
  ASSERT_GT(colours.size(), 255u) << "the fixture must overflow a colour table";

  {
    // The inner scope destroys the writer and then the file before the GIF is read back.
    SafeFile file(PathIn("colours.gif"));
    GifWriter writer(file, 60, false, PictureShape::kMonitor);
    writer.Present(screen, 0);
    writer.Finish(100);
    file.Commit();
  }
  const DecodedGif gif = Decode(PathIn("colours.gif"));
  ASSERT_NE(gif, nullptr);
  GifPlayer player(*gif);
  player.Draw(0);
  int blends_off = 0;
  for (std::size_t at = 0; at < expected.rgb.size(); at += 3) {
    const uint32_t rgb = expected.rgb[at] << 16 | expected.rgb[at + 1] << 8 | expected.rgb[at + 2];
    // Decided by colour, not by position: a blend that happens to equal a dot's colour must be
    // exact as well.
    const bool whole_dot = dot_colours.count(rgb) > 0;
    for (std::size_t channel = at; channel < at + 3; ++channel) {
      const int difference = std::abs(player.canvas.rgb[channel] - expected.rgb[channel]);
      if (whole_dot) {
        ASSERT_EQ(difference, 0) << "pixel " << at / 3;
      }
      ASSERT_LE(difference, 64) << "pixel " << at / 3;
      // Counts channels, so one approximated pixel can add up to three.
      blends_off += difference > 0;
    }
  }
  // Without this the test could pass on a picture whose colours all fitted the table, leaving the
  // choice of nearest colours untried.
  EXPECT_GT(blends_off, 0) << "some blend had to be approximated";
}

}  // namespace
}  // namespace zizivi::testing
