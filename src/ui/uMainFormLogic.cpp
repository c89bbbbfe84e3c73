#include "ui/uMainFormLogic.h"

#include <optional>

#include "base/DelphiFormat.h"
#include "base/PathRules.h"
#include "base/Streams.h"
#include "base/StringUtils.h"
#include "base/TextFile.h"
#include "ui/uLipSyncPainter.h"
#include "ui/uMainFormTexts.h"
#include "ui/uOptionText.h"
#include "ui/uWaveformPainter.h"

namespace quorvane {

using enum TControlId;

TMainFormLogic::TMainFormLogic(IMainFormView& View) : FView(View), FGenerator(std::make_unique<TLipGenerator>()) {
    for (const char* Choice : texts::FPSChoices) FView.AddItem(cmbFPS, Choice);
    FView.SetItemIndex(cmbFPS, texts::FPSDefaultIndex);
    FView.SetText(edtThreshold, texts::ThresholdDefault);
    UpdateControlStates();
    UpdateThresholdLabel();
}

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
    FView.SetText(frmMain, texts::AppTitle);
    FView.SetText(lblTitle, texts::AppTitle);
    FView.SetText(lblVersion, texts::VersionText);
    UpdateControlStates();
    UpdateThresholdLabel();
    SetStatus(texts::Ready);
}

void TMainFormLogic::FormShow() {
    UpdateControlStates();
    UpdateAudioInfo();
    UpdateLipInfo();
}

void TMainFormLogic::cmbFPSChange() { UpdateControlStates(); }

void TMainFormLogic::edtThresholdChange() { UpdateThresholdLabel(); }

void TMainFormLogic::actNewExecute() {
    FView.SetText(edtInputFile, "");
    FView.SetText(edtOutputFile, "");
    FAudioBuffer.reset();
    FWavReader.reset();
    FLipFile.reset();
    FLipFileV2.reset();
    FWaveformData.clear();
    FLipFrames.clear();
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
    const bool Input = !FView.Text(edtInputFile).empty();
    const std::string OutputPath = FView.Text(edtOutputFile);
    const bool Output = !OutputPath.empty();
    const bool OutputFile = Output && FileExists(OutputPath);
    const bool Busy = FProcessing;
    const bool HasEntries = FView.ItemCount(lbBatchList) > 0;

    FView.SetEnabled(actGenerate, Input && Output && !Busy);
    FView.SetEnabled(btnGenerate, Input && Output && !Busy);
    FView.SetEnabled(actLoadWav, !Busy);
    FView.SetEnabled(actLoadLip, !Busy);
    for (TControlId Id : {actValidate, actCompare, actExportJSON, actExportDebug}) FView.SetEnabled(Id, OutputFile);
    FView.SetEnabled(btnAddToBatch, Input && Output && !Busy);
    FView.SetEnabled(btnClearBatch, HasEntries && !Busy);
    FView.SetEnabled(btnRemoveFromBatch, FView.ItemIndex(lbBatchList) >= 0 && !Busy);
    FView.SetEnabled(btnProcessBatch, HasEntries && !Busy);
    for (TControlId Id : {cmbFPS, edtThreshold, chkNormalize, chkExtendedData, chkDebug, memDialogText, chkAlignToText})
        FView.SetEnabled(Id, !Busy);
    FView.SetEnabled(ProgressBar1, Busy);
    for (TControlId Id : {sbMain, pbWaveform, pbLipSync}) FView.SetEnabled(Id, true);
}

void TMainFormLogic::SetStatus(const std::string& Msg) { FView.SetText(sbMain, Msg); }

void TMainFormLogic::ShowError(const std::string& Msg) {
    FView.ShowErrorBox(Msg);
    SetStatus(Format(texts::ErrorStatus, {Msg}));
}

void TMainFormLogic::UpdateThresholdLabel() {
    FView.SetText(lblThresholdVal, Format(texts::ThresholdLabel, {FView.Text(edtThreshold)}));
}

void TMainFormLogic::UpdateAudioInfo() {
    if (FWavReader && FWavReader->IsValid()) {
        FView.SetText(lblAudioFile, ExtractFileName(FView.Text(edtInputFile)));
        FView.SetText(lblAudioDurationVal, Format(texts::SecondsValue, {FWavReader->Duration()}));
        FView.SetText(lblAudioSampleRateVal, Format(texts::HzValue, {FWavReader->SampleRate()}));
        FView.SetText(lblBitsPerSampleVal, Format(texts::BitsValue, {FWavReader->BitsPerSample()}));
        FView.SetText(lblChannelsVal, Format(texts::ChannelsValue, {FWavReader->Channels()}));
    } else {
        FView.SetText(lblAudioFile, texts::NoFileLoaded);
        for (TControlId Id : {lblAudioDurationVal, lblAudioSampleRateVal, lblBitsPerSampleVal, lblChannelsVal})
            FView.SetText(Id, texts::NoValue);
    }
}

void TMainFormLogic::UpdateLipInfo() {
    if (FLipFileV2 && FLipFileV2->IsValid()) {
        FView.SetText(lblLipFile, ExtractFileName(FView.Text(edtOutputFile)));
        FView.SetText(lblLipDurationVal, Format(texts::SecondsValue, {FLipFileV2->GetDuration()}));
        FView.SetText(lblLipFrameCountVal, Format(texts::PhonemesValue, {FLipFileV2->PhonemeCount()}));
        FView.SetText(lblLipFPSVal, texts::V2Value);
    } else if (FLipFile && FLipFile->IsValid()) {
        FView.SetText(lblLipFile, ExtractFileName(FView.Text(edtOutputFile)));
        FView.SetText(lblLipDurationVal, Format(texts::SecondsValue, {FLipFile->Duration()}));
        FView.SetText(lblLipFrameCountVal, Format(texts::FramesValue, {FLipFile->FrameCount()}));
        FView.SetText(lblLipFPSVal, Format(texts::FPSValue, {FLipFile->Header().FPS}));
    } else {
        FView.SetText(lblLipFile, texts::NoFileLoaded);
        for (TControlId Id : {lblLipDurationVal, lblLipFrameCountVal, lblLipFPSVal}) FView.SetText(Id, texts::NoValue);
    }
}

void TMainFormLogic::RefreshWaveform() { FView.Repaint(pbWaveform); }

void TMainFormLogic::RefreshLipSync() { FView.Repaint(pbLipSync); }

// ---- Loading ----

void TMainFormLogic::actLoadWavExecute() {
    std::string FileName;
    if (!FView.ExecuteOpenDialog({texts::WavFilter, texts::WavDialogTitle, FOpenDialogFileName}, FileName)) return;
    FOpenDialogFileName = FileName;
    LoadWavFile(FileName);
}

void TMainFormLogic::actLoadLipExecute() {
    std::string FileName;
    if (!FView.ExecuteOpenDialog({texts::LipFilter, texts::LipDialogTitle, FOpenDialogFileName}, FileName)) return;
    FOpenDialogFileName = FileName;
    LoadLipFile(FileName);
}

void TMainFormLogic::LoadWavFile(const std::string& FileName) {
    try {
        FAudioBuffer.reset();
        FWavReader.reset();
        FWavReader = std::make_unique<TWavReader>(FileName);
        // The reader's own refusal says what the file is and how to convert it.
        FAudioBuffer = FWavReader->LoadToBuffer();
        // Read now only: a later change of the check box leaves the buffer as it is.
        if (FView.Checked(chkNormalize) && FAudioBuffer) FAudioBuffer->Normalize();
        FView.SetText(edtInputFile, FileName);
        FView.SetText(edtOutputFile, ChangeFileExt(FileName, texts::LipExtension));
        UpdateAudioInfo();
        if (FAudioBuffer) FWaveformData = BuildWaveformData(*FAudioBuffer);
        RefreshWaveform();
        UpdateControlStates();
        std::string Status = Format(texts::LoadedWav, {FileName, FWavReader->Duration()});
        for (const std::string& W : FWavReader->Warnings()) Status += " Warning: " + W;
        SetStatus(Status);
    } catch (const std::exception& E) {
        ShowError(Format(texts::ErrorLoadingWav, {E.what()}));
        FWavReader.reset();
        FAudioBuffer.reset();
    }
}

void TMainFormLogic::LoadLipFile(const std::string& FileName) {
    try {
        FLipFile.reset();
        FLipFileV2.reset();
        // Version 2 first, silently: a file it refuses is simply tried as version 1.
        try {
            FLipFileV2 = std::make_unique<TFalloutLipFileV2>();
            if (!FLipFileV2->LoadFromFile(FileName) || !FLipFileV2->IsValid()) FLipFileV2.reset();
        } catch (...) {
            FLipFileV2.reset();
        }
        if (!FLipFileV2) {
            FLipFile = std::make_unique<TFalloutLipFile>();
            if (!FLipFile->LoadFromFile(FileName)) {
                ShowError(texts::FailedToLoadLip);
                FLipFile.reset();
                return;
            }
            if (!FLipFile->IsValid()) {
                ShowError(texts::InvalidLipFormat);
                FLipFile.reset();
                return;
            }
        }
        FLipFrames.clear();
        FLipFrames = FLipFileV2 ? FLipFileV2->ToLipFrames() : FLipFile->ToLipFrames();
        FView.SetText(edtOutputFile, FileName);
        UpdateLipInfo();
        RefreshLipSync();
        UpdateControlStates();
        if (FLipFileV2)
            SetStatus(Format(texts::LoadedLipV2, {FileName, FLipFileV2->PhonemeCount()}));
        else
            SetStatus(Format(texts::LoadedLipV1, {FileName, FLipFile->FrameCount()}));
    } catch (const std::exception& E) {
        ShowError(Format(texts::ErrorLoadingLip, {E.what()}));
        FLipFile.reset();
    }
}

void TMainFormLogic::FilesDropped(const std::vector<std::string>& FileNames) {
    for (const std::string& FileName : FileNames) {
        const std::string Name = ExtractFileName(FileName);
        const size_t Dot = Name.rfind('.');
        const std::string Extension = Dot == std::string::npos ? "" : LowerCaseAscii(Name.substr(Dot));
        if (Extension == texts::WavExtension)
            LoadWavFile(FileName);
        else if (Extension == texts::LipExtension)
            LoadLipFile(FileName);
    }
}

// ---- Generation ----

void TMainFormLogic::actGenerateExecute() { GenerateLipFile(); }

void TMainFormLogic::btnGenerateClick() { GenerateLipFile(); }

void TMainFormLogic::ApplyOptionsFromControls() {
    TLipGenOptions Options = FGenerator->Options();
    Options.FPS = ParseFPSText(FView.Text(cmbFPS));
    Options.Threshold = ParseThresholdText(FView.Text(edtThreshold));
    Options.Normalize = FView.Checked(chkNormalize);
    Options.IncludeExtendedData = FView.Checked(chkExtendedData);
    Options.DebugMode = FView.Checked(chkDebug);
    Options.Mode = FView.Checked(chkAlignToText) ? gmAligned : gmStandard;
    FGenerator->SetOptions(Options);
    FGenerator->SetOnProgress(
        [this](int32_t Progress, const std::string& Status) { HandleGeneratorProgress(Progress, Status); });
}

// However a busy command ends, the window becomes idle and reads "Ready".
void TMainFormLogic::FinishProcessing() {
    FProcessing = false;
    FCurrentProgress = 0;
    UpdateControlStates();
    FView.SetProgress(0);
    SetStatus(texts::Ready);
}

void TMainFormLogic::GenerateLipFile() {
    if (FProcessing) return;
    FProcessing = true;
    FCurrentProgress = 0;
    try {
        ApplyOptionsFromControls();
        const std::string DialogText = FView.Text(memDialogText);
        const TLipGenResult Result =
            Trim(DialogText).empty()
                ? FGenerator->GenerateFromFile(FView.Text(edtInputFile), FView.Text(edtOutputFile))
                : FGenerator->GenerateFromFileWithText(FView.Text(edtInputFile), FView.Text(edtOutputFile), DialogText);
        if (Result.Success) {
            SetStatus(Format(texts::Generated, {Result.FrameCount, Result.Duration, Result.ProcessingTime}));
            LoadLipFile(FView.Text(edtOutputFile));
            // Debug and the output path are read again: they may have changed meanwhile.
            if (FView.Checked(chkDebug)) {
                const std::string OutputPath = FView.Text(edtOutputFile);
                const std::string DebugFile = ChangeFileExt(OutputPath, texts::DebugExtension);
                SaveTextFile(DebugFile, FGenerator->ExportDebugInfo(OutputPath));
                SetStatus(Format(texts::DebugSaved, {DebugFile}));
            }
        } else {
            ShowError(Format(texts::GenerationFailed, {Result.ErrorMessage}));
        }
    } catch (...) {
        FinishProcessing();
        throw;
    }
    FinishProcessing();
}

void TMainFormLogic::HandleGeneratorProgress(int32_t Progress, const std::string& Status) {
    FCurrentProgress = Progress;
    FView.SetProgress(Progress);
    SetStatus(Status);
    FView.ProcessPendingEvents();
}

// ---- Batch queue ----

void TMainFormLogic::btnAddToBatchClick() {
    const std::string InputFile = FView.Text(edtInputFile);
    const std::string OutputFile = FView.Text(edtOutputFile);
    if (InputFile.empty() || OutputFile.empty()) return;
    AddToBatch(InputFile, OutputFile);
    SetStatus(Format(texts::AddedToBatch, {ExtractFileName(InputFile)}));
}

void TMainFormLogic::AddToBatch(const std::string& InputFile, const std::string& OutputFile) {
    FView.AddItem(lbBatchList, Format(texts::BatchEntry, {ExtractFileName(InputFile), ExtractFileName(OutputFile)}));
    FBatchEntries.push_back({InputFile, OutputFile});
    UpdateControlStates();
}

void TMainFormLogic::btnRemoveFromBatchClick() {
    const int32_t Index = FView.ItemIndex(lbBatchList);
    if (Index < 0) return;
    FView.DeleteItem(lbBatchList, Index);
    if (static_cast<size_t>(Index) < FBatchEntries.size()) FBatchEntries.erase(FBatchEntries.begin() + Index);
    UpdateControlStates();
}

void TMainFormLogic::btnClearBatchClick() { ClearBatch(); }

void TMainFormLogic::ClearBatch() {
    FView.ClearItems(lbBatchList);
    FBatchEntries.clear();
    UpdateControlStates();
}

void TMainFormLogic::btnProcessBatchClick() {
    if (FProcessing || FBatchEntries.empty()) return;
    FProcessing = true;
    FCurrentProgress = 0;
    try {
        // A batch can take long: show at once that the window is busy.
        UpdateControlStates();
        ApplyOptionsFromControls();
        // Taken now: the list may change while the batch runs.
        const std::vector<TBatchEntry> Entries = FBatchEntries;
        std::vector<std::string> Inputs;
        std::vector<std::string> Outputs;
        for (const TBatchEntry& Entry : Entries) {
            Inputs.push_back(Entry.InputFile);
            Outputs.push_back(Entry.OutputFile);
        }
        const std::vector<TLipGenResult> Results = FGenerator->BatchProcess(Inputs, Outputs);
        int32_t Done = 0;
        std::vector<std::string> Failures;
        for (size_t I = 0; I < Results.size(); ++I) {
            if (Results[I].Success)
                ++Done;
            else
                Failures.push_back(
                    Format(texts::BatchFailure, {ExtractFileName(Entries[I].InputFile), Results[I].ErrorMessage}));
        }
        std::vector<std::string> Lines{
            Format(texts::BatchSummary, {Done, static_cast<int32_t>(Results.size()) - Done})};
        Lines.insert(Lines.end(), Failures.begin(), Failures.end());
        FView.ShowMessageBox(JoinLines(Lines));
    } catch (...) {
        FinishProcessing();
        throw;
    }
    FinishProcessing();
}

// ---- Views ----

long double TMainFormLogic::TimelineTotalTime() const {
    std::optional<double> RecordingDuration;
    if (FWavReader && FWavReader->IsValid()) RecordingDuration = FWavReader->Duration();
    return quorvane::TimelineTotalTime(FLipFrames, RecordingDuration);
}

TPaintOps TMainFormLogic::pbWaveformPaint() const {
    const TBoxSize Size = FView.ClientSize(pbWaveform);
    return PaintWaveform(FWaveformData, Size.Width, Size.Height);
}

TPaintOps TMainFormLogic::pbLipSyncPaint() const {
    const TBoxSize Size = FView.ClientSize(pbLipSync);
    return PaintLipSync(FLipFrames, TimelineTotalTime(), Size.Width, Size.Height);
}

void TMainFormLogic::pbLipSyncMouseDown(int32_t X, int32_t /*Y*/) {
    if (FLipFrames.empty()) return;
    const long double Total = TimelineTotalTime();
    if (!(Total > 0)) return;
    const int32_t Index = HitTestLipFrame(FLipFrames, Total, FView.ClientSize(pbLipSync).Width, X);
    if (Index < 0) return;
    TLipFrame& Frame = FLipFrames[static_cast<size_t>(Index)];
    Frame.MouthState = NextMouthState(Frame.MouthState);
    RefreshLipSync();
}

// ---- Validate, compare, export: they work on the file on disk ----

bool TMainFormLogic::RequireOutputFile(std::string& Path) {
    Path = FView.Text(edtOutputFile);
    if (FileExists(Path)) return true;
    ShowError(texts::NoLipFile);
    return false;
}

void TMainFormLogic::actValidateExecute() {
    std::string Path;
    if (!RequireOutputFile(Path)) return;
    if (!FGenerator->ValidateLipFile(Path)) {
        ShowError(texts::ValidationFailed);
        return;
    }
    SetStatus(texts::ValidationPassed);
    const std::vector<std::string> Problems = FGenerator->CheckLipFileForGame(Path);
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
    FView.ShowMessageBox(FGenerator->CompareFiles(Path, Other));
}

void TMainFormLogic::ExportReport(const char* Filter, const char* Extension, const char* StatusText, bool Json) {
    std::string Path;
    if (!RequireOutputFile(Path)) return;
    // The name part only: the dialog opens in its default folder.
    const TFileDialogRequest Request{Filter, "", ChangeFileExt(ExtractFileName(Path), Extension)};
    std::string Target;
    if (!FView.ExecuteSaveDialog(Request, Target)) return;
    SaveTextFile(Target, Json ? FGenerator->ExportToJSON(Path) : FGenerator->ExportDebugInfo(Path));
    SetStatus(Format(StatusText, {Target}));
}

void TMainFormLogic::actExportJSONExecute() {
    ExportReport(texts::JsonFilter, texts::JsonExtension, texts::JsonExported, true);
}

void TMainFormLogic::actExportDebugExecute() {
    ExportReport(texts::TextFilter, texts::DebugExtension, texts::DebugSaved, false);
}

}  // namespace quorvane
