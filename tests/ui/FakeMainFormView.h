#pragma once

// A scripted stand-in for the window: records what the logic shows and
// answers its dialogs from a queue.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/ScriptedAnswers.h"
#include "ui/uMainFormLayout.h"
#include "ui/uMainFormSettings.h"
#include "ui/uMainFormView.h"

namespace quorvane::testing {

class TFakeMainFormView : public IMainFormView {
public:
    struct TDialogCall {
        bool Save = false;
        TFileDialogRequest Request;
    };

    TFakeMainFormView() {
        for (const TControlLayout& Row : MainFormLayout()) {
            Texts[Row.Id] = Row.Caption;
            if (Row.Checked) CheckedBoxes.insert(Row.Id);
        }
    }

    void SetText(TControlId Control, const std::string& Text) override {
        Texts[Control] = Text;
        if (Control == TControlId::sbMain) StatusHistory.push_back(Text);
    }
    [[nodiscard]] std::string Text(TControlId Control) const override {
        if (Control == TControlId::cmbFPS)
            return FPSIndex >= 0 && FPSIndex < static_cast<int32_t>(FPSItems.size()) ? FPSItems[FPSIndex] : "";
        if (Control == TControlId::cmbLanguage)
            return LanguageIndex >= 0 && LanguageIndex < static_cast<int32_t>(LanguageItems.size())
                       ? LanguageItems[LanguageIndex]
                       : "";
        const auto It = Texts.find(Control);
        return It == Texts.end() ? "" : It->second;
    }
    void SetEnabled(TControlId Control, bool Value) override { Enabled[Control] = Value; }
    [[nodiscard]] bool Checked(TControlId Control) const override { return CheckedBoxes.contains(Control); }
    void SetChecked(TControlId Control, bool Value) override {
        if (Value)
            CheckedBoxes.insert(Control);
        else
            CheckedBoxes.erase(Control);
    }
    void SetProgress(int32_t Position) override {
        Progress = Position;
        ProgressHistory.push_back(Position);
    }
    [[nodiscard]] TBoxSize ClientSize(TControlId Control) const override {
        return Control == TControlId::pbWaveform ? WaveformSize : LipSyncSize;
    }
    void Repaint(TControlId Control) override { ++Repaints[Control]; }

    void AddItem(TControlId Control, const std::string& Text) override { Items(Control).push_back(Text); }
    void DeleteItem(TControlId Control, int32_t Index) override {
        Items(Control).erase(Items(Control).begin() + Index);
        if (Control == TControlId::lbBatchList) BatchIndex = -1;
    }
    void ClearItems(TControlId Control) override {
        Items(Control).clear();
        SelectedIndex(Control) = -1;
    }
    [[nodiscard]] int32_t ItemCount(TControlId Control) const override {
        return static_cast<int32_t>(const_cast<TFakeMainFormView*>(this)->Items(Control).size());
    }
    [[nodiscard]] int32_t ItemIndex(TControlId Control) const override {
        return const_cast<TFakeMainFormView*>(this)->SelectedIndex(Control);
    }
    void SetItemIndex(TControlId Control, int32_t Index) override { SelectedIndex(Control) = Index; }

    void ShowErrorBox(const std::string& Message) override { ErrorBoxes.push_back(Message); }
    void ShowMessageBox(const std::string& Message) override { MessageBoxes.push_back(Message); }
    bool AskYesNo(const std::string& Question) override {
        Questions.push_back(Question);
        if (YesNoAnswers.empty()) return false;
        const bool Reply = YesNoAnswers.front();
        YesNoAnswers.pop_front();
        return Reply;
    }
    int32_t AskChoice(const std::string& Question, const std::vector<std::string>& Buttons,
                      int32_t DefaultButton) override {
        Choices.push_back({Question, Buttons, DefaultButton});
        if (ChoiceAnswers.empty()) return static_cast<int32_t>(Buttons.size()) - 1;
        const int32_t Reply = ChoiceAnswers.front();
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
        return Answer(false, Request, Folder);
    }
    bool AskText(const std::string& Question, std::string& Text) override {
        TextQuestions.push_back({Question, Text});
        return test::NextFileName(TextAnswers, Text);
    }

    void SetRecentFiles(const std::vector<std::string>& FileNames) override { RecentMenu = FileNames; }

    void ProcessPendingEvents() override {
        ++PendingEventRuns;
        if (OnProcessPendingEvents) OnProcessPendingEvents();
    }
    void CloseWindow() override { Closed = true; }

    [[nodiscard]] bool IsEnabled(TControlId Control) const {
        const auto It = Enabled.find(Control);
        return It == Enabled.end() || It->second;
    }
    [[nodiscard]] std::string Status() const { return Text(TControlId::sbMain); }

    std::map<TControlId, std::string> Texts;
    std::map<TControlId, bool> Enabled;
    std::set<TControlId> CheckedBoxes;
    std::vector<std::string> FPSItems;
    int32_t FPSIndex = -1;
    std::vector<std::string> LanguageItems;
    int32_t LanguageIndex = -1;
    std::vector<std::string> BatchItems;
    int32_t BatchIndex = -1;
    int32_t Progress = 0;
    std::vector<int32_t> ProgressHistory;
    std::vector<std::string> StatusHistory;
    std::map<TControlId, int> Repaints;
    std::vector<std::string> ErrorBoxes;
    std::vector<std::string> MessageBoxes;
    std::vector<std::string> Questions;
    // One answer per question, in order; No when none is left.
    std::deque<bool> YesNoAnswers;
    struct TChoice {
        std::string Question;
        std::vector<std::string> Buttons;
        int32_t DefaultButton = 0;
    };
    std::vector<TChoice> Choices;
    // The button chosen for each AskChoice, in order; the last button (Cancel) when none is left.
    std::deque<int32_t> ChoiceAnswers;
    std::vector<std::string> RecentMenu;
    std::vector<TDialogCall> DialogCalls;
    // One answer per dialog, in order: a path confirms, nullopt cancels.
    std::deque<std::optional<std::string>> DialogAnswers;
    // AskText's question and the text it proposed; its answers, nullopt cancels.
    std::vector<std::pair<std::string, std::string>> TextQuestions;
    std::deque<std::optional<std::string>> TextAnswers;
    std::function<void()> OnProcessPendingEvents;
    int PendingEventRuns = 0;
    bool Closed = false;
    TBoxSize WaveformSize{608, 272};
    TBoxSize LipSyncSize{433, 196};

private:
    std::vector<std::string>& Items(TControlId Control) {
        return Control == TControlId::cmbFPS        ? FPSItems
               : Control == TControlId::cmbLanguage ? LanguageItems
                                                    : BatchItems;
    }
    int32_t& SelectedIndex(TControlId Control) {
        return Control == TControlId::cmbFPS        ? FPSIndex
               : Control == TControlId::cmbLanguage ? LanguageIndex
                                                    : BatchIndex;
    }
    bool Answer(bool Save, const TFileDialogRequest& Request, std::string& FileName) {
        DialogCalls.push_back({Save, Request});
        return test::NextFileName(DialogAnswers, FileName);
    }
};

// What the window keeps between runs, in memory.
class TFakeMainFormSettings : public IMainFormSettings {
public:
    [[nodiscard]] std::optional<std::string> ReadText(const std::string& Key) const override {
        const auto It = Texts.find(Key);
        return It == Texts.end() ? std::nullopt : std::optional<std::string>(It->second);
    }
    void WriteText(const std::string& Key, const std::string& Value) override { Texts[Key] = Value; }
    [[nodiscard]] std::vector<std::string> ReadList(const std::string& Key) const override {
        const auto It = Lists.find(Key);
        return It == Lists.end() ? std::vector<std::string>{} : It->second;
    }
    void WriteList(const std::string& Key, const std::vector<std::string>& Values) override { Lists[Key] = Values; }

    std::map<std::string, std::string> Texts;
    std::map<std::string, std::vector<std::string>> Lists;
};

}  // namespace quorvane::testing
