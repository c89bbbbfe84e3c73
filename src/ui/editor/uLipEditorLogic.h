#pragma once

// The Lip Editor without its toolkit: the loaded recording and track, edits,
// view, playback, texts and every command's flow. It speaks to the window
// through ILipEditorView and hears time from an IPlaybackClock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/uLanguage.h"
#include "audio/uAudioBuffer.h"
#include "ui/editor/uEditorPainter.h"
#include "ui/editor/uEditorPlayback.h"
#include "ui/editor/uEditorViewport.h"
#include "ui/editor/uHeadPreview.h"
#include "ui/editor/uLipDocument.h"
#include "ui/editor/uLipEditHistory.h"
#include "ui/editor/uLipEditorKeys.h"
#include "ui/editor/uLipEditorView.h"
#include "ui/editor/uMouthPreview.h"
#include "ui/uDialogImport.h"
#include "ui/uMainFormSettings.h"
#include "ui/uPaintOps.h"

namespace quorvane {

// Loads a recording the way the main window does (one place to learn new formats).
[[nodiscard]] std::unique_ptr<TAudioBuffer> LoadEditorRecording(const std::string& FileName);
// The open dialog's filter for recordings: the formats LoadEditorRecording reads.
[[nodiscard]] const char* EditorRecordingFilter();

// What the main window hands the editor besides its files: its Dialog Text box and Language choice.
struct TMainWindowText {
    std::string DialogText;
    TLanguage Language = lgAuto;
};

class TLipEditorLogic {
public:
    // Settings (may be null) keep the game folder between runs.
    TLipEditorLogic(ILipEditorView& View, IPlaybackClock& Clock, IMainFormSettings* Settings = nullptr);
    ~TLipEditorLogic();
    TLipEditorLogic(const TLipEditorLogic&) = delete;
    TLipEditorLogic& operator=(const TLipEditorLogic&) = delete;

    // ---- Start-up and files ----
    // Title, status "Ready", enabled states.
    void FormShow();
    // From the main window: either may be empty. Asks about unsaved edits
    // first; false when the user cancelled or a load failed. The main window's
    // text, when given and not empty, takes the Dialog Text field's place, and
    // its language becomes the editor's choice.
    bool OpenFiles(const std::string& RecordingFile, const std::string& LipFile,
                   const std::optional<TMainWindowText>& FromMainWindow = std::nullopt);
    void actOpenRecordingExecute();
    void actOpenLipExecute();
    // A LIP file opens with its own recording (the one of its name beside it, .wav or .acm),
    // else with the recording given or dropped with it, else alone; never fitted to it unasked.
    // .wav/.acm alone: the recording for the track in hand.
    void FilesDropped(const std::vector<std::string>& FileNames);
    // True when saved.
    bool actSaveExecute();
    // File > Dialogue File...: a .msg read in the chosen language's code page; a LIP file named as a line's
    // audio field (GEN_1.LIP for {Gen_1}) then takes that line's text into the Dialog Text field.
    void actDialogueFileExecute();
    // False (the error shown) when it cannot be read or the game could not load it; the one used before stays.
    // Head: the head that speaks its lines, when known (the main window's import asks for it); empty keeps the
    // one known for the same file. A LIP file named as one of its lines then shows that head.
    bool UseDialogueFile(const std::string& MsgFile, TLanguage Language, const std::string& Head = {});
    [[nodiscard]] const std::string& DialogueFile() const { return FDialogueFile; }
    [[nodiscard]] const std::string& DialogueHead() const { return FDialogueHead; }
    bool actSaveAsExecute();
    // The window became the active one: a LIP file changed on disk since it was
    // opened or saved is asked about (reload / keep mine).
    void WindowActivated();
    // Before the window closes: false keeps it open (the user cancelled).
    bool CloseQuery();

    // ---- The talking head ----
    // File > Game Folder...: the game's folder or a mod's data folder, remembered.
    void actGameFolderExecute();
    // Empty: none (the schematic mouth).
    void SetGameFolder(const std::string& Folder);
    // One of the panel's choices ("3 elder"), a stem or a number; empty: the head of the LIP file's speech folder.
    void SetHead(const std::string& Choice);
    void SetHeadMood(THeadMood Mood);
    // 1 or 2.
    void SetHeadScale(int32_t Scale);
    // Every frame drawn without the art's running x offsets, on screen and in the export.
    void SetHeadIgnoreOffsets(bool Ignore);
    // File > Export Preview Frames...: PNG frames at 25 a second and the sound as WAV in a chosen folder,
    // written on a worker while the window goes on (ProcessPendingEvents); returns when it is done.
    void actExportPreviewExecute();
    // File > Stop Export: the export stops before its next frame.
    void actStopExportExecute();
    [[nodiscard]] bool Exporting() const { return FExporting; }
    // The head as the game shows it at the playhead (the cursor while stopped); empty without a head.
    [[nodiscard]] TRgbImage HeadImageNow() const;
    [[nodiscard]] const THeadPreview& HeadPreview() const { return *FHeadPreview; }

    // ---- Edits ----
    void actUndoExecute();
    void actRedoExecute();
    void actSplitExecute();
    void actDeleteExecute();
    void actInsertRestExecute();
    // Moves the track's end to the recording's end (segments behind it go): one undoable edit.
    void actFitToRecordingExecute();
    // The aligned generation from the recording and the Dialog Text field, read
    // in the chosen language; the words it could not read are shown as warnings.
    // After an edit of the text, only the words that changed and their
    // neighbours are placed again, between the words that kept their places.
    void actGenerateExecute();
    // The aligned generation on the selected words' stretch of voice alone, with those words; with a time
    // range marked, on exactly that stretch with the words it holds (at least half of each inside).
    void actRealignExecute();
    // The code list: sets the selected segment's code.
    void SetSelectedSegmentCode(uint8_t Code);
    void SelectSegment(int32_t Index);

    // ---- View ----
    void actZoomInExecute();
    void actZoomOutExecute();
    void actFitExecute();
    void ScrollBarMoved(int32_t Position);
    // Ctrl+wheel zooms about X; the wheel alone scrolls. Delta in eighths of a degree (120 a notch).
    void MouseWheel(int32_t Delta, bool Ctrl, int32_t X);
    // The panes changed size.
    void Resized();

    // ---- Playback ----
    void actPlayPauseExecute();
    // The selected words or segment, else the segment at the cursor.
    void actPlaySelectionExecute();
    // The same again and again until stopped; again: stops.
    void actLoopSelectionExecute();
    // A toggle: the sound at half speed (an octave lower), the mouth in step with it.
    void actHalfSpeedExecute();
    // The window's timer while playing.
    void PlaybackTick();

    // ---- Mouse on the time axis ----
    // On the track: a boundary starts a drag, a segment is selected and the cursor set.
    void TrackMouseDown(int32_t X, int32_t Y);
    void TrackMouseMove(int32_t X, int32_t Y, bool ButtonDown);
    void TrackMouseUp(int32_t X, int32_t Y);
    // The ruler and the waveform: a click moves the cursor and clears the time range; a drag marks a
    // range; Shift+click or Shift+drag marks one from the cursor (or moves the marked range's nearer edge).
    void RulerMouseDown(int32_t X, bool Shift = false);
    void RulerMouseMove(int32_t X, bool ButtonDown);
    void RulerMouseUp(int32_t X);
    void WaveformMouseDown(int32_t X, bool Shift = false);
    void WaveformMouseMove(int32_t X, bool ButtonDown);
    void WaveformMouseUp(int32_t X);
    // The window shows a resize cursor over a movable boundary.
    [[nodiscard]] bool OverBoundary(int32_t X) const;
    // On the words track: a word's edge drags the edge, its middle the whole
    // word (a click selects it; Shift+click selects up to it).
    void WordsMouseDown(int32_t X, int32_t Y, bool Shift);
    void WordsMouseMove(int32_t X, int32_t Y, bool ButtonDown);
    void WordsMouseUp(int32_t X, int32_t Y);
    [[nodiscard]] bool OverWordEdge(int32_t X) const;

    // ---- Keys ----
    // True when the key meant an editor command (the window then swallows it).
    // Forward keys only while the time axis has the focus, not the Dialog Text field.
    bool KeyDown(const TEditorKeyPress& Press);

    // ---- Painting ----
    [[nodiscard]] TPaintOps PaintWaveform() const;
    [[nodiscard]] TPaintOps PaintRuler() const;
    [[nodiscard]] TPaintOps PaintTrack() const;
    [[nodiscard]] TPaintOps PaintWords() const;
    [[nodiscard]] TPaintOps PaintMouth() const;
    [[nodiscard]] TMouthAtTime MouthNow() const;

    // ---- State ----
    [[nodiscard]] std::string Title() const;
    [[nodiscard]] bool Modified() const;
    [[nodiscard]] int32_t Selected() const { return FSelected; }
    // The words of the Dialog Text on the track (while a word is dragged, where it is now).
    [[nodiscard]] const TEditorWords& Words() const;
    // The selected words, First..Last; -1 when none.
    [[nodiscard]] int32_t FirstSelectedWord() const { return FFirstWord; }
    [[nodiscard]] int32_t LastSelectedWord() const { return FLastWord; }
    void SelectWords(int32_t First, int32_t Last);
    // The time range marked (snapped to 10 ms, within the axis); none when empty.
    [[nodiscard]] std::optional<TTimeRange> MarkedRange() const;
    // As a drag on the ruler marks it; an empty range clears it.
    void MarkRange(double FromSeconds, double ToSeconds);
    [[nodiscard]] const TLipDocument& Document() const { return *FDocument; }
    [[nodiscard]] const TLipEditHistory& History() const { return *FHistory; }
    [[nodiscard]] const TEditorViewport& Viewport() const { return FViewport; }
    [[nodiscard]] const TEditorPlayback& Playback() const { return FPlayback; }
    [[nodiscard]] const TAudioBuffer* Recording() const { return FRecording.get(); }
    [[nodiscard]] const std::string& RecordingFileName() const { return FRecordingFileName; }
    [[nodiscard]] bool HasTrack() const { return !FDocument->Empty(); }

private:
    static constexpr int32_t KeepSelection = -2;
    bool MaySwitch();
    void ShowSegmentStatus();
    void RepaintAll();
    void ViewChanged();
    void MoveCursor(double Seconds);
    [[nodiscard]] int32_t ZoomAnchor() const;
    bool LoadRecording(const std::string& FileName);
    // Partner: the recording opened with it, used when none of its name lies beside it.
    bool LoadLip(const std::string& FileName, const std::string& Partner);
    void SetRecording(std::unique_ptr<TAudioBuffer> Buffer, const std::string& FileName);
    // The .txt of the recording's name beside it fills the Dialog Text field,
    // unless the field holds the user's own text.
    void FillDialogTextBeside(const std::string& Recording);
    // The dialogue's line of the open LIP file fills the Dialog Text field as a text beside does; the entry, or
    // nullptr when none is known.
    const TMsgEntry* FillDialogTextFromDialogue();
    void UpdateCursorTime();
    void AfterOpen();
    [[nodiscard]] TLipPosition RecordingEnd() const;
    [[nodiscard]] std::string WithLengthDifference(const std::string& Status) const;
    [[nodiscard]] bool CanFitToRecording() const;
    bool SaveTo(const std::string& FileName);
    // Asks when the file changed on disk; true when the editor's content stays (keep mine, or no change).
    bool KeepOrReload();
    void AfterEdit(bool Changed, int32_t Select);
    void UpdateAll();
    void UpdateTitle();
    void UpdateActions();
    void UpdateScrollBar();
    void RepaintAxis();
    void SetStatus(const std::string& Text);
    void ShowError(const std::string& Message);
    [[nodiscard]] double AxisDuration() const;
    [[nodiscard]] TEditorMarks Marks() const;
    [[nodiscard]] std::optional<TTimeRange> SelectionRange() const;
    void StopPlayback();
    // The LIP file's head (its speech folder, else its dialogue's head) and the ACM file beside it.
    void UpdateHeadSource();
    void UpdateHeadPanel();
    // Runs the job on a worker, showing its progress, while the window handles its events (as the main
    // window's batch runs); raises what the export raised. Nothing when it was stopped (the status says so).
    [[nodiscard]] std::optional<TPreviewExportResult> RunExport(const TPreviewExportJob& Job);
    void StartPlaying(TTimeRange Range, bool Loop);
    // The words of the Dialog Text found on the track as it is (no edit).
    void FindWordsFromText();
    // The status with the words that could not be placed named.
    [[nodiscard]] std::string WithUnplacedWords(const std::string& Status) const;
    // The recording as the generation reads it.
    [[nodiscard]] const TAudioBuffer& GenerationSource() const;
    [[nodiscard]] TLipPosition AxisEnd() const;
    void ShowWordStatus();
    void ClearWordSelection();
    [[nodiscard]] bool HasRange() const { return FRangeTo > FRangeFrom; }
    void ClearRange();
    // Marks Anchor..At (either order), clamped to the axis; the cursor goes to its start.
    void SetRange(TLipPosition Anchor, TLipPosition At);
    void ShowRangeStatus();
    void RealignRange();
    void StepToBoundary(bool Forward);

    ILipEditorView& FView;
    IMainFormSettings* FSettings;
    std::unique_ptr<THeadPreview> FHeadPreview;
    std::string FHeadChoice;
    int32_t FHeadScale = 1;
    std::unique_ptr<TLipDocument> FDocument;
    std::unique_ptr<TLipEditHistory> FHistory;
    std::unique_ptr<TAudioBuffer> FRecording;
    TWaveformPeaks FPeaks;
    std::string FRecordingFileName;
    TEditorViewport FViewport;
    TEditorPlayback FPlayback;
    int32_t FSelected = -1;
    int32_t FHoverBoundary = -1;
    bool FDragging = false;
    bool FDragMoved = false;
    int32_t FDragOriginX = 0;
    // A question is open (its dialog changes the activation).
    bool FAskingReload = false;
    // The Dialog Text as filled from a file or the main window (not the user's own), and the readout shown.
    std::string FFilledDialogText;
    std::string FCursorTime;
    // What opening the LIP file said, before its words' note.
    std::string FOpenedStatus;
    // As the generation reads an ACM recording: without the burst its encoder left (else null).
    std::unique_ptr<TAudioBuffer> FPrepared;
    int32_t FFirstWord = -1;
    int32_t FLastWord = -1;
    // A word's grip held with the mouse: where the words are while it moves.
    struct TWordDrag {
        int32_t Index = -1;
        TWordGrip Grip = wgNone;
        int32_t OriginX = 0;
        bool Moved = false;
        TEditorWords Live;
    };
    TWordDrag FWordDrag;
    // The marked time range, FRangeFrom..FRangeTo (none when empty), and the drag that marks it.
    TLipPosition FRangeFrom = 0;
    TLipPosition FRangeTo = 0;
    struct TRangeDrag {
        bool Active = false;
        TLipPosition Anchor = 0;
        int32_t OriginX = 0;
        bool Moved = false;
    };
    TRangeDrag FRangeDrag;
    std::unique_ptr<TMsgFile> FDialogue;
    std::string FDialogueFile;
    std::string FDialogueHead;
    // The ACM file beside the open LIP file, without extension; empty: none.
    std::string FAcmBeside;
    bool FExporting = false;
    // Set on the window's thread, read by the export's worker.
    std::atomic<bool> FStopExport{false};
    // The window was asked to close while exporting: it closes once the export has stopped.
    bool FCloseAfterExport = false;
};

}  // namespace quorvane
