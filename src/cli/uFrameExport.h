#pragma once

// Lip frames as text for inspection and for other animation tools.

#include <string>

#include "analysis/uSignalAnalysis.h"

namespace quorvane {

// A header line, then one line per frame: time, mouth state name, intensity,
// duration, tab-separated, numbers in full precision (%.17g), LF line ends.
[[nodiscard]] std::string FramesToTsv(const TLipFrameArray& Frames);
// A JSON array of {"time", "mouthState", "intensity", "duration"} objects,
// numbers in full precision; a number that is not finite is written as null.
[[nodiscard]] std::string FramesToJson(const TLipFrameArray& Frames);
// %.17g with a full stop whatever the locale.
[[nodiscard]] std::string FullPrecision(double Value);

}  // namespace quorvane
