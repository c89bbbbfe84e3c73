// Start-up, the enable rules, the threshold label, New and Quit.

#include <filesystem>

#include "MainFormFixture.h"
#include "base/Version.h"

namespace quorvane::testing {
namespace {

using enum TControlId;

class MainFormState : public MainFormFixture {};

TEST_F(MainFormState, StartsWithTheInitialTextsAndChoices) {
    EXPECT_EQ(Text(frmMain), "Quorvane");
    EXPECT_EQ(Text(lblTitle), "Quorvane");
    EXPECT_EQ(Text(lblVersion), "Version " + std::string(QuorvaneVersion));
    EXPECT_EQ(View.FPSItems, (std::vector<std::string>{"10 FPS", "12 FPS", "15 FPS"}));
    EXPECT_EQ(Text(cmbFPS), "12 FPS");
    EXPECT_EQ(Text(edtThreshold), "0.08");
    EXPECT_EQ(Text(lblThresholdVal), "Threshold: 0.08");
    EXPECT_EQ(View.Status(), "Ready");
    EXPECT_TRUE(View.Checked(chkNormalize));
    EXPECT_FALSE(View.Checked(chkExtendedData));
    EXPECT_FALSE(View.Checked(chkDebug));
    for (TControlId Id : {lblAudioFile, lblLipFile}) EXPECT_EQ(Text(Id), "No file loaded") << ControlName(Id);
    for (TControlId Id : {lblAudioDurationVal, lblAudioSampleRateVal, lblBitsPerSampleVal, lblChannelsVal,
                          lblLipDurationVal, lblLipFrameCountVal, lblLipFPSVal})
        EXPECT_EQ(Text(Id), "--") << ControlName(Id);
    EXPECT_TRUE(View.ErrorBoxes.empty());
}

// The options are kept between runs, "Align to text" with them; Extended Data is not.
TEST_F(MainFormState, OptionsAreKeptBetweenRuns) {
    EXPECT_TRUE(View.Checked(chkAlignToText));  // nothing kept yet: the start-up state
    View.FPSIndex = 0;
    // Typed in a German session; kept without the locale's form.
    DefaultFormatSettings().DecimalSeparator = ',';
    View.Texts[edtThreshold] = "0,2";
    View.SetChecked(chkNormalize, false);
    View.SetChecked(chkDebug, true);
    View.SetChecked(chkAlignToText, false);
    View.SetChecked(chkExtendedData, true);
    View.LanguageIndex = 7;  // Czech
    Form->FormClose();
    EXPECT_EQ(Settings.Texts["Options/Language"], "cs");
    EXPECT_EQ(Settings.Texts["Options/Threshold"], "0.2");

    // The next run is English: the kept threshold shows in its form.
    DefaultFormatSettings().DecimalSeparator = '.';
    TFakeMainFormView Next;
    TMainFormLogic Again(Next, &Settings);
    Again.FormCreate();
    EXPECT_EQ(Next.Text(cmbFPS), "10 FPS");
    EXPECT_EQ(Next.Text(edtThreshold), "0.2");
    EXPECT_EQ(Next.Text(lblThresholdVal), "Threshold: 0.2");
    EXPECT_FALSE(Next.Checked(chkNormalize));
    EXPECT_TRUE(Next.Checked(chkDebug));
    EXPECT_FALSE(Next.Checked(chkAlignToText));
    EXPECT_FALSE(Next.Checked(chkExtendedData));
    EXPECT_EQ(Next.Text(cmbLanguage), "Czech");

    // Checked again and kept at the next generation, even without a close.
    Next.SetChecked(chkAlignToText, true);
    Next.Texts[edtInputFile] = Dir.Path("missing.wav");
    Next.Texts[edtOutputFile] = Dir.Path("missing.lip");
    Again.btnGenerateClick();
    EXPECT_EQ(Settings.Texts["Options/AlignToText"], "1");
}

// A threshold kept in a locale's form by an earlier version reads under any
// locale; a text that is no number is not kept over the last number.
TEST_F(MainFormState, KeptThresholdShowsInTheUsersForm) {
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
        EXPECT_EQ(Next.Text(edtThreshold), C.Shown);
    }
    DefaultFormatSettings().DecimalSeparator = '.';
    Settings.Texts["Options/Threshold"] = "0.3";
    View.Texts[edtThreshold] = "letters";
    Form->FormClose();
    EXPECT_EQ(Settings.Texts["Options/Threshold"], "0.3");
}

TEST_F(MainFormState, KeptValuesThatNoLongerFitLeaveTheDefaults) {
    Settings.Texts["Options/FPS"] = "24 FPS";
    Settings.Texts["Options/Normalize"] = "maybe";
    Settings.Texts["Options/Language"] = "klingon";
    TFakeMainFormView Next;
    const TMainFormLogic Again(Next, &Settings);
    EXPECT_EQ(Next.Text(cmbFPS), "12 FPS");
    EXPECT_EQ(Next.Text(cmbLanguage), "Auto");
    EXPECT_FALSE(Next.Checked(chkNormalize));
    EXPECT_TRUE(Next.Checked(chkAlignToText));
}

TEST_F(MainFormState, StartsWithTheWholeEnableTable) {
    const struct {
        TControlId Id;
        bool Enabled;
    } Expected[] = {
        {actGenerate, false},   {btnGenerate, false},   {actLoadWav, true},          {actLoadLip, true},
        {actValidate, false},   {actCompare, false},    {actExportJSON, false},      {actExportDebug, false},
        {btnAddToBatch, false}, {btnClearBatch, false}, {btnRemoveFromBatch, false}, {btnProcessBatch, false},
        {cmbFPS, true},         {edtThreshold, true},   {chkNormalize, true},        {chkExtendedData, true},
        {chkDebug, true},       {memDialogText, true},  {ProgressBar1, false},       {sbMain, true},
        {chkAlignToText, true}, {pbWaveform, true},     {pbLipSync, true},           {cmbLanguage, true},
    };
    for (const auto& Row : Expected) {
        ASSERT_TRUE(View.Enabled.contains(Row.Id)) << ControlName(Row.Id) << " never set";
        EXPECT_EQ(View.Enabled.at(Row.Id), Row.Enabled) << ControlName(Row.Id);
    }
}

// Which of the path-dependent commands the rules enable for given field texts.
TEST_F(MainFormState, EnablesCommandsFromThePathFields) {
    const std::string Existing = Dir.Write("voice.lip", RealGameLip());
    std::filesystem::create_directories(Dir.Path("folder.lip"));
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
        View.Texts[edtInputFile] = C.Input;
        View.Texts[edtOutputFile] = C.Output;
        Form->cmbFPSChange();
        for (TControlId Id : {actGenerate, btnGenerate, btnAddToBatch}) EXPECT_EQ(View.IsEnabled(Id), C.Generate);
        for (TControlId Id : {actValidate, actCompare, actExportJSON, actExportDebug})
            EXPECT_EQ(View.IsEnabled(Id), C.OutputFile) << ControlName(Id);
        EXPECT_TRUE(View.IsEnabled(actLoadWav));
    }
}

TEST_F(MainFormState, TypingAPathChangesNoStateUntilTheRulesRunAgain) {
    View.Texts[edtOutputFile] = Dir.Write("voice.lip", RealGameLip());
    EXPECT_FALSE(View.IsEnabled(actValidate));
    Form->edtThresholdChange();
    EXPECT_FALSE(View.IsEnabled(actValidate));
    Form->cmbFPSChange();
    EXPECT_TRUE(View.IsEnabled(actValidate));
}

TEST_F(MainFormState, ThresholdLabelShowsTheTextAsTyped) {
    for (const char* Typed : {"0,25", "abc", ""}) {
        View.Texts[edtThreshold] = Typed;
        Form->edtThresholdChange();
        EXPECT_EQ(Text(lblThresholdVal), std::string("Threshold: ") + Typed);
    }
    EXPECT_TRUE(View.ErrorBoxes.empty());
}

TEST_F(MainFormState, NewDropsWhatIsLoadedAndKeepsOptionsAndQueue) {
    Form->LoadWavFile(WriteWav("voice.wav", RampSamples(100)));
    Form->LoadLipFile(Dir.Write("voice.lip", RealGameLip()));
    Form->btnAddToBatchClick();
    View.Texts[memDialogText] = "Hello";
    View.FPSIndex = 2;
    View.CheckedBoxes.insert(chkDebug);
    View.Repaints.clear();

    Form->actNewExecute();

    EXPECT_EQ(Text(edtInputFile), "");
    EXPECT_EQ(Text(edtOutputFile), "");
    EXPECT_EQ(Form->WavReader(), nullptr);
    EXPECT_EQ(Form->AudioBuffer(), nullptr);
    EXPECT_EQ(Form->LipFileV2(), nullptr);
    EXPECT_EQ(Form->LipFile(), nullptr);
    EXPECT_TRUE(Form->WaveformData().empty());
    EXPECT_TRUE(Form->LipFrames().empty());
    EXPECT_EQ(Text(lblAudioFile), "No file loaded");
    EXPECT_EQ(Text(lblLipFile), "No file loaded");
    EXPECT_EQ(Text(lblAudioDurationVal), "--");
    EXPECT_EQ(Text(lblLipFPSVal), "--");
    EXPECT_EQ(View.Repaints[pbWaveform], 1);
    EXPECT_EQ(View.Repaints[pbLipSync], 1);
    EXPECT_FALSE(View.IsEnabled(actGenerate));
    EXPECT_FALSE(View.IsEnabled(actValidate));
    EXPECT_EQ(View.Status(), "Ready");
    // What New leaves alone.
    EXPECT_EQ(Text(memDialogText), "Hello");
    EXPECT_EQ(Text(cmbFPS), "15 FPS");
    EXPECT_TRUE(View.Checked(chkDebug));
    EXPECT_EQ(View.BatchItems.size(), 1u);
    EXPECT_TRUE(View.IsEnabled(btnClearBatch));
}

TEST_F(MainFormState, NewWithNothingLoadedSetsReady) {
    View.SetText(sbMain, "something else");
    Form->actNewExecute();
    EXPECT_EQ(Text(lblAudioFile), "No file loaded");
    EXPECT_EQ(Text(lblLipFile), "No file loaded");
    EXPECT_EQ(View.Status(), "Ready");
}

TEST_F(MainFormState, QuitClosesTheWindow) {
    EXPECT_FALSE(View.Closed);
    Form->actQuitExecute();
    EXPECT_TRUE(View.Closed);
}

TEST_F(MainFormState, DestroyingTheWindowEmptiesTheBatchList) {
    Form->AddToBatch("a.wav", "a.lip");
    Form.reset();
    EXPECT_TRUE(View.BatchItems.empty());
}

}  // namespace
}  // namespace quorvane::testing
