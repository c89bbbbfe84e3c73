// Generation through the window, its progress and busy rules, and the batch queue.

#include <filesystem>
#include <regex>

#include "MainFormFixture.h"
#include "base/Platform.h"
#include "base/Streams.h"
#include "base/StringUtils.h"

namespace quorvane::testing {
namespace {

using enum TControlId;

class MainFormGenerate : public MainFormFixture {
protected:
    std::string LoadVoice(const std::string& Name = "voice.wav") {
        const std::string Wav = WriteWav(Name, SpeechLikeSamples(22050, 1.0));
        Form->LoadWavFile(Wav);
        View.StatusHistory.clear();
        View.ProgressHistory.clear();
        return Wav;
    }
};

// Catches the engine's debug lines for the length of a test.
class TDebugLines {
public:
    TDebugLines() {
        FPrevious = SetDebugSink([this](const std::string& Line) { Lines.push_back(Line); });
    }
    ~TDebugLines() { SetDebugSink(FPrevious); }
    std::vector<std::string> Lines;

private:
    TDebugSink FPrevious;
};

TEST_F(MainFormGenerate, GeneratesLoadsTheResultAndWritesTheDebugReport) {
    Form->LoadLipFile(Dir.Write("earlier.lip", RealGameLip()));
    const TLipFrameArray Earlier = Form->LipFrames();
    LoadVoice();
    View.CheckedBoxes.insert(chkDebug);

    Form->btnGenerateClick();

    const std::string Lip = Dir.Path("voice.lip");
    const std::string Debug = Dir.Path("voice.debug.txt");
    ASSERT_TRUE(FileExists(Lip));
    EXPECT_TRUE(View.ErrorBoxes.empty());
    // The timeline shows the frames of the written file.
    TFalloutLipFileV2 Written;
    Written.LoadFromFile(Lip);
    const TLipFrameArray Expected = Written.ToLipFrames();
    ASSERT_EQ(Form->LipFrames().size(), Expected.size());
    ASSERT_GE(Expected.size(), 2u);
    EXPECT_NE(Form->LipFrames()[1].Time, Earlier[1].Time);
    for (size_t I = 0; I < Expected.size(); ++I) {
        EXPECT_EQ(Form->LipFrames()[I].MouthState, Expected[I].MouthState) << I;
        EXPECT_EQ(Form->LipFrames()[I].Time, Expected[I].Time) << I;
    }
    ASSERT_NE(Form->LipFileV2(), nullptr);
    EXPECT_EQ(Text(lblLipFPSVal), "V2");
    // The debug report beside it, as a CR LF text file.
    ASSERT_TRUE(FileExists(Debug));
    EXPECT_EQ(TTempFolder::Read(Debug), JoinLines(SplitLines(Form->Generator().ExportDebugInfo(Lip))));

    const std::vector<std::string> Progress{"Loading WAV...",      "Buffering audio...", "Normalizing...",
                                            "Analyzing signal...", "Saving LIP V2...",   "Done."};
    ASSERT_GE(View.StatusHistory.size(), Progress.size() + 4);
    EXPECT_EQ(std::vector<std::string>(View.StatusHistory.begin(), View.StatusHistory.begin() + 6), Progress);
    EXPECT_TRUE(
        std::regex_match(View.StatusHistory[6], std::regex("LIP file generated successfully!\r\nFrames: [1-9][0-9]*\r\n"
                                                           "Duration: [0-9]+\\.[0-9]{3} seconds\r\n"
                                                           "Processing time: [0-9]+\\.[0-9]{3} seconds")))
        << View.StatusHistory[6];
    EXPECT_EQ(View.StatusHistory[7],
              "Loaded LIP file: " + Lip + " (" + std::to_string(Form->LipFileV2()->PhonemeCount()) + " phonemes)");
    EXPECT_EQ(View.StatusHistory[8], "Debug info saved to: " + Debug);
    EXPECT_EQ(View.Status(), "Ready");
    EXPECT_EQ(View.ProgressHistory, (std::vector<int32_t>{10, 30, 40, 60, 80, 100, 0}));
    EXPECT_EQ(View.PendingEventRuns, 6);
    EXPECT_FALSE(Form->Processing());
    EXPECT_EQ(Form->CurrentProgress(), 0);
    EXPECT_FALSE(View.IsEnabled(ProgressBar1));
    EXPECT_TRUE(View.IsEnabled(actGenerate));
}

TEST_F(MainFormGenerate, WithoutDebugNoReportIsWritten) {
    LoadVoice();
    Form->btnGenerateClick();
    EXPECT_TRUE(FileExists(Dir.Path("voice.lip")));
    EXPECT_FALSE(FileExists(Dir.Path("voice.debug.txt")));
    EXPECT_EQ(View.Status(), "Ready");
}

TEST_F(MainFormGenerate, EngineFailureIsReportedThenReady) {
    const std::string Missing = Dir.Path("gone.wav");
    View.Texts[edtInputFile] = Missing;
    View.Texts[edtOutputFile] = Dir.Path("gone.lip");
    Form->actGenerateExecute();
    const std::string Message = "Generation failed: File not found: " + Missing;
    EXPECT_EQ(View.ErrorBoxes, std::vector<std::string>{Message});
    ASSERT_GE(View.StatusHistory.size(), 2u);
    EXPECT_EQ(View.StatusHistory[View.StatusHistory.size() - 2], "Error: " + Message);
    EXPECT_EQ(View.Status(), "Ready");
    EXPECT_FALSE(Form->Processing());
}

// The options come from the controls at each generation.
TEST_F(MainFormGenerate, ControlsBecomeTheEngineOptions) {
    const struct {
        int FPSIndex;
        char Separator;
        const char* Threshold;
        bool Normalize;
        bool Extended;
        int32_t FPS;
        double ThresholdValue;
    } Cases[] = {
        {2, '.', "0.25", true, false, 15, 0.25}, {0, '.', "abc", false, true, 10, 0.08},
        {1, ',', "0,3", true, true, 12, 0.3},    {1, ',', "0.3", false, false, 12, 0.08},
        {1, '.', "7", true, false, 12, 7.0},
    };
    View.Texts[edtInputFile] = Dir.Path("none.wav");
    View.Texts[edtOutputFile] = Dir.Path("none.lip");
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Threshold);
        View.FPSIndex = C.FPSIndex;
        DefaultFormatSettings().DecimalSeparator = C.Separator;
        View.Texts[edtThreshold] = C.Threshold;
        View.CheckedBoxes = {};
        if (C.Normalize) View.CheckedBoxes.insert(chkNormalize);
        if (C.Extended) View.CheckedBoxes.insert(chkExtendedData);
        Form->btnGenerateClick();
        const TLipGenOptions Options = Form->Generator().Options();
        EXPECT_EQ(Options.FPS, C.FPS);
        EXPECT_DOUBLE_EQ(Options.Threshold, C.ThresholdValue);
        EXPECT_EQ(Options.Normalize, C.Normalize);
        EXPECT_EQ(Options.IncludeExtendedData, C.Extended);
        EXPECT_FALSE(Options.DebugMode);
        EXPECT_EQ(Options.MinSilenceDuration, 0.1);
    }
}

TEST_F(MainFormGenerate, DialogTextThatIsOnlyBlanksGeneratesFromSoundAlone) {
    LoadVoice();
    View.CheckedBoxes.insert(chkDebug);
    const std::string Wav = Text(edtInputFile);
    const struct {
        const char* Text;
        const char* FirstLine;
    } Cases[] = {
        {"", "LipGen Debug: Starting generation from file: "},
        {"  \r\n\t ", "LipGen Debug: Starting generation from file: "},
        {"  Hello there\r\nfriend", "LipGen Debug: Starting text-guided generation from file: "},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        View.Texts[memDialogText] = C.Text;
        TDebugLines Debug;
        Form->btnGenerateClick();
        ASSERT_FALSE(Debug.Lines.empty());
        EXPECT_EQ(Debug.Lines.front(), C.FirstLine + Wav);
        EXPECT_TRUE(View.ErrorBoxes.empty());
    }
}

// "Align to text" is read with the other options when a generation starts.
TEST_F(MainFormGenerate, AlignToTextChoosesTheAlignedMode) {
    LoadVoice();
    EXPECT_FALSE(View.Checked(chkAlignToText));
    View.Texts[memDialogText] = "Maps";
    Form->btnGenerateClick();
    EXPECT_EQ(Form->Generator().Options().Mode, gmStandard);
    const std::string Standard = Dir.Read(Text(edtOutputFile));

    View.CheckedBoxes.insert(chkAlignToText);
    Form->btnGenerateClick();
    EXPECT_EQ(Form->Generator().Options().Mode, gmAligned);
    EXPECT_TRUE(View.ErrorBoxes.empty());
    EXPECT_NE(Dir.Read(Text(edtOutputFile)), Standard);
    EXPECT_EQ(Text(sbMain), "Ready");
}

// Validate reads through the engine that also writes: an odd header it read
// must not reach the generated file, which the window then loads back.
TEST_F(MainFormGenerate, AValidatedOddFileLeavesNothingInTheGeneratedFile) {
    TBytes Odd = RealGameLip();
    for (size_t I = 24; I < 28; ++I) Odd[I] = 0x5A;  // Unknown3
    Odd[43] = '!';                                   // VocMarker "VOC!"
    View.Texts[edtOutputFile] = Dir.Write("odd.lip", Odd);
    Form->actValidateExecute();
    EXPECT_EQ(View.ErrorBoxes, std::vector<std::string>{"LIP file validation: FAILED"});
    View.ErrorBoxes.clear();

    LoadVoice();
    Form->btnGenerateClick();
    EXPECT_TRUE(View.ErrorBoxes.empty()) << View.ErrorBoxes.front();
    ASSERT_NE(Form->LipFileV2(), nullptr);
    EXPECT_EQ(Form->LipFileV2()->Header().Unknown3, 0u);
    const std::string Written = Dir.Read(Dir.Path("voice.lip"));
    EXPECT_EQ(Written.substr(40, 4), std::string("VOC\0", 4));
}

// While the progress handler lets events run, a second Generate starts
// nothing, and a handler that runs the enable rules disables what depends on busy.
TEST_F(MainFormGenerate, WhileBusyASecondGenerateStartsNothing) {
    LoadVoice();
    std::vector<int32_t> SeenProgress;
    bool RulesRan = false;
    View.OnProcessPendingEvents = [&] {
        EXPECT_TRUE(Form->Processing());
        SeenProgress.push_back(Form->CurrentProgress());
        Form->btnGenerateClick();
        if (!RulesRan) {
            RulesRan = true;
            Form->cmbFPSChange();
            for (TControlId Id : {actGenerate, btnGenerate, actLoadWav, actLoadLip, btnAddToBatch, cmbFPS, edtThreshold,
                                  chkNormalize, chkExtendedData, chkDebug, memDialogText, chkAlignToText})
                EXPECT_FALSE(View.IsEnabled(Id)) << ControlName(Id);
            EXPECT_TRUE(View.IsEnabled(ProgressBar1));
        }
    };
    Form->btnGenerateClick();
    EXPECT_EQ(SeenProgress, (std::vector<int32_t>{10, 30, 40, 60, 80, 100}));
    EXPECT_EQ(View.ProgressHistory, (std::vector<int32_t>{10, 30, 40, 60, 80, 100, 0}));
    EXPECT_TRUE(View.IsEnabled(actGenerate));
    EXPECT_TRUE(View.IsEnabled(cmbFPS));
    EXPECT_FALSE(View.IsEnabled(ProgressBar1));
}

// A failure that escapes (the debug file cannot be written) still ends the busy state.
TEST_F(MainFormGenerate, EscapingFailureStillRunsTheClosingSteps) {
    LoadVoice();
    View.CheckedBoxes.insert(chkDebug);
    std::filesystem::create_directories(Dir.Path("voice.debug.txt"));
    EXPECT_THROW(Form->btnGenerateClick(), Exception);
    EXPECT_FALSE(Form->Processing());
    EXPECT_EQ(Form->CurrentProgress(), 0);
    EXPECT_EQ(View.Progress, 0);
    EXPECT_EQ(View.Status(), "Ready");
    EXPECT_TRUE(View.IsEnabled(actGenerate));
}

// ---- Batch queue ----

TEST_F(MainFormGenerate, BatchListKeepsNamesAndFollowsItsRules) {
    View.Texts[edtInputFile] = "/voices/a/voice.wav";
    View.Texts[edtOutputFile] = "/lips/b/voice.lip";
    Form->btnAddToBatchClick();
    Form->btnAddToBatchClick();
    EXPECT_EQ(View.BatchItems, (std::vector<std::string>{"voice.wav -> voice.lip", "voice.wav -> voice.lip"}));
    EXPECT_EQ(View.Status(), "Added to batch: voice.wav");
    EXPECT_EQ(View.BatchIndex, -1);
    EXPECT_TRUE(View.IsEnabled(btnClearBatch));
    EXPECT_TRUE(View.IsEnabled(btnProcessBatch));
    EXPECT_FALSE(View.IsEnabled(btnRemoveFromBatch));

    View.BatchIndex = 0;  // the user selects an entry: no rule runs
    EXPECT_FALSE(View.IsEnabled(btnRemoveFromBatch));
    Form->cmbFPSChange();
    EXPECT_TRUE(View.IsEnabled(btnRemoveFromBatch));

    Form->btnRemoveFromBatchClick();
    EXPECT_EQ(View.BatchItems.size(), 1u);
    EXPECT_FALSE(View.IsEnabled(btnRemoveFromBatch));
    Form->btnRemoveFromBatchClick();  // nothing selected: nothing happens
    EXPECT_EQ(View.BatchItems.size(), 1u);

    Form->btnClearBatchClick();
    EXPECT_TRUE(View.BatchItems.empty());
    EXPECT_FALSE(View.IsEnabled(btnClearBatch));
    EXPECT_FALSE(View.IsEnabled(btnProcessBatch));
}

TEST_F(MainFormGenerate, AddToBatchNeedsBothPaths) {
    View.Texts[edtInputFile] = "voice.wav";
    View.SetText(sbMain, "before");
    Form->btnAddToBatchClick();
    EXPECT_TRUE(View.BatchItems.empty());
    EXPECT_EQ(View.Status(), "before");
}

TEST_F(MainFormGenerate, ProcessBatchRunsTheQueueAndSummarises) {
    const std::string Good = WriteWav("good.wav", SpeechLikeSamples(22050, 0.6));
    const std::string Missing = Dir.Path("missing.wav");
    Form->AddToBatch(Good, Dir.Path("good.lip"));
    Form->AddToBatch(Missing, Dir.Path("missing.lip"));
    View.FPSIndex = 2;
    View.ProgressHistory.clear();
    View.StatusHistory.clear();

    Form->btnProcessBatchClick();

    EXPECT_TRUE(FileExists(Dir.Path("good.lip")));
    ASSERT_EQ(View.MessageBoxes.size(), 1u);
    EXPECT_EQ(View.MessageBoxes[0],
              "Batch processing finished: 1 done, 1 failed.\r\nmissing.wav: File not found: " + Missing + "\r\n");
    EXPECT_EQ(View.BatchItems, (std::vector<std::string>{"good.wav -> good.lip", "missing.wav -> missing.lip"}));
    EXPECT_EQ(Form->Generator().Options().FPS, 15);
    ASSERT_FALSE(View.StatusHistory.empty());
    EXPECT_EQ(View.StatusHistory.front(), "Batch processing: good.wav");
    EXPECT_EQ(View.Status(), "Ready");
    EXPECT_EQ(View.ProgressHistory.front(), 0);
    EXPECT_EQ(View.ProgressHistory.back(), 0);
    EXPECT_FALSE(Form->Processing());
    EXPECT_TRUE(View.IsEnabled(btnProcessBatch));
    EXPECT_TRUE(View.ErrorBoxes.empty());
}

TEST_F(MainFormGenerate, ProcessBatchShowsBusyAndRefusesToNest) {
    Form->AddToBatch(WriteWav("a.wav", SpeechLikeSamples(22050, 0.5)), Dir.Path("a.lip"));
    int Nested = 0;
    View.OnProcessPendingEvents = [&] {
        EXPECT_FALSE(View.IsEnabled(btnProcessBatch));
        EXPECT_FALSE(View.IsEnabled(actGenerate));
        EXPECT_TRUE(View.IsEnabled(ProgressBar1));
        ++Nested;
        Form->btnProcessBatchClick();
        Form->btnGenerateClick();
    };
    Form->btnProcessBatchClick();
    EXPECT_GT(Nested, 0);
    EXPECT_EQ(View.MessageBoxes.size(), 1u);
    EXPECT_EQ(View.MessageBoxes[0], "Batch processing finished: 1 done, 0 failed.\r\n");
}

TEST_F(MainFormGenerate, ProcessBatchWithAnEmptyQueueDoesNothing) {
    Form->btnProcessBatchClick();
    EXPECT_TRUE(View.MessageBoxes.empty());
    EXPECT_TRUE(View.ProgressHistory.empty());
}

}  // namespace
}  // namespace quorvane::testing
