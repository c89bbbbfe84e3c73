/*
 * The painter is tested as plain calculation, without a window. Times become pixels through
 * TimelineTotalTime and TimelineScale, LipBarRect turns a frame into a rectangle, HitTestLipFrame
 * leads from a pixel back to a frame, and PaintLipSync returns a list of drawing operations that
 * is compared entry by entry. Several tests use a box of 433 by 196 pixels and 2 seconds, which
 * gives 216.5 pixels per second and so brings out the rounding at halves.
 */
#include <gtest/gtest.h>

#include "ui/uLipSyncPainter.h"
#include "ui/uMainFormTexts.h"

namespace quorvane {
namespace {

TLipFrame Frame(double Time, double Duration, TMouthState State = msClosed) {
    TLipFrame F;
    F.Time = Time;
    F.Duration = Duration;
    F.MouthState = State;
    return F;
}

// The colours must agree with the legend text in the paint test below. The cycle closes after four
// steps, so repeated steps reach every state.
TEST(LipSyncPainter, ColoursAndTheCycleOfMouthStates) {
    EXPECT_EQ(MouthStateColor(msClosed), (TRGBColor{128, 128, 128}));
    EXPECT_EQ(MouthStateColor(msSmallOpen), (TRGBColor{0, 255, 0}));
    EXPECT_EQ(MouthStateColor(msMediumOpen), (TRGBColor{255, 255, 0}));
    EXPECT_EQ(MouthStateColor(msWideOpen), (TRGBColor{255, 0, 0}));
    EXPECT_EQ(NextMouthState(msClosed), msSmallOpen);
    EXPECT_EQ(NextMouthState(msSmallOpen), msMediumOpen);
    EXPECT_EQ(NextMouthState(msMediumOpen), msWideOpen);
    EXPECT_EQ(NextMouthState(msWideOpen), msClosed);
}

TEST(LipSyncPainter, AxisEndsAtTheRecordingOrElseAtTheLastFrame) {
    const TLipFrameArray Frames{Frame(0, 0.5), Frame(1.0, 0.25), Frame(0.2, 0.1)};
    // The recording's length wins, although the latest frame ends at 1.25.
    EXPECT_EQ(TimelineTotalTime(Frames, 2.0), 2.0L);
    // The cast makes the sum run in long double; added in double it would be rounded once more
    // where long double is wider, and the exact comparison could fail.
    EXPECT_EQ(TimelineTotalTime(Frames, std::nullopt),
              static_cast<long double>(0.2) + 0.1);  // the last in the array, not the latest
    EXPECT_EQ(TimelineTotalTime({}, std::nullopt), 0.0L);
    EXPECT_EQ(TimelineScale(433, 2.0L), 216.5L);
    // An empty axis gets scale 1 instead of a division by zero.
    EXPECT_EQ(TimelineScale(433, 0.0L), 1.0L);
}

// Halves go to the even neighbour: 216.5 becomes 216, but 649.5 becomes 650. Bars run from y 20,
// below the legend's start at y 5, to 191, which is 5 short of the box height.
TEST(LipSyncPainter, BarRectanglesFollowTheScale) {
    const long double Scale = TimelineScale(433, 2.0L);
    const struct {
        TLipFrame F;
        TPixelRect Rect;
    } Cases[] = {
        {Frame(0.5, 0.25), {108, 20, 162, 191}},  // round(108.25), width round(54.125)
        {Frame(0.0, 0.001), {0, 20, 1, 191}},     // less than a pixel: 1 pixel wide
        {Frame(1.0, 0.0), {216, 20, 217, 191}},   // round(216.5) is 216; no duration still 1 pixel
        {Frame(3.0, 1.0), {650, 20, 866, 191}},   // beyond the width: cut off by the box
    };
    for (const auto& C : Cases) {
        const auto Rect = LipBarRect(C.F, Scale, 196);
        ASSERT_TRUE(Rect.has_value());
        EXPECT_EQ(*Rect, C.Rect) << C.F.Time;
    }
}

TEST(LipSyncPainter, BarsFarBeyondTheBoxAreLeftOutInsteadOfOverflowing) {
    // This gives 433000 pixels per second, so 97000 seconds lie near 42 billion pixels, far
    // outside int32_t. A bar that starts there has no rectangle; one that starts at 0 and ends
    // there keeps its visible part.
    const long double Scale = TimelineScale(433, 0.001L);
    EXPECT_FALSE(LipBarRect(Frame(97000.0, 1.0), Scale, 196).has_value());
    const auto Wide = LipBarRect(Frame(0.0, 97000.0), Scale, 196);
    ASSERT_TRUE(Wide.has_value());
    EXPECT_EQ(Wide->Left, 0);
    EXPECT_GT(Wide->Right, 433);
}

TEST(LipSyncPainter, WithoutRecordingTheLastBarEndsAtTheRightEdge) {
    const TLipFrameArray Frames{Frame(0, 1.0 / 12), Frame(1.0 / 12, 1.0 / 12), Frame(2.0 / 12, 1.0 / 12)};
    const long double Total = TimelineTotalTime(Frames, std::nullopt);
    const auto Last = LipBarRect(Frames.back(), TimelineScale(433, Total), 196);
    ASSERT_TRUE(Last.has_value());
    // Left edge and width are rounded separately, hence the tolerance of 1. Here the scale is
    // 1732: 288.67 becomes 289, 144.33 becomes 144, and they add up to 433.
    EXPECT_NEAR(Last->Right, 433, 1);
}

TEST(LipSyncPainter, ClicksHitTheFirstFrameUnderThePointer) {
    // 1 second over 400 pixels: 400 pixels per second.
    const TLipFrameArray Frames{Frame(0.0, 0.25), Frame(0.2, 0.2), Frame(0.5, 0.0), Frame(0.6, 0.2)};
    const struct {
        int32_t X;
        int32_t Index;
    } Cases[] = {
        {0, 0},    {99, 0},  {100, 1},  // 0.25 belongs to the next frame only
        {85, 0},                        // 0.2125: frames 0 and 1 overlap, the first wins
        {200, -1},                      // 0.5: a frame of no duration is never hit
        {220, -1},                      // a gap
        {240, 3},  {319, 3}, {320, -1}, {1000, -1},
    };
    for (const auto& C : Cases) EXPECT_EQ(HitTestLipFrame(Frames, 1.0L, 400, C.X), C.Index) << C.X;
    // An axis without length or a box without width hits nothing, even though frame 0 starts at
    // time 0.
    EXPECT_EQ(HitTestLipFrame(Frames, 0.0L, 400, 10), -1);
    EXPECT_EQ(HitTestLipFrame(Frames, 1.0L, 0, 0), -1);
}

TEST(LipSyncPainter, PaintDrawsBackgroundLegendGridBarsAndFrame) {
    const TLipFrameArray Frames{Frame(0.5, 0.25, msWideOpen), Frame(1.0, 0.5, msSmallOpen)};
    const TPaintOps Ops = PaintLipSync(Frames, 2.0L, 433, 196);
    // Background, legend, 5 horizontal and 11 vertical grid lines, 2 bars, frame: the fixed
    // indices below rest on this order. Bars come after the grid so that they cover it, and the
    // outline comes last.
    ASSERT_EQ(Ops.size(), 1u + 1u + 5u + 11u + 2u + 1u);
    EXPECT_EQ(Ops[0].Kind, pkFillRect);
    EXPECT_EQ(Ops[0].Color, clWhite);
    EXPECT_EQ(Ops[0].Rect, (TPixelRect{0, 0, 433, 196}));
    EXPECT_EQ(Ops[1].Kind, pkText);
    EXPECT_EQ(Ops[1].Text, "Gray=Closed, Green=Small, Yellow=Medium, Red=Wide (Click to edit)");
    EXPECT_EQ(Ops[1].Points, (std::vector<TPixelPoint>{{10, 5}}));
    EXPECT_EQ(Ops[1].FontPointSize, 8);
    EXPECT_EQ(Ops[1].Background, clWhite);
    const int32_t Rows[] = {0, 49, 98, 147, 196};
    for (int I = 0; I < 5; ++I) {
        EXPECT_EQ(Ops[2 + I].Kind, pkLine);
        EXPECT_EQ(Ops[2 + I].PenStyle, psDot);
        EXPECT_EQ(Ops[2 + I].Color, clSilver);
        EXPECT_EQ(Ops[2 + I].Points, (std::vector<TPixelPoint>{{0, Rows[I]}, {433, Rows[I]}}));
    }
    // Integer division cuts the fraction off, so the line for I = 9 stands at 389, not 390.
    for (int I = 0; I <= 10; ++I)
        EXPECT_EQ(Ops[7 + I].Points, (std::vector<TPixelPoint>{{433 * I / 10, 0}, {433 * I / 10, 196}}));
    EXPECT_EQ(Ops[18].Kind, pkFillRect);
    EXPECT_EQ(Ops[18].Color, clRed);
    EXPECT_EQ(Ops[18].Rect, (TPixelRect{108, 20, 162, 191}));
    EXPECT_EQ(Ops[19].Color, clLime);
    // The right edge is 216 plus the rounded width 108; rounding the end time itself, 324.75,
    // would give 325.
    EXPECT_EQ(Ops[19].Rect, (TPixelRect{216, 20, 324, 191}));
    EXPECT_EQ(Ops[20].Kind, pkFrameRect);
    EXPECT_EQ(Ops[20].Color, clBlack);
    EXPECT_EQ(Ops[20].Rect, (TPixelRect{0, 0, 433, 196}));
}

}  // namespace
}  // namespace quorvane
