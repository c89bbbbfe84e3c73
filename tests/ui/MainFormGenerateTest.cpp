// Generation through the window, its progress and busy rules, and the batch queue.

#include <gmock/gmock.h>

#include <filesystem>
#include <regex>

#include "MainFormFixture.h"
#include "base/PathRules.h"
#include "base/Platform.h"
#include "base/Streams.h"
#include "base/StringUtils.h"
#include "support/Throws.h"

namespace quorvane::testing {
namespace {

// LoadVoice gives most of these tests their start: a voice file that is loaded, with the paths
// filled in and the histories empty, so that what the view records afterwards comes from the
// generation.
class MainFormGenerate : public MainFormFixture {
protected:
    std::string LoadVoice(const std::string& Name = "voice.wav") {
        // 22050 samples a second for 1.0 second.
        const std::string Wav = WriteWav(Name, SpeechLikeSamples(22050, 1.0));
        // Loading fills Input with this path and Output with the .lip of the same name beside it,
        // which is why tests look for voice.lip without setting an output.
        Form->LoadWavFile(Wav);
        // Loading leaves its own entries in the histories. With them gone, a test can count from
        // index 0 of the generation.
        View.StatusHistory.clear();
        View.ProgressHistory.clear();
        return Wav;
    }
};

// Catches the engine's debug lines for the length of a test.
class TDebugLines {
public:
    TDebugLines() {
        // The sink keeps a pointer to this object, so the object must stay where it was built
        // until its destructor has put the previous sink back.
        FPrevious = SetDebugSink([this](const std::string& Line) { Lines.push_back(Line); });
    }
    ~TDebugLines() { SetDebugSink(FPrevious); }
    std::vector<std::string> Lines;

private:
    // In these tests this is the sink set by the fixture, so lines caught here do not reach
    // DebugLines.
    TDebugSink FPrevious;
};

// Threshold and Extended Data are kept for compatibility: in either mode, with or without text, the
// written file is the same whatever they say (within the range the engine accepts).
TEST_F(MainFormGenerate, TheOptionsKeptForCompatibilityChangeNoWrittenFile) {
    LoadVoice();
    const std::string Lip = Dir.Path("voice.lip");
    // Two modes, two texts and four settings make sixteen generations, all into voice.lip. The
    // window wrote that file itself, so it replaces it without asking.
    for (const bool Align : {false, true})
        for (const char* Text : {"", "Keep your water close."}) {
            SCOPED_TRACE(std::string(Align ? "aligned, " : "standard, ") + Text);
            View.OptionsShown.AlignToText = Align;
            View.Dialog = Text;
            // Filled anew for each mode and text, because files are to be equal within such a
            // group and may differ between groups.
            std::vector<std::string> Written;
            for (const auto& [Threshold, Extended] :
                 {std::pair{"0.08", false}, std::pair{"1", true}, std::pair{"0", false}, std::pair{"0.5", true}}) {
                View.OptionsShown.Threshold = Threshold;
                View.OptionsShown.ExtendedData = Extended;
                Form->btnGenerateClick();
                // The message behind the check is evaluated just when it fails, so front() is not
                // called on an empty list.
                ASSERT_TRUE(View.ErrorBoxes.empty()) << View.ErrorBoxes.front();
                // Shows that the option does reach the engine. Otherwise equal files could merely
                // mean that the control was not read.
                EXPECT_EQ(Form->Generator().Options().IncludeExtendedData, Extended);
                Written.push_back(TTempFolder::Read(Lip));
            }
            for (size_t I = 1; I < Written.size(); ++I) EXPECT_EQ(Written[I], Written[0]) << I;
        }
    // The marker in the header shows that real LIP files were compared and not, say, empty
    // strings.
    EXPECT_NE(TTempFolder::Read(Lip).find("VOC"), std::string::npos);
}

TEST_F(MainFormGenerate, GeneratesLoadsTheResultAndWritesTheDebugReport) {
    // A different file is shown first, so that the frames of the new one can be told from what was
    // there before.
    Form->LoadLipFile(Dir.Write("earlier.lip", RealGameLip()));
    // This is a copy, since the generation replaces the frames of the form.
    const TLipFrameArray Earlier = Form->LipFrames();
    LoadVoice();
    View.OptionsShown.Debug = true;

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
    // Frame 1 is looked at next, so at least two frames are needed.
    ASSERT_GE(Expected.size(), 2u);
    // Differing times show that the earlier frames are gone from the timeline.
    EXPECT_NE(Form->LipFrames()[1].Time, Earlier[1].Time);
    for (size_t I = 0; I < Expected.size(); ++I) {
        EXPECT_EQ(Form->LipFrames()[I].MouthState, Expected[I].MouthState) << I;
        EXPECT_EQ(Form->LipFrames()[I].Time, Expected[I].Time) << I;
    }
    ASSERT_NE(Form->LipFileV2(), nullptr);
    EXPECT_EQ(View.LipInfo.FPS, "V2");
    // The debug report beside it, as a CR LF text file.
    ASSERT_TRUE(FileExists(Debug));
    EXPECT_EQ(TTempFolder::Read(Debug), JoinLines(SplitLines(Form->Generator().ExportDebugInfo(Lip))));

    const std::vector<std::string> Progress{"Loading WAV...",      "Buffering audio...", "Normalizing...",
                                            "Analyzing signal...", "Saving LIP V2...",   "Done."};
    // Six progress texts and four closing ones: success, file loaded, debug report saved and
    // Ready. The indexes 6 to 8 below count on this order.
    ASSERT_GE(View.StatusHistory.size(), Progress.size() + 4);
    EXPECT_EQ(std::vector<std::string>(View.StatusHistory.begin(), View.StatusHistory.begin() + 6), Progress);
    // Frames, durations and times vary from run to run or with the engine, so just their form is
    // checked. The point in the numbers comes from the separator that the fixture sets.
    EXPECT_TRUE(
        std::regex_match(View.StatusHistory[6], std::regex("LIP file generated successfully!\r\nFrames: [1-9][0-9]*\r\n"
                                                           "Duration: [0-9]+\\.[0-9]{3} seconds\r\n"
                                                           "Processing time: [0-9]+\\.[0-9]{3} seconds")))
        << View.StatusHistory[6];
    EXPECT_EQ(View.StatusHistory[7],
              "Loaded LIP file: " + Lip + " (" + std::to_string(Form->LipFileV2()->PhonemeCount()) + " phonemes)");
    EXPECT_EQ(View.StatusHistory[8], "Debug info saved to: " + Debug);
    EXPECT_EQ(View.Status(), "Ready");
    // One value for each of the six steps and a 0 at the end, which resets the display.
    EXPECT_EQ(View.ProgressHistory, (std::vector<int32_t>{10, 30, 40, 60, 80, 100, 0}));
    // Events are let run once for each step, but not for the closing reset to 0.
    EXPECT_EQ(View.PendingEventRuns, 6);
    EXPECT_FALSE(Form->Processing());
    EXPECT_EQ(Form->CurrentProgress(), 0);
    EXPECT_FALSE(View.IsGenerating());
    EXPECT_TRUE(View.IsEnabled(maGenerate));
}

TEST_F(MainFormGenerate, WithoutDebugNoReportIsWritten) {
    LoadVoice();
    // The Debug option is left as the window starts with it, unchecked.
    Form->btnGenerateClick();
    EXPECT_TRUE(FileExists(Dir.Path("voice.lip")));
    EXPECT_FALSE(FileExists(Dir.Path("voice.debug.txt")));
    EXPECT_EQ(View.Status(), "Ready");
}

TEST_F(MainFormGenerate, EngineFailureIsReportedThenReady) {
    const std::string Missing = Dir.Path("gone.wav");
    // The field is set directly instead of through LoadWavFile, so the missing file is first
    // noticed by the engine and not while loading.
    View.Input = Missing;
    View.Output = Dir.Path("gone.lip");
    Form->actGenerateExecute();
    const std::string Message = "Generation failed: File not found: " + Missing;
    EXPECT_EQ(View.ErrorBoxes, std::vector<std::string>{Message});
    ASSERT_GE(View.StatusHistory.size(), 2u);
    // The error is the last status but one, because the closing steps put Ready over it. The error
    // box is what stays with the user.
    EXPECT_EQ(View.StatusHistory[View.StatusHistory.size() - 2], "Error: " + Message);
    EXPECT_EQ(View.Status(), "Ready");
    EXPECT_FALSE(Form->Processing());
}

// The options come from the controls at each generation.
TEST_F(MainFormGenerate, ControlsBecomeTheEngineOptions) {
    // The choices 0, 1 and 2 mean 10, 12 and 15 frames a second. A threshold that cannot be read
    // falls back to 0.08: "abc" does, and so does "0.3" while the decimal separator is a comma.
    // "7" passes through as 7.0, as the window does not limit the value.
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
    // The input does not exist, so each generation fails. The options are handed to the engine
    // before that, and nothing needs to be computed to see them.
    View.Input = Dir.Path("none.wav");
    View.Output = Dir.Path("none.lip");
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Threshold);
        View.OptionsShown.FPSChoice = C.FPSIndex;
        // The setting is global; the fixture restores it after the test.
        DefaultFormatSettings().DecimalSeparator = C.Separator;
        View.OptionsShown.Threshold = C.Threshold;
        View.OptionsShown.Normalize = C.Normalize;
        View.OptionsShown.ExtendedData = C.Extended;
        View.OptionsShown.Debug = false;
        View.OptionsShown.AlignToText = false;
        View.OptionsShown.WriteAcm = false;
        Form->btnGenerateClick();
        const TLipGenOptions Options = Form->Generator().Options();
        EXPECT_EQ(Options.FPS, C.FPS);
        EXPECT_DOUBLE_EQ(Options.Threshold, C.ThresholdValue);
        EXPECT_EQ(Options.Normalize, C.Normalize);
        EXPECT_EQ(Options.IncludeExtendedData, C.Extended);
        EXPECT_FALSE(Options.DebugMode);
        // No control in the table stands for this option, so it keeps its value whatever the
        // others say.
        EXPECT_EQ(Options.MinSilenceDuration, 0.1);
    }
}

TEST_F(MainFormGenerate, DialogTextThatIsOnlyBlanksGeneratesFromSoundAlone) {
    LoadVoice();
    View.OptionsShown.Debug = true;
    const std::string Wav = View.Input;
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
        View.Dialog = C.Text;
        // Built inside the loop, so each text has its own list and the previous sink is back
        // before the next round.
        TDebugLines Debug;
        Form->btnGenerateClick();
        // front() below needs at least one line.
        ASSERT_FALSE(Debug.Lines.empty());
        // The engine's first line tells which way was taken. Blanks, tabs and line breaks alone
        // count as no text, while blanks around real words do not matter.
        EXPECT_EQ(Debug.Lines.front(), C.FirstLine + Wav);
        EXPECT_TRUE(View.ErrorBoxes.empty());
    }
}

// "Align to text" is checked at start: typed text is aligned on the voice.
// Unchecked, the standard mode runs: text-guided with text, the analyzer without.
TEST_F(MainFormGenerate, AlignToTextIsOnAtStartAndChoosesTheGeneration) {
    const std::string Wav = LoadVoice();
    EXPECT_TRUE(View.OptionsShown.AlignToText);
    std::filesystem::create_directories(Dir.Path("expected"));
    // Builds the expected file with a fresh engine where just the mode differs from the defaults,
    // so the window's result is compared with a plain engine run.
    auto Expected = [&](TLipGenMode Mode, const std::string& DialogText) {
        TLipGenerator Engine;
        TLipGenOptions Options = Engine.Options();
        Options.Mode = Mode;
        Engine.SetOptions(Options);
        const std::string Path = Dir.Path("expected/voice.lip");  // the same name: the same voice file name inside
        EXPECT_TRUE(Engine.Generate(Wav, Path, DialogText).Success);
        return TTempFolder::Read(Path);
    };
    // If both modes gave the same file for this text, the rows below could not tell which one had
    // run.
    ASSERT_NE(Expected(gmAligned, "Many more maps."), Expected(gmStandard, "Many more maps."));
    // The status names the language only when text was aligned. The standard mode ends with a
    // plain Ready, and so does the aligned mode when the text is just blanks.
    const struct {
        bool Align;
        const char* Text;
        TLipGenMode Mode;
        const char* Status;
    } Cases[] = {
        {true, "Many more maps.", gmAligned, "Ready (dialog text read as English)"},
        {false, "Many more maps.", gmStandard, "Ready"},
        {false, "", gmStandard, "Ready"},
        {true, " \r\n", gmAligned, "Ready"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(::testing::Message() << C.Align << " \"" << C.Text << '"');
        View.OptionsShown.AlignToText = C.Align;
        View.Dialog = C.Text;
        Form->btnGenerateClick();
        EXPECT_EQ(Form->Generator().Options().Mode, C.Mode);
        // Expected also checks that its own run succeeded, so two failed runs cannot pass as
        // equal.
        EXPECT_EQ(TTempFolder::Read(Dir.Path("voice.lip")), Expected(C.Mode, C.Text));
        EXPECT_TRUE(View.ErrorBoxes.empty());
        EXPECT_EQ(View.Status(), C.Status);
    }
}

// The Language drop-down: Auto at start, its choice goes to the engine, and the
// language the text was read in shows in the status line (or heads the warnings).
TEST_F(MainFormGenerate, LanguageDropDownChoosesAndReportsTheTextsLanguage) {
    LoadVoice();
    // The position in this list is the number that LanguageChoice takes: 0 is Auto, 1 English and
    // 3 French.
    EXPECT_EQ(View.LanguageItems, (std::vector<std::string>{"Auto", "English", "German", "French", "Spanish", "Italian",
                                                            "Polish", "Czech", "Russian"}));
    EXPECT_EQ(View.LanguageText(), "Auto");
    View.OptionsShown.AlignToText = true;

    View.Dialog = "Die Straße ist lang.";
    Form->btnGenerateClick();
    // The option stays at Auto although German was found. The language that was recognised shows
    // in the status and does not overwrite the choice, so the next text is judged afresh.
    EXPECT_EQ(Form->Generator().Options().Language, lgAuto);
    EXPECT_EQ(View.Status(), "Ready (dialog text read as German)");

    View.OptionsShown.LanguageChoice = 3;  // French
    View.Dialog = "Chat. Jour.";
    Form->btnGenerateClick();
    EXPECT_EQ(Form->Generator().Options().Language, lgFrench);
    EXPECT_EQ(View.Status(), "Ready (dialog text read as French)");

    // Warnings come with the language on the box's first line.
    View.OptionsShown.LanguageChoice = 1;  // English
    // English does not know the letter ø, so the engine reads it as o and warns. That brings up
    // the box whose first line must name the language.
    View.Dialog = "Smørrebrød";
    Form->btnGenerateClick();
    ASSERT_FALSE(View.MessageBoxes.empty());
    EXPECT_TRUE(View.MessageBoxes.back().starts_with("Dialog text read as English.\r\n")) << View.MessageBoxes.back();
    EXPECT_NE(
        View.MessageBoxes.back().find("Unknown characters in the dialog text for English: \"ø\" (read as \"o\")."),
        std::string::npos);
    EXPECT_TRUE(View.ErrorBoxes.empty());
}

// Validate reads through the engine that also writes: an odd header it read
// must not reach the generated file, which the window then loads back.
TEST_F(MainFormGenerate, AValidatedOddFileLeavesNothingInTheGeneratedFile) {
    // A real file is altered at bytes 24 to 27 and at byte 43, so it can still be read but does
    // not pass validation.
    TBytes Odd = RealGameLip();
    for (size_t I = 24; I < 28; ++I) Odd[I] = 0x5A;  // Unknown3
    Odd[43] = '!';                                   // VocMarker "VOC!"
    View.Output = Dir.Write("odd.lip", Odd);
    Form->actValidateExecute();
    // The failure shows that the engine has read the odd header, which is the condition for
    // anything to be carried over.
    EXPECT_EQ(View.ErrorBoxes, std::vector<std::string>{"LIP file validation: FAILED"});
    // Emptied so that the check below speaks of the generation and not of the failed validation.
    View.ErrorBoxes.clear();

    LoadVoice();
    Form->btnGenerateClick();
    EXPECT_TRUE(View.ErrorBoxes.empty()) << View.ErrorBoxes.front();
    ASSERT_NE(Form->LipFileV2(), nullptr);
    EXPECT_EQ(Form->LipFileV2()->Header().Unknown3, 0u);
    const std::string Written = Dir.Read(Dir.Path("voice.lip"));
    // Bytes 40 to 43 are the marker. The length is given because a string built from the literal
    // alone would end before the zero byte.
    EXPECT_EQ(Written.substr(40, 4), std::string("VOC\0", 4));
}

// While the progress handler lets events run, a second Generate starts
// nothing, and a handler that runs the enable rules disables what depends on busy.
TEST_F(MainFormGenerate, WhileBusyASecondGenerateStartsNothing) {
    LoadVoice();
    std::vector<int32_t> SeenProgress;
    bool RulesRan = false;
    // The window calls this at each progress step, in the middle of a running generation, as a
    // real window would handle clicks at that point.
    View.OnProcessPendingEvents = [&] {
        EXPECT_TRUE(Form->Processing());
        SeenProgress.push_back(Form->CurrentProgress());
        // If this click started a generation, its steps would call the handler again and both
        // lists below would grow beyond one run.
        Form->btnGenerateClick();
        // The enable rules need checking just once, while the nested click is tried at each step.
        if (!RulesRan) {
            RulesRan = true;
            // Any handler that runs the enable rules would do; a change of the frame rate is one.
            Form->cmbFPSChange();
            for (TMainAction Action : {maGenerate, maLoadWav, maLoadLip, maAddToBatch})
                EXPECT_FALSE(View.IsEnabled(Action)) << static_cast<int>(Action);
            // The options and the dialog text with it.
            EXPECT_TRUE(View.IsGenerating());
        }
    };
    Form->btnGenerateClick();
    EXPECT_EQ(SeenProgress, (std::vector<int32_t>{10, 30, 40, 60, 80, 100}));
    // One run's values and a single closing 0: the refused clicks left no trace in the progress
    // display.
    EXPECT_EQ(View.ProgressHistory, (std::vector<int32_t>{10, 30, 40, 60, 80, 100, 0}));
    EXPECT_TRUE(View.IsEnabled(maGenerate));
    EXPECT_FALSE(View.IsGenerating());
}

// A failure that escapes (the debug file cannot be written) still ends the busy state.
TEST_F(MainFormGenerate, EscapingFailureStillRunsTheClosingSteps) {
    LoadVoice();
    View.OptionsShown.Debug = true;
    // A folder with the name of the report makes creating the file fail. The LIP file does not
    // depend on it, so the failure comes late in the run.
    std::filesystem::create_directories(Dir.Path("voice.debug.txt"));
    EXPECT_THAT([&] { Form->btnGenerateClick(); },
                ::testing::ThrowsMessage<Exception>(
                    ::testing::StartsWith("Cannot create file \"" + Dir.Path("voice.debug.txt") + "\". ")));
    // The exception passes through to the caller, yet the busy flag, the progress and the buttons
    // must be back to idle, or the window could not start another generation.
    EXPECT_FALSE(Form->Processing());
    EXPECT_EQ(Form->CurrentProgress(), 0);
    EXPECT_EQ(View.Progress, 0);
    EXPECT_EQ(View.Status(), "Ready");
    EXPECT_TRUE(View.IsEnabled(maGenerate));
}

// hak101.lip came from elsewhere: Generate asks before replacing it. A file
// this window wrote in this run is replaced again without a question.
TEST_F(MainFormGenerate, AsksBeforeReplacingAFileItDidNotWrite) {
    LoadVoice("stranger.wav");
    const TBytes Game = RealGameLip();
    const std::string GameText(Game.begin(), Game.end());
    const std::string Lip = Dir.Write("hak101.lip", Game);
    // Loading a LIP file moves Output to it and leaves Input alone, so the voice would now be
    // written over hak101.lip.
    Form->LoadLipFile(Lip);
    ASSERT_EQ(View.Output, Lip);
    // Cleared so that the empty list below shows that the refused generation made no progress at
    // all.
    View.ProgressHistory.clear();

    View.YesNoAnswers = {false};
    Form->btnGenerateClick();
    EXPECT_EQ(View.Questions, std::vector<std::string>{"Replace hak101.lip?"});
    EXPECT_EQ(TTempFolder::Read(Lip), GameText);
    // The question comes before the first step, so a No leaves neither progress nor a busy window.
    EXPECT_TRUE(View.ProgressHistory.empty());
    EXPECT_FALSE(Form->Processing());
    EXPECT_EQ(View.Status(), "Nothing generated: hak101.lip was kept.");

    View.YesNoAnswers = {true};
    // The Yes makes hak101.lip a file that the window has written, so the same click three lines
    // below is not asked about.
    Form->btnGenerateClick();
    EXPECT_NE(TTempFolder::Read(Lip), GameText);
    EXPECT_EQ(View.Status(), "Ready");
    Form->btnGenerateClick();
    // Loading this WAV sets Output to fresh.lip, which does not exist yet, so there is nothing to
    // ask.
    Form->LoadWavFile(WriteWav("fresh.wav", SpeechLikeSamples(22050, 0.5)));
    Form->btnGenerateClick();
    EXPECT_TRUE(FileExists(Dir.Path("fresh.lip")));
    // One question was answered with No and one with Yes; the two later generations added none.
    EXPECT_EQ(View.Questions.size(), 1u + 1u);
    EXPECT_TRUE(View.ErrorBoxes.empty());
}

// A load, a drop or an edit while the progress handler lets events run
// changes neither where the result goes nor where its report is written;
// loads are off from the start and drops are ignored.
TEST_F(MainFormGenerate, GenerationKeepsThePathsItStartedWith) {
    const std::string Wav = LoadVoice();
    View.OptionsShown.Debug = true;
    const std::string Other = WriteWav("other.wav", SpeechLikeSamples(22050, 0.5));
    const std::string OtherLip = Dir.Write("other.lip", RealGameLip());
    // The changes are tried at the first step alone, so all later steps run with them in place.
    bool Tried = false;
    View.OnProcessPendingEvents = [&] {
        if (Tried) return;
        Tried = true;
        EXPECT_FALSE(View.IsEnabled(maLoadWav));
        EXPECT_FALSE(View.IsEnabled(maLoadLip));
        // Both a WAV and a LIP are dropped; either would change the paths if it were loaded.
        Form->FilesDropped({Other, OtherLip});
        // The answer is ready so that a dialog, if it opened, would load the other file and be
        // noticed in the checks below.
        View.DialogAnswers = {Other};
        Form->actLoadWavExecute();
        // Stands for a path typed by the user during the run. The generation goes on with the one
        // it took at the start.
        View.Output = Dir.Path("typed.lip");
        // Debug is switched off in the middle, but the report is still written, because the option
        // was read at the start too.
        View.OptionsShown.Debug = false;
    };
    Form->btnGenerateClick();
    EXPECT_TRUE(Tried);
    // The load command returned without even asking for a file.
    EXPECT_TRUE(View.DialogCalls.empty());
    EXPECT_EQ(View.Input, Wav);
    EXPECT_TRUE(FileExists(Dir.Path("voice.debug.txt")));
    EXPECT_FALSE(FileExists(Dir.Path("typed.lip")));
    EXPECT_FALSE(FileExists(Dir.Path("typed.debug.txt")));
    // The written file is the one loaded back.
    EXPECT_EQ(View.Output, Dir.Path("voice.lip"));
    EXPECT_EQ(View.LipInfo.File, "voice.lip");
    EXPECT_EQ(View.LipInfo.FPS, "V2");
    EXPECT_TRUE(View.IsEnabled(maLoadWav));
    // Idle again, drops load.
    Form->FilesDropped({OtherLip});
    EXPECT_EQ(View.Output, OtherLip);
}

// A 44.1 kHz recording written under a long, spaced name: the game will look
// for STRANGER.ACM. The status line and one box tell it.
TEST_F(MainFormGenerate, WarningsShowInTheStatusLineAndOneBox) {
    // 44100 samples at 44100 a second are again one second of sound.
    const std::string Wav =
        WriteWav("stranger voice line final.wav", SpeechLikeSamples(44100, 1.0), {.SampleRate = 44100});
    Form->LoadWavFile(Wav);
    std::filesystem::create_directories(Dir.Path("expected"));
    // A separate engine supplies the warnings to expect. Its output has the same file name, since
    // one of the warnings depends on that name.
    TLipGenerator Engine;
    const std::vector<std::string> Warnings =
        Engine.Generate(Wav, Dir.Path("expected/stranger voice line final.lip"), "").Warnings;
    // The number appears again in the status text, and the lines below use the first entry.
    ASSERT_EQ(Warnings.size(), 3u);
    EXPECT_THAT(Warnings[0], ::testing::HasSubstr("STRANGER.ACM"));

    Form->btnGenerateClick();
    std::vector<std::string> Lines{"The LIP file was written, with these warnings:"};
    Lines.insert(Lines.end(), Warnings.begin(), Warnings.end());
    EXPECT_EQ(View.MessageBoxes, std::vector<std::string>{JoinLines(Lines)});
    // The status line has room for the count and the first warning, while the box lists all three.
    // This text stands in place of Ready.
    EXPECT_EQ(View.Status(), "Done, with 3 warning(s): " + Warnings[0]);
    EXPECT_TRUE(View.ErrorBoxes.empty());
    EXPECT_FALSE(Form->Processing());

    // In the batch summary, per item.
    Form->AddToBatch(Wav, Dir.Path("stranger voice line final.lip"));
    Form->btnProcessBatchClick();
    ASSERT_EQ(View.MessageBoxes.size(), 2u);
    std::vector<std::string> Summary{"Batch processing finished: 1 done, 0 failed."};
    // In the batch summary each warning carries the name of its WAV, as one box serves all items.
    for (const std::string& W : Warnings) Summary.push_back("stranger voice line final.wav: warning: " + W);
    EXPECT_EQ(View.MessageBoxes[1], JoinLines(Summary));
}

// Debug lines reach the debug channel only while Debug is checked.
TEST_F(MainFormGenerate, DebugLinesOnlyWhileDebugIsChecked) {
    LoadVoice();
    Form->btnGenerateClick();
    // The same pair goes through the batch as well, so both ways of generating are covered with
    // Debug off.
    Form->AddToBatch(View.Input, View.Output);
    Form->btnProcessBatchClick();
    EXPECT_TRUE(DebugLines.empty());
    View.OptionsShown.Debug = true;
    Form->btnGenerateClick();
    // One generation with Debug on gives two lines. That number must not change in the rest of the
    // test.
    EXPECT_EQ(DebugLines.size(), 2u);
    View.OptionsShown.Debug = false;
    Form->btnGenerateClick();
    Form->btnProcessBatchClick();
    // Validating uses the same engine, so it is tried too once Debug is off again.
    Form->actValidateExecute();
    EXPECT_EQ(DebugLines.size(), 2u);
}

// ---- Batch queue ----

TEST_F(MainFormGenerate, BatchListKeepsNamesAndFollowsItsRules) {
    // These files do not exist: adding to the batch does not look at the disk.
    View.Input = "/voices/a/voice.wav";
    View.Output = "/lips/b/voice.lip";
    Form->btnAddToBatchClick();
    EXPECT_EQ(View.Status(), "Added to batch: voice.wav");
    // The same pair again is refused; the same names from other folders are not.
    View.Input = "/voices/a/../a/voice.wav";
    Form->btnAddToBatchClick();
    EXPECT_EQ(View.Status(), "Already in the batch: voice.wav -> voice.lip");
    View.Output = "/lips/c/voice.lip";
    Form->btnAddToBatchClick();
    // The list shows names without folders, so two different entries can look alike.
    EXPECT_EQ(View.BatchItems, (std::vector<std::string>{"voice.wav -> voice.lip", "voice.wav -> voice.lip"}));
    EXPECT_EQ(View.Status(), "Added to batch: voice.wav");
    // Adding does not select the new entry, which is why Remove stays disabled below.
    EXPECT_EQ(View.BatchIndex, -1);
    EXPECT_TRUE(View.IsEnabled(maClearBatch));
    EXPECT_TRUE(View.IsEnabled(maProcessBatch));
    EXPECT_FALSE(View.IsEnabled(maRemoveFromBatch));

    // Selecting an entry runs the rules; so does deselecting it.
    View.BatchIndex = 0;
    // Setting the index on the fake view runs no rules by itself; the click handler does.
    Form->lbBatchListClick();
    EXPECT_TRUE(View.IsEnabled(maRemoveFromBatch));
    View.BatchIndex = -1;
    Form->lbBatchListClick();
    EXPECT_FALSE(View.IsEnabled(maRemoveFromBatch));
    View.BatchIndex = 0;
    Form->lbBatchListClick();

    Form->btnRemoveFromBatchClick();
    EXPECT_EQ(View.BatchItems.size(), 1u);
    // The selection goes with the removed entry, although another entry is still in the list.
    EXPECT_FALSE(View.IsEnabled(maRemoveFromBatch));
    Form->btnRemoveFromBatchClick();  // nothing selected: nothing happens
    EXPECT_EQ(View.BatchItems.size(), 1u);

    Form->btnClearBatchClick();
    EXPECT_TRUE(View.BatchItems.empty());
    EXPECT_FALSE(View.IsEnabled(maClearBatch));
    EXPECT_FALSE(View.IsEnabled(maProcessBatch));
}

TEST_F(MainFormGenerate, AddToBatchNeedsBothPaths) {
    // Output is still empty, so the click is refused, and without a message: the old status stays.
    View.Input = "voice.wav";
    View.SetStatus("before");
    Form->btnAddToBatchClick();
    EXPECT_TRUE(View.BatchItems.empty());
    EXPECT_EQ(View.Status(), "before");
}

TEST_F(MainFormGenerate, ProcessBatchRunsTheQueueAndSummarises) {
    const std::string Good = WriteWav("good.wav", SpeechLikeSamples(22050, 0.6));
    // The missing file is accepted into the queue and found out when its turn comes.
    const std::string Missing = Dir.Path("missing.wav");
    Form->AddToBatch(Good, Dir.Path("good.lip"));
    Form->AddToBatch(Missing, Dir.Path("missing.lip"));
    // Choice 2 is 15 frames a second. The batch must read the controls itself, as no single
    // generation has run before it.
    View.OptionsShown.FPSChoice = 2;
    View.ProgressHistory.clear();
    View.StatusHistory.clear();

    Form->btnProcessBatchClick();

    EXPECT_TRUE(FileExists(Dir.Path("good.lip")));
    ASSERT_EQ(View.MessageBoxes.size(), 1u);
    // The summary counts both items but gives a line just to the one that failed.
    EXPECT_EQ(View.MessageBoxes[0],
              "Batch processing finished: 1 done, 1 failed.\r\nmissing.wav: File not found: " + Missing + "\r\n");
    // The queue is kept after the run, failed items and finished ones alike, so it can be run
    // again.
    EXPECT_EQ(View.BatchItems, (std::vector<std::string>{"good.wav -> good.lip", "missing.wav -> missing.lip"}));
    EXPECT_EQ(Form->Generator().Options().FPS, 15);
    ASSERT_FALSE(View.StatusHistory.empty());
    EXPECT_EQ(View.StatusHistory.front(), "Batch processing: good.wav");
    EXPECT_EQ(View.Status(), "Ready");
    EXPECT_EQ(View.ProgressHistory.front(), 0);
    EXPECT_EQ(View.ProgressHistory.back(), 0);
    EXPECT_FALSE(Form->Processing());
    EXPECT_TRUE(View.IsEnabled(maProcessBatch));
    EXPECT_TRUE(View.ErrorBoxes.empty());
}

// As the command line's batch: the .txt beside each WAV is its text, the
// chosen mode and the Debug option apply to every item; existing files it
// did not write are asked for once, all together.
TEST_F(MainFormGenerate, ProcessBatchTakesTheTextBesideEachWavTheModeAndDebug) {
    const std::string A = WriteWav("a.wav", SpeechLikeSamples(22050, 1.0));
    // The text file shares the name of a.wav. The other two recordings have none and are generated
    // from sound alone.
    Dir.Write("a.txt", TBytes{'M', 'a', 'n', 'y', ' ', 'm', 'a', 'p', 's', '.'});
    const std::string B = WriteWav("b.wav", SpeechLikeSamples(22050, 0.8));
    const std::string C = WriteWav("c.wav", SpeechLikeSamples(22050, 0.6));
    // Of the three outputs a.lip and b.lip exist and were not written by this window; c.lip does
    // not exist.
    Dir.Write("a.lip", RealGameLip());
    Dir.Write("b.lip", RealGameLip());
    for (const std::string& Wav : {A, B, C}) Form->AddToBatch(Wav, ChangeFileExt(Wav, ".lip"));
    View.OptionsShown.Debug = true;

    View.ChoiceAnswers = {raCancel};
    Form->btnProcessBatchClick();
    ASSERT_EQ(View.Choices.size(), 1u);
    // One question covers all files in the way, named without their folders and in the order of
    // the queue.
    EXPECT_EQ(View.Choices[0].Question, "These 2 files exist already:\r\na.lip\r\nb.lip\r\nReplace them?");
    EXPECT_EQ(View.Choices[0].Buttons, (std::vector<std::string>{"Yes", "Skip those", "Cancel"}));
    // Cancel stops the whole batch, so even c.wav, whose output was free, is not generated.
    EXPECT_FALSE(FileExists(Dir.Path("c.lip")));
    EXPECT_TRUE(View.MessageBoxes.empty());
    EXPECT_EQ(View.Status(), "Nothing generated: the existing files were kept.");

    std::filesystem::create_directories(Dir.Path("expected"));
    auto Expected = [&](TLipGenMode Mode, const std::string& Wav, const std::string& DialogText) {
        TLipGenerator Engine;
        TLipGenOptions Options = Engine.Options();
        Options.Mode = Mode;
        Engine.SetOptions(Options);
        // The reference keeps the file name and changes the folder, as the name is stored in the
        // LIP file.
        const std::string Path = Dir.Path("expected/" + ChangeFileExt(ExtractFileName(Wav), ".lip"));
        EXPECT_TRUE(Engine.Generate(Wav, Path, DialogText).Success);
        return TTempFolder::Read(Path);
    };
    // The aligned pass has to ask about a.lip and b.lip. The standard pass replaces files that the
    // window has written by then.
    for (const bool Align : {true, false}) {
        SCOPED_TRACE(Align);
        View.OptionsShown.AlignToText = Align;
        // Set in both passes, though just the first one uses it.
        View.ChoiceAnswers = {raReplace};
        View.MessageBoxes.clear();
        DebugLines.clear();
        Form->btnProcessBatchClick();
        EXPECT_EQ(View.MessageBoxes, std::vector<std::string>{"Batch processing finished: 3 done, 0 failed.\r\n"});
        const TLipGenMode Mode = Align ? gmAligned : gmStandard;
        // The text comes from a.txt and not from the window's dialog field; b.wav has no text file
        // and gets an empty text.
        EXPECT_EQ(TTempFolder::Read(Dir.Path("a.lip")), Expected(Mode, A, "Many maps."));
        EXPECT_EQ(TTempFolder::Read(Dir.Path("b.lip")), Expected(Mode, B, ""));
        for (const char* Report : {"a.debug.txt", "b.debug.txt", "c.debug.txt"})
            EXPECT_TRUE(FileExists(Dir.Path(Report)));
        // The items run side by side: their lines come in any order.
        EXPECT_THAT(DebugLines, ::testing::Contains("LipGen Debug: Starting text-guided generation from file: " + A));
    }
    // Written by this window: asked no more.
    EXPECT_EQ(View.Choices.size(), 2u);
    // The batch asks through the box with three buttons, not through the yes and no question of a
    // single generation.
    EXPECT_TRUE(View.Questions.empty());
}

// "Skip those" runs the rest of the batch and keeps the entries whose files
// exist; only files that exist and that this window did not write are asked
// about, each by its own name.
TEST_F(MainFormGenerate, ProcessBatchCanSkipTheEntriesWhoseFilesExist) {
    const TBytes Game = RealGameLip();
    const std::string GameText(Game.begin(), Game.end());
    const std::string A = WriteWav("a.wav", SpeechLikeSamples(22050, 0.6));
    const std::string B = WriteWav("b.wav", SpeechLikeSamples(22050, 0.6));
    const std::string C = WriteWav("c.wav", SpeechLikeSamples(22050, 0.6));
    Dir.Write("a.lip", Game);
    Dir.Write("c.lip", Game);
    for (const std::string& Wav : {A, B, C}) Form->AddToBatch(Wav, ChangeFileExt(Wav, ".lip"));

    View.ChoiceAnswers = {raSkip};
    Form->btnProcessBatchClick();
    ASSERT_EQ(View.Choices.size(), 1u);
    EXPECT_EQ(View.Choices[0].Question, "These 2 files exist already:\r\na.lip\r\nc.lip\r\nReplace them?");
    EXPECT_EQ(TTempFolder::Read(Dir.Path("a.lip")), GameText);
    EXPECT_EQ(TTempFolder::Read(Dir.Path("c.lip")), GameText);
    EXPECT_TRUE(FileExists(Dir.Path("b.lip")));
    // Skipped items have their own count, are neither done nor failed, and are listed with the
    // file that was kept.
    EXPECT_EQ(View.MessageBoxes,
              std::vector<std::string>{"Batch processing finished: 1 done, 0 failed, 2 skipped.\r\na.wav: skipped, "
                                       "a.lip kept\r\nc.wav: skipped, c.lip kept\r\n"});
    EXPECT_EQ(View.Status(), "Ready");

    // b.lip is the window's own now; with c gone one foreign file is left: asked by its name.
    View.BatchIndex = 2;
    Form->btnRemoveFromBatchClick();
    View.ChoiceAnswers = {raSkip};
    View.MessageBoxes.clear();
    Form->btnProcessBatchClick();
    ASSERT_EQ(View.Choices.size(), 2u);
    EXPECT_EQ(View.Choices[1].Question, "Replace a.lip?");
    // With a single file in the way, both the question and the second button change to the
    // singular.
    EXPECT_EQ(View.Choices[1].Buttons, (std::vector<std::string>{"Yes", "Skip it", "Cancel"}));
    // b.wav was generated again without a question, since its output came from this window, and
    // a.wav was skipped once more.
    EXPECT_EQ(View.MessageBoxes, std::vector<std::string>{"Batch processing finished: 1 done, 0 failed, 1 "
                                                          "skipped.\r\na.wav: skipped, a.lip kept\r\n"});

    // A long list names ten files and counts the rest.
    Form->ClearBatch();
    // Twelve files exist, line00 to line11. The question names ten of them, up to line09, and 12 -
    // 10 = 2 are left to be counted.
    for (int I = 0; I < 12; ++I) {
        // The number is padded to two digits, so 7 becomes line07.
        const std::string Name = Format("line%.2d", {I});
        Dir.Write(Name + ".lip", Game);
        // The WAV files are not created. The question comes before any input is read, and Cancel
        // then ends the batch.
        Form->AddToBatch(Dir.Path(Name + ".wav"), Dir.Path(Name + ".lip"));
    }
    View.ChoiceAnswers = {raCancel};
    Form->btnProcessBatchClick();
    EXPECT_THAT(View.Choices.back().Question,
                ::testing::StartsWith("These 12 files exist already:\r\nline00.lip\r\nline01.lip\r\n"));
    EXPECT_THAT(View.Choices.back().Question, ::testing::EndsWith("line09.lip\r\nand 2 more\r\nReplace them?"));
}

TEST_F(MainFormGenerate, ProcessBatchShowsBusyAndRefusesToNest) {
    Form->AddToBatch(WriteWav("a.wav", SpeechLikeSamples(22050, 0.5)), Dir.Path("a.lip"));
    int Nested = 0;
    View.OnProcessPendingEvents = [&] {
        EXPECT_FALSE(View.IsEnabled(maProcessBatch));
        EXPECT_FALSE(View.IsEnabled(maGenerate));
        EXPECT_TRUE(View.IsGenerating());
        ++Nested;
        // Neither another batch nor a single generation may start from within the running one.
        Form->btnProcessBatchClick();
        Form->btnGenerateClick();
    };
    Form->btnProcessBatchClick();
    // Without this check the test would pass even if the handler, and the checks inside it, had
    // not run.
    EXPECT_GT(Nested, 0);
    // One summary for one batch: a nested run would have added its own.
    EXPECT_EQ(View.MessageBoxes.size(), 1u);
    EXPECT_EQ(View.MessageBoxes[0], "Batch processing finished: 1 done, 0 failed.\r\n");
}

// Two entries writing one LIP file: the later one is refused without running,
// as the command line's batch refuses it.
TEST_F(MainFormGenerate, ProcessBatchRefusesASecondEntryWritingTheSameFile) {
    const std::string A = WriteWav("a.wav", SpeechLikeSamples(22050, 0.5));
    const std::string B = WriteWav("b.wav", SpeechLikeSamples(22050, 0.7));
    const std::string Out = Dir.Path("out.lip");
    Form->AddToBatch(A, Out);
    // The queue takes this entry because the pair differs from the first one. The clash of outputs
    // is found when the batch runs.
    Form->AddToBatch(B, Out);
    Form->btnProcessBatchClick();
    ASSERT_EQ(View.MessageBoxes.size(), 1u);
    // The message names the output and the input that has claimed it; that refusal counts as a
    // failure.
    EXPECT_EQ(View.MessageBoxes[0], "Batch processing finished: 1 done, 1 failed.\r\nb.wav: " + Out +
                                        " is also written for " + A + "; give the outputs different names\r\n");
    TLipGenerator Engine;
    // The reference run takes over the window's options, so the two files can differ just by the
    // recording used.
    Engine.SetOptions(Form->Generator().Options());
    const std::string Alone = Dir.Path("alone/out.lip");
    std::filesystem::create_directories(Dir.Path("alone"));
    ASSERT_TRUE(Engine.Generate(A, Alone, "").Success);
    // The file holds the result for a.wav, so the entry for b.wav has not overwritten it.
    EXPECT_EQ(TTempFolder::Read(Out), TTempFolder::Read(Alone));
}

// A click on the progress display stops the batch: no item starts after it,
// the summary counts those not run, and the next batch runs in full.
TEST_F(MainFormGenerate, ProcessBatchStopsWhenTheProgressDisplayIsClicked) {
    for (const char* Name : {"a", "b", "c"})
        Form->AddToBatch(WriteWav(std::string(Name) + ".wav", SpeechLikeSamples(22050, 0.5)),
                         Dir.Path(std::string(Name) + ".lip"));
    Form->ProgressBar1Click();  // nothing runs: nothing to stop
    // A request left behind by an idle click would stop the next batch before it began.
    EXPECT_FALSE(CancelRequested());
    // The first events run before any item has started, so the click in them leaves all three
    // items undone.
    View.OnProcessPendingEvents = [&] { Form->ProgressBar1Click(); };
    Form->btnProcessBatchClick();
    // The handler is removed before the second batch, which would otherwise be stopped in the same
    // way.
    View.OnProcessPendingEvents = nullptr;
    // The batch takes back the request when it ends. The three items done at the end of the test
    // depend on that.
    EXPECT_FALSE(CancelRequested());
    ASSERT_EQ(View.MessageBoxes.size(), 1u);
    EXPECT_EQ(View.MessageBoxes[0],
              "Batch processing interrupted: 0 done, 0 failed, 3 not run.\r\n"
              "a.wav: Not run: the batch was interrupted\r\nb.wav: Not run: the batch was interrupted\r\n"
              "c.wav: Not run: the batch was interrupted\r\n");
    for (const char* Name : {"a.lip", "b.lip", "c.lip"}) EXPECT_FALSE(FileExists(Dir.Path(Name))) << Name;
    EXPECT_EQ(View.Status(), "Ready");

    Form->btnProcessBatchClick();
    ASSERT_EQ(View.MessageBoxes.size(), 2u);
    EXPECT_EQ(View.MessageBoxes[1], "Batch processing finished: 3 done, 0 failed.\r\n");
}

TEST_F(MainFormGenerate, ProcessBatchWithAnEmptyQueueDoesNothing) {
    // An empty queue gives no summary of zeros and does not touch the progress display.
    Form->btnProcessBatchClick();
    EXPECT_TRUE(View.MessageBoxes.empty());
    EXPECT_TRUE(View.ProgressHistory.empty());
}

}  // namespace
}  // namespace quorvane::testing
