#pragma once
// One picture of the show as an RGB PNG, 720 x 400, in the monitor's 4:3
// shape or its glass: the final screen, or the frame that was on the display at a given
// show time.

#include <optional>
#include <string>

#include "recordings/recorded_picture.h"
#include "recordings/recorder.h"
#include "recordings/safe_file.h"
#include "screen/text_screen.h"

namespace zizivi {

class PngWriter final : public Recorder {
 public:
  // `still_at_ms`: the last frame presented at or before that show time,
  // frames coming at most `frames_per_second` a second; none: the final
  // screen.
  PngWriter(SafeFile& file, int frames_per_second, std::optional<ShowTimeMs> still_at_ms,
            PictureShape shape = PictureShape::kDots,
            const std::optional<CrtLookSettings>& crt = std::nullopt);

  void Present(const TextScreen& screen, ShowTimeMs at_ms) override;
  void Finish(ShowTimeMs end_ms) override;
  std::string Summary() const override;

 private:
  SafeFile& file_;
  std::optional<ShowTimeMs> still_at_ms_;
  PictureShape shape_;
  RecordedPictures pictures_;
  std::optional<TextScreen> chosen_;
  ShowTimeMs chosen_at_ms_ = 0;
};

}  // namespace zizivi
