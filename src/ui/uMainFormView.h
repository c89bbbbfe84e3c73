#pragma once

// What the window's logic needs from the screen. The toolkit layer implements
// it with widgets; tests implement it with a scripted fake.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/uControlId.h"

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

class IMainFormView {
public:
    virtual ~IMainFormView() = default;

    // ---- Controls ----
    // Captions, edit texts, the status line (sbMain) and the window caption (frmMain).
    virtual void SetText(TControlId Control, const std::string& Text) = 0;
    // An edit's text, a memo's text with its lines joined by CR LF, the
    // drop-down's selected choice, a caption.
    [[nodiscard]] virtual std::string Text(TControlId Control) const = 0;
    virtual void SetEnabled(TControlId Control, bool Enabled) = 0;
    [[nodiscard]] virtual bool Checked(TControlId Control) const = 0;
    virtual void SetChecked(TControlId Control, bool Checked) = 0;
    virtual void SetProgress(int32_t Position) = 0;
    [[nodiscard]] virtual TBoxSize ClientSize(TControlId Control) const = 0;
    virtual void Repaint(TControlId Control) = 0;

    // ---- Entry lists: the FPS drop-down and the batch list ----
    virtual void AddItem(TControlId Control, const std::string& Text) = 0;
    virtual void DeleteItem(TControlId Control, int32_t Index) = 0;
    virtual void ClearItems(TControlId Control) = 0;
    [[nodiscard]] virtual int32_t ItemCount(TControlId Control) const = 0;
    // The selected entry, -1 for none.
    [[nodiscard]] virtual int32_t ItemIndex(TControlId Control) const = 0;
    virtual void SetItemIndex(TControlId Control, int32_t Index) = 0;

    // ---- Dialogs: modal, each waits for the user ----
    // Error sign, one OK button.
    virtual void ShowErrorBox(const std::string& Message) = 0;
    // The application's title as caption, one OK button.
    virtual void ShowMessageBox(const std::string& Message) = 0;
    // A question with the buttons Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& Question) = 0;
    // A question with its own buttons, the last of which also answers Escape;
    // the index of the button chosen. DefaultButton answers Enter.
    virtual int32_t AskChoice(const std::string& Question, const std::vector<std::string>& Buttons,
                              int32_t DefaultButton) = 0;
    // True with the chosen full path when the user confirms a file.
    virtual bool ExecuteOpenDialog(const TFileDialogRequest& Request, std::string& FileName) = 0;
    virtual bool ExecuteSaveDialog(const TFileDialogRequest& Request, std::string& FileName) = 0;
    // Request.FileName proposes the folder; true with the chosen one.
    virtual bool ExecuteFolderDialog(const TFileDialogRequest& Request, std::string& Folder) = 0;
    // One line of text, Text proposed; true with the text typed when the user confirms it.
    virtual bool AskText(const std::string& Question, std::string& Text) = 0;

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
