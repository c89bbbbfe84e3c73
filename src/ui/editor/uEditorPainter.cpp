/*
 * Builds each editor pane as a list of paint operations, in the order they are to be painted. A
 * painter answers with an empty list when the pane has no area; otherwise it lays down the
 * background, then the content, then the shared marks, so cursor and playhead lie over everything
 * else. Times and positions become pixels through the viewport alone, which keeps the panes
 * aligned with each other. The waveform can read a block cache of minima and maxima in place of
 * the samples when a column covers many of them.
 */
#include "ui/editor/uEditorPainter.h"

#include <algorithm>
#include <array>

#include "ui/editor/uPhonemeCodes.h"

namespace quorvane {

namespace {

// Indexed by head frame number, so the order of the rows must follow the frames.
constexpr std::array<TRGBColor, HeadFrameCount> FrameColors{{
    {84, 84, 84},    // 0 rest
    {86, 132, 80},   // 1 slightly open
    {58, 118, 146},  // 2 teeth together
    {168, 138, 52},  // 3 half open
    {138, 90, 150},  // 4 lip on teeth
    {176, 92, 104},  // 5 tongue
    {112, 84, 60},   // 6 lips closed
    {196, 86, 44},   // 7 wide open
    {72, 92, 178},   // 8 round
}};
constexpr TRGBColor RulerBackground{44, 40, 37};
constexpr TRGBColor TickColor{150, 140, 128};
constexpr TRGBColor CentreLine{70, 64, 58};
constexpr TRGBColor SelectionShade{62, 56, 40};
constexpr TRGBColor BlockEdge{24, 22, 20};
constexpr TRGBColor HoverColor{255, 240, 200};
constexpr TRGBColor WordBlock{78, 70, 62};
constexpr TRGBColor WordSelected{118, 98, 58};
// A word's label takes about this much per letter; a block narrower than its word shows none.
constexpr int32_t WordLetterPixels = 6;
// A label needs this much room; below it the block shows the code alone.
constexpr int32_t FullLabelPixels = 56;
constexpr int32_t CodeLabelPixels = 18;

// Characters, not bytes: a Cyrillic word is as wide as a Latin one of its length.
int32_t CharacterCount(const std::string& Text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the two bytes 0xD0 0x96
    // of one Cyrillic letter count once.
    return static_cast<int32_t>(std::count_if(Text.begin(), Text.end(), [](char C) { return (C & 0xC0) != 0x80; }));
}

// A line outside the pane is dropped, not clamped; otherwise a cursor scrolled out of view would
// stick to the edge.
void AddVerticalLine(TPaintOps& Ops, TRGBColor Color, int32_t X, int32_t Width, int32_t Height) {
    if (X >= 0 && X < Width) Ops.push_back(LineOp(Color, psSolid, TPixelPoint{X, 0}, TPixelPoint{X, Height}));
}

void AddMarks(TPaintOps& Ops, const TEditorViewport& View, int32_t Height, const TEditorMarks& Marks) {
    if (Marks.RangeEnd > Marks.RangeStart) {
        const int32_t X0 = std::clamp(View.TimeToX(Marks.RangeStart), 0, View.Width());
        const int32_t X1 = std::clamp(View.TimeToX(Marks.RangeEnd), 0, View.Width());
        // A range wholly off one side clamps to the same edge twice and leaves no band.
        if (X1 > X0) {
            TPaintOp Band = FillRectOp(EditorRange, TPixelRect{X0, 0, X1, Height});
            Band.Alpha = EditorRangeAlpha;
            Ops.push_back(std::move(Band));
        }
    }
    // The playhead comes after the cursor and covers it where both fall on one pixel.
    AddVerticalLine(Ops, EditorCursor, View.TimeToX(Marks.Cursor), View.Width(), Height);
    if (Marks.Playhead) AddVerticalLine(Ops, EditorPlayhead, View.TimeToX(*Marks.Playhead), View.Width(), Height);
}

}  // namespace

TRGBColor HeadFrameColor(int32_t HeadFrame) {
    // Numbers outside the table take the nearest end, so the index stays in range.
    return FrameColors[static_cast<size_t>(std::clamp(HeadFrame, 0, HeadFrameCount - 1))];
}

// Keeps the pointer to the samples, not a copy: that memory must stay valid and unchanged while
// MinMax is in use, because MinMax still reads single samples from it.
TWaveformPeaks::TWaveformPeaks(const TAudioBuffer& Recording)
    : FData(Recording.GetDataPointer()), FCount(Recording.SampleCount()) {
    // Rounded up so that a short last block gets an entry: 130 samples make (130 + 63) / 64 = 3
    // blocks, the last holding 2 samples.
    const int64_t Blocks = (FCount + BlockSize - 1) / BlockSize;
    FLow.resize(static_cast<size_t>(Blocks));
    FHigh.resize(static_cast<size_t>(Blocks));
    for (int64_t B = 0; B < Blocks; ++B) {
        const int64_t End = std::min((B + 1) * BlockSize, FCount);
        // Starts from the block's first sample, not from 0, which would give a wrong minimum for a
        // block with only positive samples.
        double Low = FData[B * BlockSize];
        double High = Low;
        for (int64_t I = B * BlockSize + 1; I < End; ++I) {
            Low = std::min(Low, FData[I]);
            High = std::max(High, FData[I]);
        }
        FLow[static_cast<size_t>(B)] = Low;
        FHigh[static_cast<size_t>(B)] = High;
    }
}

// Low and High are left untouched when the clamped range is empty.
bool TWaveformPeaks::MinMax(int64_t From, int64_t To, double& Low, double& High) const {
    From = std::max<int64_t>(From, 0);
    To = std::min(To, FCount);
    if (From >= To) return false;
    Low = FData[From];
    High = Low;
    const auto Take = [&](double L, double H) {
        Low = std::min(Low, L);
        High = std::max(High, H);
    };
    int64_t I = From;
    // The range is read in three stretches: single samples up to a block boundary, whole blocks
    // from the cache, then the remaining samples. From 100 to 300, that is samples 100 to 127, the
    // blocks starting at 128 and 192, and samples 256 to 299. The result is exact, not rounded out
    // to blocks.
    for (; I < To && I % BlockSize != 0; ++I) Take(FData[I], FData[I]);
    for (; I + BlockSize <= To; I += BlockSize)
        Take(FLow[static_cast<size_t>(I / BlockSize)], FHigh[static_cast<size_t>(I / BlockSize)]);
    for (; I < To; ++I) Take(FData[I], FData[I]);
    return true;
}

TPaintOps PaintEditorWaveform(const TAudioBuffer* Recording, const TEditorViewport& View, int32_t Height,
                              const TEditorMarks& Marks, const TWaveformPeaks* Peaks) {
    TPaintOps Ops;
    const int32_t Width = View.Width();
    if (Width <= 0 || Height <= 0) return Ops;
    Ops.push_back(FillRectOp(EditorBackground, TPixelRect{0, 0, Width, Height}));
    if (Marks.SelectionEnd > Marks.SelectionStart) {
        const int32_t X0 = std::clamp(View.TimeToX(Marks.SelectionStart), 0, Width);
        const int32_t X1 = std::clamp(View.TimeToX(Marks.SelectionEnd), 0, Width);
        // This shade is opaque, so it has to come before the centre line and the wave.
        if (X1 > X0) Ops.push_back(FillRectOp(SelectionShade, TPixelRect{X0, 0, X1, Height}));
    }
    const int32_t Mid = Height / 2;
    Ops.push_back(LineOp(CentreLine, psSolid, TPixelPoint{0, Mid}, TPixelPoint{Width, Mid}));
    // With nothing to plot, the pane still shows its marks, so a LIP file without sound keeps a
    // usable cursor.
    if (!Recording || Recording->SampleCount() == 0 || Recording->SampleRate() <= 0) {
        AddMarks(Ops, View, Height, Marks);
        return Ops;
    }
    const double* Data = Recording->GetDataPointer();
    const int64_t Count = Recording->SampleCount();
    const double Rate = Recording->SampleRate();
    // Leaves a small margin: at height 102, Mid is 51 and Half is 50, so a sample of 1.0 reaches y
    // = 1.
    const double Half = (Height - 2) / 2.0;
    // Each column shows the lowest and highest sample under it.
    int64_t From = std::clamp<int64_t>(static_cast<int64_t>(View.XToTime(0) * Rate), 0, Count);
    // Ends early when the samples run out before the pane's right edge.
    for (int32_t X = 0; X < Width && From < Count; ++X) {
        // Each column takes at least one sample. The loop condition keeps From below Count, so the
        // lower limit From + 1 cannot pass the upper one, which clamp requires.
        const int64_t To = std::clamp<int64_t>(static_cast<int64_t>(View.XToTime(X + 1) * Rate), From + 1, Count);
        double Low = Data[From];
        double High = Data[From];
        // Blocks pay off only where a column spans several of them.
        if (Peaks && Peaks->SampleCount() == Count && To - From >= 2 * TWaveformPeaks::BlockSize) {
            // A span of at least two block lengths, 128 samples, contains at least one whole block
            // wherever it starts. The return value can be ignored because From is below To and
            // both lie within the recording.
            Peaks->MinMax(From, To, Low, High);
        } else {
            for (int64_t I = From + 1; I < To; ++I) {
                Low = std::min(Low, Data[I]);
                High = std::max(High, Data[I]);
            }
        }
        // Screen y grows downwards, so the highest sample gives the top of the line.
        const int32_t Y0 = Mid - static_cast<int32_t>(High * Half);
        // The extra pixel keeps a column of equal samples visible; silence would otherwise start
        // and end at Mid.
        const int32_t Y1 = Mid - static_cast<int32_t>(Low * Half) + 1;
        Ops.push_back(LineOp(EditorWave, psSolid, TPixelPoint{X, Y0}, TPixelPoint{X, Y1}));
        // The next column starts where this one ended, so no sample between them is skipped or
        // read twice.
        From = To;
    }
    AddMarks(Ops, View, Height, Marks);
    return Ops;
}

TPaintOps PaintEditorRuler(const TEditorViewport& View, int32_t Height, const TEditorMarks& Marks) {
    TPaintOps Ops;
    const int32_t Width = View.Width();
    if (Width <= 0 || Height <= 0) return Ops;
    Ops.push_back(FillRectOp(RulerBackground, TPixelRect{0, 0, Width, Height}));
    for (const TRulerTick& T : View.RulerTicks()) {
        // Major ticks take the lower half and minor ones the lower quarter: at height 24 they
        // start at y = 12 and y = 18.
        const int32_t Top = T.Major ? Height / 2 : Height * 3 / 4;
        Ops.push_back(LineOp(TickColor, psSolid, TPixelPoint{T.X, Top}, TPixelPoint{T.X, Height}));
        if (T.Major) Ops.push_back(TextOp(EditorText, RulerBackground, TPixelPoint{T.X + 3, 1}, T.Label, 8));
    }
    AddMarks(Ops, View, Height, Marks);
    return Ops;
}

TPaintOps PaintPhonemeTrack(const TLipDocument& Document, const TEditorViewport& View, int32_t Height,
                            const TEditorMarks& Marks) {
    TPaintOps Ops;
    const int32_t Width = View.Width();
    if (Width <= 0 || Height <= 0) return Ops;
    Ops.push_back(FillRectOp(EditorBackground, TPixelRect{0, 0, Width, Height}));
    const auto [First, Last] = View.VisibleSegments(Document.Segments(), Document.End());
    for (int32_t I = First; I < Last; ++I) {
        const TLipSegment& S = Document.Segments()[static_cast<size_t>(I)];
        // Cut to the pane, so a block that starts left of the view still has its label at the
        // visible left end.
        const int32_t X0 = std::max(View.PositionToX(S.Start), 0);
        const int32_t X1 = std::min(View.PositionToX(Document.SegmentEnd(I)), Width);
        // Segments squeezed below one pixel draw nothing, not even their edge.
        if (X1 <= X0) continue;
        Ops.push_back(FillRectOp(HeadFrameColor(HeadFrameOfCode(S.Code)), TPixelRect{X0, 0, X1, Height}));
        Ops.push_back(LineOp(BlockEdge, psSolid, TPixelPoint{X0, 0}, TPixelPoint{X0, Height}));
        const int32_t Room = X1 - X0;
        if (Room >= CodeLabelPixels) {
            // A block 60 pixels wide gets the full label, one of 30 only the number, and one of 10
            // no text.
            const std::string Label = Room >= FullLabelPixels ? PhonemeLabel(S.Code) : std::to_string(S.Code);
            Ops.push_back(
                TextOp(EditorText, HeadFrameColor(HeadFrameOfCode(S.Code)), TPixelPoint{X0 + 3, 3}, Label, 8));
        }
        if (I == Marks.Selected) {
            Ops.push_back(FrameRectOp(EditorSelection, TPixelRect{X0, 0, X1, Height}));
            // A second frame one pixel further in makes the outline two pixels thick. In a block
            // of one or two pixels the inner rectangle would be empty or inverted.
            if (Room > 2) Ops.push_back(FrameRectOp(EditorSelection, TPixelRect{X0 + 1, 1, X1 - 1, Height - 1}));
        }
    }
    // Boundary 0 is the start of the first segment and is not highlighted, in line with HitTest,
    // which offers boundaries from 1 up. The unset value -1 fails the same test.
    if (Marks.HoverBoundary > 0 && Marks.HoverBoundary < Document.SegmentCount())
        AddVerticalLine(Ops, HoverColor,
                        View.PositionToX(Document.Segments()[static_cast<size_t>(Marks.HoverBoundary)].Start), Width,
                        Height);
    AddMarks(Ops, View, Height, Marks);
    return Ops;
}

TPaintOps PaintWordsTrack(const TEditorWords& Words, const TEditorViewport& View, int32_t Height,
                          const TEditorMarks& Marks) {
    TPaintOps Ops;
    const int32_t Width = View.Width();
    if (Width <= 0 || Height <= 0) return Ops;
    Ops.push_back(FillRectOp(RulerBackground, TPixelRect{0, 0, Width, Height}));
    for (size_t I = 0; I < Words.size(); ++I) {
        const TEditorWord& W = Words[I];
        if (!W.Placed) continue;
        const int32_t X0 = std::max(View.PositionToX(W.Start), 0);
        const int32_t X1 = std::min(View.PositionToX(W.End), Width);
        if (X1 <= X0) continue;
        const auto Index = static_cast<int32_t>(I);
        // The last condition matters when FirstWord is -1, since every index passes the first
        // comparison then.
        const bool Selected = Index >= Marks.FirstWord && Index <= Marks.LastWord && Marks.FirstWord >= 0;
        const TRGBColor Fill = Selected ? WordSelected : WordBlock;
        // Leaves one row of background above and below the block; the frame of a selected word
        // uses the full height.
        Ops.push_back(FillRectOp(Fill, TPixelRect{X0, 1, X1, Height - 1}));
        Ops.push_back(LineOp(BlockEdge, psSolid, TPixelPoint{X0, 0}, TPixelPoint{X0, Height}));
        const std::string& Text = W.Text();
        // A five-letter word needs 5 * 6 + 4 = 34 pixels.
        if (X1 - X0 >= CharacterCount(Text) * WordLetterPixels + 4)
            Ops.push_back(TextOp(EditorText, Fill, TPixelPoint{X0 + 3, 3}, Text, 8));
        if (Selected) Ops.push_back(FrameRectOp(EditorSelection, TPixelRect{X0, 0, X1, Height}));
    }
    AddMarks(Ops, View, Height, Marks);
    return Ops;
}

}  // namespace quorvane
