// The Lip Editor's talking head through its logic and a fake window: the game
// folder chosen and remembered, the head found from the speech folder, the
// picture following the markers while the recording plays, the problems in
// the game beside it, the export, and the schematic mouth without a game.

#include <gtest/gtest.h>

#include <filesystem>

#include "EditorFakes.h"
#include "FakeMainFormView.h"
#include "support/GameDataBytes.h"
#include "support/LipBytes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"
#include "ui/editor/uLipEditorLogic.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;
using quorvane::testing::TFakeClock;
using quorvane::testing::TFakeLipEditorView;
using quorvane::testing::TFakeMainFormSettings;

// Frames 0 to 8 in turn, 0.2 seconds each.
const std::vector<uint8_t> Codes = {0, 2, 19, 1, 23, 25, 17, 8, 9};

TRgb Pixel(const TRgbImage& I, int X, int Y) {
    const size_t P = (static_cast<size_t>(Y) * static_cast<size_t>(I.Width) + static_cast<size_t>(X)) * 3;
    return {I.Pixels[P], I.Pixels[P + 1], I.Pixels[P + 2]};
}

TRgb HeadColor(int Frame) {
    return {static_cast<uint8_t>(PaletteChannel(HeadIndex(Frame), 0) << 2),
            static_cast<uint8_t>(PaletteChannel(HeadIndex(Frame), 1) << 2),
            static_cast<uint8_t>(PaletteChannel(HeadIndex(Frame), 2) << 2)};
}

class LipEditorHead : public ::testing::TestWithParam<TGameLayout> {
protected:
    TTempDir Dir;
    fs::path Game = Dir.Path() / "game";
    fs::path Speech = Dir.Path() / "data" / "sound" / "speech" / "tester";
    std::string Lip = Utf8Text(Speech / "LINE.LIP");
    std::string Wav = Utf8Text(Speech / "LINE.wav");
    TFakeMainFormSettings Settings;
    TFakeLipEditorView View;
    TFakeClock Clock;

    void SetUp() override {
        fs::create_directories(Speech);
        std::vector<uint32_t> Markers;
        for (uint32_t I = 0; I <= 9; ++I) Markers.push_back(I * 8820);
        WriteBytes(Speech / "LINE.LIP", GameLipV2Bytes(Codes, Markers, "LINE"));
        TWavFields W;
        W.Data = TBytes(9 * 8820, 0);
        WriteBytes(Speech / "LINE.wav", WavBytes(W));
        Clock.HasOutput = false;  // as through a null sink: the clock runs silently
    }
    const THeadPanel& Panel() const { return View.HeadPanels.back(); }
};

TEST_P(LipEditorHead, TheHeadFollowsTheMarkersWhilePlayingAndExports) {
    WriteGameFolder(Game, GetParam());
    TLipEditorLogic Logic(View, Clock, &Settings);
    Logic.FormShow();
    EXPECT_EQ(Panel().Text, HeadPreviewNoGameText);
    View.DialogAnswers = {Utf8Text(Game)};
    Logic.actGameFolderExecute();
    EXPECT_EQ(View.DialogRequests.back().Title, "Game Folder (with master.dat, or a mod's data folder)");
    EXPECT_EQ(Settings.Texts["EditorGameFolder"], Utf8Text(Game));
    EXPECT_EQ(View.Status(), "Game folder: " + Utf8Text(Game));
    EXPECT_EQ(Panel().Choices, (std::vector<std::string>{"0 reser", "1 tester"}));
    EXPECT_FALSE(Panel().HasHead);
    EXPECT_EQ(Panel().Text, "Choose a head: the LIP file is not in a sound\\speech\\<head>\\ folder");
    EXPECT_FALSE(View.Enabled[eaExportPreview]);

    // The LIP file in sound\speech\tester\ finds its head by itself.
    ASSERT_TRUE(Logic.OpenFiles("", Lip));
    ASSERT_TRUE(Panel().HasHead) << Panel().Text;
    EXPECT_EQ(Panel().Text, "Head 1 tester, neutral mood");
    EXPECT_EQ(Panel().Chosen, "");
    EXPECT_EQ(Panel().Width, 388);
    EXPECT_EQ(Panel().Height, 200);
    EXPECT_TRUE(View.Enabled[eaExportPreview]);

    ASSERT_TRUE(Logic.OpenFiles(Wav, Lip) || Logic.Recording());
    View.Repaints.clear();
    Logic.actPlayPauseExecute();
    ASSERT_TRUE(Logic.Playback().Playing());
    for (int Step = 0; Step < 36; ++Step) {
        Clock.Elapsed = Step * 0.05 + 0.01;
        Logic.PlaybackTick();
        const TRgbImage Image = Logic.HeadImageNow();
        ASSERT_EQ(Image.Width, 388);
        EXPECT_EQ(Pixel(Image, 194, 125), HeadColor(static_cast<int>(Clock.Elapsed / 0.2))) << Clock.Elapsed;
    }
    EXPECT_GE(View.Repaints[epHead], 36);
    Clock.Elapsed = 1.8;
    Logic.PlaybackTick();
    EXPECT_FALSE(Logic.Playback().Playing());
    EXPECT_EQ(Pixel(Logic.HeadImageNow(), 194, 125), HeadColor(0));

    // At the cursor, twice the size.
    Logic.SetHeadScale(2);
    EXPECT_EQ(Panel().Width, 776);
    EXPECT_EQ(Panel().Height, 400);
    Logic.RulerMouseDown(Logic.Viewport().TimeToX(0.7));
    const TRgbImage Big = Logic.HeadImageNow();
    ASSERT_EQ(Big.Width, 776);
    EXPECT_EQ(Pixel(Big, 388, 250), HeadColor(3));

    const std::string Out = Utf8Text(Speech / "LINE frames");
    View.DialogAnswers = {Out};
    Logic.actExportPreviewExecute();
    EXPECT_EQ(View.DialogRequests.back().Title, "Export Preview Frames");
    EXPECT_EQ(View.DialogRequests.back().FileName, Out);
    ASSERT_TRUE(View.ErrorBoxes.empty()) << View.ErrorBoxes.front();
    EXPECT_EQ(View.Status(), "Exported 47 preview frames to " + Out);
    const std::string Command = "ffmpeg -framerate 25 -i \"" + Utf8Text(fs::path(Out) / "%05d.png") + "\" -i \"" +
                                Utf8Text(fs::path(Out) / "LINE.wav") + "\" -c:v libx264 -pix_fmt yuv420p -c:a aac \"" +
                                Utf8Text(fs::path(Out) / "LINE.mp4") + "\"";
    ASSERT_EQ(View.MessageBoxes.size(), 1u);
    EXPECT_EQ(View.MessageBoxes[0], "Wrote 47 frames (25 a second) and LINE.wav to " + Out +
                                        ".\r\n\r\nA video of them with ffmpeg:\r\n" + Command);
    EXPECT_TRUE(fs::exists(fs::path(Out) / "00046.png"));
    EXPECT_FALSE(fs::exists(fs::path(Out) / "00047.png"));
    EXPECT_EQ(ReadBytes(fs::path(Out) / "LINE.wav").size(), 44u + 9 * 8820);
}

INSTANTIATE_TEST_SUITE_P(EachGame, LipEditorHead,
                         ::testing::Values(TGameLayout::Fallout1Archives, TGameLayout::Fallout2Archives,
                                           TGameLayout::LooseData));

class LipEditorHeadChoices : public LipEditorHead {};

TEST_F(LipEditorHeadChoices, ARememberedFolderTheChoicesAndTheProblems) {
    // Five frames only: the codes needing frames 5 to 8 make the head vanish in the game.
    WriteGameFolder(Game, TGameLayout::Fallout2Archives, SyntheticHeadFiles(5));
    Settings.Texts["EditorGameFolder"] = Utf8Text(Game);
    TLipEditorLogic Logic(View, Clock, &Settings);
    Logic.FormShow();
    EXPECT_EQ(Panel().Choices, (std::vector<std::string>{"0 reser", "1 tester"}));

    const std::string Elsewhere = Utf8Text(Dir.Path() / "LINE.LIP");
    fs::copy_file(Speech / "LINE.LIP", Elsewhere);
    ASSERT_TRUE(Logic.OpenFiles("", Elsewhere));
    EXPECT_FALSE(Panel().HasHead);
    EXPECT_TRUE(Logic.HeadImageNow().Pixels.empty());
    Logic.SetHead("1 tester");
    Logic.SetHeadMood(THeadMood::hmBad);
    ASSERT_TRUE(Panel().HasHead);
    EXPECT_EQ(Panel().Chosen, "1 tester");
    EXPECT_EQ(Panel().Mood, THeadMood::hmBad);
    const std::string Art = "art\\heads\\testerbp.frm";
    std::string Expected = "Head 1 tester, bad mood\r\nIn the game:";
    const int Frames[][2] = {{25, 5}, {17, 6}, {8, 7}, {9, 8}};
    for (int I = 0; I < 4; ++I)
        Expected += "\r\n- code " + std::to_string(Frames[I][0]) + " needs frame " + std::to_string(Frames[I][1]) +
                    ", but " + Art +
                    " has 5 frames: the head vanishes in the game while it is shown (first at phoneme " +
                    std::to_string(Frames[I][1]) + ")";
    EXPECT_EQ(Panel().Text, Expected);

    // An edit that removes the last of them updates the list.
    Logic.SelectSegment(7);
    Logic.SetSelectedSegmentCode(0);
    EXPECT_EQ(Panel().Text.find("code 8 needs"), std::string::npos);
    EXPECT_NE(Panel().Text.find("code 17 needs"), std::string::npos);

    Logic.SetHead("nobody");
    EXPECT_EQ(Panel().Text, "No head \"nobody\" in art\\heads\\heads.lst");
    EXPECT_FALSE(View.Enabled[eaExportPreview]);
}

TEST_F(LipEditorHeadChoices, WithoutAGameTheMouthStaysAndTheFolderCanBeCleared) {
    TLipEditorLogic Logic(View, Clock, &Settings);
    Logic.FormShow();
    ASSERT_TRUE(Logic.OpenFiles(Wav, Lip));
    EXPECT_FALSE(Panel().HasHead);
    EXPECT_EQ(Panel().Text, HeadPreviewNoGameText);
    EXPECT_TRUE(Logic.HeadImageNow().Pixels.empty());
    EXPECT_FALSE(Logic.PaintMouth().empty());
    EXPECT_FALSE(View.Enabled[eaExportPreview]);
    // Asked anyway (the key): it says why, and nothing is written.
    Logic.actExportPreviewExecute();
    EXPECT_EQ(View.Status(), HeadPreviewNoGameText);
    EXPECT_TRUE(View.DialogRequests.empty());

    const std::string Missing = Utf8Text(Dir.Path() / "none");
    Logic.SetGameFolder(Missing);
    EXPECT_EQ(Panel().Text, "Game folder not found: " + Missing);
    EXPECT_EQ(Settings.Texts["EditorGameFolder"], Missing);
    // A cancelled dialog leaves it.
    Logic.actGameFolderExecute();
    EXPECT_EQ(View.DialogRequests.back().FileName, Missing);
    EXPECT_EQ(Settings.Texts["EditorGameFolder"], Missing);
    Logic.SetGameFolder("");
    EXPECT_EQ(Panel().Text, HeadPreviewNoGameText);
    EXPECT_EQ(View.Status(), "No game folder: the schematic mouth shows.");
    EXPECT_EQ(Settings.Texts["EditorGameFolder"], "");
}

}  // namespace
}  // namespace quorvane::test
