#pragma once

// The words of the dialogue line over the phoneme track: where each one is
// said, on the track's grid. A help for editing only: the LIP file keeps the
// phonemes alone, and the words come back from the text.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/uAlignedLipSync.h"
#include "ui/editor/uLipDocument.h"

namespace quorvane {

struct TEditorWord {
    TSpokenWord Spoken;  // its sounds, to place it again
    // Placed: said from Start to End; a word none of whose sounds was found has no time.
    bool Placed = false;
    TLipPosition Start = 0;
    TLipPosition End = 0;
    [[nodiscard]] const std::string& Text() const { return Spoken.Written.empty() ? Spoken.Text : Spoken.Written; }
    friend bool operator==(const TEditorWord&, const TEditorWord&) = default;
};
using TEditorWords = std::vector<TEditorWord>;

// ---- Where the words come from ----
// The aligned generation's own placement (spans in samples of a recording at SampleRate).
[[nodiscard]] TEditorWords WordsFromSpans(const std::vector<TSpokenWord>& Words, const std::vector<TWordSpan>& Spans,
                                          int32_t SampleRate);
// The words found on a track's phonemes by their sounds; never guessed.
[[nodiscard]] TEditorWords FindWordsOnTrack(const std::vector<TSpokenWord>& Words, const TLipTrack& Track);
// "word, word" of the words not placed; empty when all are.
[[nodiscard]] std::string UnplacedWordList(const TEditorWords& Words);

// ---- Changing the track ----
// Track with From..To replaced by Inside (ascending starts from From; the
// last one at the same start wins). Outside it nothing changes; equal codes
// where the pieces meet become one segment.
[[nodiscard]] TLipTrack SpliceTrack(const TLipTrack& Track, TLipPosition From, TLipPosition To,
                                    const TLipSegmentArray& Inside);
// Aligned segments (seconds) as track segments from From until To.
[[nodiscard]] TLipSegmentArray SegmentsBetween(const TPhonemeSegmentArray& Segments, TLipPosition From,
                                               TLipPosition To);

// ---- Dragging a word ----
enum TWordGrip : uint8_t {
    wgNone,
    wgStart,  // its left edge
    wgEnd,    // its right edge
    wgWhole,
};

struct TWordHit {
    TWordGrip Grip = wgNone;
    int32_t Index = -1;
    friend bool operator==(const TWordHit&, const TWordHit&) = default;
};

// A word needs a frame for each of its sounds.
[[nodiscard]] TLipPosition ShortestWord(const TEditorWord& Word);

// Where a grip of word Index moved by Delta puts it and the neighbours that
// give up or take time: edges snap to 10 ms, no word passes its placed
// neighbours (each keeps its shortest length) nor 0 and End. Only the words
// whose span changes differ from Words.
[[nodiscard]] TEditorWords DraggedWords(const TEditorWords& Words, int32_t Index, TWordGrip Grip, TLipPosition Delta,
                                        TLipPosition End);

// Places words again: the segments of Words (sounds already given) said from Start to End.
using TWordPlacer =
    std::function<TLipSegmentArray(const std::vector<TSpokenWord>& Words, TLipPosition Start, TLipPosition End)>;

// The track after the words went from Before to After: the time a moved word
// left, outside every new span, rests; each word whose span changed gets its
// sounds placed again inside it; everything else stays.
[[nodiscard]] TLipTrack TrackWithMovedWords(const TLipTrack& Track, const TEditorWords& Before,
                                            const TEditorWords& After, const TWordPlacer& Place);

// ---- A time range ----
// Words First..Last; First is -1 when there are none.
struct TWordRun {
    int32_t First = -1;
    int32_t Last = -1;
    [[nodiscard]] bool Empty() const { return First < 0; }
    friend bool operator==(const TWordRun&, const TWordRun&) = default;
};

// The words a range From..To holds: each placed word with at least half of it
// inside, and the words not placed between them.
[[nodiscard]] TWordRun WordsInRange(const TEditorWords& Words, TLipPosition From, TLipPosition To);

// The words after From..To was placed again with the run's words (Placed: one
// per word of the run, in order). The other words keep only what lies outside
// the range: their sounds there were replaced.
[[nodiscard]] TEditorWords WordsAfterRangeRealign(const TEditorWords& Words, TWordRun Run, const TEditorWords& Placed,
                                                  TLipPosition From, TLipPosition To);

// ---- Text edits ----
// Which words of the new text keep an old word's place: the words common to
// both (same spelling, in order), less those beside a change. Kept[i] is the
// old word's index for new word i, or -1.
[[nodiscard]] std::vector<int32_t> WordsKeptAfterEdit(const TEditorWords& Old, const std::vector<TSpokenWord>& New);

}  // namespace quorvane
