/*
 * Sample values go in and pixel positions or a list of paint operations come out, so the drawing
 * is checked without a window. Points are spread over the full width, and heights are measured
 * from the middle of the box with a scale of half the height less 10 pixels. PaintWaveform puts
 * these points between the grid and the closing frame.
 */
#include <gtest/gtest.h>

#include "ui/uWaveformPainter.h"

namespace quorvane {
namespace {

// Each column is 608 * I / 10 cut to a whole number: 60.8 becomes 60 and 121.6 becomes 121.
TEST(WaveformPainter, GridColumnsDivideTheWidthInTenths) {
    EXPECT_EQ(GridColumns(608), (std::vector<int32_t>{0, 60, 121, 182, 243, 304, 364, 425, 486, 547, 608}));
}

// At height 272 the middle is 136 and the scale 126, so 1.0 lands on 136 - 126 = 10 and -1.0 on
// 262. X divides by the count less one, which puts the last point on the right edge.
TEST(WaveformPainter, TenThousandPointsSpreadOverTheWidth) {
    TDoubleArray Data(10000, 0.0);
    Data[0] = 1.0;
    Data[1] = -1.0;
    Data[5000] = 0.5;
    const std::vector<TPixelPoint> Points = WaveformPoints(Data, 608, 272);
    ASSERT_EQ(Points.size(), 10000u);
    for (int32_t I : {0, 1, 17, 5000, 9998, 9999}) EXPECT_EQ(Points[I].X, 608 * I / 9999) << I;
    EXPECT_EQ(Points[0].Y, 10);
    EXPECT_EQ(Points[1].Y, 262);
    EXPECT_EQ(Points[2].Y, 136);
    EXPECT_EQ(Points[5000].Y, 73);  // 136 - 63
    EXPECT_EQ(Points[9999].X, 608);
}

// y = mid - round(value * scale), halves to even, clamped into the box.
TEST(WaveformPainter, ValuesRoundHalfToEvenAndClampIntoTheBox) {
    const struct {
        int32_t Height;
        double Value;
        int32_t Y;
    } Cases[] = {
        {272, 1.5, 0},     // 136 - 189 = -53
        {272, -1.5, 271},  // beyond the bottom edge
        {272, 1e300, 0},
        {272, -1e300, 271},
        // Height 52: mid 26, scale 16, so these products are exact halves.
        {52, 2.5 / 16, 24},   // 2.5 rounds to 2
        {52, 3.5 / 16, 22},   // 3.5 rounds to 4
        {52, -2.5 / 16, 28},  // -2.5 rounds to -2
    };
    for (const auto& C : Cases) {
        // The leading 0.0 only moves the tested value to index 1. Values such as 1e300 must be
        // limited before they become integers, since converting a double beyond the integer range
        // is undefined.
        const auto Points = WaveformPoints({0.0, C.Value}, 608, C.Height);
        EXPECT_EQ(Points[1].Y, C.Y) << C.Value;
    }
}

// One point has no spacing to divide by, as the count less one is zero, so it goes to X 0.
TEST(WaveformPainter, TwoPointsSitOnBothEdgesAndOnePointOnTheLeft) {
    const auto Two = WaveformPoints({0.0, 0.0}, 608, 272);
    EXPECT_EQ(Two[0], (TPixelPoint{0, 136}));
    EXPECT_EQ(Two[1], (TPixelPoint{608, 136}));
    const auto One = WaveformPoints({1.0}, 608, 272);
    ASSERT_EQ(One.size(), 1u);
    EXPECT_EQ(One[0], (TPixelPoint{0, 10}));
}

TEST(WaveformPainter, PaintDrawsBackgroundGridWaveAndFrameInOrder) {
    const TPaintOps Ops = PaintWaveform({0.0, 1.0, -1.0}, 608, 272);
    // One background, one centre line, eleven grid columns, the wave and the frame make 15; the
    // order matters because later operations cover earlier ones.
    ASSERT_EQ(Ops.size(), 15u);
    EXPECT_EQ(Ops[0].Kind, pkFillRect);
    EXPECT_EQ(Ops[0].Color, clWhite);
    EXPECT_EQ(Ops[0].Rect, (TPixelRect{0, 0, 608, 272}));
    EXPECT_EQ(Ops[1].Kind, pkLine);
    EXPECT_EQ(Ops[1].PenStyle, psDot);
    EXPECT_EQ(Ops[1].Color, clSilver);
    EXPECT_EQ(Ops[1].Points, (std::vector<TPixelPoint>{{0, 136}, {608, 136}}));
    for (int I = 0; I <= 10; ++I) {
        const TPaintOp& Line = Ops[2 + I];
        EXPECT_EQ(Line.Kind, pkLine);
        EXPECT_EQ(Line.PenStyle, psDot);
        EXPECT_EQ(Line.Points, (std::vector<TPixelPoint>{{608 * I / 10, 0}, {608 * I / 10, 272}}));
    }
    EXPECT_EQ(Ops[13].Kind, pkPolyline);
    EXPECT_EQ(Ops[13].Color, clBlue);
    EXPECT_EQ(Ops[13].PenStyle, psSolid);
    EXPECT_EQ(Ops[13].Points, (std::vector<TPixelPoint>{{0, 136}, {304, 10}, {608, 262}}));
    EXPECT_EQ(Ops[14].Kind, pkFrameRect);
    EXPECT_EQ(Ops[14].Color, clBlack);
    EXPECT_EQ(Ops[14].Rect, (TPixelRect{0, 0, 608, 272}));
}

// Without data the wave operation is left out, which makes 14. A single value is drawn as a point
// instead, since a polyline needs two; its 7.5 rounds to the even 8, giving 25 - 8 = 17.
TEST(WaveformPainter, NoPointsLeavesGridAndFrameOnly) {
    const TPaintOps Ops = PaintWaveform({}, 100, 50);
    ASSERT_EQ(Ops.size(), 14u);
    for (const TPaintOp& Op : Ops) EXPECT_NE(Op.Color, clBlue);
    const TPaintOps One = PaintWaveform({0.5}, 100, 50);
    ASSERT_EQ(One.size(), 15u);
    EXPECT_EQ(One[13].Kind, pkPoint);
    EXPECT_EQ(One[13].Points, (std::vector<TPixelPoint>{{0, 17}}));  // 25 - round(0.5 * 15)
}

}  // namespace
}  // namespace quorvane
