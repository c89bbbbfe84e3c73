#pragma once

// Lip frames as text for inspection and for other animation tools.

#include <string>

#include "lipformat/uFalloutLipFormatV2.h"
#include "model/uLipFrame.h"

namespace quorvane {

// A header line, then one line per frame: time, mouth state name, intensity,
// duration, tab-separated, numbers in full precision (%.17g), LF line ends.
[[nodiscard]] std::string FramesToTsv(const TLipFrameArray& Frames);
// A JSON array of {"time", "mouthState", "intensity", "duration"} objects,
// numbers in full precision; a number that is not finite is written as null.
[[nodiscard]] std::string FramesToJson(const TLipFrameArray& Frames);
// The phonemes of a LIP V2 file in the game's form as the game shows them:
// start time, phoneme code, the head's mouth frame, mouth state, duration.
// Tab-separated with a header line, or a JSON array of {"time", "code",
// "headFrame", "mouthState", "duration"}; numbers as above.
[[nodiscard]] std::string PhonemesToTsv(const TFalloutLipFileV2& Lip);
[[nodiscard]] std::string PhonemesToJson(const TFalloutLipFileV2& Lip);
// %.17g with a full stop whatever the locale.
[[nodiscard]] std::string FullPrecision(double Value);

}  // namespace quorvane
