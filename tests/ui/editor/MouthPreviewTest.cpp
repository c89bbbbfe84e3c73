/*
 * Checks two steps of the mouth preview: MouthAt turns a time in a lip track into a phoneme code,
 * head frame and name, and PaintMouthShape turns a head frame into a list of paint operations. The
 * tests draw nothing; they read that list and recognise the parts of the mouth by the colour of
 * their filled rectangles.
 */
#include <gtest/gtest.h>

#include <set>

#include "ui/editor/uEditorPainter.h"
#include "ui/editor/uMouthPreview.h"

namespace quorvane {
namespace {

// These must equal the painter's own colours exactly, because the helpers compare for equality: a
// changed shade makes that part count as absent.
constexpr TRGBColor Teeth{236, 232, 220};
constexpr TRGBColor Tongue{196, 84, 96};
constexpr TRGBColor Inside{28, 12, 14};

int CountFills(const TPaintOps& Ops, TRGBColor Color) {
    int N = 0;
    for (const TPaintOp& Op : Ops)
        if (Op.Kind == pkFillRect && Op.Color == Color) ++N;
    return N;
}

// The pixels the mouth's opening covers: the inside with the teeth and tongue seen in it.
int64_t OpenArea(int32_t HeadFrame) {
    // Right and Bottom are exclusive, so a rectangle from 10 to 14 is 4 wide.
    int64_t Area = 0;
    for (const TPaintOp& Op : PaintMouthShape(HeadFrame, 160, 140, ""))
        if (Op.Kind == pkFillRect && (Op.Color == Inside || Op.Color == Teeth || Op.Color == Tongue))
            Area += int64_t{Op.Rect.Right - Op.Rect.Left} * (Op.Rect.Bottom - Op.Rect.Top);
    return Area;
}

TEST(MouthPreview, TheHeadFrameAtATime) {
    TLipDocument Doc;
    // Positions are in samples at 44100 per second, so the codes change at 0.1, 0.3 and 0.5 s.
    Doc.SetTrack(TLipTrack{{{0, 0}, {4410, 8}, {13230, 32}, {22050, 9}}, 44100});
    struct TCase {
        double Seconds;
        uint8_t Code;
        int32_t Frame;
        const char* Name;
    };
    // A code holds from its own sample up to the next one: 0.29 s is sample 12789, still before
    // 13230, while 0.3 s already gives 32. Past the last change, the last code stays.
    const TCase Cases[] = {{0, 0, 0, "0 rest"},  {0.1, 8, 7, "8 oh"},  {0.29, 8, 7, "8 oh"},
                           {0.3, 32, 6, "32 m"}, {0.99, 9, 8, "9 oo"}, {5, 9, 8, "9 oo"}};
    for (const TCase& C : Cases) {
        const TMouthAtTime M = MouthAt(Doc, C.Seconds);
        EXPECT_EQ(M.Code, C.Code) << C.Seconds;
        EXPECT_EQ(M.HeadFrame, C.Frame) << C.Seconds;
        EXPECT_EQ(M.Name, C.Name) << C.Seconds;
    }
    // With no track there is no segment to point at, which -1 reports.
    EXPECT_EQ(MouthAt(TLipDocument(), 0).Segment, -1);
}

TEST(MouthPreview, NineDistinctShapesInsideTheBox) {
    std::set<std::vector<int32_t>> Seen;
    for (int32_t F = 0; F < 9; ++F) {
        SCOPED_TRACE(F);
        const TPaintOps Ops = PaintMouthShape(F, 160, 140, "caption");
        // Stops the test here on a short list, since front() and back() need at least one element.
        ASSERT_GT(Ops.size(), 2u);
        EXPECT_EQ(Ops.front().Kind, pkFillRect);  // the background first
        std::vector<int32_t> Signature;
        for (const TPaintOp& Op : Ops) {
            if (Op.Kind == pkFillRect) {
                EXPECT_GE(Op.Rect.Left, 0);
                EXPECT_LE(Op.Rect.Right, 160);
                EXPECT_GE(Op.Rect.Top, 0);
                EXPECT_LE(Op.Rect.Bottom, 140);
                // Red alone stands for the colour: 28, 196 and 236 tell inside, tongue and teeth
                // apart. Bottom and the point lists are left out, so two shapes differing only
                // there would count as one and fail the size check.
                Signature.insert(Signature.end(), {Op.Rect.Left, Op.Rect.Top, Op.Rect.Right, Op.Color.R});
            }
            for (const TPixelPoint& P : Op.Points) {
                EXPECT_GE(P.X, 0);
                EXPECT_LE(P.X, 160);
                EXPECT_GE(P.Y, 0);
                EXPECT_LE(P.Y, 140);
            }
        }
        Seen.insert(Signature);
        EXPECT_EQ(Ops.back().Kind, pkText);
        EXPECT_EQ(Ops.back().Text, "caption");
    }
    EXPECT_EQ(Seen.size(), 9u);
}

TEST(MouthPreview, TeethTongueAndOpeningWhereTheFrameShowsThem) {
    struct TCase {
        int32_t Frame;
        bool Open;
        bool Teeth;
        bool Tongue;
    };
    // False means not a single fill of that colour, so the closed frames 0 and 6 must not paint
    // even a thin opening.
    const TCase Cases[] = {{0, false, false, false}, {1, true, false, false}, {2, true, true, false},
                           {3, true, true, false},   {4, true, true, false},  {5, true, true, true},
                           {6, false, false, false}, {7, true, true, true},   {8, true, false, false}};
    for (const TCase& C : Cases) {
        const TPaintOps Ops = PaintMouthShape(C.Frame, 160, 140, "");
        EXPECT_EQ(CountFills(Ops, Inside) > 0, C.Open) << C.Frame;
        EXPECT_EQ(CountFills(Ops, Teeth) > 0, C.Teeth) << C.Frame;
        EXPECT_EQ(CountFills(Ops, Tongue) > 0, C.Tongue) << C.Frame;
    }
    // The wider the frame opens, the more of the mouth is seen: wide open over half open over slightly open.
    EXPECT_GT(OpenArea(7), OpenArea(3));
    EXPECT_GT(OpenArea(3), OpenArea(1));
    EXPECT_GT(OpenArea(1), 0);
    EXPECT_EQ(OpenArea(0), 0);
    EXPECT_EQ(OpenArea(6), 0);
    // A box without width gives no operations at all, not even the background.
    EXPECT_TRUE(PaintMouthShape(3, 0, 140, "").empty());
}

}  // namespace
}  // namespace quorvane
