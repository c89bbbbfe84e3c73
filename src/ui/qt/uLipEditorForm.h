#pragma once

// TfrmLipEditor: the Lip Editor window as Qt widgets. The editor's logic
// decides everything; this class builds the menus, panes and fields, forwards
// mouse, keys, wheel, drops and the playback timer, and draws the logic's
// paint operations.

#include <QMainWindow>
#include <array>
#include <memory>

#include "ui/editor/uLipEditorLogic.h"
#include "ui/editor/uLipEditorView.h"
#include "ui/qt/uAudioPlayback.h"
#include "ui/uMainFormSettings.h"

class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTimer;

namespace quorvane {

class TPaintBox;

// The playback clock of the window: the audio output's processed time.
class TQtPlaybackClock : public IPlaybackClock {
public:
    explicit TQtPlaybackClock(TAudioPlayback& Output) : FOutput(Output) {}
    bool Start(const TAudioBuffer& Recording, double FromSeconds, double ToSeconds, double Speed) override;
    void Stop() override;
    [[nodiscard]] double ElapsedSeconds() const override;
    [[nodiscard]] bool PlayedOut() const override { return FOutput.Done(); }

private:
    TAudioPlayback& FOutput;
    // The range's sound as asked for (at its speed): the output counts whole samples.
    double FLength = 0;
};

class TfrmLipEditor : public QMainWindow, public ILipEditorView {
    Q_OBJECT
public:
    explicit TfrmLipEditor(QWidget* AOwner = nullptr);
    ~TfrmLipEditor() override;

    [[nodiscard]] TLipEditorLogic& Logic() { return *FLogic; }
    // The window's commands by their object names ("actSave").
    [[nodiscard]] QAction* Action(TEditorAction Id) const { return FActions.at(Id); }
    [[nodiscard]] TPaintBox* Pane(TEditorPane Pane) const { return FPanes.at(Pane); }
    // The recording and LIP file (either may be empty), shown and raised, with
    // the main window's Dialog Text and Language.
    void OpenFromMainWindow(const std::string& RecordingFile, const std::string& LipFile,
                            const TMainWindowText& Text = {});
    // The dialogue imported in the main window (empty: none) and the head that speaks it; read again only when
    // it is another file or another head.
    void UseImportedDialogue(const std::string& MsgFile, TLanguage Language, const std::string& Head = {});

    // ---- ILipEditorView ----
    void SetTitle(const std::string& Title) override;
    void SetStatus(const std::string& Text) override;
    void SetActionEnabled(TEditorAction Action, bool Enabled) override;
    void SetActionChecked(TEditorAction Action, bool Checked) override;
    void SetSelectedCode(int32_t Code) override;
    [[nodiscard]] std::string DialogText() const override;
    void SetDialogText(const std::string& Text) override;
    [[nodiscard]] TLanguage Language() const override;
    void SetLanguage(TLanguage Language) override;
    void SetCursorTime(const std::string& Text) override;
    [[nodiscard]] TBoxSize PaneSize(TEditorPane Pane) const override;
    void Repaint(TEditorPane Pane) override;
    void SetScrollBar(int32_t Maximum, int32_t PageStep, int32_t Position) override;
    void SetPlaybackTimerActive(bool Active) override;
    void ProcessPendingEvents() override;
    void SetHeadPanel(const THeadPanel& Panel) override;
    void ShowErrorBox(const std::string& Message) override;
    void ShowMessageBox(const std::string& Message) override;
    TUnsavedAnswer AskUnsavedChanges(const std::string& Question) override;
    bool AskReloadChangedFile(const std::string& Question) override;
    bool AskSaveAnyway(const std::string& Message) override;
    bool ExecuteOpenDialog(const TFileDialogRequest& Request, std::string& FileName) override;
    bool ExecuteSaveDialog(const TFileDialogRequest& Request, std::string& FileName) override;
    bool ExecuteFolderDialog(const TFileDialogRequest& Request, std::string& Folder) override;
    void CloseWindow() override;

protected:
    bool event(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    void BuildMenus();
    void BuildClient();
    void BuildCodeList();
    void ConnectPanes();
    // The toolkit's default handling of a failure no command catches: an error box.
    template <typename THandler>
    void Guarded(THandler&& Handler);
    QAction* AddAction(QMenu* Menu, const char* Name, const char* Caption, const char* Keys);
    void CodeChosen(int Index);
    // The head, mood, size and offset choices, beside the code list.
    void BuildHeadChoices(QWidget* Client, QBoxLayout* Row);

    std::unique_ptr<TAudioPlayback> FOutput;
    std::unique_ptr<TQtPlaybackClock> FClock;
    std::unique_ptr<IMainFormSettings> FSettings;
    std::unique_ptr<TLipEditorLogic> FLogic;
    std::array<QAction*, EditorActionCount> FActions{};
    std::array<TPaintBox*, EditorPaneCount> FPanes{};
    QGroupBox* FMouthBox = nullptr;
    QLabel* FHeadInfo = nullptr;
    QComboBox* FHeadList = nullptr;
    QComboBox* FMoodList = nullptr;
    QComboBox* FScaleList = nullptr;
    QCheckBox* FIgnoreOffsets = nullptr;
    QPushButton* FStopButton = nullptr;
    QAction* FCloseAction = nullptr;
    QAction* FOpenRecordingAction = nullptr;
    QAction* FOpenLipAction = nullptr;
    QMenu* FCodeMenu = nullptr;
    QComboBox* FCodeList = nullptr;
    QLineEdit* FDialogText = nullptr;
    QComboBox* FLanguage = nullptr;
    QLabel* FCursorTime = nullptr;
    QPushButton* FGenerateButton = nullptr;
    QPushButton* FPlayButton = nullptr;
    QScrollBar* FScrollBar = nullptr;
    QTimer* FPlaybackTimer = nullptr;
    bool FShown = false;
    // CloseWindow: the logic has asked already.
    bool FCloseConfirmed = false;
};

}  // namespace quorvane
