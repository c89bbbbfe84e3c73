// The two drawn views as the window feeds them, and editing frames by clicks.

#include "MainFormFixture.h"
#include "base/PathRules.h"

namespace quorvane::testing {
namespace {

class MainFormTimeline : public MainFormFixture {
protected:
    // Frames of 0.1 s at 0.0, 0.5 and 1.0 s (LIP V1 at 10 FPS), no recording.
    void LoadThreeFrames() {
        Form->LoadLipFile(Dir.Write(
            "three.lip", LipV1Bytes({.FPS = 10, .Duration = 1100, .Frames = {{0, 0, 0}, {500, 0, 0}, {1000, 3, 0}}})));
        ASSERT_EQ(Form->LipFrames().size(), 3u);
        View.Repaints.clear();
    }
    [[nodiscard]] std::vector<TPixelRect> Bars() const {
        std::vector<TPixelRect> Result;
        const TPaintOps Ops = Form->pbLipSyncPaint();
        // Between the grid and the closing frame.
        for (size_t I = 18; I + 1 < Ops.size(); ++I) Result.push_back(Ops[I].Rect);
        return Result;
    }
};

// Without a recording the axis ends with the last frame: 1.1 s over 433 pixels.
TEST_F(MainFormTimeline, FourClicksCycleAFrameAndRepaintEachTime) {
    LoadThreeFrames();
    const int32_t X = 200;  // 0.508 s: the second frame
    const TMouthState Cycle[] = {msSmallOpen, msMediumOpen, msWideOpen, msClosed};
    for (int I = 0; I < 4; ++I) {
        Form->pbLipSyncMouseDown(X, 190);
        EXPECT_EQ(Form->LipFrames()[1].MouthState, Cycle[I]);
        EXPECT_EQ(View.Repaints[mpTimeline], I + 1);
    }
    EXPECT_EQ(Form->LipFrames()[0].MouthState, msClosed);
    EXPECT_EQ(Form->LipFrames()[2].MouthState, msWideOpen);
    EXPECT_DOUBLE_EQ(Form->LipFrames()[1].Time, 0.5);
    EXPECT_EQ(View.LipInfo.FrameCount, "3 frames");
}

// A double-click opens the editor: its first click, which cycled a frame, is
// taken back, so the frames stay as they were.
TEST_F(MainFormTimeline, ADoubleClickTakesBackItsFirstClick) {
    LoadThreeFrames();
    Form->pbLipSyncMouseDown(200, 190);  // an edit of its own, kept
    Form->pbLipSyncMouseDown(420, 190);  // the first click of the double-click
    EXPECT_EQ(Form->LipFrames()[2].MouthState, msClosed);
    Form->pbLipSyncDblClick(420, 190);
    EXPECT_EQ(Form->LipFrames()[2].MouthState, msWideOpen);
    EXPECT_EQ(Form->LipFrames()[1].MouthState, msSmallOpen);
    // Only the click that began it; and none at all after a load.
    Form->pbLipSyncDblClick(420, 190);
    EXPECT_EQ(Form->LipFrames()[1].MouthState, msSmallOpen);
    Form->pbLipSyncMouseDown(200, 190);
    LoadThreeFrames();
    Form->pbLipSyncDblClick(200, 190);
    EXPECT_EQ(Form->LipFrames()[1].MouthState, msClosed);
    // A double-click where no frame lies changes nothing either.
    Form->pbLipSyncMouseDown(300, 190);
    Form->pbLipSyncDblClick(300, 190);
    for (const TLipFrame& Frame : Form->LipFrames()) EXPECT_NE(Frame.MouthState, msSmallOpen);
}

TEST_F(MainFormTimeline, ClicksOnGapsOrBeyondChangeAndRepaintNothing) {
    LoadThreeFrames();
    const TLipFrameArray Before = Form->LipFrames();
    for (int32_t X : {100, 300, 5000}) Form->pbLipSyncMouseDown(X, 50);
    for (size_t I = 0; I < Before.size(); ++I) EXPECT_EQ(Form->LipFrames()[I].MouthState, Before[I].MouthState);
    EXPECT_EQ(View.Repaints[mpTimeline], 0);
    Form->actNewExecute();
    View.Repaints.clear();
    Form->pbLipSyncMouseDown(10, 10);
    EXPECT_EQ(View.Repaints[mpTimeline], 0);
}

// The LIP file sets the axis (1.1 s over 433 pixels), whatever recording is
// loaded; the status line says when the lengths differ by more than a frame
// (0.1 s at the file's 10 FPS).
TEST_F(MainFormTimeline, TheLipFileSetsTheTimeAxisWhateverRecordingIsLoaded) {
    LoadThreeFrames();
    const std::vector<TPixelRect> Own = Bars();
    EXPECT_EQ(Own, (std::vector<TPixelRect>{{0, 20, 39, 191}, {197, 20, 236, 191}, {394, 20, 433, 191}}));
    const struct {
        const char* Name;
        size_t Samples;
        std::string Length;  // the length notice, empty when none
    } Cases[] = {
        {"longer.wav", 44100, "the recording lasts 2.000 seconds, the LIP file 1.100 seconds"},
        {"shorter.wav", 11025, "the recording lasts 0.500 seconds, the LIP file 1.100 seconds"},
        {"within a frame.wav", 25358, ""},
        {"a frame and more.wav", 27000, "the recording lasts 1.224 seconds, the LIP file 1.100 seconds"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Wav = WriteWav(C.Name, RampSamples(C.Samples));
        Form->LoadWavFile(Wav);
        EXPECT_EQ(Bars(), Own);
        // Output LIP now names the recording's own LIP file, which the panel does not show.
        const std::string Stale = "LIP Info and the timeline show three.lip, not the Output LIP " +
                                  ChangeFileExt(std::string(C.Name), ".lip");
        EXPECT_EQ(View.Status(), "Loaded WAV file: " + Wav + Format(" (%.3f seconds)", {C.Samples / 22050.0}) + " - " +
                                     Stale + (C.Length.empty() ? "" : "; " + C.Length));
        EXPECT_EQ(View.LipInfo.File, "three.lip (not the Output LIP)");
    }
    // Loaded again, the LIP file is the Output LIP once more: only the length is told.
    Form->LoadLipFile(Dir.Path("three.lip"));
    EXPECT_EQ(View.LipInfo.File, "three.lip");
    EXPECT_EQ(View.Status(), "Loaded LIP file: " + Dir.Path("three.lip") +
                                 " (3 frames) - the recording lasts 1.224 seconds, the LIP file 1.100 seconds");
    Form->pbLipSyncMouseDown(432, 100);
    EXPECT_EQ(Form->LipFrames()[2].MouthState, msClosed);
}

TEST_F(MainFormTimeline, WaveformPaintUsesTheBoxSizeAndThePoints) {
    View.OptionsShown.Normalize = false;
    Form->LoadWavFile(WriteWav("two.wav", {0, 16384, -16384}));
    View.WaveformSize = {100, 60};
    const TPaintOps Ops = Form->pbWaveformPaint();
    ASSERT_EQ(Ops.size(), 15u);
    EXPECT_EQ(Ops[0].Rect, (TPixelRect{0, 0, 100, 60}));
    EXPECT_EQ(Ops[13].Points, (std::vector<TPixelPoint>{{0, 30}, {50, 20}, {100, 40}}));  // scale 20
}

}  // namespace
}  // namespace quorvane::testing
