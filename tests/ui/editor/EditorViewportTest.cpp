/*
 * Checks how the editor maps between time, track position and pixel column, and what rests on that
 * mapping: visible segments, ruler ticks, zoom, scroll, paging during playback and hit tests.
 * Positions run at 44100 a second, and most tests use a 60-second line in a view 1000 pixels wide,
 * so ten seconds show at 100 pixels a second. The parameterized tests repeat their checks at five
 * pairs of zoom and scroll; the others trace single values through a sequence of calls.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EditorFakes.h"
#include "base/DelphiFormat.h"
#include "ui/editor/uEditorViewport.h"

namespace quorvane {
namespace {

// 600 segments of 100 ms over a 60-second line.
TLipSegmentArray EvenSegments(int32_t Count, TLipPosition Step) {
    TLipSegmentArray S;
    // Codes run from 0 to 41 and start again, so no two neighbours share a code.
    for (int32_t I = 0; I < Count; ++I) S.push_back(TLipSegment{I * Step, static_cast<uint8_t>(I % 42)});
    return S;
}

// Scroll is set last because its limit depends on the other three: at 4000 pixels a second the
// view holds 0.25 s, so a 60-second line scrolls to 59.75 at most.
TEditorViewport View(double Duration, int32_t Width, double Pps, double Scroll) {
    TEditorViewport V;
    V.SetWidth(Width);
    V.SetDuration(Duration);
    V.SetPixelsPerSecond(Pps);
    V.SetScrollSeconds(Scroll);
    return V;
}

struct TZoomCase {
    double Pps;
    double Scroll;
};

class ViewportAtZoom : public ::testing::TestWithParam<TZoomCase> {};

TEST_P(ViewportAtZoom, TimeAndPixelAgree) {
    const TEditorViewport V = View(60, 1000, GetParam().Pps, GetParam().Scroll);
    // Zoom and scroll must come back unchanged; a case outside the limits would be clamped and the
    // checks below would test another view.
    EXPECT_DOUBLE_EQ(V.PixelsPerSecond(), GetParam().Pps);
    EXPECT_DOUBLE_EQ(V.ScrollSeconds(), GetParam().Scroll);
    for (int32_t X : {0, 1, 250, 999}) {
        const double T = V.XToTime(X);
        EXPECT_DOUBLE_EQ(T, GetParam().Scroll + X / GetParam().Pps);
        EXPECT_EQ(V.TimeToX(T), X);
    }
    // Half a second at 1000/60 pixels a second is 8.33, so column 8. At 4000 it is 2000, beyond
    // the view, so columns are not clipped to the width.
    EXPECT_EQ(V.TimeToX(GetParam().Scroll + 0.5), static_cast<int32_t>(std::lround(0.5 * GetParam().Pps)));
    EXPECT_EQ(V.PositionToX(SecondsToPosition(GetParam().Scroll)), 0);
    EXPECT_EQ(V.XToPosition(0), SecondsToPosition(GetParam().Scroll));
}

TEST_P(ViewportAtZoom, VisibleSegmentsAreExactlyThoseThatOverlapTheView) {
    const TLipSegmentArray S = EvenSegments(600, 4410);
    const TLipPosition End = 600 * 4410;
    const TEditorViewport V = View(60, 1000, GetParam().Pps, GetParam().Scroll);
    const auto [First, Last] = V.VisibleSegments(S, End);
    const TLipPosition Left = SecondsToPosition(V.VisibleStart());
    const TLipPosition Right = SecondsToPosition(V.VisibleEnd());
    for (int32_t I = 0; I < 600; ++I) {
        const TLipPosition A = S[static_cast<size_t>(I)].Start;
        const TLipPosition B = I + 1 < 600 ? S[static_cast<size_t>(I) + 1].Start : End;
        // A segment ending exactly at the left edge is out, one starting exactly at the right edge
        // is in. At 400 pixels a second from 30 s the view ends at 32.5 s, so segments 300 to 325
        // count and Last, which is exclusive, is 326.
        const bool Overlaps = B > Left && A <= Right;
        EXPECT_EQ(I >= First && I < Last, Overlaps) << "segment " << I;
    }
}

TEST_P(ViewportAtZoom, RulerTicksAreEvenAndLabelledApart) {
    const TEditorViewport V = View(60, 1000, GetParam().Pps, GetParam().Scroll);
    const auto Ticks = V.RulerTicks();
    ASSERT_GE(Ticks.size(), 2u);
    // Far enough to the left that the first label passes the distance check wherever it stands.
    int32_t LastMajor = -1000;
    for (size_t I = 0; I < Ticks.size(); ++I) {
        EXPECT_GE(Ticks[I].X, 0);
        EXPECT_LE(Ticks[I].X, 1000);
        if (I > 0) {
            EXPECT_GT(Ticks[I].Seconds, Ticks[I - 1].Seconds);
        }
        if (!Ticks[I].Major) continue;
        EXPECT_FALSE(Ticks[I].Label.empty());
        EXPECT_GE(Ticks[I].X - LastMajor, 79);
        LastMajor = Ticks[I].X;
    }
}

INSTANTIATE_TEST_SUITE_P(Zooms, ViewportAtZoom,
                         ::testing::Values(TZoomCase{1000.0 / 60, 0}, TZoomCase{100, 0}, TZoomCase{100, 12.34},
                                           TZoomCase{400, 30}, TZoomCase{4000, 59.75}));

TEST(EditorViewport, ZoomKeepsTheTimeUnderTheAnchorAndStaysInItsLimits) {
    TEditorViewport V = View(60, 1000, 100, 10);
    const double Under = V.XToTime(300);
    // A step is a factor of 1.5. Column 300 shows 13 s, so at 150 pixels a second the scroll must
    // become 13 - 300/150 = 11 s.
    V.ZoomIn(300);
    EXPECT_DOUBLE_EQ(V.PixelsPerSecond(), 150);
    EXPECT_NEAR(V.XToTime(300), Under, 1e-9);
    V.ZoomOut(300);
    V.ZoomOut(300);
    EXPECT_NEAR(V.PixelsPerSecond(), 100 / 1.5, 1e-9);
    EXPECT_NEAR(V.XToTime(300), Under, 1e-9);
    // Forty steps multiply the zoom by about eleven million, enough to reach either limit from
    // anywhere in the range.
    for (int I = 0; I < 40; ++I) V.ZoomIn(0);
    EXPECT_DOUBLE_EQ(V.PixelsPerSecond(), MaxPixelsPerSecond);
    for (int I = 0; I < 40; ++I) V.ZoomOut(0);
    EXPECT_DOUBLE_EQ(V.PixelsPerSecond(), 1000.0 / 60);  // never below Fit
    EXPECT_DOUBLE_EQ(V.ScrollSeconds(), 0);
    V.SetPixelsPerSecond(200);
    V.SetScrollSeconds(20);
    V.Fit();
    EXPECT_DOUBLE_EQ(V.PixelsPerSecond(), 1000.0 / 60);
    EXPECT_DOUBLE_EQ(V.ScrollSeconds(), 0);
    EXPECT_EQ(V.TimeToX(60), 1000);
}

TEST(EditorViewport, RulerLabelsInSeconds) {
    // 100 px per second: a labelled tick each second, a minor one between.
    const auto Ticks = View(60, 1000, 100, 0).RulerTicks();
    ASSERT_GE(Ticks.size(), 4u);
    EXPECT_EQ(Ticks[0].Label, "0 s");
    EXPECT_FALSE(Ticks[1].Major);
    EXPECT_EQ(Ticks[1].X, 50);
    EXPECT_EQ(Ticks[2].Label, "1 s");
    EXPECT_EQ(Ticks[2].X, 100);
    // Zoomed in far: hundredths, with the user's regional decimal separator.
    const char Kept = DefaultFormatSettings().DecimalSeparator;
    const struct {
        char Separator;
        const char* First;
        const char* Third;
    } Cases[] = {{'.', "10.00 s", "10.02 s"}, {',', "10,00 s", "10,02 s"}};
    for (const auto& C : Cases) {
        // The separator is shared by the whole program and must be set before the ticks are built,
        // since their labels are made then.
        DefaultFormatSettings().DecimalSeparator = C.Separator;
        const auto Fine = View(60, 1000, 4000, 10).RulerTicks();
        EXPECT_EQ(Fine[0].Label, C.First);
        EXPECT_EQ(Fine[2].Label, C.Third);
        EXPECT_EQ(Fine[2].X, 80);
        EXPECT_EQ(View(60, 1000, 400, 0).RulerTicks()[2].Label, C.Separator == ',' ? "0,2 s" : "0.2 s");
    }
    // Put back so that later tests in the same process see the separator they started with.
    DefaultFormatSettings().DecimalSeparator = Kept;
}

TEST(EditorViewport, ScrollStaysWithinTheLine) {
    TEditorViewport V = View(60, 1000, 100, 0);
    EXPECT_EQ(V.ScrollMaximum(), 5000);
    V.SetScrollSeconds(-5);
    EXPECT_DOUBLE_EQ(V.ScrollSeconds(), 0);
    V.SetScrollSeconds(1000);
    // The line is 6000 pixels long and the view takes 1000, which leaves 5000 pixels or 50 s.
    EXPECT_DOUBLE_EQ(V.ScrollSeconds(), 50);
    EXPECT_EQ(V.ScrollPixels(), 5000);
    V.SetScrollPixels(1234);
    EXPECT_DOUBLE_EQ(V.ScrollSeconds(), 12.34);
    // Shorter than the view: nothing to scroll.
    TEditorViewport Short = View(2, 1000, 100, 0);
    EXPECT_EQ(Short.ScrollMaximum(), 0);
    Short.SetScrollSeconds(1);
    EXPECT_DOUBLE_EQ(Short.ScrollSeconds(), 0);
}

TEST(EditorViewport, FollowPagesBeforeThePlayheadLeavesTheView) {
    TEditorViewport V = View(60, 1000, 100, 0);
    EXPECT_FALSE(V.Follow(5));
    EXPECT_FALSE(V.Follow(9.4));
    // The view shows 0 to 10 s. Column 940 does not turn the page but 960 does, and the new page
    // starts 0.5 s before the playhead, at 9.1 s.
    EXPECT_TRUE(V.Follow(9.6));
    EXPECT_DOUBLE_EQ(V.ScrollSeconds(), 9.1);
    EXPECT_GE(V.TimeToX(9.6), 0);
    EXPECT_TRUE(V.Follow(2));  // behind the view (a new play from the start)
    EXPECT_DOUBLE_EQ(V.ScrollSeconds(), 1.5);
    EXPECT_TRUE(V.Follow(59.9));
    EXPECT_DOUBLE_EQ(V.ScrollSeconds(), 50);  // the end of the line
    // Column 995 is past the paging point, but the scroll is already at its limit, so nothing
    // changes and the result is false.
    EXPECT_FALSE(V.Follow(59.95));
}

TEST(EditorViewport, HitTestsFindBoundariesWithinTheGrabToleranceElseSegments) {
    // 100 px per second: segments at 0, 1, 2 s, end 3 s.
    const TLipSegmentArray S{{0, 0}, {44100, 8}, {88200, 32}};
    const TEditorViewport V = View(3, 300, 100, 0);
    struct TCase {
        int32_t X;
        THitResult Expected;
    };
    // A boundary has the number of the segment it starts. The grab reaches 4 pixels to each side:
    // 96 and 104 find the boundary at 100, while 95 and 105 fall to the segments around it.
    const TCase Cases[] = {
        {50, {hkSegment, 0}},   {100, {hkBoundary, 1}}, {96, {hkBoundary, 1}},
        {104, {hkBoundary, 1}}, {95, {hkSegment, 0}},   {105, {hkSegment, 1}},
        {199, {hkBoundary, 2}}, {250, {hkSegment, 2}},  {2, {hkSegment, 0}},  // the first marker cannot move
        {299, {hkSegment, 2}},                                                // nor the last
        {301, {hkNone, -1}},                                                  // behind the end
    };
    for (const TCase& C : Cases) EXPECT_EQ(V.HitTest(S, 132300, C.X), C.Expected) << "x " << C.X;
    // Zoomed out, the nearest of close boundaries wins.
    const TLipSegmentArray Dense{{0, 0}, {441, 8}, {882, 32}, {1323, 0}};
    const TEditorViewport Far = View(3, 300, 100, 0);
    // The boundaries lie at columns 1, 2 and 3, all within reach of column 2.
    EXPECT_EQ(Far.HitTest(Dense, 132300, 2), (THitResult{hkBoundary, 2}));
    EXPECT_EQ(TEditorViewport().HitTest({}, 0, 5), THitResult{});
}

}  // namespace
}  // namespace quorvane
