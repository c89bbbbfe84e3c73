#pragma once

// TfrmMain: the application's single window as Qt widgets. It builds the
// controls from the layout, forwards every event to the window's logic and
// shows what the logic tells it.

#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <array>
#include <memory>

#include "ui/uMainFormLogic.h"
#include "ui/uMainFormSettings.h"
#include "ui/uMainFormView.h"

class QAction;
class QMenu;
class QPainter;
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

    // ---- IMainFormView ----
    void SetText(TControlId Control, const std::string& Text) override;
    [[nodiscard]] std::string Text(TControlId Control) const override;
    void SetEnabled(TControlId Control, bool Enabled) override;
    [[nodiscard]] bool Checked(TControlId Control) const override;
    void SetChecked(TControlId Control, bool Checked) override;
    void SetProgress(int32_t Position) override;
    [[nodiscard]] TBoxSize ClientSize(TControlId Control) const override;
    void Repaint(TControlId Control) override;
    void AddItem(TControlId Control, const std::string& Text) override;
    void DeleteItem(TControlId Control, int32_t Index) override;
    void ClearItems(TControlId Control) override;
    [[nodiscard]] int32_t ItemCount(TControlId Control) const override;
    [[nodiscard]] int32_t ItemIndex(TControlId Control) const override;
    void SetItemIndex(TControlId Control, int32_t Index) override;
    void ShowErrorBox(const std::string& Message) override;
    void ShowMessageBox(const std::string& Message) override;
    bool AskYesNo(const std::string& Question) override;
    int32_t AskChoice(const std::string& Question, const std::vector<std::string>& Buttons,
                      int32_t DefaultButton) override;
    void SetRecentFiles(const std::vector<std::string>& FileNames) override;
    bool ExecuteOpenDialog(const TFileDialogRequest& Request, std::string& FileName) override;
    bool ExecuteSaveDialog(const TFileDialogRequest& Request, std::string& FileName) override;
    bool ExecuteFolderDialog(const TFileDialogRequest& Request, std::string& Folder) override;
    bool AskText(const std::string& Question, std::string& Text) override;
    void ProcessPendingEvents() override;
    void CloseWindow() override;

public slots:
    // ---- Event handlers, each forwarded to the logic ----
    void FormCreate();
    void FormShow();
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
    void lbBatchListClick();
    void actValidateExecute();
    void actCompareExecute();
    void actExportJSONExecute();
    void actExportDebugExecute();
    void actExportAcmExecute();
    void actExportWavExecute();
    void actAboutExecute();
    void actImportDialogExecute();
    // Tools > Lip Editor..., Ctrl+E, a double-click on the timeline: the editor
    // with this window's recording and LIP file.
    void actLipEditorExecute();

public:
    // The Lip Editor window while it is open; closed, it is gone with its edits.
    [[nodiscard]] TfrmLipEditor* LipEditor() const;

protected:
    // Tests give the editor scripted dialogs.
    [[nodiscard]] virtual TfrmLipEditor* CreateLipEditor();

public:
    void pbWaveformPaint(QPainter& Canvas);
    void pbLipSyncPaint(QPainter& Canvas);
    void pbLipSyncMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void pbLipSyncDblClick(int X, int Y);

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
    void ConnectEvents();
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
