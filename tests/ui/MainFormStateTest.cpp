// Start-up, the enable rules, the threshold label, New and Quit.

#include <filesystem>

#include "MainFormFixture.h"
#include "base/Version.h"

namespace quorvane::testing {
namespace {

// Shares the fixture of the loading tests and changes nothing in it. Several tests build a second
// view and logic on the same Settings, which plays the part of the next run of the program.
class MainFormState : public MainFormFixture {};

// Nothing is done to the form here, so the values are those its set-up left on the view.
TEST_F(MainFormState, StartsWithTheInitialTextsAndChoices) {
    EXPECT_EQ(View.Title, "Quorvane");
    EXPECT_EQ(View.Title, "Quorvane");
    EXPECT_EQ(View.Version, "Version " + std::string(QuorvaneVersion));
    EXPECT_EQ(View.FPSItems, (std::vector<std::string>{"10 FPS", "12 FPS", "15 FPS"}));
    EXPECT_EQ(View.FPSText(), "12 FPS");
    EXPECT_EQ(View.OptionsShown.Threshold, "0.08");
    EXPECT_EQ(View.ThresholdShown, "Threshold: 0.08");
    EXPECT_EQ(View.Status(), "Ready");
    EXPECT_TRUE(View.OptionsShown.Normalize);
    EXPECT_FALSE(View.OptionsShown.ExtendedData);
    EXPECT_FALSE(View.OptionsShown.Debug);
    const TRecordingInfo& Audio = View.RecordingInfo;
    const TLipFileInfo& Lip = View.LipInfo;
    for (const std::string& File : {Audio.File, Lip.File}) EXPECT_EQ(File, "No file loaded");
    for (const std::string& Value :
         {Audio.Duration, Audio.SampleRate, Audio.BitsPerSample, Audio.Channels, Lip.Duration, Lip.FrameCount, Lip.FPS})
        EXPECT_EQ(Value, "--");
    EXPECT_TRUE(View.ErrorBoxes.empty());
}

// The options are kept between runs, "Align to text" with them; Extended Data is not.
TEST_F(MainFormState, OptionsAreKeptBetweenRuns) {
    EXPECT_TRUE(View.OptionsShown.AlignToText);  // nothing kept yet: the start-up state
    // Choices are positions in the lists: 0 is "10 FPS", the first of the three rates.
    View.OptionsShown.FPSChoice = 0;
    // Typed in a German session; kept without the locale's form.
    DefaultFormatSettings().DecimalSeparator = ',';
    View.OptionsShown.Threshold = "0,2";
    View.OptionsShown.Normalize = false;
    View.OptionsShown.Debug = true;
    View.OptionsShown.AlignToText = false;
    View.OptionsShown.ExtendedData = true;
    View.OptionsShown.LanguageChoice = 7;  // Czech
    // Closing writes the options to the settings. The language goes in as its code, "cs", not as
    // the position 7, and the threshold with a point whatever the locale.
    Form->FormClose();
    EXPECT_EQ(Settings.Texts["Options/Language"], "cs");
    EXPECT_EQ(Settings.Texts["Options/Threshold"], "0.2");

    // The next run is English: the kept threshold shows in its form.
    DefaultFormatSettings().DecimalSeparator = '.';
    // A separate view, so what it shows can come from the settings alone and not from the fields
    // changed above.
    TFakeMainFormView Next;
    TMainFormLogic Again(Next, &Settings);
    Again.FormCreate();
    EXPECT_EQ(Next.FPSText(), "10 FPS");
    EXPECT_EQ(Next.OptionsShown.Threshold, "0.2");
    EXPECT_EQ(Next.ThresholdShown, "Threshold: 0.2");
    EXPECT_FALSE(Next.OptionsShown.Normalize);
    EXPECT_TRUE(Next.OptionsShown.Debug);
    EXPECT_FALSE(Next.OptionsShown.AlignToText);
    // The option was on when the window closed; a new run starts with it off all the same.
    EXPECT_FALSE(Next.OptionsShown.ExtendedData);
    EXPECT_EQ(Next.LanguageText(), "Czech");

    // Checked again and kept at the next generation, even without a close.
    Next.OptionsShown.AlignToText = true;
    // Neither file exists, so there is no recording to generate from. The options have to be kept
    // even so, and the "1" below replaces the unchecked state stored at the close.
    Next.Input = Dir.Path("missing.wav");
    Next.Output = Dir.Path("missing.lip");
    Again.btnGenerateClick();
    EXPECT_EQ(Settings.Texts["Options/AlignToText"], "1");
}

// A threshold kept in a locale's form by an earlier version reads under any
// locale; a text that is no number is not kept over the last number.
TEST_F(MainFormState, KeptThresholdShowsInTheUsersForm) {
    // Both separators are understood in the kept text, and the shown one follows the locale:
    // "0,15" appears as "0.15" where the point is used. A text that is no number gives the
    // start-up value 0.08.
    const struct {
        const char* Kept;
        char Separator;
        const char* Shown;
    } Cases[] = {
        {"0,15", '.', "0.15"}, {"0,15", ',', "0,15"}, {"0.15", ',', "0,15"}, {"0.3", '.', "0.3"}, {"abc", '.', "0.08"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Kept + std::string(" ") + C.Separator);
        Settings.Texts["Options/Threshold"] = C.Kept;
        DefaultFormatSettings().DecimalSeparator = C.Separator;
        TFakeMainFormView Next;
        TMainFormLogic Again(Next, &Settings);
        EXPECT_EQ(Next.OptionsShown.Threshold, C.Shown);
    }
    DefaultFormatSettings().DecimalSeparator = '.';
    Settings.Texts["Options/Threshold"] = "0.3";
    // Closing with this text in the field must leave the stored 0.3 as it is, since the text
    // cannot be read as a number.
    View.OptionsShown.Threshold = "letters";
    Form->FormClose();
    EXPECT_EQ(Settings.Texts["Options/Threshold"], "0.3");
}

TEST_F(MainFormState, KeptValuesThatNoLongerFitLeaveTheDefaults) {
    // A rate that is not among the three offered is ignored, and "12 FPS" stays chosen. An unknown
    // language code leads to "Auto" in the same way.
    Settings.Texts["Options/FPS"] = "24 FPS";
    Settings.Texts["Options/Normalize"] = "maybe";
    Settings.Texts["Options/Language"] = "klingon";
    TFakeMainFormView Next;
    const TMainFormLogic Again(Next, &Settings);
    EXPECT_EQ(Next.FPSText(), "12 FPS");
    EXPECT_EQ(Next.LanguageText(), "Auto");
    // A kept text that does not read as checked switches the option off, although it starts on.
    // "Align to text" has no kept value here and so stays on.
    EXPECT_FALSE(Next.OptionsShown.Normalize);
    EXPECT_TRUE(Next.OptionsShown.AlignToText);
}

TEST_F(MainFormState, StartsWithTheWholeEnableTable) {
    const struct {
        TMainAction Action;
        bool Enabled;
    } Expected[] = {
        {maGenerate, false},        {maLoadWav, true},       {maLoadLip, true},     {maImportDialog, true},
        {maValidate, false},        {maCompare, false},      {maExportJSON, false}, {maExportDebug, false},
        {maExportAcm, false},       {maExportWav, false},    {maAddToBatch, false}, {maClearBatch, false},
        {maRemoveFromBatch, false}, {maProcessBatch, false},
    };
    // Ties the table to the number of actions: after an action is added, the build fails until the
    // table has a row more.
    static_assert(std::size(Expected) == MainActionCount);
    for (const auto& Row : Expected) {
        // Tells an action the rules never touched from one they disabled, and stops before at()
        // would throw for a missing entry.
        ASSERT_TRUE(View.Enabled.contains(Row.Action)) << static_cast<int>(Row.Action) << " never set";
        EXPECT_EQ(View.Enabled.at(Row.Action), Row.Enabled) << static_cast<int>(Row.Action);
    }
    // The options, the dialog text and the language can change; the progress display takes no click.
    ASSERT_TRUE(View.Generating.has_value());
    EXPECT_FALSE(*View.Generating);
}

// Which of the path-dependent commands the rules enable for given field texts.
TEST_F(MainFormState, EnablesCommandsFromThePathFields) {
    const std::string Existing = Dir.Write("voice.lip", RealGameLip());
    // A folder whose name ends in .lip: the path exists, but the commands that read the output
    // need a file.
    std::filesystem::create_directories(Dir.Path("folder.lip"));
    // Two separate rules: Generate and Add to Batch need some text in both fields, with blanks not
    // trimmed, while the commands on the output file look at the disk and ignore the input.
    const struct {
        const char* Name;
        std::string Input;
        std::string Output;
        bool Generate;
        bool OutputFile;
    } Cases[] = {
        {"both empty", "", "", false, false},
        {"input only", "in.wav", "", false, false},
        {"output only", "", Existing, false, true},
        {"missing output file", "in.wav", Dir.Path("none.lip"), true, false},
        {"blank output counts as present", "in.wav", "   ", true, false},
        {"blank input counts as present", " ", "out.lip", true, false},
        {"existing output file", "in.wav", Existing, true, true},
        {"a folder is no file", "in.wav", Dir.Path("folder.lip"), true, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        View.Input = C.Input;
        View.Output = C.Output;
        // Writing to the fields of the fake view runs nothing by itself. A change of the rate is
        // used here because its handler runs the enable rules.
        Form->cmbFPSChange();
        for (TMainAction Action : {maGenerate, maAddToBatch}) EXPECT_EQ(View.IsEnabled(Action), C.Generate);
        for (TMainAction Action : {maValidate, maCompare, maExportJSON, maExportDebug})
            EXPECT_EQ(View.IsEnabled(Action), C.OutputFile) << static_cast<int>(Action);
        EXPECT_TRUE(View.IsEnabled(maLoadWav));
    }
}

TEST_F(MainFormState, TypingAPathChangesNoStateUntilTheRulesRunAgain) {
    View.Output = Dir.Write("voice.lip", RealGameLip());
    EXPECT_FALSE(View.IsEnabled(maValidate));
    // The threshold's handler updates its label and leaves the enable rules alone, so Validate
    // stays off although the output file exists.
    Form->edtThresholdChange();
    EXPECT_FALSE(View.IsEnabled(maValidate));
    Form->cmbFPSChange();
    EXPECT_TRUE(View.IsEnabled(maValidate));
}

TEST_F(MainFormState, ThresholdLabelShowsTheTextAsTyped) {
    // The label repeats the text without reading it as a number, so a half-typed or empty
    // threshold raises no error while the user is still typing.
    for (const char* Typed : {"0,25", "abc", ""}) {
        View.OptionsShown.Threshold = Typed;
        Form->edtThresholdChange();
        EXPECT_EQ(View.ThresholdShown, std::string("Threshold: ") + Typed);
    }
    EXPECT_TRUE(View.ErrorBoxes.empty());
}

TEST_F(MainFormState, NewDropsWhatIsLoadedAndKeepsOptionsAndQueue) {
    Form->LoadWavFile(WriteWav("voice.wav", RampSamples(100)));
    Form->LoadLipFile(Dir.Write("voice.lip", RealGameLip()));
    Form->btnAddToBatchClick();
    View.Dialog = "Hello";
    View.OptionsShown.FPSChoice = 2;
    View.OptionsShown.Debug = true;
    // Dropping the counts of the two loads lets the checks below count the repaints that New
    // causes.
    View.Repaints.clear();

    Form->actNewExecute();

    EXPECT_EQ(View.Input, "");
    EXPECT_EQ(View.Output, "");
    EXPECT_EQ(Form->WavReader(), nullptr);
    EXPECT_EQ(Form->AudioBuffer(), nullptr);
    EXPECT_EQ(Form->LipFileV2(), nullptr);
    EXPECT_EQ(Form->LipFile(), nullptr);
    EXPECT_TRUE(Form->WaveformData().empty());
    EXPECT_TRUE(Form->LipFrames().empty());
    EXPECT_EQ(View.RecordingInfo.File, "No file loaded");
    EXPECT_EQ(View.LipInfo.File, "No file loaded");
    EXPECT_EQ(View.RecordingInfo.Duration, "--");
    EXPECT_EQ(View.LipInfo.FPS, "--");
    EXPECT_EQ(View.Repaints[mpWaveform], 1);
    EXPECT_EQ(View.Repaints[mpTimeline], 1);
    // New empties both path fields and runs the enable rules again; without that second step,
    // Generate and Validate would stay on with nothing to work on.
    EXPECT_FALSE(View.IsEnabled(maGenerate));
    EXPECT_FALSE(View.IsEnabled(maValidate));
    EXPECT_EQ(View.Status(), "Ready");
    // What New leaves alone.
    EXPECT_EQ(View.Dialog, "Hello");
    EXPECT_EQ(View.FPSText(), "15 FPS");
    EXPECT_TRUE(View.OptionsShown.Debug);
    EXPECT_EQ(View.BatchItems.size(), 1u);
    // The queue still has its item, so Clear Batch has to stay available.
    EXPECT_TRUE(View.IsEnabled(maClearBatch));
}

TEST_F(MainFormState, NewWithNothingLoadedSetsReady) {
    // Another text is set first, since the status line may read "Ready" already and the check
    // would then prove nothing.
    View.SetStatus("something else");
    Form->actNewExecute();
    EXPECT_EQ(View.RecordingInfo.File, "No file loaded");
    EXPECT_EQ(View.LipInfo.File, "No file loaded");
    EXPECT_EQ(View.Status(), "Ready");
}

TEST_F(MainFormState, QuitClosesTheWindow) {
    EXPECT_FALSE(View.Closed);
    Form->actQuitExecute();
    EXPECT_TRUE(View.Closed);
}

TEST_F(MainFormState, DestroyingTheWindowEmptiesTheBatchList) {
    Form->AddToBatch("a.wav", "a.lip");
    // Destroys the logic while the view is still alive. Its destructor clears the batch list
    // through the view, so a view must outlive the logic that uses it.
    Form.reset();
    EXPECT_TRUE(View.BatchItems.empty());
}

}  // namespace
}  // namespace quorvane::testing
