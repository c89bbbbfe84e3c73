/*
 * Carries out the main window's commands without naming a toolkit: it reads the window through
 * IMainFormView, does the work, and hands texts, enabled states and repaint requests back through
 * the same view. The loaders fill the shared recording, LIP file and frame fields, which the info
 * panels, the two panes and the status notice then read. FProcessing marks a running generation or
 * batch; progress handling lets window events run in the middle of one, so those commands copy the
 * paths and entries they work on before they start. Generation and batch ask about existing files
 * that this object has not written itself. The batch queue and the view's list run in parallel,
 * index for index, and have to change together.
 */
#include "ui/uMainFormLogic.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>

#include "base/DelphiFormat.h"
#include "base/FileIdentity.h"
#include "base/PathRules.h"
#include "base/Platform.h"
#include "base/Rounding.h"
#include "base/Streams.h"
#include "base/StringUtils.h"
#include "base/TextFile.h"
#include "engine/uBatch.h"
#include "engine/uGenerateJob.h"
#include "engine/uRecordingPipeline.h"
#include "ui/uDialogImport.h"
#include "ui/uLipSyncPainter.h"
#include "ui/uMainFormLayout.h"
#include "ui/uMainFormTexts.h"
#include "ui/uOptionText.h"
#include "ui/uWaveformPainter.h"

namespace quorvane {

namespace {

// Keys of what the window keeps between runs.
constexpr const char* KeyFPS = "Options/FPS";
constexpr const char* KeyThreshold = "Options/Threshold";
constexpr const char* KeyNormalize = "Options/Normalize";
constexpr const char* KeyDebug = "Options/Debug";
constexpr const char* KeyAlignToText = "Options/AlignToText";
constexpr const char* KeyWriteAcm = "Options/WriteAcm";
// Holds the language's code, and the FPS key holds the entry's text; neither is the position in
// its choice list.
constexpr const char* KeyLanguage = "Options/Language";
constexpr const char* KeyRecentFiles = "RecentFiles";
// Written once an import has succeeded, and offered as the head name at the next one.
constexpr const char* KeyDialogueHead = "Dialogue/Head";
// The list is cut at its end, where the names loaded longest ago stand.
constexpr size_t MaxRecentFiles = 8;

// The check boxes that are kept, with their keys; Extended Data changes nothing and is not kept.
constexpr struct {
    // A pointer to the member lets RestoreOptions and SaveOptions walk the same rows, so a further
    // kept box needs one row here and no code in either method.
    bool TMainFormOptions::*Box;
    const char* Key;
} KeptBoxes[] = {{&TMainFormOptions::Normalize, KeyNormalize},
                 {&TMainFormOptions::Debug, KeyDebug},
                 {&TMainFormOptions::AlignToText, KeyAlignToText},
                 {&TMainFormOptions::WriteAcm, KeyWriteAcm}};

// The chosen entry of a choice list, empty for none.
std::string ChoiceText(const std::vector<std::string>& Choices, int32_t Index) {
    // The sign is tested before the cast: an index of -1, cast to size_t, would be a huge number.
    // An index past the end also gives the empty text.
    return Index >= 0 && static_cast<size_t>(Index) < Choices.size() ? Choices[static_cast<size_t>(Index)]
                                                                     : std::string();
}

// FPSChoice is an index into this list, so the view has to show the entries in this order.
std::vector<std::string> FPSChoiceTexts() { return {std::begin(texts::FPSChoices), std::end(texts::FPSChoices)}; }

// One name for each entry of kLanguages, in that order. The view shows this list, and
// SelectedLanguage turns the chosen name back into a language.
std::vector<std::string> LanguageChoiceTexts() {
    std::vector<std::string> Names;
    for (const TLanguage L : kLanguages) Names.emplace_back(LanguageName(L));
    return Names;
}

// With Write ACM the pair is named as the game looks it up, in Output LIP's
// folder, as the command line's --acm names it (voice.wav -> VOICE.LIP).
std::string LipToWrite(const std::string& OutputLip, bool WriteAcm) {
    // No name, no game name: the engine refuses the path as it stands.
    return WriteAcm && !ChangeFileExt(ExtractFileName(OutputLip), "").empty() ? GameLipPathFor(OutputLip) : OutputLip;
}

// What a generation writes: the LIP file, and with Write ACM the ACM unless it is the recording itself.
std::vector<std::string> FilesToWrite(const std::string& InputFile, const std::string& LipFile, bool WriteAcm) {
    // The LIP file goes first: when a batch entry is skipped and both of its files exist, the
    // report names the LIP file.
    std::vector<std::string> Files{LipFile};
    // When the recording is itself the ACM that belongs to the LIP file, it is left out, so the
    // user is not asked about replacing the recording.
    if (WriteAcm && !SameFile(AcmPathForLip(LipFile), InputFile)) Files.push_back(AcmPathForLip(LipFile));
    return Files;
}

}  // namespace

// Settings may be null; then nothing is restored or saved. The view is used at once and again in
// the destructor, so it has to outlive this object.
TMainFormLogic::TMainFormLogic(IMainFormView& View, IMainFormSettings* Settings)
    : FView(View), FGenerator(std::make_unique<TLipGenerator>()), FSettings(Settings) {
    // The lists go to the view before SetOptions further down, whose two choice indexes refer to
    // their entries.
    FView.SetChoices(FPSChoiceTexts(), LanguageChoiceTexts());
    // The check boxes start as the window was built.
    TMainFormOptions Options = FView.Options();
    Options.FPSChoice = texts::FPSDefaultIndex;
    Options.LanguageChoice = 0;
    Options.Threshold = texts::ThresholdDefault;
    // Kept values go over the defaults set above; one that is missing or cannot be used leaves its
    // default in place.
    RestoreOptions(Options);
    FView.SetOptions(Options);
    UpdateControlStates();
    UpdateThresholdLabel();
}

// ClearBatch still talks to the view: it empties the list there and, through UpdateControlStates,
// reads the path fields.
TMainFormLogic::~TMainFormLogic() {
    ClearBatch();
    FLipFrames.clear();
    FAudioBuffer.reset();
    FWavReader.reset();
    FLipFile.reset();
    FLipFileV2.reset();
    FGenerator.reset();
}

// ---- Start-up, New, Quit ----

void TMainFormLogic::FormCreate() {
    FView.SetTitle(texts::AppTitle, texts::VersionText);
    UpdateControlStates();
    UpdateThresholdLabel();
    SetStatus(texts::Ready);
}

void TMainFormLogic::FormShow() {
    UpdateControlStates();
    UpdateAudioInfo();
    UpdateLipInfo();
}

// SaveOptions also runs at the start of a generation and of a batch, so closing the window is not
// the one moment at which the options are kept.
void TMainFormLogic::FormClose() { SaveOptions(); }

// ---- What is kept between runs ----

void TMainFormLogic::RestoreOptions(TMainFormOptions& Options) {
    // Without settings the options stay as the caller passed them, and the list of recent files
    // stays empty.
    if (!FSettings) return;
    // The kept text has to equal one of the choices exactly; otherwise the index set by the caller
    // remains.
    if (const auto Fps = FSettings->ReadText(KeyFPS))
        for (int32_t I = 0; I < static_cast<int32_t>(std::size(texts::FPSChoices)); ++I)
            if (*Fps == texts::FPSChoices[I]) Options.FPSChoice = I;
    // An empty result means that the kept text gives no threshold to show, and the default stays.
    if (const auto Threshold = FSettings->ReadText(KeyThreshold))
        if (std::string Shown = ShownThresholdText(*Threshold); !Shown.empty()) Options.Threshold = std::move(Shown);
    // The language value itself becomes the list index, so the numbering of TLanguage has to
    // follow the order of kLanguages, counted from 0.
    if (const auto Code = FSettings->ReadText(KeyLanguage))
        if (const auto Language = LanguageFromText(*Code)) Options.LanguageChoice = *Language;
    // The text "1" checks the box and any other kept text clears it. A missing key leaves the box
    // as the window was built.
    for (const auto& Row : KeptBoxes)
        if (const auto Value = FSettings->ReadText(Row.Key)) Options.*Row.Box = *Value == "1";
    // Takes the first eight names that are not empty. Whether a file still exists is not asked
    // here; RecentFileClick finds that out.
    for (const std::string& File : FSettings->ReadList(KeyRecentFiles))
        if (!File.empty() && FRecentFiles.size() < MaxRecentFiles) FRecentFiles.push_back(File);
    FView.SetRecentFiles(FRecentFiles);
}

void TMainFormLogic::SaveOptions() {
    if (!FSettings) return;
    const TMainFormOptions Options = FView.Options();
    FSettings->WriteText(KeyFPS, SelectedFPSText());
    // Kept without the locale's form; a text that is no number keeps what was kept before.
    if (const std::string Stored = StoredThresholdText(Options.Threshold); !Stored.empty())
        FSettings->WriteText(KeyThreshold, Stored);
    // LanguageFromText reads this code back at the next start, just as it reads the displayed
    // names in SelectedLanguage.
    FSettings->WriteText(KeyLanguage, std::string(LanguageCode(SelectedLanguage())));
    for (const auto& Row : KeptBoxes) FSettings->WriteText(Row.Key, Options.*Row.Box ? "1" : "0");
}

void TMainFormLogic::AddRecentFile(const std::string& FileName) {
    // A name of neither kind is not listed, because RecentFileClick loads by extension and would
    // do nothing with it.
    if (!IsRecordingFileName(FileName) && !IsLipFileName(FileName)) return;
    // Erased first, so that a file loaded again moves to the front instead of standing there
    // twice. The comparison is by exact text: another spelling of the same path counts as another
    // entry.
    std::erase(FRecentFiles, FileName);
    FRecentFiles.insert(FRecentFiles.begin(), FileName);
    // At this point the list can hold nine names at most, so the cut drops one, the oldest.
    if (FRecentFiles.size() > MaxRecentFiles) FRecentFiles.resize(MaxRecentFiles);
    FView.SetRecentFiles(FRecentFiles);
    if (FSettings) FSettings->WriteList(KeyRecentFiles, FRecentFiles);
}

void TMainFormLogic::RecentFileClick(int32_t Index) {
    if (FProcessing || Index < 0 || static_cast<size_t>(Index) >= FRecentFiles.size()) return;
    // A copy, not a reference: both the erase below and AddRecentFile during the load shift the
    // elements of the list that a reference would point into.
    const std::string FileName = FRecentFiles[static_cast<size_t>(Index)];
    if (!FileExists(FileName)) {
        // Gone: the load reports it, and the menu forgets it.
        std::erase(FRecentFiles, FileName);
        FView.SetRecentFiles(FRecentFiles);
        if (FSettings) FSettings->WriteList(KeyRecentFiles, FRecentFiles);
    }
    LoadByExtension(FileName);
}

void TMainFormLogic::cmbFPSChange() { UpdateControlStates(); }

void TMainFormLogic::edtThresholdChange() { UpdateThresholdLabel(); }

// Forgets the recording, the LIP file and both paths; the options, the dialog text and the batch
// queue stay. A dialog text that came from a file still counts as filled in, so the next recording
// may replace it.
void TMainFormLogic::actNewExecute() {
    FView.SetInputFile("");
    FView.SetOutputLip("");
    FLipFileName.clear();
    FAudioBuffer.reset();
    FWavReader.reset();
    FRecording.reset();
    FLipFile.reset();
    FLipFileV2.reset();
    FWaveformData.clear();
    FLipFrames.clear();
    // No frame is remembered as clicked; the old index belonged to the list just cleared.
    FLastClickFrame = -1;
    // The refreshes come after the resets, since the panels and panes are built from the fields
    // emptied above.
    UpdateAudioInfo();
    UpdateLipInfo();
    RefreshWaveform();
    RefreshLipSync();
    UpdateControlStates();
    SetStatus(texts::Ready);
}

void TMainFormLogic::actQuitExecute() { FView.CloseWindow(); }

// ---- Shared operations ----

void TMainFormLogic::UpdateControlStates() {
    // Texts as they stand: blanks count as present.
    const bool Input = !FView.InputFile().empty();
    const std::string OutputPath = FView.OutputLip();
    const bool Output = !OutputPath.empty();
    // The disk is asked at this moment. A file deleted later leaves its commands enabled until the
    // next call, which is why RequireOutputFile looks again when one of them runs.
    const bool OutputFile = Output && FileExists(OutputPath);
    const bool Busy = FProcessing;
    const bool HasEntries = !FBatchEntries.empty();

    FView.SetActionEnabled(maGenerate, Input && Output && !Busy);
    for (TMainAction Action : {maLoadWav, maLoadLip, maImportDialog}) FView.SetActionEnabled(Action, !Busy);
    // These work on the file on disk and do not depend on Busy, so they stay available while a
    // generation runs.
    for (TMainAction Action : {maValidate, maCompare, maExportJSON, maExportDebug})
        FView.SetActionEnabled(Action, OutputFile);
    FView.SetActionEnabled(maAddToBatch, Input && Output && !Busy);
    FView.SetActionEnabled(maClearBatch, HasEntries && !Busy);
    // Depends on the selection in the view's list, so a click in that list has to lead back here.
    FView.SetActionEnabled(maRemoveFromBatch, FView.SelectedBatchEntry() >= 0 && !Busy);
    FView.SetActionEnabled(maProcessBatch, HasEntries && !Busy);
    // The test is for a loaded recording, not for a path in the input field: a path that was typed
    // but not loaded does not enable the exports.
    for (TMainAction Action : {maExportAcm, maExportWav})
        FView.SetActionEnabled(Action, FRecording.has_value() && !Busy);
    FView.SetGenerating(Busy);
}

void TMainFormLogic::SetStatus(const std::string& Msg) { FView.SetStatus(Msg); }

void TMainFormLogic::ShowError(const std::string& Msg) {
    FView.ShowErrorBox(Msg);
    // The status line keeps the message after the box is gone, until the next status replaces it.
    SetStatus(Format(texts::ErrorStatus, {Msg}));
}

void TMainFormLogic::UpdateThresholdLabel() {
    // The text goes into the label as typed, whether or not it is a number; parsing waits until a
    // generation or batch starts.
    FView.ShowThreshold(Format(texts::ThresholdLabel, {FView.Options().Threshold}));
}

void TMainFormLogic::UpdateAudioInfo() {
    // The name comes from the input field and the rest from FRecording, so LoadWavFile has to set
    // the field before it calls this.
    if (FRecording)
        FView.ShowRecording({ExtractFileName(FView.InputFile()), Format(texts::SecondsValue, {FRecording->Duration}),
                             Format(texts::HzValue, {FRecording->SampleRate}),
                             Format(texts::BitsValue, {FRecording->BitsPerSample}),
                             Format(texts::ChannelsValue, {FRecording->Channels})});
    else
        FView.ShowRecording({texts::NoFileLoaded, texts::NoValue, texts::NoValue, texts::NoValue, texts::NoValue});
}

void TMainFormLogic::UpdateLipInfo() {
    // The loaded file's own name, marked when Output LIP names another file.
    const std::string LipName = FLipFileName == FView.OutputLip()
                                    ? ExtractFileName(FLipFileName)
                                    : Format(texts::NotTheOutputLip, {ExtractFileName(FLipFileName)});
    // A LIP V2 file shows its phoneme count and a fixed text where a V1 file shows its frame count
    // and rate. LoadLipFile sets both pointers together, one of them null.
    if (FLipFileV2 && FLipFileV2->IsValid())
        FView.ShowLipFile({LipName, Format(texts::SecondsValue, {FLipFileV2->GetDuration()}),
                           Format(texts::PhonemesValue, {FLipFileV2->PhonemeCount()}), texts::V2Value});
    else if (FLipFile && FLipFile->IsValid())
        FView.ShowLipFile({LipName, Format(texts::SecondsValue, {FLipFile->Duration()}),
                           Format(texts::FramesValue, {FLipFile->FrameCount()}),
                           Format(texts::FPSValue, {FLipFile->Header().FPS})});
    else
        FView.ShowLipFile({texts::NoFileLoaded, texts::NoValue, texts::NoValue, texts::NoValue});
}

void TMainFormLogic::RefreshWaveform() { FView.Repaint(mpWaveform); }

void TMainFormLogic::RefreshLipSync() { FView.Repaint(mpTimeline); }

// ---- Loading ----

void TMainFormLogic::actLoadWavExecute() {
    if (FProcessing) return;
    std::string FileName;
    if (!FView.ExecuteOpenDialog({texts::WavFilter, texts::WavDialogTitle, FOpenDialogFileName}, FileName)) return;
    // Remembered even when the load then fails. The recording and LIP dialogs share this name, so
    // each is handed the file last chosen in either.
    FOpenDialogFileName = FileName;
    LoadWavFile(FileName);
}

void TMainFormLogic::actLoadLipExecute() {
    if (FProcessing) return;
    std::string FileName;
    if (!FView.ExecuteOpenDialog({texts::LipFilter, texts::LipDialogTitle, FOpenDialogFileName}, FileName)) return;
    FOpenDialogFileName = FileName;
    LoadLipFile(FileName);
}

void TMainFormLogic::LoadWavFile(const std::string& FileName) {
    try {
        // The old recording is dropped before the new one is read, so a failed load ends with none
        // held. LoadLipFile relies on this: an empty FRecording after the call tells it that the
        // load failed.
        FAudioBuffer.reset();
        FWavReader.reset();
        FRecording.reset();
        if (IsAcmRecording(FileName)) {
            TRecording Loaded = LoadRecording(FileName);
            // The samples are moved out before the rest, so that FAudioBuffer holds them whichever
            // branch ran, while FRecording serves as the description.
            FAudioBuffer = std::move(Loaded.Buffer);
            FRecording = std::move(Loaded);
        } else {
            FWavReader = std::make_unique<TWavReader>(FileName);
            // The reader's own refusal says what the file is and how to convert it.
            FAudioBuffer = FWavReader->LoadToBuffer();
            // Filled in by hand to match what LoadRecording delivers for an ACM, so the panel, the
            // notices and the status text need not know which reader ran.
            FRecording.emplace();
            FRecording->FormatName = FWavReader->FormatName();
            FRecording->SampleRate = FWavReader->SampleRate();
            FRecording->BitsPerSample = FWavReader->BitsPerSample();
            FRecording->Channels = FWavReader->Channels();
            FRecording->Duration = FWavReader->Duration();
            // Without a buffer the description stands with 0 samples, and normalising and the
            // waveform are passed over below.
            FRecording->SampleCount = FAudioBuffer ? FAudioBuffer->SampleCount() : 0;
            FRecording->Warnings = FWavReader->Warnings();
        }
        // Read now only: a later change of the check box leaves the buffer as it is.
        if (FView.Options().Normalize && FAudioBuffer) FAudioBuffer->Normalize();
        // The path fields change from here on, after the samples have been read; a file that
        // cannot be read leaves both as they were.
        FView.SetInputFile(FileName);
        // Output LIP follows the recording: voice.wav proposes a LIP file named voice in the same
        // folder, whatever stood in the field before.
        FView.SetOutputLip(ChangeFileExt(FileName, texts::LipExtension));
        const std::string TextFile = FillDialogTextFrom(FileName);
        UpdateAudioInfo();
        if (FAudioBuffer) FWaveformData = BuildWaveformData(*FAudioBuffer);
        RefreshWaveform();
        // Output LIP changed: the panel says whether it still describes it.
        UpdateLipInfo();
        UpdateControlStates();
        AddRecentFile(FileName);
        std::string Status = Format(texts::LoadedWav, {FileName, FRecording->Duration});
        if (!TextFile.empty()) Status = Format(texts::WithDialogText, {Status, ExtractFileName(TextFile)});
        // The reader's warnings do not stop the load; they are added to the end of the status
        // text.
        for (const std::string& W : FRecording->Warnings) Status += " Warning: " + W;
        SetStatusWithNotice(Status);
    } catch (const std::exception& E) {
        ShowError(Format(texts::ErrorLoadingWav, {E.what()}));
        // The exception may come before or after any of the three was set, so they are dropped
        // together and no half-loaded recording remains.
        FWavReader.reset();
        FRecording.reset();
        FAudioBuffer.reset();
    }
}

// With LoadRecordingBeside a recording that belongs to the LIP file is opened as well, provided
// none is loaded yet. GenerateLipFile passes false, so showing its result leaves the recording as
// it is.
void TMainFormLogic::LoadLipFile(const std::string& FileName, bool LoadRecordingBeside) {
    // Read into new objects: a file that fails leaves the loaded one, so LIP
    // Info and the timeline go on showing the same file.
    std::unique_ptr<TFalloutLipFile> V1;
    std::unique_ptr<TFalloutLipFileV2> V2;
    try {
        // The format the file claims by its first four bytes decides which
        // loader runs, so a failure names the reason of that format.
        const TLipFormat Claimed = FGenerator->DetectLipFormat(FileName);
        if (Claimed == lfV2) {
            V2 = std::make_unique<TFalloutLipFileV2>();
            // A file can be read and still hold invalid contents, so both are tested. Returning
            // here leaves the fields of the file loaded before untouched.
            if (!V2->LoadFromFile(FileName) || !V2->IsValid()) {
                ShowError(texts::InvalidLipFormat);
                return;
            }
        } else if (Claimed == lfV1 || !FileExists(FileName)) {
            // A missing file: the loader's own "File not found" names it.
            V1 = std::make_unique<TFalloutLipFile>();
            if (!V1->LoadFromFile(FileName)) {
                ShowError(texts::FailedToLoadLip);
                return;
            }
            if (!V1->IsValid()) {
                ShowError(texts::InvalidLipFormat);
                return;
            }
        } else {
            ShowError(Format(texts::ErrorLoadingLip, {Format(texts::NotALipFile, {ExtractFileName(FileName)})}));
            return;
        }
        // Exactly one of V1 and V2 is set here. The frames are made before the first field is
        // replaced: if the conversion throws, the old file, its frames and its name still belong
        // together.
        TLipFrameArray Frames = V2 ? V2->ToLipFrames() : V1->ToLipFrames();
        // Both pointers are moved, the null one too, which drops a held file of the other format.
        FLipFile = std::move(V1);
        FLipFileV2 = std::move(V2);
        FLipFrames = std::move(Frames);
        FLastClickFrame = -1;
        // This name and Output LIP have to be set before UpdateLipInfo, which compares them and
        // would otherwise mark the new file as not being the output.
        FLipFileName = FileName;
        FView.SetOutputLip(FileName);
        UpdateLipInfo();
        RefreshLipSync();
        UpdateControlStates();
        AddRecentFile(FileName);
        std::string Status = FLipFileV2 ? Format(texts::LoadedLipV2, {FileName, FLipFileV2->PhonemeCount()})
                                        : Format(texts::LoadedLipV1, {FileName, FLipFile->FrameCount()});
        // A recording that is already loaded stays, even if it belongs to another LIP file; the
        // notice in the status line then tells when the lengths differ.
        if (LoadRecordingBeside && !FRecording) {
            if (const std::string Wav = RecordingBesideLip(FileName); !Wav.empty()) {
                // LoadWavFile puts its own derived path into Output LIP and its own text into the
                // status line; the lines below replace both.
                LoadWavFile(Wav);
                if (!FRecording) return;  // its failure is reported
                // Output LIP stays the LIP file, whatever the case of its extension.
                FView.SetOutputLip(FileName);
                UpdateLipInfo();
                Status = Format(texts::WithRecording, {Status, ExtractFileName(Wav)});
            }
        }
        SetStatusWithNotice(Status);
    } catch (const std::exception& E) {
        ShowError(Format(texts::ErrorLoadingLip, {E.what()}));
    }
}

// Returns the text file that was used, or an empty string when the box was left alone or emptied.
std::string TMainFormLogic::FillDialogTextFrom(const std::string& Recording) {
    // The user's own text stays; so does an empty box when there is no text beside.
    const std::string Current = FView.DialogText();
    // The box counts as filled by the program while it still shows exactly what an earlier load
    // put there; one edited character makes it the user's text.
    const bool Filled = !FFilledDialogText.empty() && Current == FFilledDialogText;
    // With "Hello" typed by the user the method ends here. A box holding nothing but blanks counts
    // as empty and may be filled.
    if (!Trim(Current).empty() && !Filled) return {};
    std::string TextFile = DialogTextFileBeside(Recording);
    std::string Text;
    if (!TextFile.empty()) {
        try {
            Text = TrimRight(ReadTextFile(TextFile));
        } catch (const std::exception&) {
            // Unreadable: as if there were none; Generate reads the box, the batch reports it.
            TextFile.clear();
        }
    }
    // Nothing to put in and nothing of the program's own to take out, so blanks that the user
    // typed stay as well.
    if (TextFile.empty() && !Filled) return {};
    // Text is empty here when the previous recording's text filled the box and this recording has
    // none; writing it keeps the old line from being generated with the new recording.
    FView.SetDialogText(Text);
    // Read back from the view instead of taken from Text: the next load compares with what the
    // view returns, and a text control may change line breaks.
    FFilledDialogText = Text.empty() ? std::string() : FView.DialogText();
    return TextFile;
}

// Tells what does not fit together: a LIP file on display that is not Output LIP, and a recording
// whose length differs from that of the LIP file. Empty when there is nothing to say.
std::string TMainFormLogic::LipNotice() const {
    const bool LipHeld = (FLipFileV2 && FLipFileV2->IsValid()) || (FLipFile && FLipFile->IsValid());
    if (!LipHeld) return {};
    std::vector<std::string> Notices;
    if (FLipFileName != FView.OutputLip())
        Notices.push_back(
            Format(texts::StaleLipNotice, {ExtractFileName(FLipFileName), ExtractFileName(FView.OutputLip())}));
    if (FRecording) {
        const long double LipLength = TimelineTotalTime();
        // A frame of the file itself for LIP V1, of the chosen rate for LIP V2.
        const int32_t Fps = FLipFile ? FLipFile->Header().FPS : ParseFPSText(SelectedFPSText());
        // The lengths may differ by one frame. At 10 FPS that is 0.1 seconds: 2.35 against 2.30
        // says nothing, 2.50 against 2.30 gives the notice. A rate of 0 or less cannot be divided
        // by, and 0.1 seconds is used instead.
        const long double Frame = Fps > 0 ? 1.0L / Fps : 0.1L;
        if (std::fabs(static_cast<long double>(FRecording->Duration) - LipLength) > Frame)
            Notices.push_back(Format(texts::LengthNotice, {FRecording->Duration, static_cast<double>(LipLength)}));
    }
    std::string Text;
    // Two notices are joined by "; ", with nothing in front of the first.
    for (const std::string& Notice : Notices) Text += (Text.empty() ? "" : "; ") + Notice;
    return Text;
}

void TMainFormLogic::SetStatusWithNotice(const std::string& Msg) {
    const std::string Notice = LipNotice();
    SetStatus(Notice.empty() ? Msg : Format(texts::StatusWithNotice, {Msg, Notice}));
}

void TMainFormLogic::FilesDropped(const std::vector<std::string>& FileNames) {
    if (FProcessing) return;
    // Loaded in the order given, so of several files of one kind the last that loads stays. A
    // recording that follows a LIP file also sets Output LIP to its own name.
    for (const std::string& FileName : FileNames) LoadByExtension(FileName);
}

void TMainFormLogic::LoadByExtension(const std::string& FileName) {
    // A name of neither kind is passed over without a message.
    if (IsRecordingFileName(FileName))
        LoadWavFile(FileName);
    else if (IsLipFileName(FileName))
        LoadLipFile(FileName);
}

// ---- Generation ----

void TMainFormLogic::actGenerateExecute() { GenerateLipFile(); }

void TMainFormLogic::btnGenerateClick() { GenerateLipFile(); }

void TMainFormLogic::ApplyOptionsFromControls() {
    // Starts from the generator's present options, so that those without a control here, such as
    // AcmQuality, keep their values.
    TLipGenOptions Options = FGenerator->Options();
    const TMainFormOptions Shown = FView.Options();
    Options.FPS = ParseFPSText(SelectedFPSText());
    Options.Normalize = Shown.Normalize;
    Options.DebugMode = Shown.Debug;
    Options.Mode = Shown.AlignToText ? gmAligned : gmStandard;
    Options.WriteAcm = Shown.WriteAcm;
    Options.Language = SelectedLanguage();
    // Kept for compatibility (engine/uCompatibilityOptions.h): checked and handed on, no file depends on them.
    Options.Threshold = ParseThresholdText(Shown.Threshold);
    Options.IncludeExtendedData = Shown.ExtendedData;
    FGenerator->SetOptions(Options);
    // The progress reports arrive in HandleGeneratorProgress, which lets window events run before
    // the generator goes on.
    FGenerator->SetOnProgress(
        [this](int32_t Progress, const std::string& Status) { HandleGeneratorProgress(Progress, Status); });
}

// However a busy command ends, the window becomes idle; its status line
// reads "Ready" unless the command has more to say.
void TMainFormLogic::FinishProcessing(const std::string& FinalStatus) {
    // Cleared before UpdateControlStates, which reads it; in the other order the commands would
    // stay disabled.
    FProcessing = false;
    FCurrentProgress = 0;
    UpdateControlStates();
    FView.SetProgress(0);
    SetStatus(FinalStatus);
}

// Picks the files that exist and that this object has not written, in the order given. Writing the
// same output again therefore needs no question, while a file left from an earlier run does.
std::vector<std::string> TMainFormLogic::ForeignFiles(const std::vector<std::string>& Files) const {
    std::vector<std::string> Foreign;
    std::set<std::string> Seen;
    // Seen keeps a file named by two batch entries from being counted twice. If a.lip was written
    // here and b.lip was not, the list a.lip, b.lip, b.lip gives just b.lip.
    for (const std::string& File : Files)
        if (FileExists(File) && !FWrittenFiles.contains(FileNameKey(File)) && Seen.insert(FileNameKey(File)).second)
            Foreign.push_back(File);
    return Foreign;
}

// Expects at least one file; both callers test for that first.
std::string TMainFormLogic::ReplaceQuestionFor(const std::vector<std::string>& Foreign) {
    if (Foreign.size() == 1) return Format(texts::ReplaceQuestion, {ExtractFileName(Foreign[0])});
    std::vector<std::string> Names;
    for (const std::string& File : Foreign) {
        // Long lists are cut. If the limit were 3, five files would give three names and a line
        // for the 2 others, while the count in the question stays 5.
        if (static_cast<int32_t>(Names.size()) == texts::ReplaceListLength) {
            Names.push_back(
                Format(texts::ReplaceListMore, {static_cast<int32_t>(Foreign.size()) - texts::ReplaceListLength}));
            break;
        }
        Names.push_back(ExtractFileName(File));
    }
    return Format(texts::ReplaceManyQuestion, {static_cast<int32_t>(Foreign.size()), TrimRight(JoinLines(Names))});
}

void TMainFormLogic::RememberWritten(const std::string& FileName) { FWrittenFiles.insert(FileNameKey(FileName)); }

TLanguage TMainFormLogic::SelectedLanguage() const {
    // A choice that LanguageFromText cannot read becomes lgAuto, so a caller gets a usable
    // language in every case.
    return LanguageFromText(ChoiceText(LanguageChoiceTexts(), FView.Options().LanguageChoice)).value_or(lgAuto);
}

std::string TMainFormLogic::SelectedFPSText() const { return ChoiceText(FPSChoiceTexts(), FView.Options().FPSChoice); }

void TMainFormLogic::GenerateLipFile() {
    // The progress handler runs window events, so this command can be called again while the first
    // call is still at work.
    if (FProcessing) return;
    // Taken now: a load or an edit while the progress handler lets events run
    // changes neither where the result goes nor where its report is written.
    const std::string InputFile = FView.InputFile();
    const std::string OutputField = FView.OutputLip();
    const TMainFormOptions Shown = FView.Options();
    const bool DebugReport = Shown.Debug;
    const bool WriteAcm = Shown.WriteAcm;
    // With Write ACM this name can differ from the Output LIP field. From here on OutputFile is
    // the file on disk, and the typed path serves just as the name it was made from.
    const std::string OutputFile = LipToWrite(OutputField, WriteAcm);
    const std::vector<std::string> Foreign = ForeignFiles(FilesToWrite(InputFile, OutputFile, WriteAcm));
    // Asked before FProcessing is set, so a refusal can return without having anything to undo.
    if (!Foreign.empty() && !FView.AskReplace(ReplaceQuestionFor(Foreign))) {
        SetStatus(Foreign.size() == 1 ? Format(texts::KeptFile, {ExtractFileName(Foreign[0])})
                                      : std::string(texts::KeptFiles));
        return;
    }
    // From here on each way out has to pass through FinishProcessing, which the catch block does
    // for exceptions.
    FProcessing = true;
    FCurrentProgress = 0;
    std::vector<std::string> Warnings;
    TLanguage ReadIn = lgAuto;
    std::string Pair;  // the names of the pair written, with Write ACM
    try {
        // Loads and the other commands that depend on busy are off from the start.
        UpdateControlStates();
        // Has to come before the job runs: the job carries paths and text, while the rate, mode
        // and language reach the generator through its options.
        ApplyOptionsFromControls();
        SaveOptions();
        TGenerateJob Job;
        Job.Input = InputFile;
        Job.Output = OutputFile;
        // Set even when the box is empty: a single generation takes its text from the box, where a
        // plain batch entry names a text file.
        Job.HasText = true;
        Job.Text = FView.DialogText();
        // The game's name checks judge the name the pair was made from.
        if (OutputFile != OutputField) Job.NamedAfter = OutputField;
        const TLipGenResult Result = RunGenerateJob(*FGenerator, Job);
        if (Result.Success) {
            // Remembered at once, so that a failure while showing the result or saving the report
            // does not bring up a question about this file next time.
            RememberWritten(OutputFile);
            Warnings = Result.Warnings;
            ReadIn = Result.Language;
            const std::string Generated =
                Format(texts::Generated, {Result.FrameCount, Result.Duration, Result.ProcessingTime});
            if (!Result.AcmFile.empty()) {
                RememberWritten(Result.AcmFile);
                Pair = Result.AcmFile;
            }
            SetStatus(Result.AcmFile.empty() ? Generated : Format(texts::AcmWritten, {Generated, Result.AcmFile}));
            // Shows the file just written and puts its real path into Output LIP, which matters
            // when Write ACM changed the name.
            LoadLipFile(OutputFile, false);
            if (DebugReport) {
                // The report goes beside the file that was written, not beside the path in the
                // field. DebugReport was read at the start, so a click on the box during the run
                // changes nothing.
                const std::string DebugFile = DebugReportPath(OutputFile);
                SaveTextFile(DebugFile, DebugReportText(*FGenerator, Result));
                SetStatus(Format(texts::DebugSaved, {DebugFile}));
            }
        } else {
            // The box is where the user reads the reason: the code below sets the status line to
            // "Ready" again.
            ShowError(Format(texts::GenerationFailed, {Result.ErrorMessage}));
        }
    } catch (...) {
        // The window is made idle before the exception goes on to the caller; otherwise
        // FProcessing would stay true and later loads and generations would be refused.
        FinishProcessing(texts::Ready);
        throw;
    }
    const std::string ReadInName = std::string(LanguageName(ReadIn));
    const std::string LipName = ExtractFileName(OutputFile);
    const std::string AcmName = ExtractFileName(Pair);
    // A failed generation comes this way too, with no warnings, no language and no pair, and ends
    // with plain "Ready".
    if (Warnings.empty()) {
        const std::string Done =
            ReadIn == lgAuto ? std::string(texts::Ready) : Format(texts::ReadyLanguage, {ReadInName});
        FinishProcessing(Pair.empty() ? Done : Format(texts::PairWritten, {Done, LipName, AcmName}));
        return;
    }
    // The status line has room for the number of warnings and the first of them; the box lists
    // them all. The window is idle again before the box opens.
    FinishProcessing(Format(texts::WarningsStatus, {static_cast<int32_t>(Warnings.size()), Warnings.front()}));
    std::vector<std::string> Lines;
    if (!Pair.empty()) Lines.push_back(Format(texts::PairWrittenLine, {LipName, AcmName}));
    if (ReadIn != lgAuto) Lines.push_back(Format(texts::LanguageLine, {ReadInName}));
    Lines.push_back(texts::WarningsHeading);
    Lines.insert(Lines.end(), Warnings.begin(), Warnings.end());
    FView.ShowMessageBox(JoinLines(Lines));
}

void TMainFormLogic::HandleGeneratorProgress(int32_t Progress, const std::string& Status) {
    FCurrentProgress = Progress;
    FView.SetProgress(Progress);
    SetStatus(Status);
    // Other handlers may run before this returns. It is also how a click on the progress bar gets
    // through during a run.
    FView.ProcessPendingEvents();
}

// ---- Batch queue ----

void TMainFormLogic::btnAddToBatchClick() {
    const std::string InputFile = FView.InputFile();
    const std::string OutputFile = FView.OutputLip();
    if (InputFile.empty() || OutputFile.empty()) return;
    // AddToBatch reports a duplicate itself, so a status is set here just for an entry that was
    // added.
    if (AddToBatch(InputFile, OutputFile)) SetStatus(Format(texts::AddedToBatch, {ExtractFileName(InputFile)}));
}

bool TMainFormLogic::AddToBatch(const std::string& InputFile, const std::string& OutputFile) {
    const std::string Entry = Format(texts::BatchEntry, {ExtractFileName(InputFile), ExtractFileName(OutputFile)});
    // An entry is a duplicate when both paths match. The same recording with another output is
    // queued as an entry of its own.
    for (const TBatchEntry& Queued : FBatchEntries)
        if (FileNameKey(Queued.InputFile) == FileNameKey(InputFile) &&
            FileNameKey(Queued.OutputFile) == FileNameKey(OutputFile)) {
            SetStatus(Format(texts::AlreadyInBatch, {Entry}));
            return false;
        }
    // The view's row and the entry below are added together, because the selected row's number is
    // used as an index into FBatchEntries.
    FView.AddBatchEntry(Entry);
    TBatchEntry Added;
    // The options are not stored with the entry; they are read when the batch starts.
    Added.InputFile = InputFile;
    Added.OutputFile = OutputFile;
    FBatchEntries.push_back(std::move(Added));
    UpdateControlStates();
    return true;
}

void TMainFormLogic::actImportDialogExecute() {
    if (FProcessing) return;
    std::string MsgFile;
    if (!FView.ExecuteOpenDialog({texts::MsgFilter, texts::ImportDialogTitle, FDialogueFile}, MsgFile)) return;
    try {
        // A file the game cannot load is refused before anything else is asked.
        (void)ReadDialogueFile(MsgFile, SelectedLanguage());
    } catch (const std::exception& E) {
        ShowError(Format(texts::ImportFailed, {E.what()}));
        return;
    }
    // Each folder variable is first the proposal for its dialog and then takes the answer.
    std::string Recordings = PathToUtf8(PathFromUtf8(MsgFile).parent_path());
    // Cancelling this or a later dialog leaves the queue and the remembered names unchanged, since
    // the import itself runs last.
    if (!FView.ExecuteFolderDialog({"", texts::RecordingsFolderTitle, Recordings}, Recordings)) return;
    std::string DataFolder = DataFolderOfMessageFile(MsgFile);
    // When the message file's place does not tell the data folder, the recordings folder is
    // proposed instead.
    if (DataFolder.empty()) DataFolder = Recordings;
    if (!FView.ExecuteFolderDialog({"", texts::DataFolderTitle, DataFolder}, DataFolder)) return;
    std::string Head = FDialogueHead;
    // The head of the last import by this object comes first, then the one kept from an earlier
    // run.
    if (Head.empty() && FSettings) Head = FSettings->ReadText(KeyDialogueHead).value_or("");
    // Built for the text of the question; the import gets DataFolder and returns the speech folder
    // it used.
    const std::string SpeechFolder = PathToUtf8(PathFromUtf8(DataFolder) / "sound" / "speech");
    if (!FView.AskHead(Format(texts::HeadQuestion, {SpeechFolder}), Head)) return;
    Head = Trim(Head);
    try {
        ImportDialogue(MsgFile, Recordings, DataFolder, Head);
    } catch (const std::exception& E) {
        ShowError(Format(texts::ImportFailed, {E.what()}));
    }
}

void TMainFormLogic::ImportDialogue(const std::string& MsgFile, const std::string& RecordingsFolder,
                                    const std::string& DataFolder, const std::string& Head) {
    // The qualification selects the free function; the bare name would find this method. It runs
    // before anything is changed, so if it throws, the queue and the remembered names stay as they
    // were.
    const TDialogImport Import =
        quorvane::ImportDialogue(MsgFile, RecordingsFolder, DataFolder, Head, SelectedLanguage());
    FDialogueFile = MsgFile;
    FDialogueLanguage = Import.Language;
    FDialogueHead = Head;
    if (FSettings) FSettings->WriteText(KeyDialogueHead, Head);
    // A dialogue imported again replaces its lines: their texts may have changed.
    std::set<std::string> Outputs;
    for (const TDialogImportItem& Item : Import.Items) Outputs.insert(FileNameKey(Item.LipFile));
    // Goes from the end down, so that a removal does not shift the entries still to be visited.
    // With matches at 1 and 3, removing 3 first leaves the other at 1, in the view as in the
    // vector. Plain entries with the same output are replaced as well.
    for (int32_t I = static_cast<int32_t>(FBatchEntries.size()) - 1; I >= 0; --I)
        if (Outputs.contains(FileNameKey(FBatchEntries[static_cast<size_t>(I)].OutputFile))) {
            FView.RemoveBatchEntry(I);
            FBatchEntries.erase(FBatchEntries.begin() + I);
        }
    FBatchEntries.reserve(FBatchEntries.size() + Import.Items.size());
    for (const TDialogImportItem& Item : Import.Items) {
        FView.AddBatchEntry(Format(texts::DialogueBatchEntry,
                                   {ExtractFileName(Item.Recording), ExtractFileName(Item.LipFile), Item.Text}));
        // The line's text and language travel with the entry, so a later change of the language
        // choice does not affect it. The values follow the order of the members of TBatchEntry.
        FBatchEntries.push_back({Item.Recording, Item.LipFile, true, Item.Text, Import.Language});
    }
    UpdateControlStates();
    const std::string Summary =
        Format(texts::DialogueImported,
               {ExtractFileName(MsgFile), Import.SpeechFolder, static_cast<int32_t>(Import.Items.size()),
                Import.Missing, Import.Refused, Import.Unnamed, Import.TextOnly});
    SetStatus(Summary);
    std::vector<std::string> Lines{Summary};
    Lines.insert(Lines.end(), Import.Notes.begin(), Import.Notes.end());
    FView.ShowMessageBox(JoinLines(Lines));
}

void TMainFormLogic::btnRemoveFromBatchClick() {
    const int32_t Index = FView.SelectedBatchEntry();
    if (Index < 0) return;
    FView.RemoveBatchEntry(Index);
    // The same index as in the view, checked against the queue first, since erasing past the end
    // is undefined.
    if (static_cast<size_t>(Index) < FBatchEntries.size()) FBatchEntries.erase(FBatchEntries.begin() + Index);
    UpdateControlStates();
}

void TMainFormLogic::btnClearBatchClick() { ClearBatch(); }

// The selection decides whether an entry can be removed.
void TMainFormLogic::lbBatchListClick() { UpdateControlStates(); }

void TMainFormLogic::ClearBatch() {
    FView.ClearBatchEntries();
    FBatchEntries.clear();
    UpdateControlStates();
}

// As the command line's batch: each WAV's text from the .txt of the same name
// beside it, the chosen mode, and the debug report beside each output; the
// items run on parallel workers while the window stays responsive.
void TMainFormLogic::btnProcessBatchClick() {
    if (FProcessing || FBatchEntries.empty()) return;
    // Taken now: the list may change while the batch runs.
    const std::vector<TBatchEntry> Entries = FBatchEntries;
    const TMainFormOptions Shown = FView.Options();
    const bool WriteAcm = Shown.WriteAcm;
    const size_t Count = Entries.size();
    std::vector<std::string> LipFiles(Count);
    std::vector<std::vector<std::string>> Writes(Count);
    std::vector<std::string> AllWrites;
    for (size_t I = 0; I < Count; ++I) {
        // A dialogue's lines always make the game's pair.
        const bool EntryAcm = WriteAcm || Entries[I].Dialogue;
        LipFiles[I] = LipToWrite(Entries[I].OutputFile, EntryAcm);
        // Kept for each entry as well as in one list: the question is asked once for the whole
        // batch, but skipping is decided entry by entry.
        Writes[I] = FilesToWrite(Entries[I].InputFile, LipFiles[I], EntryAcm);
        AllWrites.insert(AllWrites.end(), Writes[I].begin(), Writes[I].end());
    }
    // The entries whose files exist and that the user keeps: each with the first of them.
    std::vector<std::string> Kept(Count);
    if (const std::vector<std::string> Foreign = ForeignFiles(AllWrites); !Foreign.empty()) {
        const TReplaceButtons Buttons{texts::ReplaceYes,
                                      Foreign.size() == 1 ? texts::ReplaceSkipOne : texts::ReplaceSkipMany,
                                      texts::ReplaceCancel};
        const TReplaceAnswer Reply = FView.AskReplaceOrSkip(ReplaceQuestionFor(Foreign), Buttons);
        // Any answer other than these two, Cancel included, ends the command before a folder is
        // made or a file is written.
        if (Reply != raReplace && Reply != raSkip) {
            SetStatus(Foreign.size() == 1 ? Format(texts::KeptFile, {ExtractFileName(Foreign[0])})
                                          : std::string(texts::KeptFiles));
            return;
        }
        // An entry is skipped whole: when just its ACM exists already, its LIP file is not written
        // either.
        if (Reply == raSkip)
            for (size_t I = 0; I < Count; ++I)
                if (const std::vector<std::string> Own = ForeignFiles(Writes[I]); !Own.empty()) Kept[I] = Own.front();
    }
    std::vector<TBatchItem> Items;
    std::vector<size_t> ItemOf(Count, Count);  // the entry's item; Count: kept
    for (size_t I = 0; I < Count; ++I) {
        if (!Kept[I].empty()) continue;
        TBatchItem Item;
        Item.Input = Entries[I].InputFile;
        Item.Output = LipFiles[I];
        Item.TextFile = DialogTextFileBeside(Entries[I].InputFile);
        // Set when Write ACM or a dialogue changed the name, so that the name checks see the one
        // it was made from.
        if (LipFiles[I] != Entries[I].OutputFile) Item.NamedAfter = Entries[I].OutputFile;
        if (Entries[I].Dialogue) {
            // As the command line's dialog makes the line; the speech folder may not exist yet.
            Item.GameSpeech = true;
            Item.Language = Entries[I].Language;
            // The text comes with the entry, so a text file found beside the recording is not
            // used.
            Item.TextFile.clear();
            Item.HasText = true;
            Item.Text = Entries[I].Text;
            std::error_code Ec;
            // This form reports a failure in Ec instead of throwing, so one folder that cannot be
            // made does not keep the other entries from running.
            std::filesystem::create_directories(PathFromUtf8(LipFiles[I]).parent_path(), Ec);
        }
        // Leads from an entry to its item. With three entries and the second kept, ItemOf reads 0,
        // 3, 1: the 3 equals Count, which no item index can reach.
        ItemOf[I] = Items.size();
        Items.push_back(std::move(Item));
    }
    FProcessing = true;
    FCurrentProgress = 0;
    try {
        // A batch can take long: show at once that the window is busy.
        UpdateControlStates();
        ApplyOptionsFromControls();
        SaveOptions();
        TBatchSettings Settings;
        // A copy of the generator's options, taken after ApplyOptionsFromControls has brought them
        // up to date with the window.
        Settings.Options = FGenerator->Options();
        Settings.Workers = DefaultBatchWorkers();
        Settings.DebugReport = Shown.Debug;
        Settings.WhileWaiting = [this] { FView.ProcessPendingEvents(); };
        // Drops a cancel request left from before, which would otherwise meet this batch at its
        // start.
        ClearCancel();
        // When the user kept every file there are no items, and Items[0] would not exist.
        if (!Items.empty())
            HandleGeneratorProgress(0, Format(texts::BatchItemProgress, {ExtractFileName(Items[0].Input)}));
        size_t Finished = 0;
        const std::vector<TLipGenResult> Results = RunBatch(Items, Settings, [&](size_t, const TLipGenResult& R) {
            // Progress counts finished items instead of using the index, since parallel items need
            // not finish in order. One of three shows 33 percent, two show 67. The division is
            // sound because an item has finished, so Items is not empty.
            ++Finished;
            HandleGeneratorProgress(
                RoundToInt32(static_cast<long double>(Finished) / static_cast<long double>(Items.size()) * 100),
                Format(texts::BatchItemProgress, {ExtractFileName(R.InputFile)}));
        });
        HandleGeneratorProgress(100, texts::BatchComplete);
        int32_t Done = 0;
        int32_t Skipped = 0;
        int32_t NotRun = 0;
        std::vector<std::string> Details;
        for (size_t I = 0; I < Count; ++I) {
            const std::string Name = ExtractFileName(Entries[I].InputFile);
            if (ItemOf[I] == Count) {
                ++Skipped;
                Details.push_back(Format(texts::BatchSkipped, {Name, ExtractFileName(Kept[I])}));
                continue;
            }
            // Relies on the results standing in the order of Items, whatever order the work was
            // done in.
            const TLipGenResult& Result = Results[ItemOf[I]];
            if (Result.Success) {
                ++Done;
                // Remembered for each entry that succeeded, so running the same batch again asks
                // nothing about these files.
                RememberWritten(LipFiles[I]);
                if (!Result.AcmFile.empty()) {
                    RememberWritten(Result.AcmFile);
                    Details.push_back(Format(texts::BatchPairWritten,
                                             {Name, ExtractFileName(LipFiles[I]), ExtractFileName(Result.AcmFile)}));
                }
                for (const std::string& Warning : Result.Warnings)
                    Details.push_back(Format(texts::BatchWarning, {Name, Warning}));
            } else {
                // An item that was interrupted is listed with its message but counted apart from
                // the failures.
                if (Result.Interrupted) ++NotRun;
                Details.push_back(Format(texts::BatchFailure, {Name, Result.ErrorMessage}));
            }
        }
        // What remains after the other counts: of 5 entries with 2 done, 1 skipped and 1 not run,
        // 1 failed.
        const int32_t Failed = static_cast<int32_t>(Count) - Done - Skipped - NotRun;
        std::string Summary;
        // An interruption takes precedence: its summary leaves out the skipped entries, which
        // still have their lines in the details.
        if (NotRun > 0)
            Summary = Format(texts::BatchSummaryInterrupted, {Done, Failed, NotRun});
        else if (Skipped > 0)
            Summary = Format(texts::BatchSummarySkipped, {Done, Failed, Skipped});
        else
            Summary = Format(texts::BatchSummary, {Done, Failed});
        std::vector<std::string> Lines{Summary};
        Lines.insert(Lines.end(), Details.begin(), Details.end());
        // Asked for this batch only.
        ClearCancel();
        FView.ShowMessageBox(JoinLines(Lines));
    } catch (...) {
        // The request is cleared on this path too, so that it does not reach past the batch it was
        // meant for.
        ClearCancel();
        FinishProcessing(texts::Ready);
        throw;
    }
    FinishProcessing(texts::Ready);
}

void TMainFormLogic::ProgressBar1Click() {
    // Ignored while the window is idle, so that no request is left lying for a later run.
    if (FProcessing) RequestCancel();
}

// ---- Views ----

// The LIP file's own length, whatever recording is loaded (the status line
// says when the two differ): as its panel shows it, stretched to its last frame.
long double TMainFormLogic::TimelineTotalTime() const {
    // The qualification selects the free function, which takes the frames; the bare name would
    // find this method. No recording length is passed, so the total depends on the LIP file alone.
    long double Total = quorvane::TimelineTotalTime(FLipFrames, std::nullopt);
    if (FLipFileV2 && FLipFileV2->IsValid())
        Total = std::max<long double>(Total, FLipFileV2->GetDuration());
    else if (FLipFile && FLipFile->IsValid())
        Total = std::max<long double>(Total, FLipFile->Duration());
    return Total;
}

TPaintOps TMainFormLogic::pbWaveformPaint() const {
    // The size is asked at each paint, so the drawing fits the pane after the window has been
    // resized.
    const TBoxSize Size = FView.PaneSize(mpWaveform);
    return PaintWaveform(FWaveformData, Size.Width, Size.Height);
}

TPaintOps TMainFormLogic::pbLipSyncPaint() const {
    const TBoxSize Size = FView.PaneSize(mpTimeline);
    return PaintLipSync(FLipFrames, TimelineTotalTime(), Size.Width, Size.Height);
}

void TMainFormLogic::pbLipSyncMouseDown(int32_t X, int32_t /*Y*/) {
    // Cleared first, so that a click that hits no frame does not let a following double click
    // change the frame clicked before it.
    FLastClickFrame = -1;
    if (FLipFrames.empty()) return;
    // The same total and pane width as in pbLipSyncPaint, so that X falls on the frame painted
    // there.
    const long double Total = TimelineTotalTime();
    // Written as a negation so that a total that is not a number is turned away together with zero
    // and negative ones.
    if (!(Total > 0)) return;
    const int32_t Index = HitTestLipFrame(FLipFrames, Total, FView.PaneSize(mpTimeline).Width, X);
    if (Index < 0) return;
    TLipFrame& Frame = FLipFrames[static_cast<size_t>(Index)];
    // The index and the old state are saved before the change, for pbLipSyncDblClick to put back.
    FLastClickFrame = Index;
    FLastClickState = Frame.MouthState;
    // Changes the frame in memory for the display; validating and the reports read the file on
    // disk and do not see it.
    Frame.MouthState = NextMouthState(Frame.MouthState);
    RefreshLipSync();
}

void TMainFormLogic::pbLipSyncDblClick(int32_t /*X*/, int32_t /*Y*/) {
    // Puts back the state from before the last mouse press on a frame. The exchange forgets the
    // index, so a second call without a new press does nothing.
    const int32_t Index = std::exchange(FLastClickFrame, -1);
    if (Index < 0 || static_cast<size_t>(Index) >= FLipFrames.size()) return;
    FLipFrames[static_cast<size_t>(Index)].MouthState = FLastClickState;
    RefreshLipSync();
}

// ---- Validate, compare, export: they work on the file on disk ----

bool TMainFormLogic::RequireOutputFile(std::string& Path) {
    // Path receives the field's text even when the file does not exist, so callers have to go by
    // the result.
    Path = FView.OutputLip();
    if (FileExists(Path)) return true;
    ShowError(texts::NoLipFile);
    return false;
}

void TMainFormLogic::actValidateExecute() {
    std::string Path;
    if (!RequireOutputFile(Path)) return;
    // Read once: the check and the game check judge the same bytes.
    const TLoadedLip Lip = ReadLipFile(Path);
    // A file that fails here gets no game check.
    if (!FGenerator->ValidateLipFile(Lip)) {
        ShowError(texts::ValidationFailed);
        return;
    }
    SetStatus(texts::ValidationPassed);
    // These are remarks on a file that passed: the status line keeps saying so, and the box lists
    // what the game check found.
    const std::vector<std::string> Problems = FGenerator->CheckLipFileForGame(Lip);
    if (Problems.empty()) return;
    std::vector<std::string> Lines{texts::GameCheckHeading};
    Lines.insert(Lines.end(), Problems.begin(), Problems.end());
    FView.ShowMessageBox(JoinLines(Lines));
}

void TMainFormLogic::actCompareExecute() {
    std::string Path;
    if (!RequireOutputFile(Path)) return;
    std::string Other;
    if (!FView.ExecuteOpenDialog({texts::LipFilter, texts::CompareTitle, ""}, Other)) return;
    // The file named in Output LIP goes first and the chosen one second. Neither is loaded into
    // the window.
    FView.ShowMessageBox(FGenerator->CompareFiles(Path, Other));
}

void TMainFormLogic::ExportReport(const char* Filter, const char* Extension, const char* StatusText, bool Json) {
    std::string Path;
    if (!RequireOutputFile(Path)) return;
    // Beside the LIP file: the dialog opens in its folder.
    const TFileDialogRequest Request{Filter, "", ChangeFileExt(Path, Extension)};
    std::string Target;
    if (!FView.ExecuteSaveDialog(Request, Target)) return;
    const TLoadedLip Lip = ReadLipFile(Path);
    // The report is made from the bytes read just above, after the dialog was answered, so it
    // shows the file as it is then and not the timeline's changed mouth states.
    SaveTextFile(Target, Json ? FGenerator->ExportToJSON(Lip) : FGenerator->ExportDebugInfo(Lip));
    SetStatus(Format(StatusText, {Target}));
}

void TMainFormLogic::actExportJSONExecute() {
    ExportReport(texts::JsonFilter, texts::JsonExtension, texts::JsonExported, true);
}

void TMainFormLogic::actExportDebugExecute() {
    ExportReport(texts::TextFilter, texts::DebugExtension, texts::DebugSaved, false);
}

// ---- The recording as game speech or WAV ----

void TMainFormLogic::ExportRecording(bool Acm) {
    if (FProcessing) return;
    const std::string Input = FView.InputFile();
    // Both are needed: a recording has to be loaded, and the path in the field is what is read
    // again below.
    if (!FRecording || Input.empty()) {
        ShowError(texts::NoRecording);
        return;
    }
    // Beside the recording; the ACM named as a LIP file of the recording would ask for it.
    const TFileDialogRequest Request{Acm ? texts::AcmFilter : texts::WavSaveFilter, "",
                                     Acm ? AcmPathForLip(Input) : ChangeFileExt(Input, texts::WavExtension)};
    std::string Target;
    if (!FView.ExecuteSaveDialog(Request, Target)) return;
    try {
        // Read again: the loaded buffer may be normalised.
        TAcmExport Export;
        if (Acm)
            Export = RecordingAsAcm(Input, FGenerator->Options().AcmQuality);
        else
            Export.Bytes = RecordingAsWav(Input);
        const std::vector<std::string>& Warnings = Export.Warnings;
        // When the recording itself is chosen as the target, nothing is written, and the export
        // does not replace its own source.
        if (!SameFile(Target, Input)) SaveBytesAtomically(Target, Export.Bytes);
        RememberWritten(Target);
        std::string Status = Format(Acm ? texts::AcmExported : texts::WavExported, {Target});
        for (const std::string& W : Warnings) Status += " Warning: " + W;
        SetStatus(Status);
    } catch (const std::exception& E) {
        ShowError(Format(texts::ExportFailed, {E.what()}));
    }
}

void TMainFormLogic::actExportAcmExecute() { ExportRecording(true); }

void TMainFormLogic::actExportWavExecute() { ExportRecording(false); }

// ---- Help ----

void TMainFormLogic::actAboutExecute() {
    std::vector<std::string> Keys;
    // The table also has rows with a mnemonic and no shortcut; these are passed over. Shortcut is
    // read without a null test, so such a row needs an empty string.
    for (const TActionKeys& Row : MainFormActionKeys())
        if (*Row.Shortcut != '\0')
            Keys.push_back(Format(texts::AboutShortcut, {Row.Shortcut, ActionCaption(Row.Action)}));
    std::string Readme = texts::ReadmeNotFound;
    // The first candidate that exists wins, so the order of the list is its order of preference.
    // If none exists, the "not found" text stands in its place.
    for (const std::string& Candidate : FReadmeCandidates)
        if (FileExists(Candidate)) {
            Readme = Candidate;
            break;
        }
    std::string Text = Format(texts::AboutText, {texts::VersionText, JoinLines(Keys), Readme});
    if (!FAboutNote.empty()) Text += "\r\n\r\n" + FAboutNote;
    FView.ShowMessageBox(Text);
}

}  // namespace quorvane
