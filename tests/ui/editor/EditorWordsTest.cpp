/*
 * Checks the editor's spoken words as blocks over a track of mouth codes: finding them on the
 * track, dragging them, keeping their places after a text edit or a realigned range, writing moved
 * words back, and drawing and hitting the blocks. A word that has no place stays in its list with
 * its flag off, so indexes keep matching the text. Segments store only a start and last until the
 * next one or the end of the track, which is why cutting or replacing a span often has to add or
 * drop a marker. The small helpers build such lists and reduce results to pairs that compare and
 * print easily.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EditorFakes.h"
#include "analysis/uLanguageRules.h"
#include "ui/editor/uEditorPainter.h"
#include "ui/editor/uEditorViewport.h"
#include "ui/editor/uEditorWords.h"

namespace quorvane {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of the
// type; inside the unnamed namespace below it would not be found.
inline void PrintTo(const TEditorWord& W, std::ostream* Os) {
    *Os << W.Text() << (W.Placed ? "" : " (not placed)") << " " << W.Start << ".." << W.End;
}

// Both ends belong to the run: 1..1 is a single word.
inline void PrintTo(const TWordRun& R, std::ostream* Os) { *Os << "words " << R.First << ".." << R.Last; }

namespace {

// Positions run at 44100 a second, so a step is 441 of them.
constexpr TLipPosition Step = LipSnapStep;  // 10 ms

TLipTrack TrackOf(std::vector<std::pair<TLipPosition, uint8_t>> Segments, TLipPosition End) {
    TLipTrack T;
    for (const auto& [Start, Code] : Segments) T.Segments.push_back(TLipSegment{Start, Code});
    T.End = End;
    return T;
}

// Codes are widened to int because a uint8_t would print as a character in a failure message. The
// end and the marker types are left out, so tests that care about them compare them separately.
std::vector<std::pair<TLipPosition, int>> Pairs(const TLipTrack& T) {
    std::vector<std::pair<TLipPosition, int>> Out;
    for (const TLipSegment& S : T.Segments) Out.emplace_back(S.Start, S.Code);
    return Out;
}

// A word of N sounds placed from Start to End (in 10 ms steps).
TEditorWord Word(const char* Text, int32_t Sounds, TLipPosition Start, TLipPosition End) {
    TEditorWord W;
    W.Spoken.Text = Text;
    // The sounds are default ones; their number is what counts, since it sets how short a drag may
    // make the word.
    W.Spoken.Sounds.resize(static_cast<size_t>(Sounds));
    W.Placed = true;
    W.Start = Start * Step;
    W.End = End * Step;
    return W;
}

// Start and End keep their defaults, which Spans shows as {0, 0}.
TEditorWord Unplaced(const char* Text) {
    TEditorWord W;
    W.Spoken.Text = Text;
    W.Spoken.Sounds.resize(1);
    return W;
}

// The division drops any remainder, so snapping to the grid has to be compared in raw positions,
// as the drag test does.
std::vector<std::pair<TLipPosition, TLipPosition>> Spans(const TEditorWords& Words) {
    std::vector<std::pair<TLipPosition, TLipPosition>> Out;
    for (const TEditorWord& W : Words) Out.emplace_back(W.Start / Step, W.End / Step);
    return Out;
}

TEST(SpliceTrack, ReplacesOnlyTheSpanAndJoinsEqualNeighbours) {
    // rest, 8 from 100, 32 from 200, 10 from 300, rest from 400; end 500.
    const TLipTrack Track = TrackOf({{0, 0}, {100, 8}, {200, 32}, {300, 10}, {400, 0}}, 500);
    // A span ending inside a segment needs a new marker there to bring the old code back: 32 from
    // 200 is cut at 220 and starts again at 260. A marker that repeats the code before it goes:
    // with 10 placed from 200 to 300, the old 10 from 300 merges into it and runs on to 400. At
    // the end of the track there is nothing to resume, so the rest from 350 swallows the one from
    // 400.
    const struct {
        const char* Name;
        TLipPosition From, To;
        TLipSegmentArray Inside;
        std::vector<std::pair<TLipPosition, int>> Expected;
    } Cases[] = {
        {"inside one segment: it goes on after",
         220,
         260,
         {{220, 27}},
         {{0, 0}, {100, 8}, {200, 32}, {220, 27}, {260, 32}, {300, 10}, {400, 0}}},
        {"across boundaries",
         150,
         350,
         {{150, 1}, {250, 27}},
         {{0, 0}, {100, 8}, {150, 1}, {250, 27}, {350, 10}, {400, 0}}},
        {"equal codes where the pieces meet are one",
         150,
         300,
         {{150, 8}, {200, 10}},
         {{0, 0}, {100, 8}, {200, 10}, {400, 0}}},
        {"nothing given is rest", 200, 300, {}, {{0, 0}, {100, 8}, {200, 0}, {300, 10}, {400, 0}}},
        {"the later of two codes at one place", 200, 300, {{200, 0}, {200, 32}}, Pairs(Track)},
        {"from the start", 0, 150, {{0, 22}}, {{0, 22}, {150, 8}, {200, 32}, {300, 10}, {400, 0}}},
        {"to the end", 350, 500, {{350, 0}}, {{0, 0}, {100, 8}, {200, 32}, {300, 10}, {350, 0}}},
        {"an empty span changes nothing", 300, 300, {{300, 27}}, Pairs(Track)},
    };
    for (const auto& C : Cases) EXPECT_EQ(Pairs(SpliceTrack(Track, C.From, C.To, C.Inside)), C.Expected) << C.Name;
    // Markers outside keep their types; the end stays.
    TLipTrack Typed = Track;
    // Segment 4 is the rest from 400, outside the span replaced below. The splice adds a marker at
    // 150 and one at 250 where 32 resumes while dropping the one at 200, so that rest moves to
    // index 5 and is read through back().
    Typed.Segments[4].MarkerType = 0;
    Typed.EndMarkerType = 0;
    const TLipTrack Out = SpliceTrack(Typed, 150, 250, {{150, 1}});
    EXPECT_EQ(Out.Segments.back().MarkerType, 0u);
    EXPECT_EQ(Out.EndMarkerType, 0u);
    EXPECT_EQ(Out.End, 500);
}

TEST(SegmentsBetween, AlignedSecondsOnTheGridFromTheSpansStart) {
    // Seconds times 44100 give the position, so 1.05 s is 46305. There 6 replaces 5, and the 6 at
    // 1.12 s only repeats it, which leaves two segments.
    const TPhonemeSegmentArray Aligned{{1.0, 0}, {1.0, 32}, {1.05, 5}, {1.05, 6}, {1.12, 6}, {1.2, 0}, {1.5, 27}};
    // 1.0 to 1.2 s: of two codes at one time the later, equal neighbours as one, nothing from 1.2 s on.
    EXPECT_EQ(SegmentsBetween(Aligned, 44100, 52920), (TLipSegmentArray{{44100, 32}, {46305, 6}}));
    // Before the span: from its start.
    EXPECT_EQ(SegmentsBetween({{0.5, 8}}, 44100, 52920), (TLipSegmentArray{{44100, 8}}));
}

TEST(DraggedWords, EdgesAndWholeWordsWithTheirNeighbours) {
    // "one" 10..30 and "two" 30..50 touch; a pause until "three" 60..90; the recording ends at 100.
    const TEditorWords Words{Word("one", 3, 10, 30), Word("two", 2, 30, 50), Unplaced("and"), Word("three", 4, 60, 90)};
    const TLipPosition End = 100 * Step;
    const struct {
        const char* Name;
        // Counts unplaced words too, so "three" is 3. The neighbour of "two" is found by skipping
        // "and".
        int32_t Index;
        TWordGrip Grip;
        TLipPosition Delta;  // in 10 ms
        std::vector<std::pair<TLipPosition, TLipPosition>> Expected;
    } Cases[] = {
        {"the end into a touching neighbour: it gives up the time",
         0,
         wgEnd,
         5,
         {{10, 35}, {35, 50}, {0, 0}, {60, 90}}},
        {"the end back: the touching neighbour takes the time", 0, wgEnd, -5, {{10, 25}, {25, 50}, {0, 0}, {60, 90}}},
        {"the end into the pause: the neighbour after it stays", 1, wgEnd, 5, {{10, 30}, {30, 55}, {0, 0}, {60, 90}}},
        {"the end past the next placed word's start: it gives up the time",
         1,
         wgEnd,
         15,
         {{10, 30}, {30, 65}, {0, 0}, {65, 90}}},
        {"never past a neighbour: it keeps a frame a sound", 1, wgEnd, 100, {{10, 30}, {30, 86}, {0, 0}, {86, 90}}},
        {"never shorter than a frame a sound", 0, wgEnd, -100, {{10, 13}, {13, 50}, {0, 0}, {60, 90}}},
        {"never before the recording's start", 0, wgStart, -100, {{0, 30}, {30, 50}, {0, 0}, {60, 90}}},
        {"never after the recording's end", 3, wgEnd, 100, {{10, 30}, {30, 50}, {0, 0}, {60, 100}}},
        {"the whole word: both neighbours follow", 1, wgWhole, 5, {{10, 35}, {35, 55}, {0, 0}, {60, 90}}},
        {"the whole word stops where a neighbour keeps its shortest",
         1,
         wgWhole,
         100,
         {{10, 66}, {66, 86}, {0, 0}, {86, 90}}},
        {"the last word up to the end", 3, wgWhole, 100, {{10, 30}, {30, 50}, {0, 0}, {70, 100}}},
    };
    // The limit comes from the neighbour's sounds, one 10 ms frame each. "three" has four and ends
    // at 90, so it can start no later than 86, and "two" can reach no further. Moved as a whole,
    // "two" keeps its 20 steps and stops at 66..86, while "one", which touches it, stretches to
    // 66. A neighbour behind a pause moves only once the dragged word reaches it.
    for (const auto& C : Cases)
        EXPECT_EQ(Spans(DraggedWords(Words, C.Index, C.Grip, C.Delta * Step, End)), C.Expected) << C.Name;
    // Edges snap to 10 ms; a word not placed does not move.
    EXPECT_EQ(DraggedWords(Words, 0, wgEnd, 3 * Step + 100, End)[0].End, 33 * Step);
    // The whole list must come back equal, so the neighbours of the unplaced word stay where they
    // are as well.
    EXPECT_EQ(DraggedWords(Words, 2, wgWhole, 5 * Step, End), Words);
}

TEST(TrackWithMovedWords, TheMovedWordsArePlacedAgainAndTheTimeLeftRests) {
    // "one" 10..30 (codes 8, 32), a pause, "two" 40..60 (27, 10); end 80.
    const TLipTrack Track = TrackOf(
        {{0, 0}, {10 * Step, 8}, {20 * Step, 32}, {30 * Step, 0}, {40 * Step, 27}, {50 * Step, 10}, {60 * Step, 0}},
        80 * Step);
    const TEditorWords Before{Word("one", 2, 10, 30), Word("two", 2, 40, 60)};
    // Only "one" moves, by five steps; "two" keeps its place, so its segments must come through
    // untouched.
    TEditorWords After = Before;
    After[0].Start = 15 * Step;
    After[0].End = 35 * Step;
    std::vector<std::pair<TLipPosition, TLipPosition>> Asked;
    // Stands in for the fit to the voice: it notes each span it is asked to fill and returns fixed
    // codes, so the test sees both what was requested and what was done with the answer.
    const TWordPlacer Place = [&](const std::vector<TSpokenWord>& Words, TLipPosition From, TLipPosition To) {
        // Just the moved word is handed over, not the whole text.
        EXPECT_EQ(Words.size(), 1u);
        Asked.emplace_back(From, To);
        // Its two sounds: a short first one, as a fit to the voice would do.
        return TLipSegmentArray{{From, 8}, {From + 5 * Step, 32}};
    };
    const TLipTrack Out = TrackWithMovedWords(Track, Before, After, Place);
    EXPECT_EQ(Asked, (std::vector<std::pair<TLipPosition, TLipPosition>>{{15 * Step, 35 * Step}}));
    // The time given up, 10 to 15, turns into rest and merges with the rest from 0, so no marker
    // stands at 10. The word now covers 30 to 35, and the pause before "two" starts at 35.
    EXPECT_EQ(Pairs(Out), (std::vector<std::pair<TLipPosition, int>>{{0, 0},
                                                                     {15 * Step, 8},
                                                                     {20 * Step, 32},
                                                                     {35 * Step, 0},
                                                                     {40 * Step, 27},
                                                                     {50 * Step, 10},
                                                                     {60 * Step, 0}}));
    // Nothing moved: nothing placed.
    Asked.clear();
    // Asked was cleared first, so a call to the placer here cannot be confused with the one above.
    EXPECT_EQ(TrackWithMovedWords(Track, Before, Before, Place), Track);
    EXPECT_TRUE(Asked.empty());
}

TEST(WordsKeptAfterEdit, OnlyChangedWordsAndTheirNeighboursArePlacedAgain) {
    const TEditorWords Old{Word("the", 2, 10, 20),   Word("quick", 4, 20, 40),  Word("brown", 4, 40, 60),
                           Word("fox", 3, 70, 90),   Word("jumps", 5, 90, 120), Word("over", 3, 120, 140),
                           Word("the", 2, 140, 150), Word("lazy", 4, 150, 170), Word("dog", 3, 170, 190)};
    // Words are matched in order, so the second "the" maps to old word 6 and not to 0. A change
    // also unsettles the words on either side: with "ovr" for "over", "jumps" and the second "the"
    // are placed again. A removed word leaves no entry of its own, but both words that now meet
    // are -1, as "quick" and "fox" are without "brown".
    const struct {
        const char* Name;
        const char* Text;
        std::vector<int32_t> Kept;  // the old word each new word keeps the place of, -1: placed again
    } Cases[] = {
        {"a typo fixed", "the quick brown fox jumps ovr the lazy dog", {0, 1, 2, 3, -1, -1, -1, 7, 8}},
        {"a word added", "the quick brown fox jumps over the very lazy dog", {0, 1, 2, 3, 4, 5, -1, -1, -1, 8}},
        {"a word removed", "the quick fox jumps over the lazy dog", {0, -1, -1, 4, 5, 6, 7, 8}},
        {"the first word changed", "a quick brown fox jumps over the lazy dog", {-1, -1, 2, 3, 4, 5, 6, 7, 8}},
        {"the last word removed", "the quick brown fox jumps over the lazy", {0, 1, 2, 3, 4, 5, 6, -1}},
        {"case and punctuation are no change",
         "The quick, brown fox jumps over the lazy dog!",
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"everything new", "hello world", {-1, -1}},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(WordsKeptAfterEdit(Old, ReadDialogText(C.Text, lgEnglish).Words), C.Kept) << C.Name;
    // A word that was not placed is placed again, with its neighbours.
    TEditorWords Partly = Old;
    // The text is unchanged here, so the missing place alone makes words 3, 4 and 5 come back as
    // -1.
    Partly[4] = Unplaced("jumps");
    EXPECT_EQ(
        WordsKeptAfterEdit(Partly, ReadDialogText("the quick brown fox jumps over the lazy dog", lgEnglish).Words),
        (std::vector<int32_t>{0, 1, 2, -1, -1, -1, 6, 7, 8}));
}

TEST(WordsInRange, WordsWithAtLeastHalfInsideAndTheUnplacedBetween) {
    // "an" 0-10, "old" 10-20, "grey" not placed, "cat" 30-40 (10 ms steps).
    const TEditorWords Words{Word("an", 2, 0, 10), Word("old", 3, 10, 20), Unplaced("grey"), Word("cat", 3, 30, 40)};
    // From 5, "an" has 5 of its 10 steps inside and counts; from 6 it has 4 and does not. An
    // unplaced word has no span to measure, so "grey" is taken only when the run reaches over it,
    // as from "old" to "cat". Alone in its gap it gives an empty run.
    const struct {
        const char* Name;
        TLipPosition From, To;
        TWordRun Run;
    } Cases[] = {
        {"exactly half of the first", 5, 20, {0, 1}},
        {"just under half of it", 6, 20, {1, 1}},
        {"half of each side: the unplaced word between goes too", 15, 35, {1, 3}},
        {"only the unplaced word's gap", 20, 30, {}},
        {"everything", 0, 40, {0, 3}},
        {"past the last word", 40, 60, {}},
    };
    for (const auto& C : Cases) {
        const TWordRun Run = WordsInRange(Words, C.From * Step, C.To * Step);
        EXPECT_EQ(Run, C.Run) << C.Name;
    }
}

TEST(WordsAfterRangeRealign, TheRunTakesItsNewPlacesTheOthersKeepWhatLiesOutside) {
    const TEditorWords Words{Word("an", 2, 0, 10), Word("old", 3, 10, 20), Word("cat", 3, 20, 30),
                             Word("sat", 3, 30, 40)};
    // 8..33 holds "old" and "cat"; "an" lies partly before it and "sat" partly after.
    const TEditorWords Placed{Word("old", 3, 9, 18), Unplaced("cat")};
    // Placed holds one entry for each word of the run, in order. The words outside are trimmed to
    // the range: "an" ends at 8 instead of 10, and "sat" starts at 33 instead of 30.
    const TEditorWords After = WordsAfterRangeRealign(Words, {1, 2}, Placed, 8 * Step, 33 * Step);
    EXPECT_EQ(Spans(After), (std::vector<std::pair<TLipPosition, TLipPosition>>{{0, 8}, {9, 18}, {0, 0}, {33, 40}}));
    EXPECT_FALSE(After[2].Placed);
    EXPECT_TRUE(After[3].Placed);
    // Words that do not reach into the range stay as they were.
    const TEditorWords Inside = WordsAfterRangeRealign(Words, {1, 1}, {Word("old", 3, 12, 19)}, 10 * Step, 20 * Step);
    // "an" ends exactly where the range starts and "cat" begins exactly where it ends; touching is
    // not reaching in, so neither is trimmed.
    EXPECT_EQ(Inside[0], Words[0]);
    EXPECT_EQ(Inside[2], Words[2]);
    EXPECT_EQ(Spans(Inside)[1], (std::pair<TLipPosition, TLipPosition>{12, 19}));
}

TEST(FindWordsOnTrack, WordsFromTheirSoundsNeverGuessed) {
    // "map" then "sip": m a p, rest, s i p.
    const TLipTrack Track = TrackOf(
        {{0, 0}, {4410, 32}, {8820, 5}, {13230, 17}, {17640, 0}, {22050, 27}, {26460, 2}, {30870, 17}, {35280, 0}},
        44100);
    const TEditorWords Words = FindWordsOnTrack(ReadDialogText("map sip", lgEnglish).Words, Track);
    ASSERT_EQ(Words.size(), 2u);
    EXPECT_EQ(Words[0].Text(), "map");
    EXPECT_TRUE(Words[0].Placed);
    // "map" starts at its first sound and ends where the rest after its last one begins, at 17640,
    // because the last sound has no end of its own.
    EXPECT_EQ(Words[0].Start, 4410);
    EXPECT_EQ(Words[0].End, 17640);
    EXPECT_EQ(Words[1].Start, 22050);
    EXPECT_EQ(Words[1].End, 35280);
    // A track of rest alone places nothing, and says which.
    const TEditorWords None = FindWordsOnTrack(ReadDialogText("map sip", lgEnglish).Words, TrackOf({{0, 0}}, 44100));
    EXPECT_FALSE(None[0].Placed);
    // The list still holds both words, and their names are joined in text order.
    EXPECT_EQ(UnplacedWordList(None), "map, sip");
    EXPECT_EQ(UnplacedWordList(Words), "");
}

TEST(WordsFromSpans, TheGenerationsSamplesOnTheGrid) {
    const std::vector<TSpokenWord> Spoken = ReadDialogText("Hello there", lgEnglish).Words;
    // The place is given in samples and in seconds: 2205 at 22050 a second is 0.1 s. Positions run
    // twice as fast as these samples, so the word must start at 4410 and end at 22050.
    const std::vector<TWordSpan> Spans{{"Hello", true, 2205, 11025, 0.1, 0.5}, {"there", false}};
    const TEditorWords Words = WordsFromSpans(Spoken, Spans, 22050);
    ASSERT_EQ(Words.size(), 2u);
    EXPECT_EQ(Words[0].Start, 4410);
    EXPECT_EQ(Words[0].End, 22050);
    EXPECT_EQ(Words[0].Text(), "Hello");
    EXPECT_FALSE(Words[1].Placed);
}

TEST(WordsTrack, HitTestsAndBlocks) {
    TEditorViewport View;
    View.SetWidth(1000);
    View.SetDuration(1.0);
    View.Fit();  // 1 pixel = 1 ms
    const TEditorWords Words{Word("one", 3, 10, 30), Word("two", 2, 30, 50), Unplaced("and"), Word("three", 4, 60, 90),
                             Word("an", 2, 95, 96)};
    // Words are given in 10 ms steps, so "one" covers columns 100 to 300. At 300 it touches "two",
    // and the end of the earlier word wins over the start of the later. A grip also reaches a
    // little outside its word, as 598 finds the start at 600. "an" is only 10 pixels wide, so even
    // 951, next to its start, takes the whole word.
    const struct {
        int32_t X;
        TWordHit Hit;
    } Cases[] = {
        {100, {wgStart, 0}},
        {103, {wgStart, 0}},
        {200, {wgWhole, 0}},
        {300, {wgEnd, 0}},
        {302, {wgEnd, 0}},
        {400, {wgWhole, 1}},
        {497, {wgEnd, 1}},
        {550, {}},
        {598, {wgStart, 3}},
        {955, {wgWhole, 4}},
        {951, {wgWhole, 4}},  // too narrow for grips
        {5, {}},
    };
    for (const auto& C : Cases) EXPECT_EQ(View.HitTestWords(Words, C.X), C.Hit) << C.X;

    // Marks a run of one word, "two", whose block is 300 to 500; the frame looked for below must
    // have exactly these edges.
    TEditorMarks Marks;
    Marks.FirstWord = 1;
    Marks.LastWord = 1;
    const TPaintOps Ops = PaintWordsTrack(Words, View, 24, Marks);
    std::vector<std::string> Labels;
    for (const TPaintOp& Op : Ops)
        if (Op.Kind == pkText) Labels.push_back(Op.Text);
    // Every placed word wide enough for its label; "and" is not placed, "an" too narrow.
    EXPECT_EQ(Labels, (std::vector<std::string>{"one", "two", "three"}));
    const bool Framed = std::any_of(Ops.begin(), Ops.end(), [](const TPaintOp& Op) {
        return Op.Kind == pkFrameRect && Op.Rect.Left == 300 && Op.Rect.Right == 500;
    });
    EXPECT_TRUE(Framed);
}

}  // namespace
}  // namespace quorvane
