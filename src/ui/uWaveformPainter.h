#pragma once

// The waveform view's arithmetic: the points kept from a recording and what
// a paint of the box draws.

#include <cstdint>
#include <vector>

#include "audio/uAudioBuffer.h"
#include "model/uLipFrame.h"
#include "ui/uPaintOps.h"

namespace quorvane {

// Bounds the work of one paint, whatever the recording's length.
inline constexpr int32_t MaxWaveformPoints = 10000;

// Single samples, no averaging: all of them up to MaxWaveformPoints, else
// MaxWaveformPoints samples spread evenly from the first to the last
// (point i is sample i * (count - 1) div (MaxWaveformPoints - 1)).
[[nodiscard]] TDoubleArray BuildWaveformData(const TAudioBuffer& Buffer);

// The eleven vertical grid lines, x = (Width * i) div 10; the last lies just outside the box.
[[nodiscard]] std::vector<int32_t> GridColumns(int32_t Width);

// Where each point is drawn: spread evenly from x = 0 to x = Width, value 1
// ten pixels below the top, clamped into the box vertically. A single point
// lies at x = 0.
[[nodiscard]] std::vector<TPixelPoint> WaveformPoints(const TDoubleArray& Data, int32_t Width, int32_t Height);

// White background, dotted silver grid, the blue waveform, the black frame.
[[nodiscard]] TPaintOps PaintWaveform(const TDoubleArray& Data, int32_t Width, int32_t Height);

}  // namespace quorvane
