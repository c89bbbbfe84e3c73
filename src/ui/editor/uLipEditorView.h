#pragma once

// What the Lip Editor's logic needs from its window. The Qt form implements
// it; tests implement it with a scripted fake.
//
// The window forwards, and draws what it is given:
// - show: FormShow(); from the main window OpenFiles(recording, lip);
//   close: CloseQuery() decides; menus and buttons: the act...Execute() calls;
// - the panes' paint events: PaintWaveform/Ruler/Track/Mouth() (paint ops);
//   their size changes: Resized(); the scroll bar: ScrollBarMoved(); the wheel: MouseWheel();
// - mouse on the track: TrackMouseDown/Move/Up (OverBoundary() for the
//   resize cursor); on ruler or waveform: RulerMouseDown/Move/Up and
//   WaveformMouseDown/Move/Up, with Shift (a drag there marks a time range);
// - mouse on the words track: WordsMouseDown/Move/Up (OverWordEdge() for the resize cursor);
// - keys while the time axis has the focus: KeyDown(), as TEditorKeyPress;
// - the code list (PhonemeCodeGroups(), PhonemeListText()): SetSelectedSegmentCode();
// - the language choice (kLanguages by LanguageName) is read and set through Language()/SetLanguage();
// - a timer of 30 Hz or more while SetPlaybackTimerActive(true): PlaybackTick();
// - the talking head's choices: SetHead/SetHeadMood/SetHeadScale/SetHeadIgnoreOffsets; its pane draws
//   HeadImageNow();
// - while the preview export runs: ProcessPendingEvents() now and then, and the stop command.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/uLanguage.h"
#include "gamedata/uTalkingHead.h"
#include "ui/uMainFormView.h"

namespace quorvane {

// The panes that share the time axis (equally wide, one above the other), and the mouth preview.
enum TEditorPane : uint8_t {
    epWaveform,
    epRuler,
    epTrack,
    epMouth,
    epHead,
    epWords,  // the words of the line, on the time axis above the track
};
inline constexpr int32_t EditorPaneCount = epWords + 1;

// Commands whose enabled state the logic decides (menu entries and buttons).
enum TEditorAction : uint8_t {
    eaSave,
    eaSaveAs,
    eaUndo,
    eaRedo,
    eaPlayPause,
    eaSplit,
    eaDelete,
    eaInsertRest,
    eaSetCode,
    eaGenerate,
    eaFitToRecording,
    eaZoomIn,
    eaZoomOut,
    eaFit,
    eaExportPreview,
    eaStopExport,
    eaPlaySelection,
    eaLoopSelection,
    eaHalfSpeed,  // a toggle
    eaRealign,
};
inline constexpr int32_t EditorActionCount = eaRealign + 1;

// The talking-head panel as the logic wants it shown.
struct THeadPanel {
    // "3 elder" per head of the game's list; Chosen is one of them, or empty: found from the LIP file's folder.
    std::vector<std::string> Choices;
    std::string Chosen;
    THeadMood Mood = THeadMood::hmNeutral;
    int32_t Scale = 1;
    bool IgnoreOffsets = false;
    // The head's picture replaces the schematic mouth; Width x Height is its size on screen.
    bool HasHead = false;
    int32_t Width = 0;
    int32_t Height = 0;
    // The head shown, or why there is none; then what would go wrong in the game.
    std::string Text;
};

enum TUnsavedAnswer : uint8_t {
    uaSave,
    uaDiscard,
    uaCancel,
};

class ILipEditorView {
public:
    virtual ~ILipEditorView() = default;

    // ---- Texts and state ----
    virtual void SetTitle(const std::string& Title) = 0;
    virtual void SetStatus(const std::string& Text) = 0;
    virtual void SetActionEnabled(TEditorAction Action, bool Enabled) = 0;
    // A toggle's state (Half Speed).
    virtual void SetActionChecked(TEditorAction Action, bool Checked) = 0;
    // The code list shows this code as chosen; -1 when no segment is selected.
    virtual void SetSelectedCode(int32_t Code) = 0;
    // The Dialog Text field that Generate reads.
    [[nodiscard]] virtual std::string DialogText() const = 0;
    virtual void SetDialogText(const std::string& Text) = 0;
    // The language choice Generate reads the Dialog Text in (lgAuto: decided from the text).
    [[nodiscard]] virtual TLanguage Language() const = 0;
    virtual void SetLanguage(TLanguage Language) = 0;
    // The time readout at the cursor.
    virtual void SetCursorTime(const std::string& Text) = 0;

    // ---- Panes ----
    [[nodiscard]] virtual TBoxSize PaneSize(TEditorPane Pane) const = 0;
    virtual void Repaint(TEditorPane Pane) = 0;
    // The horizontal scroll bar under the time axis, in pixels.
    virtual void SetScrollBar(int32_t Maximum, int32_t PageStep, int32_t Position) = 0;
    // While playing, the window calls PlaybackTick at least 30 times a second.
    virtual void SetPlaybackTimerActive(bool Active) = 0;
    // Handles the window's waiting events while a worker runs: the window stays
    // usable, and may call back into the logic (the stop command among others).
    virtual void ProcessPendingEvents() = 0;
    virtual void SetHeadPanel(const THeadPanel& Panel) = 0;

    // ---- Dialogs: modal ----
    virtual void ShowErrorBox(const std::string& Message) = 0;
    virtual void ShowMessageBox(const std::string& Message) = 0;
    // Save / Discard / Cancel.
    virtual TUnsavedAnswer AskUnsavedChanges(const std::string& Question) = 0;
    // The LIP file changed on disk: "Reload" (true) or "Keep mine".
    virtual bool AskReloadChangedFile(const std::string& Question) = 0;
    // The game check's problems, with the buttons "Save anyway" (true) and "Cancel".
    virtual bool AskSaveAnyway(const std::string& Message) = 0;
    virtual bool ExecuteOpenDialog(const TFileDialogRequest& Request, std::string& FileName) = 0;
    virtual bool ExecuteSaveDialog(const TFileDialogRequest& Request, std::string& FileName) = 0;
    // A folder: Request.FileName is the one proposed, Request.Filter unused.
    virtual bool ExecuteFolderDialog(const TFileDialogRequest& Request, std::string& Folder) = 0;

    // Not called by the logic today: the window closes itself once CloseQuery() allows it.
    virtual void CloseWindow() = 0;
};

}  // namespace quorvane
