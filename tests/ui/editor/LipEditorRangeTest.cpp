// A time range in the Lip Editor with the fake view: marked by a drag on the
// ruler or the waveform, drawn as a band, played and looped, cleared, and the
// aligned mode run again on just that stretch with the words it holds.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "EditorFakes.h"
#include "EditorVoice.h"
#include "UiTestFiles.h"
#include "base/DelphiFormat.h"
#include "support/Samples.h"
#include "ui/editor/uLipEditorLogic.h"

namespace quorvane {

inline void PrintTo(const TEditorWord& W, std::ostream* Os) {
    *Os << W.Text() << (W.Placed ? "" : " (not placed)") << " " << W.Start << ".." << W.End;
}

namespace {

using testing::CodesIn;
using testing::Consonants;
using testing::CopyGameLine;
using testing::SavedCopy;
using testing::SegmentsIn;
using testing::TFakeClock;
using testing::TFakeLipEditorView;
using testing::TTempFolder;
using testing::Voice;

TLipPosition At(double Seconds) { return SecondsToPosition(Seconds); }

std::string Seconds(const char* Text, double From, double To) { return Format(Text, {From, To}); }

// Four words on four stretches of voice, generated from the text, then a hand
// edit in each word: what the range's re-alignment must replace inside and keep outside.
class LipEditorRangeTest : public ::testing::Test {
protected:
    static constexpr uint8_t HandCode = 6;

    void SetUp() override {
        Wav = Temp.Write(
            "line.wav",
            testing::WavBytes({.Data = testing::Pcm16(Voice({{0.2, 0.6}, {0.9, 1.3}, {1.6, 2.0}, {2.3, 2.7}}, 3.0))}));
        Logic.FormShow();
        ASSERT_TRUE(Logic.OpenFiles(Wav, ""));
        View.Dialog = "Mama papa baba nana";
        Logic.actGenerateExecute();
        ASSERT_EQ(Logic.Words().size(), 4u);
        Generated = Logic.Words();
        for (const TEditorWord& W : Generated) {
            ASSERT_TRUE(W.Placed) << W.Text();
            Logic.SelectSegment(Logic.Document().SegmentAt(Middle(W)));
            Logic.SetSelectedSegmentCode(HandCode);
        }
        Edited.SetTrack(Logic.Document().Track());
        Logic.KeyDown({ekEscape});
    }
    static TLipPosition Middle(const TEditorWord& W) { return (W.Start + W.End) / 2; }
    int32_t XOf(double Seconds) const { return Logic.Viewport().TimeToX(Seconds); }
    int CodeAt(TLipPosition P) const {
        return Logic.Document().Segments()[static_cast<size_t>(Logic.Document().SegmentAt(P))].Code;
    }
    // A press, a move and a release on the ruler.
    void DragRuler(int32_t From, int32_t To, bool Shift = false) {
        Logic.RulerMouseDown(From, Shift);
        Logic.RulerMouseMove(To, true);
        Logic.RulerMouseUp(To);
    }
    // The translucent fills of a pane: the range's band.
    static std::vector<TPixelRect> Bands(const TPaintOps& Ops) {
        std::vector<TPixelRect> Out;
        for (const TPaintOp& Op : Ops)
            if (Op.Kind == pkFillRect && Op.Alpha < 255) Out.push_back(Op.Rect);
        return Out;
    }

    TTempFolder Temp;
    std::string Wav;
    TFakeLipEditorView View;
    TFakeClock Clock;
    TLipEditorLogic Logic{View, Clock};
    TEditorWords Generated;
    TLipDocument Edited;
};

TEST_F(LipEditorRangeTest, ReAligningARangePlacesTheWordsItHoldsAndNothingOutside) {
    const TLipPosition End = Logic.Document().End();
    ASSERT_EQ(End, At(3.0));
    const struct {
        const char* Name;
        double From, To;
        std::vector<size_t> Run;  // the words the range holds
        const char* Said;         // as the status names them
    } Cases[] = {
        {"two whole words", 0.8, 2.1, {1, 2}, "papa baba"},
        // Three quarters of "papa" and a quarter of "baba": "baba" keeps what lies after the range.
        {"most of one word, a little of the next", 1.0, 1.7, {1}, "papa"},
        {"from the recording's start", 0.0, 0.7, {0}, "Mama"},
        {"to the recording's end", 2.2, 3.0, {3}, "nana"},
        {"the whole recording", 0.0, 3.0, {0, 1, 2, 3}, "Mama papa baba nana"},
        {"a pause", 0.65, 0.85, {}, ""},
        {"a quarter of a word", 1.9, 2.2, {}, ""},
    };
    for (const auto& C : Cases) {
        Logic.MarkRange(C.From, C.To);
        ASSERT_TRUE(Logic.MarkedRange()) << C.Name;
        const TLipPosition From = At(C.From), To = At(C.To);
        EXPECT_EQ(At(Logic.MarkedRange()->Start), From) << C.Name;
        EXPECT_EQ(At(Logic.MarkedRange()->End), To) << C.Name;
        EXPECT_EQ(View.Status(), C.Run.empty() ? Seconds("Range %.3f - %.3f s: no word lies in it", C.From, C.To)
                                               : Seconds("Range %.3f - %.3f s: ", C.From, C.To) + C.Said)
            << C.Name;
        EXPECT_TRUE(View.Enabled[eaRealign]) << C.Name;
        Logic.actRealignExecute();
        if (C.Run.empty()) {
            EXPECT_EQ(View.Status(), Seconds("No word lies in %.3f - %.3f s (a word belongs to the range when at "
                                             "least half of it lies inside).",
                                             C.From, C.To))
                << C.Name;
            EXPECT_EQ(Logic.Document().Track(), Edited.Track()) << C.Name;
            EXPECT_EQ(Logic.History().UndoName(), "Set code") << C.Name;
            continue;
        }
        EXPECT_EQ(Logic.History().UndoName(), "Re-align words") << C.Name;
        EXPECT_EQ(View.Status(), Format("Re-aligned %d word(s) in %.3f - %.3f s: %s",
                                        {static_cast<int32_t>(C.Run.size()), C.From, C.To, std::string(C.Said)}))
            << C.Name;
        // Outside the range every phoneme stays, the hand edits included.
        EXPECT_EQ(SegmentsIn(Logic.Document(), 0, From), SegmentsIn(Edited, 0, From)) << C.Name;
        EXPECT_EQ(SegmentsIn(Logic.Document(), To, End), SegmentsIn(Edited, To, End)) << C.Name;
        EXPECT_EQ(Logic.Document().End(), End) << C.Name;
        for (size_t I = 0; I < 4; ++I) {
            const TEditorWord& W = Logic.Words()[I];
            const bool InRun = std::find(C.Run.begin(), C.Run.end(), I) != C.Run.end();
            if (InRun) {
                // Placed again inside the range, its sounds there; the hand edit in it is gone.
                EXPECT_TRUE(W.Placed) << C.Name << " " << W.Text();
                EXPECT_GE(W.Start, From) << C.Name << " " << W.Text();
                EXPECT_LE(W.End, To) << C.Name << " " << W.Text();
                EXPECT_EQ(Consonants(CodesIn(Logic.Document(), W.Start, W.End)), Consonants(W.Spoken))
                    << C.Name << " " << W.Text();
                if (Middle(Generated[I]) >= From && Middle(Generated[I]) < To) {
                    EXPECT_NE(CodeAt(Middle(Generated[I])), HandCode) << C.Name << " " << W.Text();
                }
            } else if (Generated[I].Start < To && Generated[I].End > From) {
                // Partly inside: it keeps the part outside.
                EXPECT_EQ(W.Start, Generated[I].Start < From ? Generated[I].Start : To) << C.Name << " " << W.Text();
                EXPECT_EQ(W.End, Generated[I].Start < From ? From : Generated[I].End) << C.Name << " " << W.Text();
            } else {
                EXPECT_EQ(W, Generated[I]) << C.Name;
            }
        }
        // The range stays for another try; one undo brings back the track and the words exactly.
        EXPECT_TRUE(Logic.MarkedRange()) << C.Name;
        Logic.actUndoExecute();
        EXPECT_EQ(Logic.Document().Track(), Edited.Track()) << C.Name;
        EXPECT_EQ(Logic.Words(), Generated) << C.Name;
        Logic.actRedoExecute();
        EXPECT_NE(Logic.Document().Track(), Edited.Track()) << C.Name;
        Logic.actUndoExecute();
    }
}

TEST_F(LipEditorRangeTest, ADragOnTheRulerOrTheWaveformMarksARange) {
    const auto Range = [&] {
        const auto R = Logic.MarkedRange();
        return R ? std::make_pair(At(R->Start), At(R->End)) : std::make_pair(TLipPosition(-1), TLipPosition(-1));
    };
    const auto Snapped = [&](int32_t X) { return SnapPosition(Logic.Viewport().XToPosition(X)); };
    // Left to right on the ruler: snapped to 10 ms, the cursor at its start, a band over every pane of the axis.
    DragRuler(XOf(0.95), XOf(2.05));
    EXPECT_EQ(Range(), std::make_pair(Snapped(XOf(0.95)), Snapped(XOf(2.05))));
    EXPECT_DOUBLE_EQ(Logic.Playback().Cursor(), Logic.MarkedRange()->Start);
    EXPECT_THAT(View.Status(), ::testing::EndsWith(" s: papa baba"));
    EXPECT_TRUE(View.Enabled[eaLoopSelection]);
    const TPixelRect Band{Logic.Viewport().TimeToX(Logic.MarkedRange()->Start), 0,
                          Logic.Viewport().TimeToX(Logic.MarkedRange()->End), 0};
    for (const auto& [Name, Ops, Height] :
         {std::tuple{"waveform", Logic.PaintWaveform(), 80}, std::tuple{"ruler", Logic.PaintRuler(), 24},
          std::tuple{"words", Logic.PaintWords(), 24}, std::tuple{"track", Logic.PaintTrack(), 80}})
        EXPECT_EQ(Bands(Ops), (std::vector<TPixelRect>{{Band.Left, 0, Band.Right, Height}})) << Name;

    // Right to left on the waveform; past the axis' ends it stops there.
    Logic.WaveformMouseDown(XOf(2.05));
    Logic.WaveformMouseMove(XOf(0.95), true);
    Logic.WaveformMouseUp(XOf(0.95));
    EXPECT_EQ(Range(), std::make_pair(Snapped(XOf(0.95)), Snapped(XOf(2.05))));
    DragRuler(XOf(1.5), -200);
    EXPECT_EQ(Range(), std::make_pair(TLipPosition(0), Snapped(XOf(1.5))));
    DragRuler(XOf(1.5), Logic.Viewport().Width() + 200);
    EXPECT_EQ(Range(), std::make_pair(Snapped(XOf(1.5)), At(3.0)));

    // Shift+click: the nearer edge follows; without a range, from the cursor.
    Logic.RulerMouseDown(XOf(2.5), true);
    Logic.RulerMouseUp(XOf(2.5));
    EXPECT_EQ(Range(), std::make_pair(Snapped(XOf(1.5)), Snapped(XOf(2.5))));
    Logic.WaveformMouseDown(XOf(1.0), true);
    Logic.WaveformMouseUp(XOf(1.0));
    EXPECT_EQ(Range(), std::make_pair(Snapped(XOf(1.0)), Snapped(XOf(2.5))));

    // A click (a move of a pixel or two is one) clears it and moves the cursor.
    DragRuler(XOf(0.5), XOf(0.5) + 2);
    EXPECT_FALSE(Logic.MarkedRange());
    EXPECT_NEAR(Logic.Playback().Cursor(), 0.5, 1.0 / Logic.Viewport().PixelsPerSecond());
    for (const TPaintOp& Op : Logic.PaintTrack()) EXPECT_EQ(Op.Alpha, 255);
    Logic.RulerMouseDown(XOf(0.5), true);
    Logic.RulerMouseUp(XOf(0.5));
    EXPECT_FALSE(Logic.MarkedRange());  // Shift+click at the cursor: nothing to mark
    Logic.WaveformMouseDown(XOf(1.2), true);
    EXPECT_EQ(Range(), std::make_pair(Snapped(XOf(0.5)), Snapped(XOf(1.2))));
    Logic.WaveformMouseUp(XOf(1.2));

    // Escape clears it, and so does a click on a segment or a word; a range clears their selection in turn.
    Logic.KeyDown({ekEscape});
    EXPECT_FALSE(Logic.MarkedRange());
    EXPECT_FALSE(View.Enabled[eaRealign]);
    DragRuler(XOf(0.5), XOf(1.2));
    const int32_t Segment = Logic.Document().SegmentAt(Middle(Generated[2]));
    Logic.TrackMouseDown((Logic.Viewport().PositionToX(Logic.Document().Segments()[size_t(Segment)].Start) +
                          Logic.Viewport().PositionToX(Logic.Document().SegmentEnd(Segment))) /
                             2,
                         10);
    EXPECT_EQ(Logic.Selected(), Segment);
    EXPECT_FALSE(Logic.MarkedRange());
    DragRuler(XOf(0.5), XOf(1.2));
    EXPECT_EQ(Logic.Selected(), -1);
    Logic.WordsMouseDown(Logic.Viewport().PositionToX(Middle(Generated[3])), 10, false);
    Logic.WordsMouseUp(Logic.Viewport().PositionToX(Middle(Generated[3])), 10);
    EXPECT_FALSE(Logic.MarkedRange());
    EXPECT_EQ(Logic.FirstSelectedWord(), 3);
    DragRuler(XOf(0.5), XOf(1.2));
    EXPECT_EQ(Logic.FirstSelectedWord(), -1);
}

TEST_F(LipEditorRangeTest, EnterSpaceAndCtrlLPlayTheRange) {
    DragRuler(XOf(0.8), XOf(1.4));
    const TTimeRange R = *Logic.MarkedRange();
    for (const TEditorKeyPress& Key : {TEditorKeyPress{ekEnter}, TEditorKeyPress{' '}}) {
        EXPECT_TRUE(Logic.KeyDown(Key));
        ASSERT_TRUE(Logic.Playback().Playing());
        EXPECT_DOUBLE_EQ(Clock.Starts.back().Start, R.Start);
        EXPECT_DOUBLE_EQ(Clock.Starts.back().End, R.End);
        Clock.Elapsed = 1;
        Logic.PlaybackTick();
        EXPECT_FALSE(Logic.Playback().Playing());
    }
    // Looped: from its start again at its end, until Ctrl+L again.
    EXPECT_TRUE(Logic.KeyDown({'L', true}));
    EXPECT_EQ(View.Status(), Seconds("Looping %.3f - %.3f s (Space stops)", R.Start, R.End));
    Clock.Elapsed = 5;
    Logic.PlaybackTick();
    EXPECT_TRUE(Logic.Playback().Playing());
    EXPECT_DOUBLE_EQ(Clock.Starts.back().Start, R.Start);
    Logic.KeyDown({'L', true});
    EXPECT_FALSE(Logic.Playback().Playing());
    // A drag that starts while playing stops the sound; the range is what plays next.
    Logic.KeyDown({ekHome});
    Logic.KeyDown({' '});
    ASSERT_TRUE(Logic.Playback().Playing());
    DragRuler(XOf(2.0), XOf(2.6));
    EXPECT_FALSE(Logic.Playback().Playing());
    Logic.KeyDown({ekEnter});
    EXPECT_DOUBLE_EQ(Clock.Starts.back().Start, Logic.MarkedRange()->Start);
}

// A real game line with its text: a range re-aligned keeps every phoneme
// outside it, and one undo restores the file byte for byte.
TEST(LipEditorRangeOnAGameLine, ReAlignedInsideOnlyAndUndoRestoresTheFile) {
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
    const TEditorWords Found = Logic.Words();
    TLipDocument Opened;
    Opened.SetTrack(Logic.Document().Track());
    // From the second placed word's start to the third one's end, 10 ms wider each side.
    std::vector<size_t> Placed;
    for (size_t I = 0; I < Found.size(); ++I)
        if (Found[I].Placed) Placed.push_back(I);
    ASSERT_GE(Placed.size(), 4u);
    const TLipPosition From = SnapPosition(Found[Placed[1]].Start) - LipSnapStep;
    const TLipPosition To = SnapPosition(Found[Placed[2]].End) + LipSnapStep;
    Logic.MarkRange(PositionToSeconds(From), PositionToSeconds(To));
    Logic.actRealignExecute();
    ASSERT_EQ(Logic.History().UndoName(), "Re-align words") << View.Status();
    EXPECT_THAT(View.Status(), ::testing::HasSubstr(Found[Placed[1]].Text()));
    EXPECT_THAT(View.Status(), ::testing::HasSubstr(Found[Placed[2]].Text()));
    EXPECT_EQ(SegmentsIn(Logic.Document(), 0, From), SegmentsIn(Opened, 0, From));
    EXPECT_EQ(SegmentsIn(Logic.Document(), To, Opened.End()), SegmentsIn(Opened, To, Opened.End()));
    EXPECT_TRUE(Logic.Modified());
    Logic.actUndoExecute();
    EXPECT_FALSE(Logic.Modified());
    EXPECT_EQ(Logic.Words(), Found);
    EXPECT_EQ(SavedCopy(Logic, View, Temp, "hak104.lip"), Original);
}

}  // namespace
}  // namespace quorvane
