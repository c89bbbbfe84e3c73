// The Lip Editor's talking head through its logic and a fake window: the game
// folder chosen and remembered, the head found from the speech folder or the
// dialogue, the picture following the markers while the recording plays, the
// x offsets left out on request, the problems in the game beside it, the
// export on its worker, and the schematic mouth without a game.

#include <gtest/gtest.h>

#include <filesystem>

#include "DialogueFiles.h"
#include "EditorFakes.h"
#include "FakeMainFormView.h"
#include "audio/uAcmEncoder.h"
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

// Pixels are three bytes each, row after row without padding. In a picture 388 wide, (194, 125)
// starts at byte (125 * 388 + 194) * 3 = 146082. Nothing checks the range, so the picture must not
// be empty.
TRgb Pixel(const TRgbImage& I, int X, int Y) {
    const size_t P = (static_cast<size_t>(Y) * static_cast<size_t>(I.Width) + static_cast<size_t>(X)) * 3;
    return {I.Pixels[P], I.Pixels[P + 1], I.Pixels[P + 2]};
}

// The colour in which the made-up head draws a given frame, so one pixel tells which frame is
// shown. Each palette channel is shifted up by two bits, so 63 becomes 252.
TRgb HeadColor(int Frame) {
    return {static_cast<uint8_t>(PaletteChannel(HeadIndex(Frame), 0) << 2),
            static_cast<uint8_t>(PaletteChannel(HeadIndex(Frame), 1) << 2),
            static_cast<uint8_t>(PaletteChannel(HeadIndex(Frame), 2) << 2)};
}

// Gives each test a line of nine segments with its recording, kept in a folder whose path names
// the head "tester". The game folder is only named here; a test that needs one writes it, in the
// layout it wants. View, clock and settings are fakes the test reads and steers while the logic
// runs.
class LipEditorHead : public ::testing::TestWithParam<TGameLayout> {
protected:
    // Must stay first: the paths below are built from it in the order of declaration.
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
        // Ten markers bound nine segments of 8820 positions, 0.2 seconds each, so the line ends at
        // 79380, which is 1.8 seconds.
        for (uint32_t I = 0; I <= 9; ++I) Markers.push_back(I * 8820);
        WriteBytes(Speech / "LINE.LIP", GameLipV2Bytes(Codes, Markers, "LINE"));
        TWavFields W;
        // Silence as long as the markers: 79380 bytes at 44100 bytes a second are 1.8 seconds.
        W.Data = TBytes(9 * 8820, 0);
        WriteBytes(Speech / "LINE.wav", WavBytes(W));
        Clock.HasOutput = false;  // as through a null sink: the clock runs silently
    }
    // The newest state the logic sent to the view. There is none before FormShow, and back() needs
    // at least one. Fetch it again after each action, as a later panel may move the list.
    const THeadPanel& Panel() const { return View.HeadPanels.back(); }
};

// Walks one session from an editor without a game to a finished export. The steps build on each
// other: the folder gives the choices, the LIP file's path gives the head, and only a head enables
// the export. It runs once for each game layout.
TEST_P(LipEditorHead, TheHeadFollowsTheMarkersWhilePlayingAndExports) {
    WriteGameFolder(Game, GetParam());
    TLipEditorLogic Logic(View, Clock, &Settings);
    Logic.FormShow();
    EXPECT_EQ(Panel().Text, HeadPreviewNoGameText);
    // The fake dialog takes its answer from this list, so it has to be filled before the command
    // runs.
    View.DialogAnswers = {Utf8Text(Game)};
    Logic.actGameFolderExecute();
    EXPECT_EQ(View.DialogRequests.back().Title, "Game Folder (with master.dat, or a mod's data folder)");
    EXPECT_EQ(Settings.Texts["EditorGameFolder"], Utf8Text(Game));
    EXPECT_EQ(View.Status(), "Game folder: " + Utf8Text(Game));
    EXPECT_EQ(Panel().Choices, (std::vector<std::string>{"0 reser", "1 tester"}));
    // The game folder alone lists the heads but settles on none, as no LIP file is open yet to
    // tell which one speaks.
    EXPECT_FALSE(Panel().HasHead);
    EXPECT_EQ(Panel().Text, "Choose a head: the LIP file is not in a sound\\speech\\<head>\\ folder");
    EXPECT_FALSE(View.Enabled[eaExportPreview]);

    // The LIP file in sound\speech\tester\ finds its head by itself.
    ASSERT_TRUE(Logic.OpenFiles("", Lip));
    ASSERT_TRUE(Panel().HasHead) << Panel().Text;
    EXPECT_EQ(Panel().Text, "Head 1 tester, neutral mood");
    // An empty choice means that the head was found from the path and not picked by the user.
    EXPECT_EQ(Panel().Chosen, "");
    EXPECT_EQ(Panel().Width, 388);
    EXPECT_EQ(Panel().Height, 200);
    EXPECT_TRUE(View.Enabled[eaExportPreview]);

    ASSERT_TRUE(Logic.OpenFiles(Wav, Lip) || Logic.Recording());
    // Drops the repaints made by opening the files, so the count after the loop stems from playing
    // alone.
    View.Repaints.clear();
    Logic.actPlayPauseExecute();
    ASSERT_TRUE(Logic.Playback().Playing());
    for (int Step = 0; Step < 36; ++Step) {
        // The times run from 0.01 to 1.76 seconds. The added 0.01 keeps them off the segment
        // boundaries, where rounding could pick either neighbour: step 4 is 0.21, clearly in
        // segment 1.
        Clock.Elapsed = Step * 0.05 + 0.01;
        Logic.PlaybackTick();
        const TRgbImage Image = Logic.HeadImageNow();
        ASSERT_EQ(Image.Width, 388);
        // The codes are listed in the order of their frames, so the segment playing and the frame
        // shown have the same number: 1.76 / 0.2 gives 8, the last one.
        EXPECT_EQ(Pixel(Image, 194, 125), HeadColor(static_cast<int>(Clock.Elapsed / 0.2))) << Clock.Elapsed;
    }
    EXPECT_GE(View.Repaints[epHead], 36);
    Clock.Elapsed = 1.8;
    Logic.PlaybackTick();
    // At 1.8 seconds the recording is over. The tick itself must stop the playback, and the head
    // goes back to frame 0.
    EXPECT_FALSE(Logic.Playback().Playing());
    EXPECT_EQ(Pixel(Logic.HeadImageNow(), 194, 125), HeadColor(0));

    // At the cursor, twice the size.
    Logic.SetHeadScale(2);
    EXPECT_EQ(Panel().Width, 776);
    EXPECT_EQ(Panel().Height, 400);
    // A click at 0.7 seconds falls in segment 3, which runs from 0.6 to 0.8. While nothing plays,
    // the head shows the cursor's place.
    Logic.RulerMouseDown(Logic.Viewport().TimeToX(0.7));
    const TRgbImage Big = Logic.HeadImageNow();
    ASSERT_EQ(Big.Width, 776);
    // The same spot of the head as before, with both coordinates doubled.
    EXPECT_EQ(Pixel(Big, 388, 250), HeadColor(3));

    const std::string Out = Utf8Text(Speech / "LINE frames");
    View.DialogAnswers = {Out};
    Logic.actExportPreviewExecute();
    EXPECT_EQ(View.DialogRequests.back().Title, "Export Preview Frames");
    EXPECT_EQ(View.DialogRequests.back().FileName, Out);
    ASSERT_TRUE(View.ErrorBoxes.empty()) << View.ErrorBoxes.front();
    // At 25 a second, 1.8 seconds make 45 frames; the export writes 47, so the pictures run
    // slightly past the sound.
    EXPECT_EQ(View.Status(), "Exported 47 preview frames to " + Out);
    // The paths go through fs::path, so the separators in the expected command are those of the
    // platform the test runs on.
    const std::string Command = "ffmpeg -framerate 25 -i \"" + Utf8Text(fs::path(Out) / "%05d.png") + "\" -i \"" +
                                Utf8Text(fs::path(Out) / "LINE.wav") + "\" -c:v libx264 -pix_fmt yuv420p -c:a aac \"" +
                                Utf8Text(fs::path(Out) / "LINE.mp4") + "\"";
    ASSERT_EQ(View.MessageBoxes.size(), 1u);
    EXPECT_EQ(View.MessageBoxes[0], "Wrote 47 frames (25 a second) and LINE.wav to " + Out +
                                        ".\r\n\r\nA video of them with ffmpeg:\r\n" + Command);
    // Numbering starts at 00000, so 47 frames end at 00046 and a file 00047 would be one too many.
    EXPECT_TRUE(fs::exists(fs::path(Out) / "00046.png"));
    EXPECT_FALSE(fs::exists(fs::path(Out) / "00047.png"));
    // The 44-byte header and the 79380 bytes of sound: the recording is written whole, neither cut
    // nor stretched to the number of frames.
    EXPECT_EQ(ReadBytes(fs::path(Out) / "LINE.wav").size(), 44u + 9 * 8820);
}

INSTANTIATE_TEST_SUITE_P(EachGame, LipEditorHead,
                         ::testing::Values(TGameLayout::Fallout1Archives, TGameLayout::Fallout2Archives,
                                           TGameLayout::LooseData));

// Separate from the class above so that plain tests can share its set-up without running once per
// layout. They have no parameter, so GetParam must not be called in them; a test that needs a game
// names the layout itself.
class LipEditorHeadChoices : public LipEditorHead {};

TEST_F(LipEditorHeadChoices, ARememberedFolderTheChoicesAndTheProblems) {
    // Five frames only: the codes needing frames 5 to 8 make the head vanish in the game.
    WriteGameFolder(Game, TGameLayout::Fallout2Archives, SyntheticHeadFiles(5));
    // Stored before the logic is made, as an earlier session would have left it. FormShow then
    // lists the heads without asking for a folder.
    Settings.Texts["EditorGameFolder"] = Utf8Text(Game);
    TLipEditorLogic Logic(View, Clock, &Settings);
    Logic.FormShow();
    EXPECT_EQ(Panel().Choices, (std::vector<std::string>{"0 reser", "1 tester"}));

    // The same file outside any sound\speech folder, so its path no longer tells the head and the
    // user has to choose.
    const std::string Elsewhere = Utf8Text(Dir.Path() / "LINE.LIP");
    fs::copy_file(Speech / "LINE.LIP", Elsewhere);
    ASSERT_TRUE(Logic.OpenFiles("", Elsewhere));
    EXPECT_FALSE(Panel().HasHead);
    EXPECT_TRUE(Logic.HeadImageNow().Pixels.empty());
    Logic.SetHead("1 tester");
    // The mood is part of the art's file name, so the problems expected below name the file for
    // this mood and not the neutral one.
    Logic.SetHeadMood(THeadMood::hmBad);
    ASSERT_TRUE(Panel().HasHead);
    EXPECT_EQ(Panel().Chosen, "1 tester");
    EXPECT_EQ(Panel().Mood, THeadMood::hmBad);
    const std::string Art = "art\\heads\\testerbp.frm";
    std::string Expected = "Head 1 tester, bad mood\r\nIn the game:";
    // Pairs of code and the frame it needs. As the fixture lists its codes in frame order, the
    // second number is also the index of the phoneme where the code first occurs, and the text
    // below uses it for both.
    const int Frames[][2] = {{25, 5}, {17, 6}, {8, 7}, {9, 8}};
    for (int I = 0; I < 4; ++I)
        Expected += "\r\n- code " + std::to_string(Frames[I][0]) + " needs frame " + std::to_string(Frames[I][1]) +
                    ", but " + Art +
                    " has 5 frames: the head vanishes in the game while it is shown (first at phoneme " +
                    std::to_string(Frames[I][1]) + ")";
    EXPECT_EQ(Panel().Text, Expected);

    // An edit that removes the last of them updates the list.
    Logic.SelectSegment(7);
    // Segment 7 holds code 8 and no other segment does, so its line goes at once, without saving.
    // Code 17 is still in segment 6 and keeps its line.
    Logic.SetSelectedSegmentCode(0);
    EXPECT_EQ(Panel().Text.find("code 8 needs"), std::string::npos);
    EXPECT_NE(Panel().Text.find("code 17 needs"), std::string::npos);

    Logic.SetHead("nobody");
    // An unknown name is answered with a message and takes the former head away, so the export is
    // off again.
    EXPECT_EQ(Panel().Text, "No head \"nobody\" in art\\heads\\heads.lst");
    EXPECT_FALSE(View.Enabled[eaExportPreview]);
}

TEST_F(LipEditorHeadChoices, WithoutAGameTheMouthStaysAndTheFolderCanBeCleared) {
    TLipEditorLogic Logic(View, Clock, &Settings);
    Logic.FormShow();
    ASSERT_TRUE(Logic.OpenFiles(Wav, Lip));
    EXPECT_FALSE(Panel().HasHead);
    EXPECT_EQ(Panel().Text, HeadPreviewNoGameText);
    // No head means an empty picture, not a blank one of full size. Pixel must not be called on
    // it.
    EXPECT_TRUE(Logic.HeadImageNow().Pixels.empty());
    EXPECT_FALSE(Logic.PaintMouth().empty());
    EXPECT_FALSE(View.Enabled[eaExportPreview]);
    // Asked anyway (the key): it says why, and nothing is written.
    Logic.actExportPreviewExecute();
    // The command checks for itself and doesn't rely on the disabled menu entry. It stops before
    // the folder dialog, so no request is recorded.
    EXPECT_EQ(View.Status(), HeadPreviewNoGameText);
    EXPECT_TRUE(View.DialogRequests.empty());

    const std::string Missing = Utf8Text(Dir.Path() / "none");
    Logic.SetGameFolder(Missing);
    EXPECT_EQ(Panel().Text, "Game folder not found: " + Missing);
    // The folder is remembered even though it is not there, so the setting follows what was asked
    // for and the panel tells what is wrong.
    EXPECT_EQ(Settings.Texts["EditorGameFolder"], Missing);
    // A cancelled dialog leaves it.
    Logic.actGameFolderExecute();
    // No answer is waiting, so the fake dialog counts as cancelled. It was opened at the folder
    // now set, and that folder stays.
    EXPECT_EQ(View.DialogRequests.back().FileName, Missing);
    EXPECT_EQ(Settings.Texts["EditorGameFolder"], Missing);
    // An empty name is the way to clear the folder, with a status text of its own and not the "not
    // found" message.
    Logic.SetGameFolder("");
    EXPECT_EQ(Panel().Text, HeadPreviewNoGameText);
    EXPECT_EQ(View.Status(), "No game folder: the schematic mouth shows.");
    EXPECT_EQ(Settings.Texts["EditorGameFolder"], "");
}

TEST_F(LipEditorHeadChoices, TheProblemsNameALipWhoseSoundIsNotTheAcmBesideIt) {
    WriteGameFolder(Game, TGameLayout::Fallout2Archives);
    Settings.Texts["EditorGameFolder"] = Utf8Text(Game);
    // 39690 silent samples, 1.8 seconds at 22050 Hz, so the ACM files are as long as the markers.
    const TBytes Acm = TAcmEncoder().Encode(std::vector<int16_t>(9 * 4410, 0)).Bytes;
    std::vector<uint32_t> Markers;
    for (uint32_t I = 0; I <= 9; ++I) Markers.push_back(I * 8820);
    const struct {
        const char* Label;
        const char* Field;  // the LIP file's ACM name
        // The files put into the folder next to LINE.LIP. Their spelling matters: the message
        // repeats it as it stands on disk, while the comparison ignores case.
        std::vector<std::string> Beside;
        const char* Opened;  // the recording opened with it; empty: the one beside it
        // An empty text means that no problem may be shown.
        const char* Problem;
    } Cases[] = {
        {"its own ACM, the name in another case", "Line", {"line.acm"}, "", ""},
        {"another sound than the ACM beside it",
         "OTHER",
         {"LINE.ACM"},
         "",
         "the LIP file names the sound OTHER.ACM, but the ACM file beside it is LINE.ACM"},
        {"the recording is a WAV file, the ACM beside it counts",
         "OTHER",
         {"LINE.wav", "Line.acm"},
         "",
         "the LIP file names the sound OTHER.ACM, but the ACM file beside it is Line.ACM"},
        {"the recording opened is an ACM file of another name beside it",
         "LINE",
         {"TAKE2.ACM"},
         "TAKE2.ACM",
         "the LIP file names the sound LINE.ACM, but the ACM file beside it is TAKE2.ACM"},
        {"no ACM file beside it: nothing to compare", "OTHER", {"LINE.wav"}, "", ""},
    };
    int N = 0;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Label);
        // Each case gets a folder of its own, so no sound of an earlier case lies beside its LIP
        // file. The path still ends in sound\speech\tester, which finds the head.
        const fs::path Folder = Dir.Path() / ("case" + std::to_string(++N)) / "sound" / "speech" / "tester";
        fs::create_directories(Folder);
        WriteBytes(Folder / "LINE.LIP", GameLipV2Bytes(Codes, Markers, C.Field));
        for (const std::string& Name : C.Beside) {
            TWavFields W;
            W.Data = TBytes(9 * 8820, 0);
            WriteBytes(Folder / Name, Name.ends_with(".wav") ? WavBytes(W) : Acm);
        }
        // A new view and a new logic for each case, so the last panel cannot come from the case
        // before. The settings are shared and bring the game folder along.
        TFakeLipEditorView CaseView;
        TLipEditorLogic Logic(CaseView, Clock, &Settings);
        Logic.FormShow();
        // Tests the first character: an empty text opens the LIP file without naming a recording.
        const std::string Opened = *C.Opened ? Utf8Text(Folder / C.Opened) : std::string();
        ASSERT_TRUE(Logic.OpenFiles(Opened, Utf8Text(Folder / "LINE.LIP")));
        const std::string Problem = C.Problem;
        const std::string Shown =
            "Head 1 tester, neutral mood" + (Problem.empty() ? "" : "\r\nIn the game:\r\n- " + Problem);
        EXPECT_EQ(CaseView.HeadPanels.back().Text, Shown);
        if (Problem.empty()) continue;
        // Saved after an edit, the file names the sound of its own name.
        Logic.SelectSegment(1);
        Logic.SetSelectedSegmentCode(3);
        // An edit doesn't touch the name in the file, so the problem stays until the file is
        // saved.
        EXPECT_EQ(CaseView.HeadPanels.back().Text, Shown);
        ASSERT_TRUE(Logic.actSaveExecute()) << CaseView.Status();
        // Saving LINE.LIP writes the name LINE. That settles the cases where the ACM is LINE in
        // some spelling; beside TAKE2.ACM the names still differ, so the same text remains.
        EXPECT_EQ(CaseView.HeadPanels.back().Text,
                  std::string(C.Opened) == "TAKE2.ACM" ? Shown : std::string("Head 1 tester, neutral mood"));
    }
}

TEST_F(LipEditorHeadChoices, ALineOfTheDialogueShowsTheDialoguesHead) {
    WriteGameFolder(Game, TGameLayout::LooseData);
    Settings.Texts["EditorGameFolder"] = Utf8Text(Game);
    const fs::path Work = Dir.Path() / "work";
    fs::create_directories(Work);
    const TBytes LipBytes = ReadBytes(Speech / "LINE.LIP");
    // The two files have the same bytes and differ in name alone, so the name decides whether a
    // LIP file is a line of the dialogue.
    for (const char* Name : {"GEN_1.LIP", "OTHER.LIP"}) WriteBytes(Work / Name, LipBytes);
    const std::string Dialogue = quorvane::testing::EnglishDialogue();
    const std::string Msg = Utf8Text(Work / "test.msg");
    WriteBytes(Work / "test.msg", TBytes(Dialogue.begin(), Dialogue.end()));
    const std::string Another = Utf8Text(Work / "another.msg");
    // The same text under another name: below, it shows that the head belongs to the file chosen
    // and not to its content.
    WriteBytes(Work / "another.msg", TBytes(Dialogue.begin(), Dialogue.end()));
    const std::string NoHead = "Choose a head: the LIP file is not in a sound\\speech\\<head>\\ folder";

    TLipEditorLogic Logic(View, Clock, &Settings);
    Logic.FormShow();
    ASSERT_TRUE(Logic.OpenFiles("", Utf8Text(Work / "GEN_1.LIP")));
    EXPECT_EQ(Panel().Text, NoHead);
    // The head the import was given (spelled as the user typed it) comes with the dialogue: GEN_1.LIP is {106}.
    ASSERT_TRUE(Logic.UseDialogueFile(Msg, lgEnglish, "TESTER"));
    // "TESTER" finds the entry "tester", so the list of heads is searched without regard to case,
    // and the panel shows the list's spelling.
    ASSERT_TRUE(Panel().HasHead) << Panel().Text;
    EXPECT_EQ(Panel().Text, "Head 1 tester, neutral mood");
    EXPECT_EQ(Panel().Chosen, "");
    EXPECT_EQ(Pixel(Logic.HeadImageNow(), 194, 125), HeadColor(0));
    // Not a line of it: no head.
    ASSERT_TRUE(Logic.OpenFiles("", Utf8Text(Work / "OTHER.LIP")));
    EXPECT_FALSE(Panel().HasHead);
    EXPECT_EQ(Panel().Text, NoHead);
    ASSERT_TRUE(Logic.OpenFiles("", Utf8Text(Work / "GEN_1.LIP")));
    EXPECT_TRUE(Panel().HasHead);
    // The same file chosen in the editor keeps its head; another one has none known.
    View.DialogAnswers = {Msg};
    Logic.actDialogueFileExecute();
    // The head is kept as it was typed. Choosing the same dialogue file again must not clear it,
    // since this dialog asks for no head.
    EXPECT_EQ(Logic.DialogueHead(), "TESTER");
    EXPECT_TRUE(Panel().HasHead);
    View.DialogAnswers = {Another};
    Logic.actDialogueFileExecute();
    // Another path drops the head, although the text inside is the same; keeping it could show the
    // wrong speaker.
    EXPECT_EQ(Logic.DialogueHead(), "");
    EXPECT_EQ(Panel().Text, NoHead);
    EXPECT_TRUE(Logic.HeadImageNow().Pixels.empty());
    // A head heads.lst does not list is named.
    ASSERT_TRUE(Logic.UseDialogueFile(Msg, lgEnglish, "nobody"));
    EXPECT_EQ(Panel().Text, "No head \"nobody\" in art\\heads\\heads.lst");
    // Where the game looks decides first: a line kept in sound\speech\tester\ shows tester.
    fs::copy_file(Work / "GEN_1.LIP", Speech / "GEN_1.LIP");
    ASSERT_TRUE(Logic.OpenFiles("", Utf8Text(Speech / "GEN_1.LIP")));
    // The dialogue's head is still "nobody" here, so this text can only come from the folder of
    // the LIP file.
    EXPECT_EQ(Panel().Text, "Head 1 tester, neutral mood");
}

TEST_F(LipEditorHeadChoices, IgnoringTheXOffsetsCentresEveryFrameOnScreenAndInTheExport) {
    // Every frame moves the head 20 pixels on: at frame 3 it has moved 80 (its four drawings so far).
    WriteGameFolder(Game, TGameLayout::Fallout2Archives, SyntheticHeadFiles(9, 20));
    Settings.Texts["EditorGameFolder"] = Utf8Text(Game);
    TLipEditorLogic Logic(View, Clock, &Settings);
    Logic.FormShow();
    ASSERT_TRUE(Logic.OpenFiles(Wav, Lip));
    // 0.72 seconds lies in segment 3, from 0.6 to 0.8, and is also just where an exported frame
    // falls: 18 / 25. That lets the screen and the export be compared below.
    Logic.RulerMouseDown(Logic.Viewport().TimeToX(0.72));
    EXPECT_FALSE(Panel().IgnoreOffsets);
    const TRgbImage Drifted = Logic.HeadImageNow();
    // Centred the head spans 134 to 253; moved on, 214 to 333 (borders transparent).
    EXPECT_EQ(Pixel(Drifted, 194, 125), TRgb{});
    // The head now begins at 214, so x = 194 shows the empty background and x = 300 the head.
    // After centring the two change places, as 300 lies behind 253.
    EXPECT_EQ(Pixel(Drifted, 300, 125), HeadColor(3));

    // A copy of the count: the switch alone must cause a repaint, with no other action in between.
    const int Repaints = View.Repaints[epHead];
    Logic.SetHeadIgnoreOffsets(true);
    EXPECT_TRUE(Panel().IgnoreOffsets);
    EXPECT_GT(View.Repaints[epHead], Repaints);
    const TRgbImage Centred = Logic.HeadImageNow();
    EXPECT_EQ(Pixel(Centred, 194, 125), HeadColor(3));
    EXPECT_EQ(Pixel(Centred, 300, 125), TRgb{});

    // Frame 18 of the export is 0.72 s: the picture on screen.
    const std::string Out = Utf8Text(Dir.Path() / "centred");
    View.DialogAnswers = {Out};
    Logic.actExportPreviewExecute();
    ASSERT_TRUE(View.ErrorBoxes.empty()) << View.ErrorBoxes.front();
    // The export must leave out the offsets as the screen does. Comparing whole PNG files catches
    // a difference in any pixel or in the size.
    EXPECT_EQ(ReadBytes(fs::path(Out) / "00018.png"), PngBytes(Centred));
    Logic.SetHeadIgnoreOffsets(false);
    EXPECT_FALSE(Panel().IgnoreOffsets);
    const std::string Drifting = Utf8Text(Dir.Path() / "drifting");
    View.DialogAnswers = {Drifting};
    Logic.actExportPreviewExecute();
    // The setting is taken anew for each export. With the offsets back on, the same frame matches
    // the picture kept from before.
    EXPECT_EQ(ReadBytes(fs::path(Drifting) / "00018.png"), PngBytes(Drifted));
}

TEST_F(LipEditorHeadChoices, TheExportRunsOnAWorkerWhileTheWindowGoesOn) {
    WriteGameFolder(Game, TGameLayout::Fallout2Archives);
    Settings.Texts["EditorGameFolder"] = Utf8Text(Game);
    TLipEditorLogic Logic(View, Clock, &Settings);
    Logic.FormShow();
    ASSERT_TRUE(Logic.OpenFiles(Wav, Lip));
    const std::string Out = Utf8Text(Dir.Path() / "frames");
    EXPECT_FALSE(View.Enabled[eaStopExport]);

    // Meanwhile the user changes the mood, points at no game and asks for another export: the export goes on
    // with the head it started with, and the second one is not begun.
    std::vector<std::string> Seen;
    // The view calls this while the export is waiting, so it stands for what a user does
    // meanwhile. The command returns only when the export has ended, so the checks after it see
    // the final state.
    View.WhilePending = [&] {
        // Acts on the first call only. How often the view is called depends on the worker's speed,
        // and a repeat would add further texts to Seen.
        if (View.PendingEventCalls > 1) return;
        Seen.push_back(View.Status());
        EXPECT_TRUE(Logic.Exporting());
        EXPECT_TRUE(View.Enabled[eaStopExport]);
        EXPECT_FALSE(View.Enabled[eaExportPreview]);
        Logic.SetHeadMood(THeadMood::hmBad);
        Logic.SetGameFolder("");
        const size_t Asked = View.DialogRequests.size();
        Logic.actExportPreviewExecute();
        // Asking for a folder would already be the start of a second export, so the number of
        // dialogs must not grow.
        EXPECT_EQ(View.DialogRequests.size(), Asked);
    };
    View.DialogAnswers = {Out};
    Logic.actExportPreviewExecute();
    EXPECT_GE(View.PendingEventCalls, 1);
    EXPECT_EQ(Seen, std::vector<std::string>{"Exporting preview frames: 0 of 47 written to " + Out +
                                             " (File > Stop Export stops it)"});
    ASSERT_TRUE(View.ErrorBoxes.empty()) << View.ErrorBoxes.front();
    // All 47 frames are written although the game folder was cleared on the way, so the worker
    // cannot depend on the panel's present head.
    EXPECT_EQ(View.Status(), "Exported 47 preview frames to " + Out);
    EXPECT_EQ(View.MessageBoxes.size(), 1u);
    EXPECT_FALSE(Logic.Exporting());
    EXPECT_FALSE(View.Enabled[eaStopExport]);
    EXPECT_TRUE(fs::exists(fs::path(Out) / "00046.png"));
    EXPECT_EQ(ReadBytes(fs::path(Out) / "LINE.wav").size(), 44u + 9 * 8820);
}

TEST_F(LipEditorHeadChoices, TheExportStopsWhenAskedOrWhenTheWindowCloses) {
    WriteGameFolder(Game, TGameLayout::Fallout2Archives);
    Settings.Texts["EditorGameFolder"] = Utf8Text(Game);
    TLipEditorLogic Logic(View, Clock, &Settings);
    Logic.FormShow();
    ASSERT_TRUE(Logic.OpenFiles(Wav, Lip));

    // Stopped as soon as it shows: no frame and no sound.
    const std::string Out = Utf8Text(Dir.Path() / "stopped");
    // The stop is asked for on each call, so repeating it during one export must change nothing.
    // The text is checked on the first call only, before later ones can replace it.
    View.WhilePending = [&] {
        Logic.actStopExportExecute();
        if (View.PendingEventCalls == 1) {
            EXPECT_EQ(View.Status(), "Stopping the export after the frame being written...");
        }
    };
    View.DialogAnswers = {Out};
    Logic.actExportPreviewExecute();
    // A stopped export reports how far it came in the status line alone, with no error and no
    // closing message. The sound is left out too, as the missing file below confirms.
    EXPECT_EQ(View.Status(), "Export stopped: 0 of 47 preview frames written to " + Out + ", no sound");
    EXPECT_TRUE(View.ErrorBoxes.empty());
    EXPECT_TRUE(View.MessageBoxes.empty());
    EXPECT_FALSE(fs::exists(fs::path(Out) / "00000.png"));
    EXPECT_FALSE(fs::exists(fs::path(Out) / "LINE.wav"));
    EXPECT_FALSE(Logic.Exporting());
    // Outside an export the command does nothing.
    const size_t Statuses = View.StatusHistory.size();
    Logic.actStopExportExecute();
    EXPECT_EQ(View.StatusHistory.size(), Statuses);

    // Closing the window stops it; the window closes once it has stopped, asking about unsaved edits first.
    Logic.SelectSegment(1);
    Logic.SetSelectedSegmentCode(3);
    View.WhilePending = [&] {
        if (View.PendingEventCalls == 1) {
            // Closing is refused while the worker runs, but the wish is remembered: the window
            // closes by itself further down.
            EXPECT_FALSE(Logic.CloseQuery());
        }
    };
    // The count still holds the calls of the first export. Without the reset the callback would
    // not see a first call and would never ask to close.
    View.PendingEventCalls = 0;
    View.UnsavedAnswers = {uaDiscard};
    View.DialogAnswers = {Utf8Text(Dir.Path() / "closing")};
    Logic.actExportPreviewExecute();
    // The last entry is the result of the stopped export, so the notice about closing is the one
    // before it.
    EXPECT_EQ(View.StatusHistory[View.StatusHistory.size() - 2], "The window closes once the export has stopped.");
    // The question about unsaved edits comes once, not once for the request and again for the
    // closing itself. Its answer, discard, lets the window go.
    EXPECT_EQ(View.Questions.size(), 1u);
    EXPECT_TRUE(View.Closed);
    EXPECT_TRUE(View.MessageBoxes.empty());

    // A folder that cannot be made is an error, and the window is free again.
    View.WhilePending = nullptr;
    View.Closed = false;
    // An ordinary file stands where the folder should go, so making the folder fails on each
    // platform.
    const std::string Blocked = Dir.Write("blocked", {'x'});
    View.DialogAnswers = {Blocked};
    Logic.actExportPreviewExecute();
    ASSERT_EQ(View.ErrorBoxes.size(), 1u);
    EXPECT_EQ(View.ErrorBoxes[0], "Error exporting the preview frames: Cannot create the folder " + Blocked);
    EXPECT_FALSE(Logic.Exporting());
    // The failure has to leave the exporting state as well, or the command would stay disabled
    // until the editor is opened again.
    EXPECT_TRUE(View.Enabled[eaExportPreview]);
}

}  // namespace
}  // namespace quorvane::test
