#pragma once

// What the window's logic needs from the screen, said as what happens: the
// logic decides texts, enable rules and flows; the toolkit layer knows which
// widget shows what. Tests implement it with a scripted fake.

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

struct TFileDialogRequest {
    std::string Filter;    // "WAV files (*.wav)|*.wav|All files (*.*)|*.*"
    std::string Title;     // empty: the toolkit's default
    std::string FileName;  // proposed or last chosen name; empty for none
};

struct TBoxSize {
    int32_t Width = 0;
    int32_t Height = 0;
};

// The two drawn panes.
enum TMainPane : uint8_t {
    mpWaveform,
    mpTimeline,
};

// Commands whose enabled state the logic decides; a button that runs the same
// command as a menu entry follows it.
enum TMainAction : uint8_t {
    maGenerate,
    maLoadWav,
    maLoadLip,
    maImportDialog,
    maValidate,
    maCompare,
    maExportJSON,
    maExportDebug,
    maExportAcm,
    maExportWav,
    maAddToBatch,
    maClearBatch,
    maRemoveFromBatch,
    maProcessBatch,
};
inline constexpr int32_t MainActionCount = maProcessBatch + 1;

// The generation's options as the window shows them; the user changes them.
struct TMainFormOptions {
    int32_t FPSChoice = -1;  // index into the FPS choices; -1 for none
    std::string Threshold;   // as typed
    bool Normalize = false;
    bool ExtendedData = false;
    bool Debug = false;
    bool AlignToText = false;
    bool WriteAcm = false;
    int32_t LanguageChoice = -1;  // index into the language choices; -1 for none
};

// The Audio Info panel: the recording's name and its values, or what stands for none.
struct TRecordingInfo {
    std::string File;
    std::string Duration;
    std::string SampleRate;
    std::string BitsPerSample;
    std::string Channels;
};

// The LIP Info panel, likewise.
struct TLipFileInfo {
    std::string File;
    std::string Duration;
    std::string FrameCount;
    std::string FPS;
};

// The answers to the batch's question about files that exist already.
enum TReplaceAnswer : uint8_t {
    raReplace,
    raSkip,    // those files are kept, their items not run; answers Enter
    raCancel,  // answers Escape and a closed box
};

// The captions of that question's buttons, in the order of TReplaceAnswer.
struct TReplaceButtons {
    std::string Replace;
    std::string Skip;
    std::string Cancel;
};

class IMainFormView {
public:
    virtual ~IMainFormView() = default;

    // ---- Texts ----
    // The window's caption and title, and the version under it.
    virtual void SetTitle(const std::string& Title, const std::string& Version) = 0;
    virtual void SetStatus(const std::string& Text) = 0;
    // The threshold as typed, echoed beside the options.
    virtual void ShowThreshold(const std::string& Text) = 0;
    virtual void ShowRecording(const TRecordingInfo& Info) = 0;
    virtual void ShowLipFile(const TLipFileInfo& Info) = 0;

    // ---- What the user types and chooses ----
    // The Input WAV and Output LIP fields: full paths, as typed.
    [[nodiscard]] virtual std::string InputFile() const = 0;
    virtual void SetInputFile(const std::string& FileName) = 0;
    [[nodiscard]] virtual std::string OutputLip() const = 0;
    virtual void SetOutputLip(const std::string& FileName) = 0;
    // The spoken line, its lines joined by CR LF.
    [[nodiscard]] virtual std::string DialogText() const = 0;
    virtual void SetDialogText(const std::string& Text) = 0;
    // The choices the FPS and Language drop-downs offer, in order.
    virtual void SetChoices(const std::vector<std::string>& FPS, const std::vector<std::string>& Languages) = 0;
    [[nodiscard]] virtual TMainFormOptions Options() const = 0;
    virtual void SetOptions(const TMainFormOptions& Options) = 0;

    // ---- State ----
    virtual void SetActionEnabled(TMainAction Action, bool Enabled) = 0;
    // A generation or a batch runs: the options and the dialog text cannot
    // change, and the progress display takes the click that stops a batch.
    virtual void SetGenerating(bool Generating) = 0;
    // 0 to 100.
    virtual void SetProgress(int32_t Position) = 0;

    // ---- The batch queue ----
    virtual void AddBatchEntry(const std::string& Text) = 0;
    // Nothing is selected afterwards.
    virtual void RemoveBatchEntry(int32_t Index) = 0;
    virtual void ClearBatchEntries() = 0;
    // The selected entry, -1 for none.
    [[nodiscard]] virtual int32_t SelectedBatchEntry() const = 0;

    // ---- Panes: drawn from the logic's paint ops ----
    [[nodiscard]] virtual TBoxSize PaneSize(TMainPane Pane) const = 0;
    virtual void Repaint(TMainPane Pane) = 0;

    // ---- Dialogs: modal, each waits for the user ----
    // Error sign, one OK button.
    virtual void ShowErrorBox(const std::string& Message) = 0;
    // The application's title as caption, one OK button.
    virtual void ShowMessageBox(const std::string& Message) = 0;
    // Generate would replace files this window did not write: Yes (true) or No, which answers Enter.
    virtual bool AskReplace(const std::string& Question) = 0;
    // A batch would: replace them, skip their items, or cancel the batch.
    virtual TReplaceAnswer AskReplaceOrSkip(const std::string& Question, const TReplaceButtons& Buttons) = 0;
    // True with the chosen full path when the user confirms a file.
    virtual bool ExecuteOpenDialog(const TFileDialogRequest& Request, std::string& FileName) = 0;
    virtual bool ExecuteSaveDialog(const TFileDialogRequest& Request, std::string& FileName) = 0;
    // Request.FileName proposes the folder; true with the chosen one.
    virtual bool ExecuteFolderDialog(const TFileDialogRequest& Request, std::string& Folder) = 0;
    // The talking head a dialogue is for, Head proposed; true with the name typed when the user confirms it.
    virtual bool AskHead(const std::string& Question, std::string& Head) = 0;

    // ---- Menus ----
    // File > Recent files shows these paths, newest first; choosing entry i
    // runs the logic's RecentFileClick(i).
    virtual void SetRecentFiles(const std::vector<std::string>& FileNames) = 0;

    // ---- Application ----
    // Lets repaints and user input run before returning.
    virtual void ProcessPendingEvents() = 0;
    virtual void CloseWindow() = 0;
};

}  // namespace quorvane
