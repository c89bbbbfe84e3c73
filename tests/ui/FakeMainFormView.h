/*
 * The fake keeps the window's state in public fields: the logic's setters write them, its getters
 * read them back, and a test plays the user by writing the same fields before it calls a handler.
 * Dialogs and questions are first logged and then answered from the front of a queue, so the test
 * must fill the queues in the order in which the logic will ask. The settings class holds its
 * values in two maps, so one object handed to two forms in turn carries values from the first to
 * the second.
 */
#pragma once

// A scripted stand-in for the window: records what the logic shows and
// answers its dialogs from a queue.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/ScriptedAnswers.h"
#include "ui/uMainFormLayout.h"
#include "ui/uMainFormSettings.h"
#include "ui/uMainFormView.h"

namespace quorvane::testing {

// Writing a field notifies nobody: the logic sees a new Input or BatchIndex when it next asks for
// it. The one call from here back into test code is OnProcessPendingEvents.
class TFakeMainFormView : public IMainFormView {
public:
    // Save is true for the save dialog alone; open and folder dialogs both log false.
    struct TDialogCall {
        bool Save = false;
        TFileDialogRequest Request;
    };

    // Row.Option is a pointer to member, so each row's initial tick lands in its own field of
    // OptionsShown; fields without a row stay as TMainFormOptions initialises them. Each Box in
    // the table needs a layout entry, because the lookup's result is dereferenced at once.
    TFakeMainFormView() {
        // The check boxes as the window builds them.
        for (const TOptionBox& Row : MainFormOptionBoxes())
            OptionsShown.*Row.Option = FindControlLayout(Row.Box)->Checked;
    }

    // ---- Texts ----
    void SetTitle(const std::string& ATitle, const std::string& AVersion) override {
        Title = ATitle;
        Version = AVersion;
    }
    // A later text replaces StatusLine, so a message shown only during a run has to be looked up
    // in StatusHistory.
    void SetStatus(const std::string& Text) override {
        StatusLine = Text;
        StatusHistory.push_back(Text);
    }
    void ShowThreshold(const std::string& Text) override { ThresholdShown = Text; }
    void ShowRecording(const TRecordingInfo& Info) override { RecordingInfo = Info; }
    void ShowLipFile(const TLipFileInfo& Info) override { LipInfo = Info; }

    // ---- Fields and options ----
    [[nodiscard]] std::string InputFile() const override { return Input; }
    void SetInputFile(const std::string& FileName) override { Input = FileName; }
    [[nodiscard]] std::string OutputLip() const override { return Output; }
    void SetOutputLip(const std::string& FileName) override { Output = FileName; }
    [[nodiscard]] std::string DialogText() const override { return Dialog; }
    void SetDialogText(const std::string& Text) override { Dialog = Text; }
    void SetChoices(const std::vector<std::string>& FPS, const std::vector<std::string>& Languages) override {
        FPSItems = FPS;
        LanguageItems = Languages;
    }
    [[nodiscard]] TMainFormOptions Options() const override { return OptionsShown; }
    void SetOptions(const TMainFormOptions& Value) override { OptionsShown = Value; }

    // ---- State ----
    void SetActionEnabled(TMainAction Action, bool Value) override { Enabled[Action] = Value; }
    void SetGenerating(bool Value) override { Generating = Value; }
    void SetProgress(int32_t Position) override {
        Progress = Position;
        ProgressHistory.push_back(Position);
    }

    // ---- Batch queue ----
    void AddBatchEntry(const std::string& Text) override { BatchItems.push_back(Text); }
    // Index must name an existing entry, as erase at or past the end is undefined. The selection
    // is dropped whichever entry goes: with BatchIndex 2, removing entry 0 leaves -1, not 1.
    void RemoveBatchEntry(int32_t Index) override {
        BatchItems.erase(BatchItems.begin() + Index);
        BatchIndex = -1;
    }
    void ClearBatchEntries() override {
        BatchItems.clear();
        BatchIndex = -1;
    }
    [[nodiscard]] int32_t SelectedBatchEntry() const override { return BatchIndex; }

    // ---- Panes ----
    [[nodiscard]] TBoxSize PaneSize(TMainPane Pane) const override {
        return Pane == mpWaveform ? WaveformSize : LipSyncSize;
    }
    // The map entry starts at zero on the first repaint, so a pane that was never repainted has no
    // entry at all.
    void Repaint(TMainPane Pane) override { ++Repaints[Pane]; }

    // ---- Dialogs ----
    void ShowErrorBox(const std::string& Message) override { ErrorBoxes.push_back(Message); }
    void ShowMessageBox(const std::string& Message) override { MessageBoxes.push_back(Message); }
    // The question is logged before the queue is looked at, so one the test did not expect still
    // shows up in Questions.
    bool AskReplace(const std::string& Question) override {
        Questions.push_back(Question);
        if (YesNoAnswers.empty()) return false;
        // Taken by value, because pop_front destroys the front element.
        const bool Reply = YesNoAnswers.front();
        YesNoAnswers.pop_front();
        return Reply;
    }
    // The captions are logged for the test to compare; the reply is an enum value and does not
    // depend on them.
    TReplaceAnswer AskReplaceOrSkip(const std::string& Question, const TReplaceButtons& Buttons) override {
        Choices.push_back({Question, {Buttons.Replace, Buttons.Skip, Buttons.Cancel}});
        if (ChoiceAnswers.empty()) return raCancel;
        const TReplaceAnswer Reply = ChoiceAnswers.front();
        ChoiceAnswers.pop_front();
        return Reply;
    }
    bool ExecuteOpenDialog(const TFileDialogRequest& Request, std::string& FileName) override {
        return Answer(false, Request, FileName);
    }
    bool ExecuteSaveDialog(const TFileDialogRequest& Request, std::string& FileName) override {
        return Answer(true, Request, FileName);
    }
    // Folder dialogs take their answers from DialogAnswers too.
    bool ExecuteFolderDialog(const TFileDialogRequest& Request, std::string& Folder) override {
        // Open, save and folder dialogs share one queue, so answers must follow the order of the
        // dialogs across all three kinds.
        return Answer(false, Request, Folder);
    }
    // Head comes in as the proposal and is handed on by reference for the reply, so the proposal
    // has to be logged first.
    bool AskHead(const std::string& Question, std::string& Head) override {
        TextQuestions.push_back({Question, Head});
        return test::NextFileName(TextAnswers, Head);
    }

    void SetRecentFiles(const std::vector<std::string>& FileNames) override { RecentMenu = FileNames; }

    void ProcessPendingEvents() override {
        // Counted before the hook runs, so the hook reads 1 on its first call. It runs inside the
        // logic's own call, which lets a test step in halfway through a run.
        ++PendingEventRuns;
        // Calling an empty std::function throws, hence the test for tests that set no hook.
        if (OnProcessPendingEvents) OnProcessPendingEvents();
    }
    void CloseWindow() override { Closed = true; }

    // ---- What the test reads ----
    [[nodiscard]] bool IsEnabled(TMainAction Action) const {
        const auto It = Enabled.find(Action);
        // An action the logic has never set counts as enabled. To prove that it was switched on,
        // look in Enabled itself.
        return It == Enabled.end() || It->second;
    }
    [[nodiscard]] bool IsGenerating() const { return Generating.value_or(false); }
    [[nodiscard]] std::string Status() const { return StatusLine; }
    // The drop-downs' chosen entries as shown, empty for none.
    [[nodiscard]] std::string FPSText() const { return ChoiceAt(FPSItems, OptionsShown.FPSChoice); }
    [[nodiscard]] std::string LanguageText() const { return ChoiceAt(LanguageItems, OptionsShown.LanguageChoice); }

    std::string Title;
    std::string Version;
    std::string StatusLine;
    std::string ThresholdShown;
    TRecordingInfo RecordingInfo;
    TLipFileInfo LipInfo;
    std::string Input;
    std::string Output;
    std::string Dialog;
    TMainFormOptions OptionsShown;
    std::map<TMainAction, bool> Enabled;
    // Empty until the first SetGenerating, which tells "never called" from "called with false";
    // IsGenerating gives false for both.
    std::optional<bool> Generating;
    std::vector<std::string> FPSItems;
    std::vector<std::string> LanguageItems;
    std::vector<std::string> BatchItems;
    int32_t BatchIndex = -1;
    int32_t Progress = 0;
    std::vector<int32_t> ProgressHistory;
    std::vector<std::string> StatusHistory;
    std::map<TMainPane, int> Repaints;
    std::vector<std::string> ErrorBoxes;
    std::vector<std::string> MessageBoxes;
    std::vector<std::string> Questions;
    // One answer per replace question before Generate, in order; No when none is left.
    std::deque<bool> YesNoAnswers;
    struct TChoice {
        std::string Question;
        std::vector<std::string> Buttons;  // Replace, Skip, Cancel
    };
    std::vector<TChoice> Choices;
    // The answer to each replace question before a batch, in order; Cancel when none is left.
    std::deque<TReplaceAnswer> ChoiceAnswers;
    std::vector<std::string> RecentMenu;
    std::vector<TDialogCall> DialogCalls;
    // One answer per dialog, in order: a path confirms, nullopt cancels.
    std::deque<std::optional<std::string>> DialogAnswers;
    // AskHead's question and the head it proposed; its answers, nullopt cancels.
    std::vector<std::pair<std::string, std::string>> TextQuestions;
    std::deque<std::optional<std::string>> TextAnswers;
    std::function<void()> OnProcessPendingEvents;
    int PendingEventRuns = 0;
    bool Closed = false;
    // Pane sizes in pixels that PaneSize reports; a test may write others before the logic asks.
    TBoxSize WaveformSize{608, 272};
    TBoxSize LipSyncSize{433, 196};

private:
    // With three items, index 2 gives the last one, while 3 and -1 give an empty string. The size
    // is cast to signed for the comparison, and the index becomes unsigned only after both bounds
    // have held.
    static std::string ChoiceAt(const std::vector<std::string>& Items, int32_t Index) {
        return Index >= 0 && Index < static_cast<int32_t>(Items.size()) ? Items[static_cast<size_t>(Index)] : "";
    }
    bool Answer(bool Save, const TFileDialogRequest& Request, std::string& FileName) {
        // Logged before the answer is taken, so a cancelled dialog counts as a call too. The
        // request is copied and outlives the caller's.
        DialogCalls.push_back({Save, Request});
        return test::NextFileName(DialogAnswers, FileName);
    }
};

// What the window keeps between runs, in memory.
class TFakeMainFormSettings : public IMainFormSettings {
public:
    [[nodiscard]] std::optional<std::string> ReadText(const std::string& Key) const override {
        const auto It = Texts.find(Key);
        // The explicit optional gives both branches a common type. A missing key yields nullopt,
        // which differs from a stored empty text.
        return It == Texts.end() ? std::nullopt : std::optional<std::string>(It->second);
    }
    void WriteText(const std::string& Key, const std::string& Value) override { Texts[Key] = Value; }
    // Unlike ReadText, this does not tell a missing key from a stored empty list.
    [[nodiscard]] std::vector<std::string> ReadList(const std::string& Key) const override {
        const auto It = Lists.find(Key);
        return It == Lists.end() ? std::vector<std::string>{} : It->second;
    }
    void WriteList(const std::string& Key, const std::vector<std::string>& Values) override { Lists[Key] = Values; }

    // Public, so a test can preset values before a form is built or inspect what it wrote.
    std::map<std::string, std::string> Texts;
    std::map<std::string, std::vector<std::string>> Lists;
};

}  // namespace quorvane::testing
