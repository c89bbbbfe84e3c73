/*
 * Playback is driven through a fake clock: a test starts it, sets the elapsed time by hand and
 * calls Tick, which returns whether playback goes on. The playhead is the start of the range plus
 * the elapsed time, and once playback has stopped it falls back to the cursor. The cursor and the
 * ranges are in seconds of the recording.
 */
#include <gtest/gtest.h>

#include "EditorFakes.h"
#include "audio/uAudioBuffer.h"
#include "ui/editor/uEditorPlayback.h"

namespace quorvane {
namespace {

using testing::TFakeClock;

// Ten seconds of silence at 22050 Hz.
class EditorPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two bytes a sample, so 22050 * 2 * 10 bytes last the 10 seconds that the tests expect as
        // the end.
        const std::vector<uint8_t> Bytes(22050 * 2 * 10, 0);
        Recording.LoadFrom16BitPCM(Bytes.data(), static_cast<int32_t>(Bytes.size()), 22050);
        Playback.SetRecording(&Recording);
    }
    TAudioBuffer Recording;
    TFakeClock Clock;
    // Declared last because it is built on Clock and points to Recording; members are destroyed in
    // reverse order, so both outlive it.
    TEditorPlayback Playback{Clock};
};

TEST_F(EditorPlaybackTest, PlaysFromTheCursorAndPauseMovesTheCursorToThePlayhead) {
    Playback.SetCursor(2);
    ASSERT_TRUE(Playback.TogglePlay(std::nullopt));
    ASSERT_EQ(Clock.Starts.size(), 1u);
    EXPECT_DOUBLE_EQ(Clock.Starts[0].Start, 2);
    EXPECT_DOUBLE_EQ(Clock.Starts[0].End, 10);
    Clock.Elapsed = 1.25;
    EXPECT_TRUE(Playback.Tick());
    EXPECT_DOUBLE_EQ(Playback.Playhead(), 3.25);
    EXPECT_DOUBLE_EQ(Playback.Cursor(), 2);
    // No Tick follows this change, so the pause itself has to read the clock to reach 2 + 1.5 =
    // 3.5.
    Clock.Elapsed = 1.5;
    EXPECT_FALSE(Playback.TogglePlay(std::nullopt));  // pauses
    EXPECT_FALSE(Playback.Playing());
    EXPECT_FALSE(Clock.Running);
    EXPECT_DOUBLE_EQ(Playback.Cursor(), 3.5);
    EXPECT_DOUBLE_EQ(Playback.Playhead(), 3.5);
    // Space again goes on from there.
    ASSERT_TRUE(Playback.TogglePlay(std::nullopt));
    EXPECT_DOUBLE_EQ(Clock.Starts.back().Start, 3.5);
}

TEST_F(EditorPlaybackTest, ASelectionPlaysAloneAndStopsAtItsEnd) {
    Playback.SetCursor(1);
    ASSERT_TRUE(Playback.TogglePlay(TTimeRange{4, 4.5}));
    EXPECT_DOUBLE_EQ(Clock.Starts[0].Start, 4);
    EXPECT_DOUBLE_EQ(Clock.Starts[0].End, 4.5);
    Clock.Elapsed = 0.3;
    EXPECT_TRUE(Playback.Tick());
    EXPECT_DOUBLE_EQ(Playback.Playhead(), 4.3);
    // The range lasts 0.5 s and Drained is true by default, so this Tick finds it played out.
    // Unlike a pause, the end of a selection does not move the cursor.
    Clock.Elapsed = 0.52;  // the sink reports a little past the end
    EXPECT_FALSE(Playback.Tick());
    EXPECT_FALSE(Playback.Playing());
    EXPECT_FALSE(Clock.Running);
    EXPECT_DOUBLE_EQ(Playback.Cursor(), 1);  // the cursor stays where it was
    EXPECT_DOUBLE_EQ(Playback.Playhead(), 1);
}

// The device's position reaches the range's end while it still holds the
// last buffer: stopping then would cut off the end of what is heard.
TEST_F(EditorPlaybackTest, TheEndWaitsUntilTheDeviceHasPlayedItAllOut) {
    ASSERT_TRUE(Playback.TogglePlay(TTimeRange{4, 4.104}));
    Clock.Drained = false;
    Clock.Elapsed = 0.104;
    EXPECT_TRUE(Playback.Tick());
    EXPECT_TRUE(Clock.Running);
    EXPECT_EQ(Clock.Stops, 0);
    EXPECT_DOUBLE_EQ(Playback.Playhead(), 4.104);  // waits at the end
    // The clock runs past the range, yet the playhead is held at 4.104 instead of moving on to
    // 4.3.
    Clock.Elapsed = 0.3;
    EXPECT_TRUE(Playback.Tick());
    EXPECT_DOUBLE_EQ(Playback.Playhead(), 4.104);
    // Elapsed is unchanged, so the drained device alone ends playback.
    Clock.Drained = true;
    EXPECT_FALSE(Playback.Tick());
    EXPECT_FALSE(Playback.Playing());
}

TEST_F(EditorPlaybackTest, TheEndOfTheLineStopsAndTheNextPlayStartsOver) {
    Playback.SetCursor(9.5);
    ASSERT_TRUE(Playback.TogglePlay(std::nullopt));
    Clock.Elapsed = 0.6;
    EXPECT_FALSE(Playback.Tick());
    Playback.SetCursor(20);
    EXPECT_DOUBLE_EQ(Playback.Cursor(), 10);  // clamped to the recording
    // Starting at the very end would leave nothing to play, so a cursor at 10 begins again from 0.
    ASSERT_TRUE(Playback.TogglePlay(std::nullopt));
    EXPECT_DOUBLE_EQ(Clock.Starts.back().Start, 0);
}

// A failed output does not make TogglePlay fail. TakeNoOutputNotice clears the notice as it
// returns it, and a second start without output does not raise it again.
TEST_F(EditorPlaybackTest, NoAudioOutputIsReportedOnceAndTheClockRunsSilently) {
    Clock.HasOutput = false;
    ASSERT_TRUE(Playback.TogglePlay(std::nullopt));
    EXPECT_TRUE(Playback.NoOutput());
    EXPECT_TRUE(Playback.TakeNoOutputNotice());
    EXPECT_FALSE(Playback.TakeNoOutputNotice());
    Clock.Elapsed = 1;
    EXPECT_TRUE(Playback.Tick());
    EXPECT_DOUBLE_EQ(Playback.Playhead(), 1);
    Playback.Pause();
    ASSERT_TRUE(Playback.TogglePlay(std::nullopt));
    EXPECT_FALSE(Playback.TakeNoOutputNotice());
}

TEST_F(EditorPlaybackTest, NothingPlaysWithoutARecordingOrAnEmptyRange) {
    EXPECT_FALSE(Playback.Play(TTimeRange{3, 3}));
    // Shares Clock with the fixture's Playback, so the last check shows that neither refused call
    // reached the clock.
    TEditorPlayback Empty(Clock);
    EXPECT_FALSE(Empty.TogglePlay(std::nullopt));
    EXPECT_TRUE(Clock.Starts.empty());
}

}  // namespace
}  // namespace quorvane
