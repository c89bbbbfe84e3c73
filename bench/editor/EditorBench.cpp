// The Lip Editor's drawing arithmetic on a 60-second line of 600 segments:
// what one repaint of the panes costs at several zooms and scrolls.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "audio/uAudioBuffer.h"
#include "ui/editor/uEditorPainter.h"
#include "ui/editor/uEditorViewport.h"
#include "ui/editor/uLipDocument.h"

namespace quorvane {
namespace {

// Times the viewport arithmetic and the building of paint operations for the editor's panes. Line
// holds one document and one recording that the benchmarks only read, and ViewFor turns the two
// benchmark arguments into a viewport before the loop starts. ZoomsAndScrolls registers the same
// twelve combinations everywhere, so the cost of a hit test, a list of ticks or a whole pane can
// be compared at the same view.
constexpr double LineSeconds = 60;
constexpr int32_t SegmentCount = 600;
constexpr int32_t PaneWidth = 1366;

// Segments of uneven length (40 to 160 ms), codes cycling through the table.
struct TLine {
    TLipDocument Document;
    TAudioBuffer Recording;

    TLine() {
        TLipTrack Track;
        Track.End = SecondsToPosition(LineSeconds);
        const double Mean = static_cast<double>(Track.End) / SegmentCount;
        // Mean is a tenth of a second, and every third segment, from index 1, starts 0.3 of it
        // late. Starts at 0, 1.3, 2 and 3 means give lengths of 130, 70 and 100 ms, repeating, and
        // stay in ascending order. The codes run 0, 7, 14, 21, 28, 35 and then start again.
        for (int32_t I = 0; I < SegmentCount; ++I)
            Track.Segments.push_back(TLipSegment{static_cast<TLipPosition>(I * Mean + (I % 3 == 1 ? Mean * 0.3 : 0)),
                                                 static_cast<uint8_t>((I * 7) % 42)});
        Document.SetTrack(Track);
        // 60 * 22050 is 1,323,000 samples of two bytes each.
        std::vector<uint8_t> Bytes(static_cast<size_t>(LineSeconds * 22050) * 2);
        for (size_t I = 0; I < Bytes.size() / 2; ++I) {
            // A step of 0.05 radians per sample is a tone of about 175 Hz at 22050 Hz.
            const auto V = static_cast<int16_t>(12000 * std::sin(static_cast<double>(I) * 0.05));
            Bytes[2 * I] = static_cast<uint8_t>(V & 0xFF);
            Bytes[2 * I + 1] = static_cast<uint8_t>((V >> 8) & 0xFF);
        }
        Recording.LoadFrom16BitPCM(Bytes.data(), static_cast<int32_t>(Bytes.size()), 22050);
    }
};

const TLine& Line() {
    // Built on the first call and kept until the program ends, so references into it stay valid
    // across benchmarks.
    static const TLine L;
    return L;
}

// Arg 0: pixels per second (0 = Fit); arg 1: scroll in tenths of the scrollable range.
TEditorViewport ViewFor(const benchmark::State& State) {
    TEditorViewport V;
    V.SetWidth(PaneWidth);
    V.SetDuration(LineSeconds);
    if (State.range(0) == 0)
        V.Fit();
    else
        V.SetPixelsPerSecond(static_cast<double>(State.range(0)));
    // Read only after the width, duration and zoom are set, since the scrollable range depends on
    // them. Argument 5 goes to the middle: a maximum of 4634 gives 2317.
    V.SetScrollPixels(static_cast<int32_t>(V.ScrollMaximum() * State.range(1) / 10));
    return V;
}

void ZoomsAndScrolls(benchmark::internal::Benchmark* B) {
    // Four zooms by three scrolls: the start, the middle and the end of the range.
    for (int64_t Pps : {0, 100, 1000, 4000})
        for (int64_t Scroll : {0, 5, 10}) B->Args({Pps, Scroll});
}

void BM_VisibleSegments(benchmark::State& State) {
    const TEditorViewport V = ViewFor(State);
    for (auto _ : State) benchmark::DoNotOptimize(V.VisibleSegments(Line().Document.Segments(), Line().Document.End()));
}
BENCHMARK(BM_VisibleSegments)->Apply(ZoomsAndScrolls);

// The x of every visible boundary: what the track's blocks need.
void BM_PixelPositions(benchmark::State& State) {
    const TEditorViewport V = ViewFor(State);
    const auto& S = Line().Document.Segments();
    for (auto _ : State) {
        // Last is one past the final visible segment. The search is inside the loop, so its cost
        // counts together with the conversions.
        const auto [First, Last] = V.VisibleSegments(S, Line().Document.End());
        // Adding the positions up gives the compiler one result that depends on every conversion,
        // so none can be dropped.
        int64_t Sum = 0;
        for (int32_t I = First; I < Last; ++I) Sum += V.PositionToX(S[static_cast<size_t>(I)].Start);
        benchmark::DoNotOptimize(Sum);
    }
}
BENCHMARK(BM_PixelPositions)->Apply(ZoomsAndScrolls);

void BM_RulerTicks(benchmark::State& State) {
    const TEditorViewport V = ViewFor(State);
    for (auto _ : State) benchmark::DoNotOptimize(V.RulerTicks());
}
BENCHMARK(BM_RulerTicks)->Apply(ZoomsAndScrolls);

void BM_HitTest(benchmark::State& State) {
    const TEditorViewport V = ViewFor(State);
    int32_t X = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(V.HitTest(Line().Document.Segments(), Line().Document.End(), X));
        // 97 and 1366 share no factor, so X visits every column of the pane once before it
        // repeats, and the result does not hang on one lucky pixel.
        X = (X + 97) % PaneWidth;
    }
}
BENCHMARK(BM_HitTest)->Apply(ZoomsAndScrolls);

// Whole panes as paint operations, as one repaint builds them.
void BM_PaintTrack(benchmark::State& State) {
    const TEditorViewport V = ViewFor(State);
    TEditorMarks Marks;
    // Segment 300 starts at 30 s, the middle of the line.
    Marks.Selected = 300;
    for (auto _ : State) benchmark::DoNotOptimize(PaintPhonemeTrack(Line().Document, V, 80, Marks));
}
BENCHMARK(BM_PaintTrack)->Apply(ZoomsAndScrolls);

void BM_PaintWaveform(benchmark::State& State) {
    const TEditorViewport V = ViewFor(State);
    for (auto _ : State) benchmark::DoNotOptimize(PaintEditorWaveform(&Line().Recording, V, 160, TEditorMarks{}));
}
BENCHMARK(BM_PaintWaveform)->Apply(ZoomsAndScrolls);

// As the editor paints: from the block peaks made when the recording loads.
void BM_PaintWaveformPeaks(benchmark::State& State) {
    const TEditorViewport V = ViewFor(State);
    // Static, so the peaks are made once and stay out of the timing even when the library calls
    // this function again. Line() finishes building first and is therefore destroyed after the
    // peaks.
    static const TWaveformPeaks Peaks(Line().Recording);
    for (auto _ : State)
        benchmark::DoNotOptimize(PaintEditorWaveform(&Line().Recording, V, 160, TEditorMarks{}, &Peaks));
}
BENCHMARK(BM_PaintWaveformPeaks)->Apply(ZoomsAndScrolls);

// The ruler takes only the viewport and default marks, so neither the segments nor the samples
// affect this figure.
void BM_PaintRuler(benchmark::State& State) {
    const TEditorViewport V = ViewFor(State);
    for (auto _ : State) benchmark::DoNotOptimize(PaintEditorRuler(V, 24, TEditorMarks{}));
}
BENCHMARK(BM_PaintRuler)->Apply(ZoomsAndScrolls);

}  // namespace
}  // namespace quorvane

BENCHMARK_MAIN();
