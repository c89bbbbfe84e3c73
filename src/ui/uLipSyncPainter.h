#pragma once

// The lip-sync timeline's arithmetic: bars along a time axis coloured by
// mouth state, and which frame a click hits.

#include <cstdint>
#include <optional>

#include "model/uLipFrame.h"
#include "ui/uPaintOps.h"

namespace quorvane {

[[nodiscard]] TRGBColor MouthStateColor(TMouthState State);
// Closed, small, medium, wide, and round to closed again.
[[nodiscard]] TMouthState NextMouthState(TMouthState State);

// The axis length in seconds: the valid recording's duration when one is
// loaded, else the end of the last frame in the array (0 without frames).
[[nodiscard]] long double TimelineTotalTime(const TLipFrameArray& Frames, std::optional<double> RecordingDuration);
// Pixels per second: Width / TotalTime, or 1 when TotalTime is not above 0.
[[nodiscard]] long double TimelineScale(int32_t Width, long double TotalTime);

// A frame's bar: x = round(Time * Scale), at least 1 pixel wide, from y = 20
// to Height - 5. None when the bar starts too far right to ever be seen.
[[nodiscard]] std::optional<TPixelRect> LipBarRect(const TLipFrame& Frame, long double Scale, int32_t Height);

// The first frame, in array order, whose time span holds the time under X;
// -1 for none (also when TotalTime is not above 0).
[[nodiscard]] int32_t HitTestLipFrame(const TLipFrameArray& Frames, long double TotalTime, int32_t Width, int32_t X);

// White background, legend, dotted silver grid, the bars, the black frame.
[[nodiscard]] TPaintOps PaintLipSync(const TLipFrameArray& Frames, long double TotalTime, int32_t Width,
                                     int32_t Height);

}  // namespace quorvane
