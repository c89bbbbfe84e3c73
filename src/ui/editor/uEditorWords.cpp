/*
 * Places dialogue words on the phoneme track's grid and keeps words and phonemes in step through
 * edits. WordsFromSpans or FindWordsOnTrack gives the first placement; DraggedWords turns a drag
 * into new spans, and TrackWithMovedWords compares old and new spans to rewrite the phonemes
 * through SpliceTrack. For a realigned range, the run from WordsInRange goes with the same range
 * to WordsAfterRangeRealign. No state is shared: inputs stay unchanged, so the caller must keep
 * the old words until the track is updated.
 */
#include "ui/editor/uEditorWords.h"

#include <algorithm>

#include "engine/uWordFinder.h"
#include "ui/editor/uPhonemeCodes.h"

namespace quorvane {

namespace {

// The nearest placed word before (Step -1) or after (Step 1) Index; -1 when none.
int32_t PlacedNeighbour(const TEditorWords& Words, int32_t Index, int32_t Step) {
    for (int32_t I = Index + Step; I >= 0 && I < static_cast<int32_t>(Words.size()); I += Step)
        if (Words[static_cast<size_t>(I)].Placed) return I;
    return -1;
}

bool SameSpan(const TEditorWord& A, const TEditorWord& B) {
    return A.Placed == B.Placed && A.Start == B.Start && A.End == B.End;
}

}  // namespace

TEditorWords WordsFromSpans(const std::vector<TSpokenWord>& Words, const std::vector<TWordSpan>& Spans,
                            int32_t SampleRate) {
    TEditorWords Out;
    for (size_t I = 0; I < Words.size(); ++I) {
        TEditorWord W{Words[I]};
        // A word without a usable span stays in the list unplaced, so indexes in the result match
        // those in Words. The rate test also guards the divisions below.
        if (I < Spans.size() && Spans[I].Placed && SampleRate > 0) {
            W.Placed = true;
            W.Start = SecondsToPosition(static_cast<double>(Spans[I].Start) / SampleRate);
            W.End = SecondsToPosition(static_cast<double>(Spans[I].End) / SampleRate);
        }
        Out.push_back(std::move(W));
    }
    return Out;
}

TEditorWords FindWordsOnTrack(const std::vector<TSpokenWord>& Words, const TLipTrack& Track) {
    TPhonemeTrack Phonemes;
    // With track positions as the sample unit, the spans FindWords returns need no conversion.
    Phonemes.SampleRate = LipGamePositionsPerSecond;
    for (size_t I = 0; I < Track.Segments.size(); ++I) {
        const TLipPosition End = I + 1 < Track.Segments.size() ? Track.Segments[I + 1].Start : Track.End;
        Phonemes.Phonemes.push_back({Track.Segments[I].Code, Track.Segments[I].Start, End});
    }
    const std::vector<TWordSpan> Spans = FindWords(Words, Phonemes);
    TEditorWords Out;
    // Spans is indexed without a bounds test, so FindWords must return one span per word.
    for (size_t I = 0; I < Words.size(); ++I)
        Out.push_back(TEditorWord{Words[I], Spans[I].Placed, Spans[I].Start, Spans[I].End});
    return Out;
}

std::string UnplacedWordList(const TEditorWords& Words) {
    std::string Out;
    for (const TEditorWord& W : Words)
        if (!W.Placed) Out += (Out.empty() ? "" : ", ") + W.Text();
    return Out;
}

// Joins three pieces: segments starting before From, the new ones, and the rest from To. With A at
// 0, B at 100, C at 200 and the end at 300, splicing nothing into 50..150 gives A at 0, rest at
// 50, B at 150 and C at 200.
TLipTrack SpliceTrack(const TLipTrack& Track, TLipPosition From, TLipPosition To, const TLipSegmentArray& Inside) {
    From = std::clamp<TLipPosition>(From, 0, Track.End);
    To = std::clamp<TLipPosition>(To, From, Track.End);
    if (From >= To || Track.Segments.empty()) return Track;
    TLipTrack Out{{}, Track.End, Track.EndMarkerType};
    TLipSegmentArray& S = Out.Segments;
    size_t Next = 0;
    for (; Next < Track.Segments.size() && Track.Segments[Next].Start < From; ++Next) S.push_back(Track.Segments[Next]);
    // Lets Put replace a segment it added itself, but not one kept from before From.
    const size_t Before = S.size();
    auto Put = [&](TLipPosition At, uint8_t Code) {
        // Two codes at one place: the later one.
        if (S.size() > Before && S.back().Start == At) S.pop_back();
        if (S.empty() || S.back().Code != Code) S.push_back(TLipSegment{At, Code});
    };
    if (Inside.empty() || Inside.front().Start > From) Put(From, RestCode);
    for (const TLipSegment& Seg : Inside)
        if (Seg.Start < To) Put(std::max(Seg.Start, From), Seg.Code);
    // What covered To goes on from there.
    while (Next < Track.Segments.size() && Track.Segments[Next].Start < To) ++Next;
    const bool StartsAtTo = Next < Track.Segments.size() && Track.Segments[Next].Start == To;
    // A segment that began before To and lasts beyond it lost its start above, so its code is
    // started again at To. This is not needed when another segment begins exactly there or the
    // range reaches the track's end.
    if (To < Track.End && !StartsAtTo && S.back().Code != Track.Segments[Next - 1].Code)
        S.push_back(TLipSegment{To, Track.Segments[Next - 1].Code});
    for (; Next < Track.Segments.size(); ++Next)
        if (S.back().Code != Track.Segments[Next].Code) S.push_back(Track.Segments[Next]);
    return Out;
}

TLipSegmentArray SegmentsBetween(const TPhonemeSegmentArray& Segments, TLipPosition From, TLipPosition To) {
    TLipSegmentArray Out;
    for (const TPhonemeSegment& Seg : Segments) {
        // Segments starting before From all land on From, and the pop below leaves the latest, the
        // one sounding at that moment. This and the break rely on ascending starts.
        const TLipPosition At = std::max(SecondsToPosition(Seg.Start), From);
        if (At >= To) break;
        if (!Out.empty() && Out.back().Start == At) Out.pop_back();
        if (Out.empty() || Out.back().Code != Seg.Code) Out.push_back(TLipSegment{At, Seg.Code});
    }
    return Out;
}

TLipPosition ShortestWord(const TEditorWord& Word) {
    return static_cast<TLipPosition>(std::max<size_t>(Word.Spoken.Sounds.size(), 1)) * LipSnapStep;
}

// Delta counts from the spans in Words. In snap steps: a left neighbour at 0..40 with 4 sounds
// touches a word at 40..60; moving the word's start by -38 would give 2, the limit holds it at 4,
// and the neighbour then ends at 4.
TEditorWords DraggedWords(const TEditorWords& Words, int32_t Index, TWordGrip Grip, TLipPosition Delta,
                          TLipPosition End) {
    TEditorWords Out = Words;
    if (Index < 0 || Index >= static_cast<int32_t>(Words.size()) || Grip == wgNone) return Out;
    const TEditorWord& W = Words[static_cast<size_t>(Index)];
    if (!W.Placed) return Out;
    const int32_t Prev = PlacedNeighbour(Words, Index, -1);
    const int32_t Next = PlacedNeighbour(Words, Index, 1);
    const TEditorWord* P = Prev >= 0 ? &Words[static_cast<size_t>(Prev)] : nullptr;
    const TEditorWord* N = Next >= 0 ? &Words[static_cast<size_t>(Next)] : nullptr;
    // The neighbours keep their shortest length; the recording's ends bound the first and the last.
    const TLipPosition Lower = P ? P->Start + ShortestWord(*P) : 0;
    const TLipPosition Upper = N ? N->End - ShortestWord(*N) : End;
    const TLipPosition Shortest = ShortestWord(W);
    // Crossed bounds leave no room for the move, and std::clamp is undefined for them, so the edge
    // stays where it was.
    const auto Clamp = [](TLipPosition V, TLipPosition Lo, TLipPosition Hi, TLipPosition Keep) {
        return Hi < Lo ? Keep : std::clamp(V, Lo, Hi);
    };
    TLipPosition Start = W.Start;
    TLipPosition Finish = W.End;
    switch (Grip) {
        case wgStart:
            Start = Clamp(SnapPosition(W.Start + Delta), Lower, W.End - Shortest, W.Start);
            break;
        case wgEnd:
            Finish = Clamp(SnapPosition(W.End + Delta), W.Start + Shortest, Upper, W.End);
            break;
        case wgWhole:
            // Taking the length off Upper makes the word's end stop there, not its start.
            Start = Clamp(SnapPosition(W.Start + Delta), Lower, Upper - (W.End - W.Start), W.Start);
            Finish = Start + (W.End - W.Start);
            break;
        case wgNone:
            break;
    }
    Out[static_cast<size_t>(Index)].Start = Start;
    Out[static_cast<size_t>(Index)].End = Finish;
    // A neighbour that touched the word goes with its edge; one it reaches gives up the time.
    if (P && (P->End == W.Start || Start < P->End)) Out[static_cast<size_t>(Prev)].End = Start;
    // A touching neighbour also grows when the edge moves away; one across a gap keeps its start
    // until Finish passes it.
    if (N && (N->Start == W.End || Finish > N->Start)) Out[static_cast<size_t>(Next)].Start = Finish;
    return Out;
}

TLipTrack TrackWithMovedWords(const TLipTrack& Track, const TEditorWords& Before, const TEditorWords& After,
                              const TWordPlacer& Place) {
    TLipTrack Out = Track;
    const size_t Count = std::min(Before.size(), After.size());
    std::vector<size_t> Moved;
    for (size_t I = 0; I < Count; ++I)
        if (Before[I].Placed && After[I].Placed && !SameSpan(Before[I], After[I])) Moved.push_back(I);
    // All old spans are rested before any word is placed. Done word by word, a first word growing
    // from 0..10 to 0..15 would lose 10..15 again when the second's old span 10..20 was cleared.
    for (const size_t I : Moved) Out = SpliceTrack(Out, Before[I].Start, Before[I].End, {});
    for (const size_t I : Moved)
        Out = SpliceTrack(Out, After[I].Start, After[I].End, Place({After[I].Spoken}, After[I].Start, After[I].End));
    return Out;
}

TWordRun WordsInRange(const TEditorWords& Words, TLipPosition From, TLipPosition To) {
    TWordRun Run;
    for (size_t I = 0; I < Words.size(); ++I) {
        const TEditorWord& W = Words[I];
        if (!W.Placed) continue;
        const TLipPosition Inside = std::min(W.End, To) - std::max(W.Start, From);
        // Doubling avoids a rounded half: with To past 200, a word at 100..200 is held from 150 (2
        // * 50 >= 100) but not from 151 (2 * 49 < 100). A word of no length is judged by its
        // start.
        const bool Holds = W.End > W.Start ? 2 * Inside >= W.End - W.Start : W.Start >= From && W.Start < To;
        if (!Holds) continue;
        if (Run.Empty()) Run.First = static_cast<int32_t>(I);
        Run.Last = static_cast<int32_t>(I);
    }
    return Run;
}

TEditorWords WordsAfterRangeRealign(const TEditorWords& Words, TWordRun Run, const TEditorWords& Placed,
                                    TLipPosition From, TLipPosition To) {
    TEditorWords Out = Words;
    for (size_t I = 0; I < Out.size(); ++I) {
        TEditorWord& W = Out[I];
        const auto Index = static_cast<int32_t>(I);
        if (!Run.Empty() && Index >= Run.First && Index <= Run.Last) {
            const auto K = static_cast<size_t>(Index - Run.First);
            if (K < Placed.size()) W = Placed[K];
            continue;
        }
        if (!W.Placed || W.End <= From || W.Start >= To) continue;
        // A run from WordsInRange for this range includes each placed word lying wholly inside, so
        // a word reaching the else branch ends after To. For 100..200, a word at 50..120 now ends
        // at 100 and one at 180..300 starts at 200.
        if (W.Start < From)
            W.End = From;
        else
            W.Start = To;
    }
    return Out;
}

std::vector<int32_t> WordsKeptAfterEdit(const TEditorWords& Old, const std::vector<TSpokenWord>& New) {
    const size_t M = Old.size(), N = New.size();
    // The longest common run of words, by spelling.
    std::vector<std::vector<int32_t>> Common(M + 1, std::vector<int32_t>(N + 1, 0));
    for (size_t J = M; J-- > 0;)
        for (size_t I = N; I-- > 0;)
            Common[J][I] = Old[J].Spoken.Text == New[I].Text ? Common[J + 1][I + 1] + 1
                                                             : std::max(Common[J + 1][I], Common[J][I + 1]);
    std::vector<int32_t> Kept(N, -1);
    std::vector<bool> Changed(N + 1, false);  // Changed[I]: something changed just before new word I
    size_t J = 0, I = 0;
    while (J < M || I < N) {
        if (J < M && I < N && Old[J].Spoken.Text == New[I].Text) {
            // A common word that had no time has no place to keep, so it counts as changed and its
            // neighbours are placed again too.
            Kept[I] = Old[J].Placed ? static_cast<int32_t>(J) : -1;
            ++J;
            ++I;
        } else if (I < N && (J == M || Common[J][I + 1] >= Common[J + 1][I])) {
            Kept[I] = -1;
            ++I;
        } else {
            Changed[I] = true;  // an old word went
            ++J;
        }
    }
    // A changed word's neighbours are placed again with it; so are those beside a word that went.
    std::vector<int32_t> Out = Kept;
    // Reads Kept but writes Out, so a change reaches one word to each side and spreads no further.
    // Replacing c by x in "a b c d e", all placed, gives 0, -1, -1, -1, 4.
    for (size_t K = 0; K < N; ++K) {
        const bool Again = Kept[K] < 0;
        if (Again && K > 0) Out[K - 1] = -1;
        if (Again && K + 1 < N) Out[K + 1] = -1;
        if (Changed[K]) {
            Out[K] = -1;
            if (K > 0) Out[K - 1] = -1;
        }
    }
    // The extra slot in Changed records old words dropped from the end of the text.
    if (N > 0 && Changed[N]) Out[N - 1] = -1;
    return Out;
}

}  // namespace quorvane
