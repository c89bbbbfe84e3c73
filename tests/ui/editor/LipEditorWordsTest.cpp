// The Lip Editor's words track with the fake view: words from Generate and
// from a LIP file's phonemes, dragging words, re-aligning a selection, a
// text edit before Generate, and the listening keys.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "EditorFakes.h"
#include "EditorVoice.h"
#include "UiTestFiles.h"
#include "analysis/uLanguageRules.h"
#include "base/DelphiFormat.h"
#include "support/Samples.h"
#include "ui/editor/uLipEditorLogic.h"
#include "ui/editor/uPhonemeCodes.h"

namespace quorvane {

inline void PrintTo(const TEditorWord& W, std::ostream* Os) {
    *Os << W.Text() << (W.Placed ? "" : " (not placed)") << " " << W.Start << ".." << W.End;
}

namespace {

using testing::CodesIn;
using testing::Consonants;
using testing::CopyGameLine;
using testing::Ms;
using testing::SavedCopy;
using testing::SegmentsIn;
using testing::TFakeClock;
using testing::TFakeLipEditorView;
using testing::TTempFolder;
using testing::Voice;

// Four words on four stretches of voice, generated from the text.
class LipEditorWordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Wav = Temp.Write(
            "line.wav",
            testing::WavBytes({.Data = testing::Pcm16(Voice({{0.2, 0.6}, {0.9, 1.3}, {1.6, 2.0}, {2.3, 2.7}}, 3.0))}));
        Logic.FormShow();
        ASSERT_TRUE(Logic.OpenFiles(Wav, ""));
        View.Dialog = "Mama papa baba nana";
        Logic.actGenerateExecute();
        ASSERT_EQ(Words().size(), 4u);
        for (const TEditorWord& W : Words()) ASSERT_TRUE(W.Placed) << W.Text();
    }
    const TEditorWords& Words() const { return Logic.Words(); }
    const TEditorWord& WordAt(size_t I) const { return Logic.Words()[I]; }
    int32_t XOf(TLipPosition P) const { return Logic.Viewport().PositionToX(P); }
    int32_t MiddleX(size_t I) const { return (XOf(WordAt(I).Start) + XOf(WordAt(I).End)) / 2; }
    // A drag on the words track from one pixel to another.
    void Drag(int32_t From, int32_t To) {
        Logic.WordsMouseDown(From, 10, false);
        Logic.WordsMouseMove(To, 10, true);
        Logic.WordsMouseUp(To, 10);
    }

    TTempFolder Temp;
    std::string Wav;
    TFakeLipEditorView View;
    TFakeClock Clock;
    TLipEditorLogic Logic{View, Clock};
};

TEST_F(LipEditorWordsTest, GenerateShowsTheAlignedModesOwnPlacement) {
    // Each word on its stretch of voice, in order, labelled on the words track.
    const double Voiced[] = {0.2, 0.9, 1.6, 2.3};
    for (size_t I = 0; I < 4; ++I) {
        EXPECT_NEAR(PositionToSeconds(WordAt(I).Start), Voiced[I], 0.03) << I;
        EXPECT_NEAR(PositionToSeconds(WordAt(I).End), Voiced[I] + 0.4, 0.03) << I;
    }
    EXPECT_EQ(WordAt(1).Text(), "papa");
    std::vector<std::string> Labels;
    for (const TPaintOp& Op : Logic.PaintWords())
        if (Op.Kind == pkText) Labels.push_back(Op.Text);
    EXPECT_EQ(Labels, (std::vector<std::string>{"Mama", "papa", "baba", "nana"}));
    // The words are part of the step: undo takes them away with the phonemes.
    Logic.actUndoExecute();
    EXPECT_TRUE(Words().empty());
    Logic.actRedoExecute();
    EXPECT_EQ(Words().size(), 4u);
}

TEST_F(LipEditorWordsTest, DraggingAWordPlacesItsSoundsAgainInOneUndoStep) {
    const TEditorWords Before = Words();
    const TLipTrack Track = Logic.Document().Track();
    TLipDocument Generated;
    Generated.SetTrack(Track);
    const struct {
        const char* Name;
        size_t Word;
        TWordGrip Grip;
        int32_t Milliseconds;
        // Where the word's edges go, relative to where they were (ms); the neighbours stay unless said.
        int32_t StartMoves, EndMoves;
    } Cases[] = {
        {"the end into the pause", 1, wgEnd, 100, 0, 100},
        {"the start into the pause", 2, wgStart, -150, -150, 0},
        {"the whole word", 1, wgWhole, 200, 200, 200},
    };
    for (const auto& C : Cases) {
        const TEditorWord Old = WordAt(C.Word);
        const int32_t From = C.Grip == wgStart ? XOf(Old.Start) : C.Grip == wgEnd ? XOf(Old.End) : MiddleX(C.Word);
        ASSERT_EQ(Logic.Viewport().HitTestWords(Words(), From).Grip, C.Grip) << C.Name;
        Drag(From, From + XOf(Ms(C.Milliseconds)) - XOf(0));
        const TEditorWord& New = WordAt(C.Word);
        EXPECT_EQ(New.Start, SnapPosition(Old.Start + Ms(C.StartMoves))) << C.Name;
        EXPECT_EQ(New.End, SnapPosition(Old.End + Ms(C.EndMoves))) << C.Name;
        for (size_t I = 0; I < 4; ++I)
            if (I != C.Word) {
                EXPECT_EQ(WordAt(I), Before[I]) << C.Name << " " << I;
            }
        // Its sounds inside its new span, rest where it left; the rest of the track as it was.
        EXPECT_EQ(Consonants(CodesIn(Logic.Document(), New.Start, New.End)), Consonants(New.Spoken)) << C.Name;
        const TLipPosition Low = std::min(Old.Start, New.Start), High = std::max(Old.End, New.End);
        for (TLipPosition P = Low; P < High; P += LipSnapStep)
            if (P < New.Start || P >= New.End) {
                EXPECT_EQ(Logic.Document().Segments()[size_t(Logic.Document().SegmentAt(P))].Code, RestCode)
                    << C.Name << " " << P;
            }
        EXPECT_EQ(SegmentsIn(Logic.Document(), 0, Low), SegmentsIn(Generated, 0, Low)) << C.Name;
        EXPECT_EQ(SegmentsIn(Logic.Document(), High, Track.End), SegmentsIn(Generated, High, Track.End)) << C.Name;
        EXPECT_EQ(Logic.History().UndoName(), "Move word") << C.Name;
        EXPECT_THAT(View.Status(), ::testing::StartsWith("Moved \"" + New.Text() + "\" to ")) << C.Name;
        // One undo step brings back the track and the words exactly.
        Logic.actUndoExecute();
        EXPECT_EQ(Logic.Document().Track(), Track) << C.Name;
        EXPECT_EQ(Words(), Before) << C.Name;
    }
}

TEST_F(LipEditorWordsTest, AWordNeitherPassesItsNeighboursNorTheRecordingsEnds) {
    const TEditorWords Before = Words();
    const TLipPosition End = Logic.Document().End();
    // The whole of "papa" far to the right: it stops where "baba" keeps a frame a sound, and "baba" gives up the time.
    Drag(MiddleX(1), Logic.Viewport().Width() - 1);
    EXPECT_EQ(WordAt(2).End, Before[2].End);
    EXPECT_EQ(WordAt(2).End - WordAt(2).Start, ShortestWord(WordAt(2)));
    EXPECT_EQ(WordAt(1).End, WordAt(2).Start);
    EXPECT_EQ(WordAt(1).End - WordAt(1).Start, Before[1].End - Before[1].Start);
    Logic.actUndoExecute();
    // The first word's start to the left of the recording's start; the last one's end past its end.
    Drag(XOf(WordAt(0).Start), XOf(WordAt(0).Start) - 500);
    EXPECT_EQ(WordAt(0).Start, 0);
    Drag(XOf(WordAt(3).End), XOf(WordAt(3).End) + 500);
    EXPECT_EQ(WordAt(3).End, End);
    EXPECT_EQ(Logic.Document().End(), End);
    // A click selects the word, nothing moves.
    const TLipTrack Track = Logic.Document().Track();
    Drag(MiddleX(2), MiddleX(2));
    EXPECT_EQ(Logic.Document().Track(), Track);
    EXPECT_EQ(Logic.FirstSelectedWord(), 2);
    EXPECT_EQ(Logic.LastSelectedWord(), 2);
    EXPECT_EQ(View.Status(), "Word 3 of 4: baba, " + Format("%.3f - %.3f s", {PositionToSeconds(WordAt(2).Start),
                                                                              PositionToSeconds(WordAt(2).End)}));
}

TEST_F(LipEditorWordsTest, ReAligningASelectionPlacesOnlyThoseWordsAgain) {
    // "papa" dragged partly off its voice, into the pause after it.
    const TEditorWord Placed = WordAt(1);
    Drag(MiddleX(1), MiddleX(1) + XOf(Ms(100)) - XOf(0));
    ASSERT_GT(WordAt(1).Start, Placed.Start + Ms(50));
    const TLipTrack Dragged = Logic.Document().Track();
    const TEditorWords Before = Words();
    // Shift+click extends the selection from "papa" to "baba".
    Logic.WordsMouseDown(MiddleX(1), 10, false);
    Logic.WordsMouseUp(MiddleX(1), 10);
    Logic.WordsMouseDown(MiddleX(2), 10, true);
    Logic.WordsMouseUp(MiddleX(2), 10);
    EXPECT_EQ(Logic.FirstSelectedWord(), 1);
    EXPECT_EQ(Logic.LastSelectedWord(), 2);
    EXPECT_THAT(View.Status(), ::testing::StartsWith("Words 2 - 3 of 4: papa baba, "));
    ASSERT_TRUE(View.Enabled[eaRealign]);
    const TLipPosition From = WordAt(1).Start, To = WordAt(2).End;
    Logic.actRealignExecute();
    EXPECT_EQ(Logic.History().UndoName(), "Re-align words");
    EXPECT_EQ(View.Status(),
              Format("Re-aligned 2 word(s) in %.3f - %.3f s.", {PositionToSeconds(From), PositionToSeconds(To)}));
    // "papa" went back to the voice inside the stretch; nothing outside it changed.
    EXPECT_GE(WordAt(1).Start, From);
    EXPECT_NEAR(PositionToSeconds(WordAt(1).End), 1.3, 0.03);
    EXPECT_NEAR(PositionToSeconds(WordAt(2).Start), 1.6, 0.03);
    EXPECT_EQ(SegmentsIn(Logic.Document(), 0, From), [&] {
        TLipDocument D;
        D.SetTrack(Dragged);
        return SegmentsIn(D, 0, From);
    }());
    EXPECT_EQ(WordAt(0), Before[0]);
    EXPECT_EQ(WordAt(3), Before[3]);
    Logic.actUndoExecute();
    EXPECT_EQ(Logic.Document().Track(), Dragged);
    // Without a selection it says what to do.
    Logic.RulerMouseDown(0);
    Logic.actRealignExecute();
    EXPECT_EQ(View.Status(), "Click a word first (Shift+click adds the words up to another).");
}

// A text edit, then Generate: the words that did not change keep their places
// (and the edits made in them), the changed ones and their neighbours are placed again.
TEST_F(LipEditorWordsTest, GenerateAfterATextEditKeepsWhatDidNotChange) {
    const TEditorWords Generated = Words();
    // A hand edit inside "Mama": its first phoneme set to "a".
    const TLipPosition InMama = Generated[0].Start;
    const struct {
        const char* Name;
        const char* Text;
        std::vector<size_t> Keep;  // old words that keep their places (and the track in them)
        size_t Count;
    } Cases[] = {
        {"the last word changed", "Mama papa baba nanna", {0, 1}, 4},
        {"the first word changed", "Mamma papa baba nana", {2, 3}, 4},
        {"the last word removed", "Mama papa baba", {0, 1}, 3},
        {"a word added at the end", "Mama papa baba nana dada", {0, 1, 2}, 5},
        {"the same words: generated anew", "Mama, papa, baba, nana!", {}, 4},
    };
    for (const auto& C : Cases) {
        Logic.SelectSegment(Logic.Document().SegmentAt(InMama));
        Logic.SetSelectedSegmentCode(6);
        const TLipTrack Edited = Logic.Document().Track();
        TLipDocument Before;
        Before.SetTrack(Edited);
        View.Dialog = C.Text;
        Logic.actGenerateExecute();
        ASSERT_EQ(Words().size(), C.Count) << C.Name;
        for (const size_t K : C.Keep) {
            EXPECT_EQ(WordAt(K).Start, Generated[K].Start) << C.Name << " " << K;
            EXPECT_EQ(WordAt(K).End, Generated[K].End) << C.Name << " " << K;
            EXPECT_EQ(SegmentsIn(Logic.Document(), Generated[K].Start, Generated[K].End),
                      SegmentsIn(Before, Generated[K].Start, Generated[K].End))
                << C.Name << " " << K;
        }
        for (const TEditorWord& W : Words()) EXPECT_TRUE(W.Placed) << C.Name << " " << W.Text();
        if (C.Keep.empty()) {
            EXPECT_NE(Logic.Document().Segments()[size_t(Logic.Document().SegmentAt(InMama))].Code, 6) << C.Name;
            EXPECT_THAT(View.Status(), ::testing::StartsWith("Generated ")) << C.Name;
        } else {
            EXPECT_EQ(View.Status(), Format("Generated again where the text changed: %d word(s) placed again, %d "
                                            "kept their places.",
                                            {int32_t(C.Count - C.Keep.size()), int32_t(C.Keep.size())}))
                << C.Name;
        }
        // One step each: back to the hand edit, then to the generation.
        Logic.actUndoExecute();
        EXPECT_EQ(Logic.Document().Track(), Edited) << C.Name;
        Logic.actUndoExecute();
        EXPECT_EQ(Words(), Generated) << C.Name;
    }
}

TEST_F(LipEditorWordsTest, ShiftArrowsStepBoundariesEnterPlaysAndLoops) {
    const TLipSegmentArray Segments = Logic.Document().Segments();
    const auto Cursor = [&] { return SecondsToPosition(Logic.Playback().Cursor()); };
    EXPECT_TRUE(Logic.KeyDown({ekRight, false, true}));
    EXPECT_EQ(Cursor(), Segments[1].Start);
    EXPECT_TRUE(Logic.KeyDown({ekRight, false, true}));
    EXPECT_EQ(Cursor(), Segments[2].Start);
    EXPECT_TRUE(Logic.KeyDown({ekLeft, false, true}));
    EXPECT_EQ(Cursor(), Segments[1].Start);
    EXPECT_EQ(Logic.Selected(), -1);  // the cursor moves, nothing is selected
    EXPECT_TRUE(Logic.KeyDown({ekLeft, false, true}));
    EXPECT_TRUE(Logic.KeyDown({ekLeft, false, true}));
    EXPECT_EQ(Cursor(), 0);
    Logic.KeyDown({ekEnd});
    Logic.KeyDown({ekLeft, false, true});
    EXPECT_EQ(Cursor(), Segments.back().Start);
    Logic.KeyDown({ekRight, false, true});
    EXPECT_EQ(Cursor(), Logic.Document().End());

    // Enter plays the selected word; without a selection the segment at the cursor.
    Logic.WordsMouseDown(MiddleX(1), 10, false);
    Logic.WordsMouseUp(MiddleX(1), 10);
    EXPECT_TRUE(Logic.KeyDown({ekEnter}));
    ASSERT_FALSE(Clock.Starts.empty());
    EXPECT_DOUBLE_EQ(Clock.Starts.back().Start, PositionToSeconds(WordAt(1).Start));
    EXPECT_DOUBLE_EQ(Clock.Starts.back().End, PositionToSeconds(WordAt(1).End));
    EXPECT_TRUE(View.TimerActive);
    Clock.Elapsed = 1;
    Logic.PlaybackTick();
    EXPECT_FALSE(Logic.Playback().Playing());
    Logic.KeyDown({ekEscape});
    Logic.KeyDown({ekHome});
    for (int K = 0; K < 3; ++K) Logic.KeyDown({ekRight, false, true});
    Logic.KeyDown({ekEnter});
    EXPECT_DOUBLE_EQ(Clock.Starts.back().Start, PositionToSeconds(Segments[3].Start));
    EXPECT_DOUBLE_EQ(Clock.Starts.back().End, PositionToSeconds(Segments[4].Start));
    Logic.KeyDown({' '});

    // Ctrl+L loops the selected word: at its end it starts again, until Ctrl+L again.
    Logic.WordsMouseDown(MiddleX(2), 10, false);
    Logic.WordsMouseUp(MiddleX(2), 10);
    const size_t Starts = Clock.Starts.size();
    EXPECT_TRUE(Logic.KeyDown({'L', true}));
    EXPECT_THAT(View.Status(), ::testing::StartsWith("Looping "));
    Clock.Elapsed = 5;
    Logic.PlaybackTick();
    EXPECT_TRUE(Logic.Playback().Playing());
    ASSERT_EQ(Clock.Starts.size(), Starts + 2);
    EXPECT_DOUBLE_EQ(Clock.Starts.back().Start, PositionToSeconds(WordAt(2).Start));
    EXPECT_DOUBLE_EQ(Logic.Playback().Playhead(), PositionToSeconds(WordAt(2).Start));
    Logic.KeyDown({'L', true});
    EXPECT_FALSE(Logic.Playback().Playing());
    EXPECT_FALSE(View.TimerActive);
    // 'L' alone is still a code's key.
    EXPECT_EQ(DecideEditorKey({'L'}).Command, ecSetCode);
}

TEST_F(LipEditorWordsTest, HalfSpeedSlowsTheSoundAndTheMouthInStep) {
    Logic.actHalfSpeedExecute();
    EXPECT_TRUE(View.Checked[eaHalfSpeed]);
    EXPECT_EQ(View.Status(), "Half speed: the sound plays at half speed, an octave lower.");
    Logic.KeyDown({' '});
    EXPECT_EQ(Clock.Speeds.back(), 0.5);
    // A second of sound heard is half a second of the recording: the playhead and the mouth are there.
    Clock.Elapsed = 1.0;
    Logic.PlaybackTick();
    EXPECT_DOUBLE_EQ(Logic.Playback().Playhead(), 0.5);
    EXPECT_EQ(Logic.MouthNow().Segment, Logic.Document().SegmentAt(SecondsToPosition(0.5)));
    Logic.KeyDown({' '});
    Logic.actHalfSpeedExecute();
    EXPECT_FALSE(View.Checked[eaHalfSpeed]);
    Logic.KeyDown({' '});
    EXPECT_EQ(Clock.Speeds.back(), 1.0);
}

TEST(LipEditorWordsFromAFile, FoundOnTheOpenedLipsPhonemesAndNeverSaved) {
    TTempFolder Temp;
    (void)Temp.Write("line.wav", testing::WavBytes({.Data = testing::Pcm16(Voice({{0.1, 0.4}, {0.5, 0.8}}, 1.0))}));
    // "map", rest, "sip", rest.
    const std::string Lip = Temp.Write(
        "line.lip", test::GameLipV2Bytes({0, 32, 5, 17, 0, 27, 2, 17, 0},
                                         {0, 4410, 8820, 13230, 17640, 22050, 26460, 30870, 35280, 44100}, "LINE"));
    (void)Temp.Write("line.txt",
                     testing::TBytes{'M', 'a', 'p', ',', ' ', 's', 'i', 'p', ',', ' ', 'z', 'e', 'b', 'r', 'a', '.'});
    TFakeLipEditorView View;
    TFakeClock Clock;
    TLipEditorLogic Logic{View, Clock};
    Logic.FormShow();
    ASSERT_TRUE(Logic.OpenFiles("", Lip));
    EXPECT_EQ(View.Dialog, "Map, sip, zebra.");
    ASSERT_EQ(Logic.Words().size(), 3u);
    EXPECT_EQ(Logic.Words()[0].Start, 4410);
    EXPECT_EQ(Logic.Words()[0].End, 17640);
    EXPECT_EQ(Logic.Words()[1].Start, 22050);
    EXPECT_EQ(Logic.Words()[1].End, 35280);
    // "zebra" has no phonemes of its own: shown as not placed, never guessed.
    EXPECT_FALSE(Logic.Words()[2].Placed);
    EXPECT_EQ(View.Status(), "Loaded LIP file: " + Lip + " (9 phonemes) - not placed: zebra");
    // Finding words is no edit.
    EXPECT_FALSE(Logic.Modified());
    EXPECT_FALSE(Logic.History().CanUndo());
    // From the main window its text wins, and the words are those of its text (no note of the text beside).
    {
        TFakeLipEditorView MainView;
        TLipEditorLogic FromMain{MainView, Clock};
        ASSERT_TRUE(FromMain.OpenFiles("", Lip, TMainWindowText{"Map, sip.", lgEnglish}));
        EXPECT_EQ(MainView.Dialog, "Map, sip.");
        ASSERT_EQ(FromMain.Words().size(), 2u);
        EXPECT_TRUE(FromMain.Words()[1].Placed);
        EXPECT_EQ(MainView.Status(), "Loaded LIP file: " + Lip + " (9 phonemes)");
    }

    // A word moved and saved: the file holds the phonemes alone, and opened again its words come from the text.
    Logic.WordsMouseDown(Logic.Viewport().PositionToX(22050), 10, false);
    Logic.WordsMouseUp(Logic.Viewport().PositionToX(22050 - 2205), 10);
    ASSERT_EQ(Logic.Words()[1].Start, 22050 - 2205);
    ASSERT_TRUE(Logic.actSaveExecute());
    TFalloutLipFileV2 Saved;
    Saved.LoadFromFile(Lip);
    EXPECT_TRUE(Saved.GameCheck().empty());
    ASSERT_TRUE(Logic.OpenFiles("", Lip));
    EXPECT_EQ(View.Dialog, "Map, sip, zebra.");
    ASSERT_EQ(Logic.Words().size(), 3u);
    EXPECT_EQ(Logic.Words()[0].End, 17640);
    EXPECT_EQ(Logic.Words()[1].Start, 22050 - 2205);
}

// A real game line with its text: a word dragged carries its sounds with it,
// and one undo restores the file byte for byte.
TEST(LipEditorWordsOnAGameLine, ADraggedWordCarriesItsSoundsAndUndoRestoresTheFile) {
    const std::filesystem::path Samples{QUORVANE_SAMPLES_DIR};
    QUORVANE_NEED_SAMPLES(Samples / "hak104.lip");
    TTempFolder Temp;
    const std::string Lip = CopyGameLine(Temp, Samples, "hak104");
    const std::string Original = TTempFolder::Read(Lip);
    TFakeLipEditorView View;
    TFakeClock Clock;
    TLipEditorLogic Logic{View, Clock};
    Logic.FormShow();
    ASSERT_TRUE(Logic.OpenFiles("", Lip));
    ASSERT_FALSE(View.Dialog.empty());
    const TEditorWords Found = Logic.Words();
    ASSERT_GE(Found.size(), 4u);
    // A placed word with a placed word after it, long enough to hold its consonants.
    size_t Pick = 0;
    for (size_t I = 1; I + 1 < Found.size() && Pick == 0; ++I)
        if (Found[I].Placed && Found[I + 1].Placed && Consonants(Found[I].Spoken).size() >= 2 &&
            Found[I].End - Found[I].Start >= Ms(150))
            Pick = I;
    ASSERT_NE(Pick, 0u);
    const TEditorWord Word = Found[Pick];
    const TEditorViewport& Axis = Logic.Viewport();
    const int32_t Middle = (Axis.PositionToX(Word.Start) + Axis.PositionToX(Word.End)) / 2;
    const int32_t Shift = Axis.PositionToX(Ms(40)) - Axis.PositionToX(0);
    Logic.WordsMouseDown(Middle, 10, false);
    Logic.WordsMouseMove(Middle + Shift, 10, true);
    Logic.WordsMouseUp(Middle + Shift, 10);
    const TEditorWord& Moved = Logic.Words()[Pick];
    ASSERT_GT(Moved.Start, Word.Start);
    EXPECT_EQ(Moved.End - Moved.Start, Word.End - Word.Start);
    EXPECT_EQ(Logic.Words()[Pick + 1].Start, std::max(Moved.End, Found[Pick + 1].Start));
    // Its sounds went with it: its consonants, in order, inside its new span.
    EXPECT_EQ(Consonants(CodesIn(Logic.Document(), Moved.Start, Moved.End)), Consonants(Word.Spoken));
    EXPECT_TRUE(Logic.Modified());
    // One undo: the editor saves the very bytes it opened.
    Logic.actUndoExecute();
    EXPECT_FALSE(Logic.Modified());
    EXPECT_EQ(Logic.Words(), Found);
    EXPECT_EQ(SavedCopy(Logic, View, Temp, "hak104.lip"), Original);
}

}  // namespace
}  // namespace quorvane
