// The editor's talking-head panel on a synthetic game: the head found from
// the LIP file's speech folder, its frames following the markers while the
// recording plays, the problems, the export, and the panel without a game.

#include <gtest/gtest.h>

#include "EditorFakes.h"
#include "audio/uRecordingReader.h"
#include "support/GameDataBytes.h"
#include "support/LipBytes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"
#include "ui/editor/uEditorPlayback.h"
#include "ui/editor/uHeadPreview.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;

// Frames 0 to 8 in turn, 0.2 seconds each.
const std::vector<uint8_t> Codes = {0, 2, 19, 1, 23, 25, 17, 8, 9};

// Pixels are three bytes each, row after row without padding. X and Y must lie inside the image.
TRgb Pixel(const TRgbImage& I, int X, int Y) {
    const size_t P = (static_cast<size_t>(Y) * static_cast<size_t>(I.Width) + static_cast<size_t>(X)) * 3;
    return {I.Pixels[P], I.Pixels[P + 1], I.Pixels[P + 2]};
}

// The colour expected for a frame of the head, which lets a single pixel tell which frame was
// drawn. The shift multiplies a palette channel by four, so 63 becomes 252.
TRgb HeadColor(int Frame) {
    return {static_cast<uint8_t>(PaletteChannel(HeadIndex(Frame), 0) << 2),
            static_cast<uint8_t>(PaletteChannel(HeadIndex(Frame), 1) << 2),
            static_cast<uint8_t>(PaletteChannel(HeadIndex(Frame), 2) << 2)};
}

class HeadPreview : public ::testing::Test {
protected:
    // Declared before the two paths because members are initialized in this order and both are
    // built from it.
    TTempDir Dir;
    fs::path Game = Dir.Path() / "game";
    // The head is found from the folder name below SPEECH, here "tester".
    fs::path Speech = Dir.Path() / "data" / "SOUND" / "SPEECH" / "tester";

    void SetUp() override {
        WriteGameFolder(Game, TGameLayout::Fallout1Archives);
        fs::create_directories(Speech);
        std::vector<uint32_t> Markers;
        // Ten markers for nine codes: the last one closes the final code. 8820 positions are 0.2
        // s, so the line ends at 1.8 s.
        for (uint32_t I = 0; I <= 9; ++I) Markers.push_back(I * 8820);
        WriteBytes(Speech / "LINE.LIP", GameLipV2Bytes(Codes, Markers, "LINE"));
        TWavFields W;
        // Silence of the same length: 4410 samples of two bytes for each 0.2 s at 22050 Hz.
        W.Data = TBytes(9 * 8820, 0);
        WriteBytes(Speech / "LINE.wav", WavBytes(W));
    }
};

TEST_F(HeadPreview, FramesFollowTheMarkersWhileTheRecordingPlays) {
    const TRecording Recording = LoadRecording(Utf8Text(Speech / "LINE.wav"));
    TLipDocument Document;
    Document.LoadFromFile(Utf8Text(Speech / "LINE.LIP"), RecordingEndPosition(9 * 4410, 22050));
    THeadPreview Preview;
    Preview.SetGameFolder(Utf8Text(Game));
    Preview.SetLipFile(Utf8Text(Speech / "LINE.LIP"));
    ASSERT_TRUE(Preview.HasHead()) << Preview.StatusText();
    EXPECT_EQ(Preview.StatusText(), "Head 1 tester, neutral mood");
    EXPECT_EQ(Preview.HeadChoices(), (std::vector<std::string>{"0 reser", "1 tester"}));
    EXPECT_TRUE(Preview.Problems(Document.Track(), "LINE", "LINE").empty());

    testing::TFakeClock Clock;
    Clock.HasOutput = false;  // no sound device: the clock runs silently
    TEditorPlayback Playback(Clock);
    Playback.SetRecording(Recording.Buffer.get());
    Playback.SetDuration(1.8);
    ASSERT_TRUE(Playback.Play({0, 1.8}));
    // Thirty-six steps of 50 ms cover the 1.8 s, four for each frame. The extra 10 ms keeps the
    // time off the markers, where rounding could pick either frame: step 4 gives 0.21 s and so
    // frame 1.
    for (int Step = 0; Step < 36; ++Step) {
        Clock.Elapsed = Step * 0.05 + 0.01;
        Playback.Tick();
        const double At = Playback.Playhead();
        const TRgbImage Image = Preview.FrameAt(Document.Track(), At);
        ASSERT_EQ(Image.Width, 388);
        EXPECT_EQ(Pixel(Image, 194, 125), HeadColor(static_cast<int>(At / 0.2))) << At;
    }
    // Played out: the closed mouth.
    Clock.Elapsed = 1.8;
    // This tick reaches the end of the played range and stops playback, which is why Playing is
    // false afterwards.
    Playback.Tick();
    EXPECT_FALSE(Playback.Playing());
    EXPECT_EQ(Pixel(Preview.FrameAt(Document.Track(), 1.8), 194, 125), HeadColor(0));
    // At the cursor, and twice the size.
    Preview.SetScale(2);
    // 0.7 s lies in the middle of frame 3, which runs from 0.6 to 0.8 s.
    Playback.SetCursor(0.7);
    const TRgbImage Big = Preview.FrameAt(Document.Track(), Playback.Cursor());
    ASSERT_EQ(Big.Width, 776);
    // The same point of the head as before, with both coordinates doubled.
    EXPECT_EQ(Pixel(Big, 388, 250), HeadColor(3));
}

TEST_F(HeadPreview, ChoicesProblemsAndExport) {
    TLipDocument Document;
    Document.LoadFromFile(Utf8Text(Speech / "LINE.LIP"));
    THeadPreview Preview;
    Preview.SetGameFolder(Utf8Text(Game));
    // Nothing in this path names a head, so one has to be chosen by hand; the file itself is not
    // created.
    Preview.SetLipFile(Utf8Text(Dir.Path() / "elsewhere.lip"));
    EXPECT_FALSE(Preview.HasHead());
    EXPECT_EQ(Preview.StatusText(), "Choose a head: the LIP file is not in a sound\\speech\\<head>\\ folder");
    Preview.SetHead("nobody");
    EXPECT_EQ(Preview.StatusText(), "No head \"nobody\" in art\\heads\\heads.lst");
    // A head can be chosen by its number in the list; the status then shows number and name
    // together.
    Preview.SetHead("1");
    Preview.SetMood(THeadMood::hmBad);
    ASSERT_TRUE(Preview.HasHead());
    EXPECT_EQ(Preview.StatusText(), "Head 1 tester, bad mood");
    EXPECT_EQ(
        Preview.Problems(Document.Track(), "LINE", "OTHER"),
        std::vector<std::string>{"the LIP file names the sound LINE.ACM, but the ACM file beside it is OTHER.ACM"});

    const TRecording Recording = LoadRecording(Utf8Text(Speech / "LINE.wav"));
    // The last argument is the frame rate, which returns as -framerate in the command.
    const TPreviewExportResult R =
        Preview.Export(Document.Track(), *Recording.Buffer, Utf8Text(Dir.Path() / "out"), "LINE", 10);
    EXPECT_EQ(R.FrameCount, 20u);  // 1.8 s at 10 a second, and the closed mouth
    EXPECT_TRUE(fs::exists(Dir.Path() / "out" / "00019.png"));
    // A 44-byte WAV header and the full recording, so the sound is exported uncut.
    EXPECT_EQ(ReadBytes(Dir.Path() / "out" / "LINE.wav").size(), 44u + 9 * 8820);
    // The %05d pattern matches the five-digit names of the frames, such as 00019.png. Paths stand
    // in quotes so that a folder with spaces stays one argument.
    EXPECT_EQ(R.Command, "ffmpeg -framerate 10 -i \"" + Utf8Text(Dir.Path() / "out" / "%05d.png") + "\" -i \"" +
                             Utf8Text(Dir.Path() / "out" / "LINE.wav") +
                             "\" -c:v libx264 -pix_fmt yuv420p -c:a aac \"" +
                             Utf8Text(Dir.Path() / "out" / "LINE.mp4") + "\"");
}

TEST_F(HeadPreview, WithoutGameDataThePanelSaysHowToPointAtTheGame) {
    THeadPreview Preview;
    EXPECT_FALSE(Preview.HasHead());
    EXPECT_EQ(Preview.StatusText(), HeadPreviewNoGameText);
    Preview.SetGameFolder(Utf8Text(Dir.Path() / "none"));
    EXPECT_FALSE(Preview.HasHead());
    EXPECT_EQ(Preview.StatusText(), "Game folder not found: " + Utf8Text(Dir.Path() / "none"));
    // Overwrites the archive SetUp wrote with three bytes, so the folder exists but its data
    // cannot be read; the message has to name the archive rather than the folder.
    WriteBytes(Game / "master.dat", {1, 2, 3});
    Preview.SetGameFolder(Utf8Text(Game));
    EXPECT_EQ(Preview.StatusText(), Utf8Text(Game / "master.dat") + ": not a Fallout 1 or Fallout 2 DAT archive");
    Preview.SetGameFolder("");
    EXPECT_EQ(Preview.StatusText(), HeadPreviewNoGameText);
}

}  // namespace
}  // namespace quorvane::test
