/*
 * Reduces a recording to a limited number of samples and turns them into paint ops for the
 * waveform pane. BuildWaveformData does the reduction; PaintWaveform then works from that array
 * alone, so a repaint or a new size does not need the recording. Ops are listed back to front:
 * background, dotted grid, wave, frame.
 */
#include "ui/uWaveformPainter.h"

#include <algorithm>

#include "base/Rounding.h"

namespace quorvane {

TDoubleArray BuildWaveformData(const TAudioBuffer& Buffer) {
    const int64_t N = Buffer.SampleCount();
    const int64_t Count = std::min<int64_t>(N, MaxWaveformPoints);
    TDoubleArray Data(static_cast<size_t>(Count));
    // Spread from the first sample to the last, so the end of the recording is drawn too.
    for (int64_t I = 0; I < Count; ++I) {
        const int64_t Sample = Count == 1 ? 0 : I * (N - 1) / (Count - 1);
        Data[static_cast<size_t>(I)] = Buffer.Samples(static_cast<int32_t>(Sample));
    }
    return Data;
}

std::vector<int32_t> GridColumns(int32_t Width) {
    std::vector<int32_t> Columns;
    for (int32_t I = 0; I <= 10; ++I) Columns.push_back(static_cast<int32_t>(int64_t{Width} * I / 10));
    return Columns;
}

namespace {

// Leaves a margin of 10 pixels at full scale: with Height 100, 1.0 lands on row 10, 0 on row 50
// and -1.0 on row 90.
int32_t PointY(double Value, int32_t Height) {
    const int32_t Mid = Height / 2;
    const int32_t Scale = Height / 2 - 10;
    const long double Offset = static_cast<long double>(Value) * Scale;
    // Far beyond the box (or not a number) is simply clamped: nothing to round.
    int64_t Y;
    // The negated comparison is deliberate in effect: NaN fails <= and ends here, so it never
    // reaches RoundTo.
    if (!(Offset <= Height))
        Y = 0;
    else if (!(Offset >= -static_cast<long double>(Height)))
        Y = Height - 1;
    else
        Y = Mid - RoundTo<int64_t>(Offset);
    // Still needed for offsets within Height but beyond the middle: with Height 100, an offset of
    // 70 gives -20, drawn at row 0.
    if (Y < 0) Y = 0;
    if (Y >= Height) Y = Height - 1;
    return static_cast<int32_t>(Y);
}

}  // namespace

std::vector<TPixelPoint> WaveformPoints(const TDoubleArray& Data, int32_t Width, int32_t Height) {
    std::vector<TPixelPoint> Points;
    Points.reserve(Data.size());
    const int64_t Last = static_cast<int64_t>(Data.size()) - 1;
    for (int64_t I = 0; I <= Last; ++I) {
        // The product is taken in 64 bits so that a wide pane with many points cannot overflow.
        const int32_t X = Last == 0 ? 0 : static_cast<int32_t>(int64_t{Width} * I / Last);
        Points.push_back({X, PointY(Data[static_cast<size_t>(I)], Height)});
    }
    return Points;
}

TPaintOps PaintWaveform(const TDoubleArray& Data, int32_t Width, int32_t Height) {
    TPaintOps Ops;
    const TPixelRect Box{0, 0, Width, Height};
    Ops.push_back(FillRectOp(clWhite, Box));
    const int32_t Mid = Height / 2;
    Ops.push_back(LineOp(clSilver, psDot, {0, Mid}, {Width, Mid}));
    for (int32_t X : GridColumns(Width)) Ops.push_back(LineOp(clSilver, psDot, {X, 0}, {X, Height}));
    if (!Data.empty()) {
        TPaintOp Wave;
        // One point makes no line, so it is drawn as a pixel.
        Wave.Kind = Data.size() == 1 ? pkPoint : pkPolyline;
        Wave.Color = clBlue;
        Wave.Points = WaveformPoints(Data, Width, Height);
        Ops.push_back(std::move(Wave));
    }
    // Comes last so that neither wave nor grid covers the border.
    Ops.push_back(FrameRectOp(clBlack, Box));
    return Ops;
}

}  // namespace quorvane
