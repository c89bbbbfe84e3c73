#pragma once

// What the editor's panes draw, as paint operations over one time axis: the
// waveform, the ruler and the phoneme track, with cursor, selection and playhead.

#include <cstdint>
#include <optional>
#include <vector>

#include "audio/uAudioBuffer.h"
#include "ui/editor/uEditorViewport.h"
#include "ui/editor/uLipDocument.h"
#include "ui/uPaintOps.h"

namespace quorvane {

// The editor's dark palette (the window's CopperDark style).
inline constexpr TRGBColor EditorBackground{32, 29, 27};
inline constexpr TRGBColor EditorText{230, 220, 205};
inline constexpr TRGBColor EditorWave{214, 140, 69};
inline constexpr TRGBColor EditorCursor{255, 255, 255};
inline constexpr TRGBColor EditorPlayhead{90, 200, 255};
inline constexpr TRGBColor EditorSelection{255, 214, 102};
inline constexpr TRGBColor EditorRange{120, 180, 255};
inline constexpr uint8_t EditorRangeAlpha = 64;

// The colour of a head frame's blocks (0..8).
[[nodiscard]] TRGBColor HeadFrameColor(int32_t HeadFrame);

struct TEditorMarks {
    double Cursor = 0;
    std::optional<double> Playhead;  // while playing
    int32_t Selected = -1;           // segment
    int32_t HoverBoundary = -1;
    // The selected segment's or words' time span, shaded on the waveform (End > Start).
    double SelectionStart = 0;
    double SelectionEnd = 0;
    // The selected words, First..Last; -1 when none.
    int32_t FirstWord = -1;
    int32_t LastWord = -1;
    // A marked time range, a translucent band over every pane of the axis (End > Start).
    double RangeStart = 0;
    double RangeEnd = 0;
};

// The lowest and highest sample of each block of 64, made once per recording,
// so that a zoomed-out repaint (a minute is 1.3 million samples) reads blocks.
class TWaveformPeaks {
public:
    static constexpr int64_t BlockSize = 64;
    TWaveformPeaks() = default;
    explicit TWaveformPeaks(const TAudioBuffer& Recording);
    // Over the samples From .. To - 1 (clamped); false when that is empty.
    bool MinMax(int64_t From, int64_t To, double& Low, double& High) const;
    [[nodiscard]] int64_t SampleCount() const { return FCount; }

private:
    const double* FData = nullptr;
    int64_t FCount = 0;
    std::vector<double> FLow;
    std::vector<double> FHigh;
};

// Min/max of the samples under each visible pixel column; Peaks, when given,
// must be made from Recording.
[[nodiscard]] TPaintOps PaintEditorWaveform(const TAudioBuffer* Recording, const TEditorViewport& View, int32_t Height,
                                            const TEditorMarks& Marks, const TWaveformPeaks* Peaks = nullptr);
[[nodiscard]] TPaintOps PaintEditorRuler(const TEditorViewport& View, int32_t Height, const TEditorMarks& Marks);
// Only the visible blocks, each labelled with its code and sound where it is wide enough.
[[nodiscard]] TPaintOps PaintPhonemeTrack(const TLipDocument& Document, const TEditorViewport& View, int32_t Height,
                                          const TEditorMarks& Marks);
// A block for each placed word, labelled with the word where it fits; words not placed draw nothing.
[[nodiscard]] TPaintOps PaintWordsTrack(const TEditorWords& Words, const TEditorViewport& View, int32_t Height,
                                        const TEditorMarks& Marks);

}  // namespace quorvane
