#pragma once

// The main window without its toolkit: what is loaded, the enable rules, the
// texts, and every command's flow. It speaks to the screen through IMainFormView.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/uAudioBuffer.h"
#include "audio/uRecordingReader.h"
#include "audio/uWavReader.h"
#include "engine/uLipGenerator.h"
#include "lipformat/uFalloutLipFormat.h"
#include "lipformat/uFalloutLipFormatV2.h"
#include "model/uLipFrame.h"
#include "ui/uMainFormSettings.h"
#include "ui/uMainFormView.h"
#include "ui/uPaintOps.h"

namespace quorvane {

class TMainFormLogic {
public:
    // The view's controls exist already; this fills the choices, the
    // threshold and the options kept from the last run (none without
    // Settings) and runs the first enable pass.
    explicit TMainFormLogic(IMainFormView& View, IMainFormSettings* Settings = nullptr);
    ~TMainFormLogic();
    TMainFormLogic(const TMainFormLogic&) = delete;
    TMainFormLogic& operator=(const TMainFormLogic&) = delete;

    // ---- Event handlers (uncaught failures go to the toolkit's default handling) ----
    void FormCreate();
    void FormShow();
    // The window closes: its options are kept for the next run.
    void FormClose();
    void cmbFPSChange();
    void edtThresholdChange();
    void actNewExecute();
    void actQuitExecute();
    void actLoadWavExecute();
    void actLoadLipExecute();
    void actGenerateExecute();
    void btnGenerateClick();
    void btnAddToBatchClick();
    void btnRemoveFromBatchClick();
    void btnClearBatchClick();
    void btnProcessBatchClick();
    // The progress display was clicked: a running batch starts no more items
    // (those running finish, writing all their files or none).
    void ProgressBar1Click();
    // The user selected (or deselected) a queue entry.
    void lbBatchListClick();
    [[nodiscard]] TPaintOps pbWaveformPaint() const;
    [[nodiscard]] TPaintOps pbLipSyncPaint() const;
    // Any button, any keys; Y plays no part.
    void pbLipSyncMouseDown(int32_t X, int32_t Y);
    // The second click of a double-click (which opens the editor): takes back
    // what the first click changed.
    void pbLipSyncDblClick(int32_t X, int32_t Y);
    void actValidateExecute();
    void actCompareExecute();
    void actExportJSONExecute();
    void actExportDebugExecute();
    // The loaded recording as the game's ACM speech (an ACM is copied as it is) or as mono 16-bit WAV.
    void actExportAcmExecute();
    void actExportWavExecute();
    // A .wav or .acm file dropped on the window loads as the recording, a .lip file as the LIP file.
    // Ignored while a generation runs.
    void FilesDropped(const std::vector<std::string>& FileNames);
    // File > Import Dialogue File...: a .msg, its recordings folder, the game's data folder and the head; each
    // line that has a recording is queued with its text for the pair the game looks up, in the aligned mode.
    void actImportDialogExecute();
    // Queues the lines of a dialogue (those of its pairs queued before are replaced); the summary names what
    // cannot be made. Raises Exception as ImportDialogue.
    void ImportDialogue(const std::string& MsgFile, const std::string& RecordingsFolder, const std::string& DataFolder,
                        const std::string& Head);
    // The dialogue file imported last in this session (empty: none), and the language it was read in.
    [[nodiscard]] const std::string& ImportedDialogueFile() const { return FDialogueFile; }
    [[nodiscard]] TLanguage ImportedDialogueLanguage() const { return FDialogueLanguage; }
    // The head stem the import was asked for.
    [[nodiscard]] const std::string& ImportedDialogueHead() const { return FDialogueHead; }
    // File > Recent files, entry Index (newest first).
    void RecentFileClick(int32_t Index);

    // ---- Help ----
    // The version, the keyboard shortcuts and where the README is.
    void actAboutExecute();
    // Where the README may be, in order; About names the first that exists.
    void SetReadmeCandidates(std::vector<std::string> Paths) { FReadmeCandidates = std::move(Paths); }
    // What this build lacks, told at the end of About (empty: nothing).
    void SetAboutNote(std::string Note) { FAboutNote = std::move(Note); }

    // ---- Operations the handlers share ----
    void UpdateControlStates();
    void SetStatus(const std::string& Msg);
    void ShowError(const std::string& Msg);
    void UpdateThresholdLabel();
    void UpdateAudioInfo();
    void UpdateLipInfo();
    void RefreshWaveform();
    void RefreshLipSync();
    void LoadWavFile(const std::string& FileName);
    // With LoadRecordingBeside, a WAV file of the same name beside the LIP
    // file is loaded too when no recording is loaded.
    void LoadLipFile(const std::string& FileName, bool LoadRecordingBeside = true);
    void GenerateLipFile();
    // The Language drop-down's choice (lgAuto for Auto).
    [[nodiscard]] TLanguage SelectedLanguage() const;
    // False (and the status line says so) when the pair is queued already.
    bool AddToBatch(const std::string& InputFile, const std::string& OutputFile);
    void ClearBatch();
    void HandleGeneratorProgress(int32_t Progress, const std::string& Status);

    // ---- State ----
    [[nodiscard]] TLipGenerator& Generator() { return *FGenerator; }
    [[nodiscard]] const TWavReader* WavReader() const { return FWavReader.get(); }
    [[nodiscard]] const TAudioBuffer* AudioBuffer() const { return FAudioBuffer.get(); }
    // What the loaded recording (WAV or ACM) is; its Buffer is AudioBuffer()'s.
    [[nodiscard]] const TRecording* Recording() const { return FRecording ? &*FRecording : nullptr; }
    [[nodiscard]] const TFalloutLipFile* LipFile() const { return FLipFile.get(); }
    [[nodiscard]] const TFalloutLipFileV2* LipFileV2() const { return FLipFileV2.get(); }
    [[nodiscard]] const TDoubleArray& WaveformData() const { return FWaveformData; }
    [[nodiscard]] const TLipFrameArray& LipFrames() const { return FLipFrames; }
    [[nodiscard]] bool Processing() const { return FProcessing; }
    [[nodiscard]] int32_t CurrentProgress() const { return FCurrentProgress; }
    [[nodiscard]] const std::vector<std::string>& RecentFiles() const { return FRecentFiles; }

private:
    // A batch entry keeps the full paths its line names.
    struct TBatchEntry {
        std::string InputFile;
        std::string OutputFile;
        // A dialogue's line: its own text, the aligned mode, the pair the game looks up.
        bool Dialogue = false;
        std::string Text;
        TLanguage Language = lgAuto;
    };

    void ApplyOptionsFromControls();
    // The FPS drop-down's choice ("12 FPS"), empty for none.
    [[nodiscard]] std::string SelectedFPSText() const;
    // The options kept from the last run, over the start-up ones.
    void RestoreOptions(TMainFormOptions& Options);
    void SaveOptions();
    void AddRecentFile(const std::string& FileName);
    void LoadByExtension(const std::string& FileName);
    void FinishProcessing(const std::string& FinalStatus);
    // Of the files to write, those that exist and that this window did not write in this run.
    [[nodiscard]] std::vector<std::string> ForeignFiles(const std::vector<std::string>& Files) const;
    // "Replace NAME?" for one file; the names listed for several.
    [[nodiscard]] static std::string ReplaceQuestionFor(const std::vector<std::string>& Foreign);
    void RememberWritten(const std::string& FileName);
    // Why the loaded LIP file may not match what else is on screen; empty when it does.
    [[nodiscard]] std::string LipNotice() const;
    void SetStatusWithNotice(const std::string& Msg);
    // Dialog Text from the .txt of the same name beside the recording, as the
    // batch takes it, when the box is empty or still holds the text the last
    // recording brought; the text file's path when one was read.
    std::string FillDialogTextFrom(const std::string& Recording);
    [[nodiscard]] bool RequireOutputFile(std::string& Path);
    [[nodiscard]] long double TimelineTotalTime() const;
    void ExportRecording(bool Acm);
    void ExportReport(const char* Filter, const char* Extension, const char* StatusText, bool Json);

    IMainFormView& FView;
    std::unique_ptr<TLipGenerator> FGenerator;
    std::unique_ptr<TWavReader> FWavReader;
    std::unique_ptr<TAudioBuffer> FAudioBuffer;
    std::optional<TRecording> FRecording;  // its Buffer is moved to FAudioBuffer
    std::unique_ptr<TFalloutLipFile> FLipFile;
    std::unique_ptr<TFalloutLipFileV2> FLipFileV2;
    TDoubleArray FWaveformData;
    TLipFrameArray FLipFrames;
    bool FProcessing = false;
    int32_t FCurrentProgress = 0;
    std::vector<TBatchEntry> FBatchEntries;
    // The shared file-open dialog opens with the file last chosen in it.
    std::string FOpenDialogFileName;
    IMainFormSettings* FSettings;
    // The path of the loaded LIP file, which Output LIP may no longer name.
    std::string FLipFileName;
    // Files this window wrote in this run, replaced again without a question.
    std::set<std::string> FWrittenFiles;
    std::vector<std::string> FRecentFiles;
    std::vector<std::string> FReadmeCandidates;
    // The frame the last timeline click cycled, and its state before; -1 for none.
    int32_t FLastClickFrame = -1;
    TMouthState FLastClickState = msClosed;
    // Dialog Text as the text file beside the last recording filled it; empty when the user's own.
    std::string FFilledDialogText;
    std::string FAboutNote;
    std::string FDialogueFile;
    TLanguage FDialogueLanguage = lgAuto;
    std::string FDialogueHead;
};

}  // namespace quorvane
