#pragma once

// TfrmMain: the application's single window as Qt widgets. It builds the
// controls from the layout, connects their events straight to the window's
// logic and shows what the logic tells it on the widgets that show it.

#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <array>
#include <memory>

#include "ui/uControlId.h"
#include "ui/uMainFormLogic.h"
#include "ui/uMainFormSettings.h"
#include "ui/uMainFormView.h"

class QAction;
class QMenu;
class QSettings;
class QScrollArea;

namespace quorvane {

class TfrmLipEditor;

// The window's settings in the user's Quorvane.ini (QSettings, INI format, user scope).
class TQtMainFormSettings : public IMainFormSettings {
public:
    TQtMainFormSettings();
    ~TQtMainFormSettings() override;
    [[nodiscard]] std::optional<std::string> ReadText(const std::string& Key) const override;
    void WriteText(const std::string& Key, const std::string& Value) override;
    [[nodiscard]] std::vector<std::string> ReadList(const std::string& Key) const override;
    void WriteList(const std::string& Key, const std::vector<std::string>& Values) override;

private:
    std::unique_ptr<QSettings> FSettings;
};

class TfrmMain : public QMainWindow, public IMainFormView {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* AOwner = nullptr);
    ~TfrmMain() override;

    [[nodiscard]] TMainFormLogic& Logic() { return *FLogic; }
    // The widget or action of that name in the layout.
    [[nodiscard]] QObject* Control(TControlId Id) const { return FControls.at(static_cast<size_t>(Id)); }

    // ---- IMainFormView: which widget shows what ----
    void SetTitle(const std::string& Title, const std::string& Version) override;
    void SetStatus(const std::string& Text) override;
    void ShowThreshold(const std::string& Text) override;
    void ShowRecording(const TRecordingInfo& Info) override;
    void ShowLipFile(const TLipFileInfo& Info) override;
    [[nodiscard]] std::string InputFile() const override;
    void SetInputFile(const std::string& FileName) override;
    [[nodiscard]] std::string OutputLip() const override;
    void SetOutputLip(const std::string& FileName) override;
    [[nodiscard]] std::string DialogText() const override;
    void SetDialogText(const std::string& Text) override;
    void SetChoices(const std::vector<std::string>& FPS, const std::vector<std::string>& Languages) override;
    [[nodiscard]] TMainFormOptions Options() const override;
    void SetOptions(const TMainFormOptions& Options) override;
    void SetActionEnabled(TMainAction Action, bool Enabled) override;
    void SetGenerating(bool Generating) override;
    void SetProgress(int32_t Position) override;
    void AddBatchEntry(const std::string& Text) override;
    void RemoveBatchEntry(int32_t Index) override;
    void ClearBatchEntries() override;
    [[nodiscard]] int32_t SelectedBatchEntry() const override;
    [[nodiscard]] TBoxSize PaneSize(TMainPane Pane) const override;
    void Repaint(TMainPane Pane) override;
    void ShowErrorBox(const std::string& Message) override;
    void ShowMessageBox(const std::string& Message) override;
    bool AskReplace(const std::string& Question) override;
    TReplaceAnswer AskReplaceOrSkip(const std::string& Question, const TReplaceButtons& Buttons) override;
    bool ExecuteOpenDialog(const TFileDialogRequest& Request, std::string& FileName) override;
    bool ExecuteSaveDialog(const TFileDialogRequest& Request, std::string& FileName) override;
    bool ExecuteFolderDialog(const TFileDialogRequest& Request, std::string& Folder) override;
    bool AskHead(const std::string& Question, std::string& Head) override;
    void SetRecentFiles(const std::vector<std::string>& FileNames) override;
    void ProcessPendingEvents() override;
    void CloseWindow() override;

    // The Lip Editor window while it is open; closed, it is gone with its edits.
    [[nodiscard]] TfrmLipEditor* LipEditor() const;

protected:
    // Tests give the editor scripted dialogs.
    [[nodiscard]] virtual TfrmLipEditor* CreateLipEditor();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    void BuildControls();
    void BuildActionsAndMenus();
    // Every event the logic handles, in one table: the controls' signals, paint and mouse.
    void ConnectEvents();
    // Tools > Lip Editor..., Ctrl+E, a double-click on the timeline: the editor
    // with this window's recording and LIP file.
    void OpenLipEditor();
    // A label shows Text and takes its size from it.
    void SetLabel(TControlId Id, const std::string& Text);
    [[nodiscard]] QWidget* PaneWidget(TMainPane Pane) const;
    // File > Recent files, placed before Quit in whichever menu holds it.
    void BuildRecentFilesMenu();
    // The toolkit's default handling of a failure no command catches: an error box, and the window goes on.
    template <typename THandler>
    void Guarded(THandler&& Handler);
    template <typename TWidget>
    [[nodiscard]] TWidget* As(TControlId Id) const;

    // Shortcuts, menu mnemonics, Help > About, Tab out of the dialog text, tooltips.
    void BuildKeyboardAndHelp();
    // Tools > Lip Editor... and the timeline's double-click.
    void BuildLipEditorHooks();
    // The content scrolls when the screen is smaller than its least size.
    [[nodiscard]] QWidget* BuildScrollArea(QWidget* Content);
    // The window's inside with menu bar, status line and the content at its least size.
    [[nodiscard]] QSize FullSize() const;
    // Sizes and moves the window into its screen's available area.
    void PlaceOnScreen();
    // Places the window again once the window manager's frame is known.
    void PlaceAgainWithFrame();
    // The controls for the content's present size (ArrangedControl).
    void ArrangeControls();

    std::array<QObject*, ControlIdCount> FControls{};
    QScrollArea* FScroller = nullptr;
    QMargins FPlacedFrame;
    QWidget* FClient = nullptr;
    QMenu* FRecentFilesMenu = nullptr;
    std::unique_ptr<IMainFormSettings> FSettings;
    std::unique_ptr<TMainFormLogic> FLogic;
    bool FShown = false;
    bool FPlacing = false;  // until placed with the window manager's frame
    QAction* FLipEditorAction = nullptr;
    QPointer<TfrmLipEditor> FLipEditor;
};

}  // namespace quorvane
