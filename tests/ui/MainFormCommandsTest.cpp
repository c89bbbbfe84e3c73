// Validate, Compare and the two exports: preconditions, dialogs, results.

#include <filesystem>

#include "MainFormFixture.h"
#include "base/StringUtils.h"
#include "base/Version.h"
#include "support/Throws.h"

namespace quorvane::testing {
namespace {

// The THandler alias lets a test keep commands in a table and call them through a pointer on
// Form.get(), so one loop can put several commands through the same checks.
class MainFormCommands : public MainFormFixture {
protected:
    using THandler = void (TMainFormLogic::*)();
};

TEST_F(MainFormCommands, EveryCommandNeedsAnExistingFile) {
    // A folder whose name ends in .lip exists as a path but is no file, so a check for mere
    // existence would let it through.
    std::filesystem::create_directories(Dir.Path("folder.lip"));
    const THandler Handlers[] = {&TMainFormLogic::actValidateExecute, &TMainFormLogic::actCompareExecute,
                                 &TMainFormLogic::actExportJSONExecute, &TMainFormLogic::actExportDebugExecute};
    // The three outputs are an empty field, a path where nothing exists and the folder made above.
    // With four handlers that makes twelve runs.
    for (const std::string& Output : {std::string(), Dir.Path("missing.lip"), Dir.Path("folder.lip")}) {
        View.Output = Output;
        for (THandler Handler : Handlers) {
            // The fake view collects its boxes, so they are emptied before each call; the
            // comparison below then demands exactly one box from this handler.
            View.ErrorBoxes.clear();
            (Form.get()->*Handler)();
            EXPECT_EQ(View.ErrorBoxes, std::vector<std::string>{"Please generate or load a LIP file first"});
            // The status line repeats the text of the box behind the prefix "Error: ".
            EXPECT_EQ(View.Status(), "Error: Please generate or load a LIP file first");
        }
    }
    // Neither list is cleared in the loops, so these two checks cover all twelve runs: the
    // commands refuse before they open a file dialog or show a report.
    EXPECT_TRUE(View.DialogCalls.empty());
    EXPECT_TRUE(View.MessageBoxes.empty());
}

TEST_F(MainFormCommands, ValidFileForTheGamePassesQuietly) {
    // Validate takes its path from View.Output, so filling that field is enough and the file need
    // not be loaded into the window first.
    View.Output = Dir.Write("mcs6a.lip", RealGameLip());
    Form->actValidateExecute();
    EXPECT_EQ(View.Status(), "LIP file validation: PASSED");
    EXPECT_TRUE(View.ErrorBoxes.empty());
    // For a V2 file a message box would list what the game check found, so an empty list means
    // that the check had nothing to say.
    EXPECT_TRUE(View.MessageBoxes.empty());
}

TEST_F(MainFormCommands, ValidV1FilePassesWithoutAGameCheck) {
    // The file holds a single V1 frame. Validation passes and, unlike for the V2 file in the next
    // test, no list of game problems follows.
    View.Output = Dir.Write("old.lip", LipV1Bytes({.Frames = {{0, 1, 0}}}));
    Form->actValidateExecute();
    EXPECT_EQ(View.Status(), "LIP file validation: PASSED");
    EXPECT_TRUE(View.MessageBoxes.empty());
}

// PASSED stays, and a message box lists what the game would stumble over.
TEST_F(MainFormCommands, ValidV2FileWithGameProblemsListsThem) {
    const std::string Lip = Dir.Write("legacy.lip", LipV2LittleEndianBytes());
    View.Output = Lip;
    Form->actValidateExecute();
    EXPECT_EQ(View.Status(), "LIP file validation: PASSED");
    EXPECT_TRUE(View.ErrorBoxes.empty());
    // The expected lines come from the engine's own check of the same file. The test thus fixes
    // how the window presents the problems, not how the engine words them.
    const std::vector<std::string> Problems = Form->Generator().CheckLipFileForGame(ReadLipFile(Lip));
    // Without this guard a sample file with no problems would leave just the heading to compare,
    // and the test would no longer show that problems are listed.
    ASSERT_FALSE(Problems.empty());
    std::vector<std::string> Lines{"The game may not play this LIP file as intended:"};
    Lines.insert(Lines.end(), Problems.begin(), Problems.end());
    // Heading and problems share one box, a line for each, instead of a box for each problem.
    EXPECT_EQ(View.MessageBoxes, std::vector<std::string>{JoinLines(Lines)});
}

TEST_F(MainFormCommands, InvalidFileFailsThroughTheErrorReport) {
    // A V2 file, a V1 file and four bytes of plain text end in the same box and status, so the
    // command reports that validation failed without telling why.
    for (const TBytes& Bytes : {LipV2Bytes({.Name = "MCS6A", .Phonemes = {50}, .Markers = {{1, 0}, {1, 100}}}),
                                LipV1Bytes({.FPS = 25}), TBytes{'J', 'U', 'N', 'K'}}) {
        View.ErrorBoxes.clear();
        View.Output = Dir.Write("bad.lip", Bytes);
        Form->actValidateExecute();
        EXPECT_EQ(View.ErrorBoxes, std::vector<std::string>{"LIP file validation: FAILED"});
        EXPECT_EQ(View.Status(), "Error: LIP file validation: FAILED");
        // The message boxes are not cleared between rounds, so no round may have listed game
        // problems for a file that failed.
        EXPECT_TRUE(View.MessageBoxes.empty());
    }
}

// A damaged file of a known format is not caught by the command.
TEST_F(MainFormCommands, DamagedFileEscapesToDefaultHandling) {
    // The wrong magic makes reading throw, which is a different path from the FAILED report of the
    // test above. The message shows 0x1234 as eight hex digits, 00001234.
    View.Output = Dir.Write("bad.lip",
                            LipV2Bytes({.Magic = 0x1234, .Name = "X", .Phonemes = {0}, .Markers = {{1, 0}, {1, 100}}}));
    View.SetStatus("before");
    EXPECT_THAT([&] { Form->actValidateExecute(); }, test::ThrowsExactly<Exception>("Invalid LIP magic: $00001234"));
    // The exception leaves before the command has set a status, neither PASSED nor FAILED, so the
    // old text must still stand.
    EXPECT_EQ(View.Status(), "before");
}

TEST_F(MainFormCommands, CompareShowsTheEngineReport) {
    const std::string Mine = Dir.Write("a.lip", RealGameLip());
    // The second file lies in a subfolder and holds no frames. The report names both files without
    // their folders.
    const std::string Other = Dir.Write("sub/b.lip", LipV1Bytes({}));
    View.Output = Mine;
    // The fake view hands out this path when Compare opens its dialog; the first file is the one
    // in View.Output.
    View.DialogAnswers = {Other};
    Form->actCompareExecute();
    // This must be an ASSERT, because the lines below index the first dialog call.
    ASSERT_EQ(View.DialogCalls.size(), 1u);
    EXPECT_FALSE(View.DialogCalls[0].Save);
    EXPECT_EQ(View.DialogCalls[0].Request.Filter, "LIP files (*.lip)|*.lip|All files (*.*)|*.*");
    EXPECT_EQ(View.DialogCalls[0].Request.Title, "Select LIP file to compare");
    // The report counts frames from 1. With 5 frames against 0 the files part at the very first
    // one, so it names frame 1, which just one of them has.
    EXPECT_EQ(View.MessageBoxes, std::vector<std::string>{"Comparing a.lip (V2) and b.lip (V1)\r\nWarning: File "
                                                          "formats differ.\r\nContents differ: 5 frames against "
                                                          "0.\r\nFirst difference: frame 1, which only one file "
                                                          "has.\r\n"});
}

// Cancelling any dialog changes nothing, the status line included.
TEST_F(MainFormCommands, CancelledDialogsChangeNothing) {
    View.Output = Dir.Write("voice.lip", RealGameLip());
    View.SetStatus("before");
    // Each nullopt is one cancelled dialog, one for each of the three commands below.
    View.DialogAnswers = {std::nullopt, std::nullopt, std::nullopt};
    Form->actCompareExecute();
    Form->actExportJSONExecute();
    Form->actExportDebugExecute();
    EXPECT_EQ(View.DialogCalls.size(), 3u);
    EXPECT_EQ(View.Status(), "before");
    EXPECT_TRUE(View.MessageBoxes.empty());
    // The folder holds voice.lip and nothing else. An export that created its file before asking
    // would raise the count above 1.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path("")), {}), 1);
}

TEST_F(MainFormCommands, ExportsWriteTheReportsWhereTheUserChooses) {
    const std::string Lip = Dir.Write("voice.lip", RealGameLip());
    View.Output = Lip;
    // One row for each export: the handler, the dialog's filter, the proposed name, the start of
    // the status text, and which engine report the file must hold.
    const struct {
        THandler Handler;
        const char* Filter;
        const char* Proposed;
        const char* Status;
        bool Json;
    } Cases[] = {
        {&TMainFormLogic::actExportJSONExecute, "JSON files (*.json)|*.json|All files (*.*)|*.*", "voice.json",
         "JSON exported to: ", true},
        {&TMainFormLogic::actExportDebugExecute, "Text files (*.txt)|*.txt|All files (*.*)|*.*", "voice.debug.txt",
         "Debug info saved to: ", false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Proposed);
        // The target starts with 5000 bytes of x. If old content outlived the write, even as a
        // tail behind a shorter report, the comparison below would fail.
        const std::string Target = Dir.Write(std::string("out/") + C.Proposed, TBytes(5000, 'x'));  // replaced
        // Cleared for each row, so that index 0 is the dialog of this export.
        View.DialogCalls.clear();
        View.DialogAnswers = {Target};
        (Form.get()->*C.Handler)();
        ASSERT_EQ(View.DialogCalls.size(), 1u);
        EXPECT_TRUE(View.DialogCalls[0].Save);
        EXPECT_EQ(View.DialogCalls[0].Request.Filter, C.Filter);
        // Beside the LIP file, so the dialog opens in its folder.
        EXPECT_EQ(View.DialogCalls[0].Request.FileName, Dir.Path(C.Proposed));
        EXPECT_EQ(View.DialogCalls[0].Request.Title, "");
        const std::string Report =
            C.Json ? Form->Generator().ExportToJSON(Lip) : Form->Generator().ExportDebugInfo(Lip);
        // Splitting and joining again gives the report the line ends that the window writes, so
        // the comparison does not depend on those the engine used.
        EXPECT_EQ(TTempFolder::Read(Target), JoinLines(SplitLines(Report)));
        EXPECT_EQ(View.Status(), C.Status + Target);
    }
}

TEST_F(MainFormCommands, ExportToAnUnwritablePlaceEscapesAndKeepsTheStatus) {
    View.Output = Dir.Write("voice.lip", RealGameLip());
    View.SetStatus("before");
    // The folders of this path do not exist, and the export does not create them, so opening the
    // file for writing fails.
    View.DialogAnswers = {Dir.Path("no/such/folder/voice.json")};
    // Just the start of the message is fixed, up to the full stop behind the path; what follows it
    // is left open.
    EXPECT_THAT([&] { Form->actExportJSONExecute(); },
                ::testing::ThrowsMessage<Exception>(
                    ::testing::StartsWith("Cannot create file \"" + Dir.Path("no/such/folder/voice.json") + "\". ")));
    // The status line is set after a successful write, so a failed export must leave the old text.
    EXPECT_EQ(View.Status(), "before");
}

// Validate and the exports read the file on disk, not the edited timeline.
TEST_F(MainFormCommands, EditsOnTheTimelineDoNotReachTheFile) {
    const std::string Lip = Dir.Write("voice.lip", RealGameLip());
    Form->LoadLipFile(Lip);
    // A press on the timeline changes the mouth state of a frame in memory; here it hits frame 0.
    Form->pbLipSyncMouseDown(1, 100);
    // If the click had changed nothing, the checks below would prove nothing, so the test stops
    // here in that case.
    ASSERT_EQ(Form->LipFrames()[0].MouthState, msSmallOpen);
    const TBytes Original = RealGameLip();
    // The file must still equal the original byte for byte. The bytes are turned into a string
    // because Read returns one.
    EXPECT_EQ(TTempFolder::Read(Lip), std::string(Original.begin(), Original.end()));
    Form->actValidateExecute();
    EXPECT_EQ(View.Status(), "LIP file validation: PASSED");
    EXPECT_EQ(View.LipInfo.FrameCount, "5 phonemes");
}

// Help > About: the version, the shortcuts and the first README that exists.
TEST_F(MainFormCommands, AboutNamesTheVersionTheShortcutsAndTheReadme) {
    // This is the one README that exists in the test; the other paths in the table are never
    // created.
    const std::string Readme = Dir.Write("README.md", {'#'});
    const std::string Head =
        "Quorvane\r\nVersion " + std::string(QuorvaneVersion) +
        "\r\n\r\nMakes LIP files, the lip sync of the talking heads of Fallout 1 and 2, from "
        "voice recordings.\r\n\r\nKeyboard:\r\nCtrl+N\tNew\r\nCtrl+O\tLoad WAV...\r\nCtrl+L\tLoad LIP...\r\n"
        "Ctrl+G\tGenerate\r\nCtrl+Q\tQuit\r\nF1\tAbout\r\nCtrl+E\tLip Editor...\r\n\r\nThe README tells how to use the "
        "window and the "
        "command line:\r\n";
    // The rows cover a missing file before the existing one, the existing one first, a missing one
    // alone and an empty list. The last two fall back to a general hint instead of a path.
    const struct {
        std::vector<std::string> Candidates;
        std::string Shown;
    } Cases[] = {
        {{Dir.Path("bin/README.md"), Readme}, Readme},
        {{Readme, Dir.Path("other/README.md")}, Readme},
        {{Dir.Path("bin/README.md")}, "README.md in the Quorvane source folder"},
        {{}, "README.md in the Quorvane source folder"},
    };
    for (const auto& C : Cases) {
        View.MessageBoxes.clear();
        // This sets the whole list anew, so candidates of the previous row do not carry over.
        Form->SetReadmeCandidates(C.Candidates);
        Form->actAboutExecute();
        EXPECT_EQ(View.MessageBoxes, std::vector<std::string>{Head + C.Shown});
    }
    // A build without sound output says so last.
    View.MessageBoxes.clear();
    Form->SetReadmeCandidates({Readme});
    // The note goes behind the README line, set off by an empty line.
    Form->SetAboutNote("No sound.");
    Form->actAboutExecute();
    EXPECT_EQ(View.MessageBoxes, std::vector<std::string>{Head + Readme + "\r\n\r\nNo sound."});
    EXPECT_TRUE(View.ErrorBoxes.empty());
    // The status is still the one from start-up: About does not write to it.
    EXPECT_EQ(View.Status(), "Ready");
}

}  // namespace
}  // namespace quorvane::testing
