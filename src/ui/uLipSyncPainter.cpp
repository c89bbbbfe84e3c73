/*
 * Computes the lip-sync timeline as a list of paint operations and finds the frame under a click.
 * TimelineTotalTime gives the length of the axis, TimelineScale turns it into pixels per second,
 * and LipBarRect places each frame with that scale. HitTestLipFrame goes the other way, from pixel
 * to time, so it needs the same width and total time as the painting.
 */
#include "ui/uLipSyncPainter.h"

#include "base/Rounding.h"
#include "ui/uMainFormTexts.h"

namespace quorvane {

TRGBColor MouthStateColor(TMouthState State) {
    switch (State) {
        case msSmallOpen:
            return clLime;
        case msMediumOpen:
            return clYellow;
        case msWideOpen:
            return clRed;
        case msClosed:
        default:
            return clGray;
    }
}

// A value outside the enumeration becomes closed and so joins the cycle again.
TMouthState NextMouthState(TMouthState State) {
    switch (State) {
        case msClosed:
            return msSmallOpen;
        case msSmallOpen:
            return msMediumOpen;
        case msMediumOpen:
            return msWideOpen;
        case msWideOpen:
        default:
            return msClosed;
    }
}

// The last frame in array order decides, even if an earlier one ends later. A last frame at 2.5 s
// lasting 0.5 s gives 3.
long double TimelineTotalTime(const TLipFrameArray& Frames, std::optional<double> RecordingDuration) {
    if (RecordingDuration) return *RecordingDuration;
    if (Frames.empty()) return 0;
    return static_cast<long double>(Frames.back().Time) + Frames.back().Duration;
}

long double TimelineScale(int32_t Width, long double TotalTime) { return TotalTime > 0 ? Width / TotalTime : 1.0L; }

namespace {

// Far outside any box: keeps the rounding and the right edge inside 32 bits.
constexpr long double FarAway = 1 << 30;

}  // namespace

std::optional<TPixelRect> LipBarRect(const TLipFrame& Frame, long double Scale, int32_t Height) {
    const long double Left = Frame.Time * Scale;
    // Written with a negation so that NaN is turned away too.
    if (!(Left < FarAway)) return std::nullopt;
    // At 200 pixels per second, a frame at 0.5 s lasting 0.1 s gets X = 100 and W = 20, so the bar
    // runs from 100 to 120.
    const int32_t X = Left < -FarAway ? -(1 << 30) : RoundTo<int32_t>(Left);
    const long double Span = Frame.Duration * Scale;
    int32_t W = Span < FarAway ? (Span > -FarAway ? RoundTo<int32_t>(Span) : 0) : (1 << 30);
    if (W < 1) W = 1;
    return TPixelRect{X, 20, X + W, Height - 5};
}

int32_t HitTestLipFrame(const TLipFrameArray& Frames, long double TotalTime, int32_t Width, int32_t X) {
    if (!(TotalTime > 0)) return -1;
    // With 600 pixels for 3 s, X = 150 is 0.75 s.
    const long double T = X / (Width / TotalTime);
    for (size_t I = 0; I < Frames.size(); ++I) {
        const TLipFrame& F = Frames[I];
        // The end is exclusive, so the instant where two frames meet belongs to the later one. A
        // frame of zero duration still has a bar one pixel wide but is never hit.
        if (F.Time <= T && T < static_cast<long double>(F.Time) + F.Duration) return static_cast<int32_t>(I);
    }
    return -1;
}

TPaintOps PaintLipSync(const TLipFrameArray& Frames, long double TotalTime, int32_t Width, int32_t Height) {
    TPaintOps Ops;
    const TPixelRect Box{0, 0, Width, Height};
    Ops.push_back(FillRectOp(clWhite, Box));
    Ops.push_back(TextOp(clBlack, clWhite, {10, 5}, texts::LipSyncLegend, 8));
    for (int32_t I = 0; I <= 4; ++I) {
        // Multiplying in 64 bits before dividing avoids overflow and spreads the remainder: a
        // height of 196 puts the inner lines at 49, 98 and 147.
        const auto Y = static_cast<int32_t>(int64_t{Height} * I / 4);
        Ops.push_back(LineOp(clSilver, psDot, {0, Y}, {Width, Y}));
    }
    for (int32_t I = 0; I <= 10; ++I) {
        const auto X = static_cast<int32_t>(int64_t{Width} * I / 10);
        Ops.push_back(LineOp(clSilver, psDot, {X, 0}, {X, Height}));
    }
    const long double Scale = TimelineScale(Width, TotalTime);
    for (const TLipFrame& Frame : Frames)
        if (const auto Bar = LipBarRect(Frame, Scale, Height))
            Ops.push_back(FillRectOp(MouthStateColor(Frame.MouthState), *Bar));
    // Comes last, so bars that reach the edge do not cover the frame.
    Ops.push_back(FrameRectOp(clBlack, Box));
    return Ops;
}

}  // namespace quorvane
