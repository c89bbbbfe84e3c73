/*
 * Test doubles for the editor's two outside dependencies, the playback clock and the window, plus
 * printers that make failed comparisons readable. The fakes record what the code under test passes
 * to them in public fields, and they answer from values the test sets beforehand. Nothing moves on
 * its own: the test advances the clock by writing Elapsed, and user answers come from queues or
 * flags.
 */
#pragma once

// A scripted stand-in for the Lip Editor's window and a clock the test winds.

#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ui/editor/uEditorPlayback.h"
#include "ui/editor/uEditorViewport.h"
#include "ui/editor/uLipDocument.h"
#include "ui/editor/uLipEditorView.h"

namespace quorvane {

// Readable failures: "{start, code}".
inline void PrintTo(const TLipSegment& S, std::ostream* Os) { *Os << "{" << S.Start << ", " << int(S.Code) << "}"; }

// The index is printed only for a hit, as it has no meaning for hkNone.
inline void PrintTo(const THitResult& H, std::ostream* Os) {
    *Os << (H.Kind == hkNone ? "none" : H.Kind == hkSegment ? "segment " : "boundary ");
    if (H.Kind != hkNone) *Os << H.Index;
}

}  // namespace quorvane

namespace quorvane::testing {

// Time stands still until the test sets Elapsed, so playback tests need no waiting and no sound
// device.
class TFakeClock : public IPlaybackClock {
public:
    // The start is recorded and the clock set running even when HasOutput is false, so a missing
    // device can be tested with playback going on silently. Elapsed goes back to 0 here, so a test
    // must set it after the start.
    bool Start(const TAudioBuffer& /*Recording*/, double FromSeconds, double ToSeconds, double Speed) override {
        Starts.push_back({FromSeconds, ToSeconds});
        Speeds.push_back(Speed);
        Running = true;
        Elapsed = 0;
        // Length is in clock time, not recording time: a range of 2 seconds at speed 2 is played
        // out after 1 second.
        Length = (ToSeconds - FromSeconds) / Speed;
        return HasOutput;
    }
    void Stop() override {
        Running = false;
        ++Stops;
    }
    [[nodiscard]] double ElapsedSeconds() const override { return Elapsed; }
    // Played out once the clock passed the range and the device said it has drained.
    [[nodiscard]] bool PlayedOut() const override { return Elapsed >= Length && Drained; }

    bool HasOutput = true;
    bool Running = false;
    double Elapsed = 0;
    // Zero until the first Start, so PlayedOut is already true on a fresh clock.
    double Length = 0;
    // Set to false to act out a device that has reached the end of the range but still holds
    // sound.
    bool Drained = true;
    int Stops = 0;
    std::vector<TTimeRange> Starts;
    std::vector<double> Speeds;
};

// Setters keep the latest value, or a history where the order or number of calls matters, and
// questions are noted before they are answered.
class TFakeLipEditorView : public ILipEditorView {
public:
    void SetTitle(const std::string& Value) override { Title = Value; }
    void SetStatus(const std::string& Text) override { StatusHistory.push_back(Text); }
    void SetActionEnabled(TEditorAction Action, bool Value) override { Enabled[Action] = Value; }
    void SetActionChecked(TEditorAction Action, bool Value) override { Checked[Action] = Value; }
    void SetSelectedCode(int32_t Code) override { SelectedCode = Code; }
    [[nodiscard]] std::string DialogText() const override { return Dialog; }
    void SetDialogText(const std::string& Text) override { Dialog = Text; }
    [[nodiscard]] TLanguage Language() const override { return Chosen; }
    void SetLanguage(TLanguage Value) override { Chosen = Value; }
    void SetCursorTime(const std::string& Text) override { CursorTimes.push_back(Text); }

    // The mouth pane has a fixed size; the others share Width, which a test can change to act out
    // a resize. The ruler and the words are 24 pixels high, the remaining panes 80.
    [[nodiscard]] TBoxSize PaneSize(TEditorPane Pane) const override {
        return Pane == epMouth ? TBoxSize{160, 140} : TBoxSize{Width, Pane == epRuler || Pane == epWords ? 24 : 80};
    }
    void Repaint(TEditorPane Pane) override { ++Repaints[Pane]; }
    void SetScrollBar(int32_t Maximum, int32_t PageStep, int32_t Position) override {
        ScrollMaximum = Maximum;
        ScrollPage = PageStep;
        ScrollPosition = Position;
    }
    void SetPlaybackTimerActive(bool Active) override { TimerActive = Active; }
    void SetHeadPanel(const THeadPanel& Panel) override { HeadPanels.push_back(Panel); }
    void ProcessPendingEvents() override {
        ++PendingEventCalls;
        // Runs on each call, so a hook that acts just once has to guard itself or clear
        // WhilePending.
        if (WhilePending) WhilePending();
    }

    void ShowErrorBox(const std::string& Message) override { ErrorBoxes.push_back(Message); }
    void ShowMessageBox(const std::string& Message) override { MessageBoxes.push_back(Message); }
    TUnsavedAnswer AskUnsavedChanges(const std::string& Question) override {
        Questions.push_back(Question);
        // With no answer scripted the question is cancelled, so an unexpected question cannot pass
        // for a save or a discard; it still shows up in Questions.
        if (UnsavedAnswers.empty()) return uaCancel;
        const TUnsavedAnswer A = UnsavedAnswers.front();
        UnsavedAnswers.pop_front();
        return A;
    }
    bool AskReloadChangedFile(const std::string& Question) override {
        ReloadQuestions.push_back(Question);
        return ReloadAnswer;
    }
    bool AskSaveAnyway(const std::string& Message) override {
        SaveAnywayQuestions.push_back(Message);
        return SaveAnywayAnswer;
    }
    bool ExecuteOpenDialog(const TFileDialogRequest& Request, std::string& FileName) override {
        return Answer(Request, FileName);
    }
    bool ExecuteSaveDialog(const TFileDialogRequest& Request, std::string& FileName) override {
        return Answer(Request, FileName);
    }
    bool ExecuteFolderDialog(const TFileDialogRequest& Request, std::string& Folder) override {
        return Answer(Request, Folder);
    }
    void CloseWindow() override { Closed = true; }

    [[nodiscard]] std::string Status() const { return StatusHistory.empty() ? "" : StatusHistory.back(); }

    int32_t Width = 1000;
    std::string Title;
    std::vector<std::string> StatusHistory;
    // Reading an action with [] that was never set adds it as false, so a test that must tell
    // "disabled" from "never set" should use find.
    std::map<TEditorAction, bool> Enabled;
    std::map<TEditorAction, bool> Checked;
    // Stays at -1 until the first SetSelectedCode.
    int32_t SelectedCode = -1;
    std::string Dialog;
    TLanguage Chosen = lgAuto;
    std::vector<std::string> CursorTimes;
    std::vector<std::string> MessageBoxes;
    std::map<TEditorPane, int> Repaints;
    int32_t ScrollMaximum = 0;
    int32_t ScrollPage = 0;
    int32_t ScrollPosition = 0;
    bool TimerActive = false;
    std::vector<THeadPanel> HeadPanels;
    // What the user does while a worker runs (the window's events).
    std::function<void()> WhilePending;
    int PendingEventCalls = 0;
    std::vector<std::string> ErrorBoxes;
    std::vector<std::string> Questions;
    std::deque<TUnsavedAnswer> UnsavedAnswers;
    std::vector<std::string> SaveAnywayQuestions;
    std::vector<std::string> ReloadQuestions;
    // Reloading is agreed to by default while saving anyway is refused, so a test has to set the
    // flag for the opposite answer.
    bool ReloadAnswer = true;
    bool SaveAnywayAnswer = false;
    // Answers of the file dialogs in order; an empty name cancels.
    std::deque<std::string> DialogAnswers;
    std::vector<TFileDialogRequest> DialogRequests;
    bool Closed = false;

private:
    // Shared by the open, save and folder dialogs, so they draw on one queue in the order they are
    // shown. The request is kept even when the dialog is cancelled. An exhausted queue leaves
    // FileName untouched, while an empty answer clears it; both return false.
    bool Answer(const TFileDialogRequest& Request, std::string& FileName) {
        DialogRequests.push_back(Request);
        if (DialogAnswers.empty()) return false;
        FileName = DialogAnswers.front();
        DialogAnswers.pop_front();
        return !FileName.empty();
    }
};

}  // namespace quorvane::testing
