/*
 * Documents, recordings and viewports with round numbers are painted into operation lists, and the
 * tests read positions, colours and labels back from those lists. The viewport turns seconds into
 * pixels, so expected coordinates follow from its scale and scroll. Waveform columns are painted
 * both straight from the samples and through TWaveformPeaks, and the two ways must agree.
 */
#include <gtest/gtest.h>

#include "ui/editor/uEditorPainter.h"
#include "ui/editor/uPhonemeCodes.h"

namespace quorvane {
namespace {

// Starts count 44100 to the second, so 4410 is 100 ms and 600 segments fill the 60 seconds that
// View sets as its duration. Codes run from 0 to 41 and start over.
void SixHundredSegments(TLipDocument& Doc) {
    TLipTrack T;
    for (int32_t I = 0; I < 600; ++I) T.Segments.push_back(TLipSegment{I * 4410, static_cast<uint8_t>(I % 42)});
    T.End = 600 * 4410;
    Doc.SetTrack(T);
}

// A Pps of 0 ends up showing the whole 60 seconds across the 1000 pixels.
TEditorViewport View(double Pps, double Scroll) {
    TEditorViewport V;
    V.SetWidth(1000);
    V.SetDuration(60);
    V.SetPixelsPerSecond(Pps);
    V.SetScrollSeconds(Scroll);
    return V;
}

// The pointers refer into Ops, so the list must be a named variable that outlives the result. The
// first operation is skipped because the background is a filled rectangle too.
std::vector<const TPaintOp*> Blocks(const TPaintOps& Ops) {
    std::vector<const TPaintOp*> Out;
    for (size_t I = 1; I < Ops.size(); ++I)  // behind the background
        if (Ops[I].Kind == pkFillRect) Out.push_back(&Ops[I]);
    return Out;
}

TEST(EditorPainter, TheTrackPaintsOnlyTheVisibleBlocksInTheirFramesColours) {
    TLipDocument Doc;
    SixHundredSegments(Doc);
    // 100 px per second from 12.34 s: segments 123 .. 223 show (100 ms each).
    const TPaintOps Ops = PaintPhonemeTrack(Doc, View(100, 12.34), 80, TEditorMarks{});
    const auto B = Blocks(Ops);
    ASSERT_EQ(B.size(), 101u);
    // Segment 123 ends at 12.4 s, 0.06 s after the left edge, which leaves 6 pixels of it. Segment
    // 223 starts at pixel 996 and is cut off at 1000, and 123 to 223 makes 101 blocks.
    EXPECT_EQ(B.front()->Rect, (TPixelRect{0, 0, 6, 80}));
    EXPECT_EQ(B.front()->Color, HeadFrameColor(HeadFrameOfCode(123 % 42)));
    EXPECT_EQ(B[1]->Rect, (TPixelRect{6, 0, 16, 80}));
    EXPECT_EQ(B.back()->Rect.Right, 1000);
    // Fit: every block, each a few pixels wide, none labelled.
    const TPaintOps All = PaintPhonemeTrack(Doc, View(0, 0), 80, TEditorMarks{});
    EXPECT_EQ(Blocks(All).size(), 600u);
    for (const TPaintOp& Op : All) EXPECT_NE(Op.Kind, pkText);
}

TEST(EditorPainter, LabelsFitTheirBlocks) {
    TLipDocument Doc;
    SixHundredSegments(Doc);
    struct TCase {
        double Pps;
        std::string FirstLabel;
    };
    // 100 ms blocks: 10 px gets nothing, 40 px the code, 100 px code and sound.
    const TCase Cases[] = {{100, ""}, {400, "0"}, {1000, "0 rest"}};
    // At scroll 0 the leftmost block is segment 0 with code 0, so its label comes first; First
    // stays empty when no text is painted.
    for (const TCase& C : Cases) {
        std::string First;
        for (const TPaintOp& Op : PaintPhonemeTrack(Doc, View(C.Pps, 0), 80, TEditorMarks{}))
            if (Op.Kind == pkText) {
                First = Op.Text;
                break;
            }
        EXPECT_EQ(First, C.FirstLabel) << C.Pps;
    }
}

TEST(EditorPainter, SelectionCursorAndPlayhead) {
    TLipDocument Doc;
    SixHundredSegments(Doc);
    TEditorMarks Marks;
    Marks.Selected = 2;
    Marks.Cursor = 0.55;
    Marks.Playhead = 0.75;
    const TPaintOps Ops = PaintPhonemeTrack(Doc, View(1000, 0), 80, Marks);
    int Frames = 0;
    bool Cursor = false;
    bool Playhead = false;
    for (const TPaintOp& Op : Ops) {
        // Segment 2 covers 0.2 to 0.3 s, or pixels 200 to 300. The selection is drawn as two
        // frames, and neither may reach into a neighbouring block.
        if (Op.Kind == pkFrameRect && Op.Color == EditorSelection) {
            ++Frames;
            EXPECT_GE(Op.Rect.Left, 200);
            EXPECT_LE(Op.Rect.Right, 300);
        }
        // Each matching line overwrites the flag, so the last one in this colour decides.
        if (Op.Kind == pkLine && Op.Color == EditorCursor) Cursor = Op.Points[0].X == 550;
        if (Op.Kind == pkLine && Op.Color == EditorPlayhead) Playhead = Op.Points[0].X == 750;
    }
    EXPECT_EQ(Frames, 2);
    EXPECT_TRUE(Cursor);
    EXPECT_TRUE(Playhead);
}

TEST(EditorPainter, WaveformColumnsSpanTheSamplesUnderThem) {
    // 1 s at 1000 Hz: sample 100 is +0.5, sample 500 is -1, the rest 0.
    std::vector<uint8_t> Bytes(2000, 0);
    // Stores one 16-bit sample with the low byte first, as LoadFrom16BitPCM gets it; 16384 / 32768
    // gives the +0.5.
    auto Put = [&](size_t I, int16_t V) {
        Bytes[2 * I] = static_cast<uint8_t>(V & 0xFF);
        Bytes[2 * I + 1] = static_cast<uint8_t>((V >> 8) & 0xFF);
    };
    Put(100, 16384);
    Put(500, -32768);
    TAudioBuffer Recording;
    Recording.LoadFrom16BitPCM(Bytes.data(), 2000, 1000);
    TEditorViewport V;
    V.SetWidth(100);
    V.SetDuration(1);
    V.Fit();  // 10 samples a column
    // Height 102 puts the middle at 51 with 50 pixels for full scale.
    const TPaintOps Ops = PaintEditorWaveform(&Recording, V, 102, TEditorMarks{});
    std::vector<const TPaintOp*> Columns;
    for (const TPaintOp& Op : Ops)
        if (Op.Kind == pkLine && Op.Color == EditorWave) Columns.push_back(&Op);
    ASSERT_EQ(Columns.size(), 100u);
    EXPECT_EQ(Columns[10]->Points[0].Y, 51 - 25);  // +0.5 at sample 100
    // The lower end lies one pixel past the lowest value, so a silent column still runs from 51 to
    // 52 and stays visible.
    EXPECT_EQ(Columns[10]->Points[1].Y, 52);
    EXPECT_EQ(Columns[50]->Points[0].Y, 51);
    EXPECT_EQ(Columns[50]->Points[1].Y, 51 + 50 + 1);  // -1 at sample 500
    EXPECT_EQ(Columns[20]->Points[0].Y, 51);
    // Read from the block peaks, the columns are the same.
    const TWaveformPeaks Peaks(Recording);
    const TPaintOps WithPeaks = PaintEditorWaveform(&Recording, V, 102, TEditorMarks{}, &Peaks);
    ASSERT_EQ(WithPeaks.size(), Ops.size());
    for (size_t I = 0; I < Ops.size(); ++I) EXPECT_EQ(WithPeaks[I].Points, Ops[I].Points) << I;
    // Five columns of 200 samples each read whole blocks: the same extremes.
    TEditorViewport Narrow;
    Narrow.SetWidth(5);
    Narrow.SetDuration(1);
    Narrow.Fit();
    const TPaintOps Direct = PaintEditorWaveform(&Recording, Narrow, 102, TEditorMarks{});
    const TPaintOps FromBlocks = PaintEditorWaveform(&Recording, Narrow, 102, TEditorMarks{}, &Peaks);
    ASSERT_EQ(Direct.size(), FromBlocks.size());
    for (size_t I = 0; I < Direct.size(); ++I) EXPECT_EQ(FromBlocks[I].Points, Direct[I].Points) << I;
    // Two operations come before the columns, so column N is at index N + 2. Column 2 covers
    // samples 400 to 599.
    EXPECT_EQ(Direct[2].Points[0].Y, 51 - 25);  // column 0 holds sample 100
    EXPECT_EQ(Direct[4].Points[1].Y, 102);      // column 2 holds sample 500
    // Without a recording: background and centre line.
    EXPECT_EQ(PaintEditorWaveform(nullptr, V, 102, TEditorMarks{}).size(), 3u);
}

TEST(EditorPainter, PeaksGiveTheExtremesOfAnyRange) {
    std::vector<uint8_t> Bytes(2 * 1000);
    for (size_t I = 0; I < 1000; ++I) {
        // The subtraction wraps around in size_t for small results, and the cast to 16 bits brings
        // the negative value back: I = 0 gives -30000. Everything lies within -30000 to 29999, so
        // no sample is cut off.
        const auto V = static_cast<int16_t>((I * 7919) % 60000 - 30000);
        Bytes[2 * I] = static_cast<uint8_t>(V & 0xFF);
        Bytes[2 * I + 1] = static_cast<uint8_t>((V >> 8) & 0xFF);
    }
    TAudioBuffer Recording;
    Recording.LoadFrom16BitPCM(Bytes.data(), 2000, 1000);
    const TWaveformPeaks Peaks(Recording);
    // The ranges begin, end on or straddle multiples of 64, hold a single sample, or reach past
    // both ends, as {-5, 3000} does; that one must give the same as {0, 1000}.
    for (const auto& [From, To] : std::vector<std::pair<int64_t, int64_t>>{
             {0, 1000}, {0, 64}, {63, 65}, {10, 700}, {128, 256}, {999, 1000}, {500, 501}, {-5, 3000}}) {
        double Low = 0;
        double High = 0;
        ASSERT_TRUE(Peaks.MinMax(From, To, Low, High));
        // Start values outside -1 to 1, so the first sample replaces both.
        double L = 2;
        double H = -2;
        for (int64_t I = std::max<int64_t>(From, 0); I < std::min<int64_t>(To, 1000); ++I) {
            L = std::min(L, Recording.Samples(static_cast<int32_t>(I)));
            H = std::max(H, Recording.Samples(static_cast<int32_t>(I)));
        }
        EXPECT_EQ(Low, L) << From << ".." << To;
        EXPECT_EQ(High, H) << From << ".." << To;
    }
    double Low = 0;
    double High = 0;
    // An empty range has no extremes, and the return value is the only sign of it.
    EXPECT_FALSE(Peaks.MinMax(5, 5, Low, High));
}

TEST(EditorPainter, RulerLabelsAreTheTicksLabels) {
    const TEditorViewport V = View(100, 0);
    std::vector<std::string> Labels;
    for (const TPaintOp& Op : PaintEditorRuler(V, 24, TEditorMarks{}))
        if (Op.Kind == pkText) Labels.push_back(Op.Text);
    std::vector<std::string> Expected;
    for (const TRulerTick& T : V.RulerTicks())
        if (T.Major) Expected.push_back(T.Label);
    EXPECT_EQ(Labels, Expected);
    // 1000 pixels at 100 per second show 10 seconds, and the ticks on both edges count.
    EXPECT_EQ(Labels.size(), 11u);  // 0 s .. 10 s
}

}  // namespace
}  // namespace quorvane
