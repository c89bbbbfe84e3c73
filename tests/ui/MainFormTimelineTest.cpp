// The two drawn views as the window feeds them, and editing frames by clicks.

#include "MainFormFixture.h"

namespace quorvane::testing {
namespace {

using enum TControlId;

class MainFormTimeline : public MainFormFixture {
protected:
    // Frames of 0.1 s at 0.0, 0.5 and 1.0 s (LIP V1 at 10 FPS), no recording.
    void LoadThreeFrames() {
        Form->LoadLipFile(Dir.Write("three.lip", LipV1Bytes(1, 10, 1100, {{0, 0, 0}, {500, 0, 0}, {1000, 3, 0}})));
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
        EXPECT_EQ(View.Repaints[pbLipSync], I + 1);
    }
    EXPECT_EQ(Form->LipFrames()[0].MouthState, msClosed);
    EXPECT_EQ(Form->LipFrames()[2].MouthState, msWideOpen);
    EXPECT_DOUBLE_EQ(Form->LipFrames()[1].Time, 0.5);
    EXPECT_EQ(Text(lblLipFrameCountVal), "3 frames");
}

TEST_F(MainFormTimeline, ClicksOnGapsOrBeyondChangeAndRepaintNothing) {
    LoadThreeFrames();
    const TLipFrameArray Before = Form->LipFrames();
    for (int32_t X : {100, 300, 5000}) Form->pbLipSyncMouseDown(X, 50);
    for (size_t I = 0; I < Before.size(); ++I) EXPECT_EQ(Form->LipFrames()[I].MouthState, Before[I].MouthState);
    EXPECT_EQ(View.Repaints[pbLipSync], 0);
    Form->actNewExecute();
    View.Repaints.clear();
    Form->pbLipSyncMouseDown(10, 10);
    EXPECT_EQ(View.Repaints[pbLipSync], 0);
}

// A valid recording sets the axis: 2 s over 433 pixels puts the frame at
// 0.5 s at round(108.25) and 1.0 s at round(216.5) = 216.
TEST_F(MainFormTimeline, ALoadedRecordingSetsTheTimeAxis) {
    LoadThreeFrames();
    EXPECT_EQ(Bars().back(), (TPixelRect{394, 20, 433, 191}));  // the last frame ends at the edge
    Form->LoadWavFile(WriteWav("two.wav", RampSamples(44100)));
    EXPECT_EQ(Bars(), (std::vector<TPixelRect>{{0, 20, 22, 191}, {108, 20, 130, 191}, {216, 20, 238, 191}}));
    // A shorter recording pushes later frames past the edge, where no click reaches them.
    Form->LoadWavFile(WriteWav("short.wav", RampSamples(11025)));
    EXPECT_EQ(Bars()[2].Left, 866);
    Form->pbLipSyncMouseDown(432, 100);
    EXPECT_EQ(Form->LipFrames()[2].MouthState, msWideOpen);
    // A refused recording drops the reader: the frames set the axis again.
    Form->LoadWavFile(Dir.Write("alaw.wav", WavBytes({.Bits = 8, .AudioFormat = 6}, TBytes(10, 0xD5))));
    EXPECT_EQ(Bars().back(), (TPixelRect{394, 20, 433, 191}));
}

TEST_F(MainFormTimeline, WaveformPaintUsesTheBoxSizeAndThePoints) {
    View.CheckedBoxes.erase(chkNormalize);
    Form->LoadWavFile(WriteWav("two.wav", {0, 16384, -16384}));
    View.WaveformSize = {100, 60};
    const TPaintOps Ops = Form->pbWaveformPaint();
    ASSERT_EQ(Ops.size(), 15u);
    EXPECT_EQ(Ops[0].Rect, (TPixelRect{0, 0, 100, 60}));
    EXPECT_EQ(Ops[13].Points, (std::vector<TPixelPoint>{{0, 30}, {50, 20}, {100, 40}}));  // scale 20
}

}  // namespace
}  // namespace quorvane::testing
