#include "ui/qt/uMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMoveEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "base/PathRules.h"
#include "base/StringUtils.h"
#include "ui/qt/uLipEditorForm.h"
#include "ui/qt/uPaintBox.h"
#include "ui/uMainFormLayout.h"
#include "ui/uMainFormTexts.h"
#include "ui/uOptionText.h"

namespace quorvane {

using enum TControlId;

namespace {

QString Q(const std::string& Text) { return QString::fromStdString(Text); }
std::string S(const QString& Text) { return Text.toStdString(); }

// Memos hold lines apart with LF; the logic sees and gives CR LF.
std::string ToCrLf(const QString& Text) {
    std::string Result;
    for (const char C : S(Text)) {
        if (C == '\n') Result += '\r';
        Result += C;
    }
    return Result;
}
QString FromCrLf(const std::string& Text) {
    QString Result = Q(Text);
    Result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Result;
}

// A caption as shown: "&&" is one '&', a single '&' only marks the mnemonic.
QString WithoutMnemonic(const QString& Text) {
    QString Result;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        if (Text[I] == QLatin1Char('&') && I + 1 < Text.size()) ++I;
        Result += Text[I];
    }
    return Result;
}

bool IsLoadableDrop(const QUrl& Url) {
    if (!Url.isLocalFile()) return false;
    const std::string Name = S(Url.toLocalFile());
    return IsRecordingFileName(Name) || IsLipFileName(Name);
}

}  // namespace

// ---- Settings ----

TQtMainFormSettings::TQtMainFormSettings()
    : FSettings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvane"),
                                            QStringLiteral("Quorvane"))) {}

TQtMainFormSettings::~TQtMainFormSettings() = default;

std::optional<std::string> TQtMainFormSettings::ReadText(const std::string& Key) const {
    const QVariant Value = FSettings->value(Q(Key));
    if (!Value.isValid()) return std::nullopt;
    return S(Value.toString());
}

void TQtMainFormSettings::WriteText(const std::string& Key, const std::string& Value) {
    FSettings->setValue(Q(Key), Q(Value));
}

std::vector<std::string> TQtMainFormSettings::ReadList(const std::string& Key) const {
    std::vector<std::string> Values;
    for (const QString& Value : FSettings->value(Q(Key)).toStringList()) Values.push_back(S(Value));
    return Values;
}

void TQtMainFormSettings::WriteList(const std::string& Key, const std::vector<std::string>& Values) {
    QStringList List;
    for (const std::string& Value : Values) List << Q(Value);
    FSettings->setValue(Q(Key), List);
}

// ---- The window ----

template <typename TWidget>
TWidget* TfrmMain::As(TControlId Id) const {
    return qobject_cast<TWidget*>(Control(Id));
}

template <typename THandler>
void TfrmMain::Guarded(THandler&& Handler) {
    if (!FLogic) return;  // events of the controls' first filling
    try {
        Handler();
    } catch (const std::exception& E) {
        ShowErrorBox(E.what());
    }
}

TfrmMain::TfrmMain(QWidget* AOwner) : QMainWindow(AOwner) {
    setObjectName(QStringLiteral("frmMain"));
    FControls[static_cast<size_t>(frmMain)] = this;
    QFont Font(QStringLiteral("Segoe UI"));
    Font.setPixelSize(12);
    setFont(Font);
    setAcceptDrops(true);

    FClient = new QWidget(this);
    FClient->setObjectName(QStringLiteral("client"));
    // The content's least size; it grows with the window and scrolls when the screen is smaller.
    FClient->setMinimumSize(MainFormClientWidth, MainFormContentHeight);
    FClient->resize(MainFormClientWidth, MainFormContentHeight);
    setCentralWidget(BuildScrollArea(FClient));

    BuildActionsAndMenus();
    BuildControls();
    BuildRecentFilesMenu();
    FSettings = std::make_unique<TQtMainFormSettings>();
    FLogic = std::make_unique<TMainFormLogic>(*this, FSettings.get());
    ConnectEvents();
    BuildKeyboardAndHelp();
    BuildLipEditorHooks();
    FormCreate();
    FClient->installEventFilter(this);
    ArrangeControls();
    resize(FullSize());
}

TfrmMain::~TfrmMain() {
    // The logic speaks to the controls while it is torn down.
    FLogic.reset();
}

void TfrmMain::BuildActionsAndMenus() {
    for (const TActionLayout& Row : MainFormActions()) {
        auto* Action = new QAction(QString::fromUtf8(Row.Caption), this);
        Action->setObjectName(QString::fromUtf8(ControlName(Row.Id)));
        addAction(Action);
        FControls[static_cast<size_t>(Row.Id)] = Action;
    }
    for (const TMenuLayout& Menu : MainFormMenus()) {
        QMenu* Entry = menuBar()->addMenu(QString::fromUtf8(Menu.Caption));
        for (TControlId Id : Menu.Actions) Entry->addAction(As<QAction>(Id));
    }
}

void TfrmMain::BuildRecentFilesMenu() {
    FRecentFilesMenu = new QMenu(QStringLiteral("Recent &files"), this);
    FRecentFilesMenu->menuAction()->setObjectName(QStringLiteral("mnuRecentFiles"));
    QAction* Quit = As<QAction>(actQuit);
    for (QAction* Entry : menuBar()->actions())
        if (QMenu* Menu = Entry->menu(); Menu && Menu->actions().contains(Quit)) {
            Menu->insertMenu(Quit, FRecentFilesMenu);
            Menu->insertSeparator(Quit);
            return;
        }
    menuBar()->addMenu(FRecentFilesMenu);
}

void TfrmMain::SetRecentFiles(const std::vector<std::string>& FileNames) {
    FRecentFilesMenu->clear();
    for (size_t I = 0; I < FileNames.size(); ++I) {
        QString Path = Q(FileNames[I]);
        Path.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* Entry = FRecentFilesMenu->addAction(QStringLiteral("&%1 %2").arg(I + 1).arg(Path));
        const auto Index = static_cast<int32_t>(I);
        connect(Entry, &QAction::triggered, this, [this, Index] { Guarded([&] { FLogic->RecentFileClick(Index); }); });
    }
    FRecentFilesMenu->setEnabled(!FileNames.empty());
}

void TfrmMain::BuildControls() {
    for (const TControlLayout& Row : MainFormLayout()) {
        QWidget* Parent = Row.Parent == frmMain ? FClient : As<QWidget>(Row.Parent);
        const QString Caption = QString::fromUtf8(Row.Caption);
        QWidget* Widget = nullptr;
        switch (Row.Kind) {
            case TControlKind::ckLabel: {
                auto* Label = new QLabel(Caption, Parent);
                Label->setTextFormat(Qt::PlainText);  // file names are shown as they are
                Widget = Label;
                break;
            }
            case TControlKind::ckEdit:
                Widget = new QLineEdit(Caption, Parent);
                Widget->setAcceptDrops(false);  // a dropped file goes to the window
                break;
            case TControlKind::ckComboBox:
                Widget = new QComboBox(Parent);
                break;
            case TControlKind::ckCheckBox: {
                auto* Box = new QCheckBox(Caption, Parent);
                Box->setChecked(Row.Checked);
                Widget = Box;
                break;
            }
            case TControlKind::ckGroupBox:
                Widget = new QGroupBox(Caption, Parent);
                break;
            case TControlKind::ckListBox: {
                auto* List = new QListWidget(Parent);
                List->setSelectionMode(QAbstractItemView::SingleSelection);
                List->setUniformItemSizes(true);
                Widget = List;
                break;
            }
            case TControlKind::ckMemo: {
                auto* Memo = new QPlainTextEdit(Caption, Parent);
                Memo->setAcceptDrops(false);
                Widget = Memo;
                break;
            }
            case TControlKind::ckButton: {
                auto* Button = new QPushButton(Caption, Parent);
                if (Row.Action != frmMain) {
                    // Shows the action's caption and follows its enabled state.
                    QAction* Action = As<QAction>(Row.Action);
                    Button->setText(Action->text());
                    connect(Button, &QPushButton::clicked, Action, &QAction::trigger);
                    connect(Action, &QAction::changed, Button, [Button, Action] {
                        Button->setEnabled(Action->isEnabled());
                        Button->setText(WithoutMnemonic(Action->text()));
                    });
                }
                Widget = Button;
                break;
            }
            case TControlKind::ckPaintBox:
                Widget = new TPaintBox(Parent);
                break;
            case TControlKind::ckProgressBar: {
                auto* Bar = new QProgressBar(Parent);
                Bar->setRange(0, 100);
                Bar->setValue(0);
                Bar->setTextVisible(false);
                // A click on it stops a running batch.
                Bar->setToolTip(QStringLiteral("Click to stop the batch after the lines being made"));
                Bar->installEventFilter(this);
                Widget = Bar;
                break;
            }
            case TControlKind::ckStatusBar: {
                // The window's own, along its bottom edge: it stays in view when the content scrolls.
                auto* Bar = new QStatusBar(this);
                setStatusBar(Bar);
                Widget = Bar;
                break;
            }
        }
        Widget->setObjectName(QString::fromUtf8(ControlName(Row.Id)));
        if (Row.Kind != TControlKind::ckStatusBar) Widget->setGeometry(Row.Left, Row.Top, Row.Width, Row.Height);
        FControls[static_cast<size_t>(Row.Id)] = Widget;
    }

    QFont TitleFont(QStringLiteral("Segoe UI Semibold"));
    TitleFont.setPixelSize(16);
    TitleFont.setBold(true);
    As<QLabel>(lblTitle)->setFont(TitleFont);
    // Labels size themselves to their text in whatever font stands in for Segoe UI.
    for (const TControlLayout& Row : MainFormLayout())
        if (Row.Kind == TControlKind::ckLabel) As<QLabel>(Row.Id)->adjustSize();

    QWidget* Previous = nullptr;
    for (TControlId Id : MainFormTabOrder()) {
        QWidget* Next = As<QWidget>(Id);
        if (Previous) setTabOrder(Previous, Next);
        Previous = Next;
    }
    for (const TControlLayout& Row : MainFormLayout())
        if (Row.Kind == TControlKind::ckLabel || Row.Kind == TControlKind::ckGroupBox ||
            Row.Kind == TControlKind::ckPaintBox || Row.Kind == TControlKind::ckProgressBar ||
            Row.Kind == TControlKind::ckStatusBar)
            As<QWidget>(Row.Id)->setFocusPolicy(Qt::NoFocus);
}

void TfrmMain::ConnectEvents() {
    connect(As<QComboBox>(cmbFPS), &QComboBox::currentIndexChanged, this, &TfrmMain::cmbFPSChange);
    connect(As<QLineEdit>(edtThreshold), &QLineEdit::textChanged, this, &TfrmMain::edtThresholdChange);
    const struct {
        TControlId Id;
        void (TfrmMain::*Handler)();
    } ActionHandlers[] = {
        {actGenerate, &TfrmMain::actGenerateExecute},
        {actLoadWav, &TfrmMain::actLoadWavExecute},
        {actLoadLip, &TfrmMain::actLoadLipExecute},
        {actValidate, &TfrmMain::actValidateExecute},
        {actCompare, &TfrmMain::actCompareExecute},
        {actExportJSON, &TfrmMain::actExportJSONExecute},
        {actExportDebug, &TfrmMain::actExportDebugExecute},
        {actExportAcm, &TfrmMain::actExportAcmExecute},
        {actExportWav, &TfrmMain::actExportWavExecute},
        {actImportDialog, &TfrmMain::actImportDialogExecute},
        {actNew, &TfrmMain::actNewExecute},
        {actQuit, &TfrmMain::actQuitExecute},
    };
    for (const auto& Row : ActionHandlers) connect(As<QAction>(Row.Id), &QAction::triggered, this, Row.Handler);
    const struct {
        TControlId Id;
        void (TfrmMain::*Handler)();
    } ButtonHandlers[] = {
        {btnGenerate, &TfrmMain::btnGenerateClick},         {btnAddToBatch, &TfrmMain::btnAddToBatchClick},
        {btnClearBatch, &TfrmMain::btnClearBatchClick},     {btnRemoveFromBatch, &TfrmMain::btnRemoveFromBatchClick},
        {btnProcessBatch, &TfrmMain::btnProcessBatchClick},
    };
    for (const auto& Row : ButtonHandlers) connect(As<QPushButton>(Row.Id), &QPushButton::clicked, this, Row.Handler);
    connect(As<QListWidget>(lbBatchList), &QListWidget::itemSelectionChanged, this, &TfrmMain::lbBatchListClick);
    auto* Waveform = As<TPaintBox>(pbWaveform);
    Waveform->OnPaint = [this](QPainter& Canvas) { pbWaveformPaint(Canvas); };
    auto* LipSync = As<TPaintBox>(pbLipSync);
    LipSync->OnPaint = [this](QPainter& Canvas) { pbLipSyncPaint(Canvas); };
    LipSync->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
        pbLipSyncMouseDown(Button, Shift, X, Y);
    };
}

QWidget* TfrmMain::BuildScrollArea(QWidget* Content) {
    FScroller = new QScrollArea(this);
    FScroller->setObjectName(QStringLiteral("clientScroller"));
    FScroller->setFrameShape(QFrame::NoFrame);
    FScroller->setFocusPolicy(Qt::NoFocus);  // no tab stop of its own; it scrolls to the focused control
    FScroller->setWidgetResizable(true);
    FScroller->setWidget(Content);
    return FScroller;
}

QSize TfrmMain::FullSize() const {
    return {MainFormClientWidth,
            MainFormContentHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height()};
}

void TfrmMain::ArrangeControls() {
    for (const TControlLayout& Row : MainFormLayout()) {
        // Labels keep their place and their size from their text; the status line is the window's.
        if (Row.Kind == TControlKind::ckLabel || Row.Kind == TControlKind::ckStatusBar) continue;
        const TScreenRect R = ArrangedControl(Row.Id, FClient->width(), FClient->height());
        As<QWidget>(Row.Id)->setGeometry(R.Left, R.Top, R.Width, R.Height);
    }
}

void TfrmMain::PlaceOnScreen() {
    const QScreen* Screen = screen();
    if (!Screen) return;
    const QRect Area = Screen->availableGeometry();
    FPlacedFrame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize Full = FullSize();
    const TScreenRect Inside =
        PlaceMainWindow({Area.x(), Area.y(), Area.width(), Area.height()},
                        {FPlacedFrame.left(), FPlacedFrame.top(), FPlacedFrame.right(), FPlacedFrame.bottom()},
                        Full.width(), Full.height(), FScroller->verticalScrollBar()->sizeHint().width());
    resize(Inside.Width, Inside.Height);
    // move() places the frame's corner.
    move(Inside.Left - FPlacedFrame.left(), Inside.Top - FPlacedFrame.top());
}

void TfrmMain::BuildKeyboardAndHelp() {
    for (const TActionKeys& Row : MainFormActionKeys()) {
        auto* Action = As<QAction>(Row.Action);
        Action->setText(Q(MenuCaption(Row.Action, S(Action->text()))));
        if (*Row.Shortcut != '\0')
            Action->setShortcut(QKeySequence(QString::fromUtf8(Row.Shortcut), QKeySequence::PortableText));
    }
    connect(As<QAction>(actAbout), &QAction::triggered, this, &TfrmMain::actAboutExecute);
    As<QPlainTextEdit>(memDialogText)->setTabChangesFocus(true);
    for (const TToolTip& Row : MainFormToolTips()) As<QWidget>(Row.Control)->setToolTip(QString::fromUtf8(Row.Text));

    std::vector<std::string> Readme{S(
        QDir::toNativeSeparators(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("README.md"))))};
#ifdef QUORVANE_SOURCE_DIR
    Readme.push_back(S(QDir::toNativeSeparators(QStringLiteral(QUORVANE_SOURCE_DIR "/README.md"))));
#endif
    FLogic->SetReadmeCandidates(std::move(Readme));
#ifndef QUORVANE_AUDIO_OUTPUT
    FLogic->SetAboutNote(texts::NoSoundOutputNote);
#endif
}

void TfrmMain::BuildLipEditorHooks() {
    FLipEditorAction = As<QAction>(actLipEditor);
    connect(FLipEditorAction, &QAction::triggered, this, &TfrmMain::actLipEditorExecute);
    QAction* Validate = As<QAction>(actValidate);
    for (QAction* Entry : menuBar()->actions())
        if (QMenu* Menu = Entry->menu(); Menu && Menu->actions().contains(Validate)) {
            Menu->addSeparator();
            Menu->addAction(FLipEditorAction);
            break;
        }
    As<TPaintBox>(pbLipSync)->OnDoubleClick = [this](int X, int Y) { pbLipSyncDblClick(X, Y); };
    // The window's shortcuts reach it from inside the text fields too (a line
    // edit takes Ctrl+E as "end of line" on Linux).
    for (QWidget* Field : FClient->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(Field) || qobject_cast<QPlainTextEdit*>(Field)) Field->installEventFilter(this);
}

bool TfrmMain::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::ShortcutOverride) {
        const QKeySequence Pressed(static_cast<QKeyEvent*>(Event)->keyCombination());
        for (const QAction* Action : actions())
            if (!Action->shortcut().isEmpty() && Action->shortcut() == Pressed) {
                // Not taken by the field: the shortcut runs.
                Event->ignore();
                return true;
            }
    }
    if (Watched == FClient && Event->type() == QEvent::Resize) ArrangeControls();
    if (FLogic && Event->type() == QEvent::MouseButtonPress && Watched == Control(ProgressBar1))
        FLogic->ProgressBar1Click();
    if (FPlacing && Watched == windowHandle() && Event->type() == QEvent::Expose)
        QTimer::singleShot(0, this, [this] { PlaceAgainWithFrame(); });
    return QMainWindow::eventFilter(Watched, Event);
}

TfrmLipEditor* TfrmMain::LipEditor() const { return FLipEditor.data(); }

TfrmLipEditor* TfrmMain::CreateLipEditor() { return new TfrmLipEditor(this); }

void TfrmMain::actLipEditorExecute() {
    Guarded([this] {
        // The files as loaded here; the editor reads them from disk itself.
        const std::string Recording = FLogic->WavReader() ? FLogic->WavReader()->FileName() : std::string();
        std::string Lip;
        if (FLogic->LipFileV2())
            Lip = FLogic->LipFileV2()->FileName();
        else if (FLogic->LipFile())
            Lip = FLogic->LipFile()->FileName();
        if (!FLipEditor) {
            FLipEditor = CreateLipEditor();
            // Its document goes with the window: the next opening starts from the files.
            FLipEditor->setAttribute(Qt::WA_DeleteOnClose);
        }
        // Its Dialog Text and Language too: the editor's Generate reads the line as this window would.
        // And the dialogue imported here: a line's LIP file finds its text in it, and its head.
        FLipEditor->UseImportedDialogue(FLogic->ImportedDialogueFile(), FLogic->ImportedDialogueLanguage(),
                                        FLogic->ImportedDialogueHead());
        FLipEditor->OpenFromMainWindow(Recording, Lip, {Text(memDialogText), FLogic->SelectedLanguage()});
    });
}

// ---- Event handlers ----

void TfrmMain::FormCreate() {
    Guarded([this] { FLogic->FormCreate(); });
}
void TfrmMain::FormShow() {
    Guarded([this] { FLogic->FormShow(); });
}
void TfrmMain::cmbFPSChange() {
    Guarded([this] { FLogic->cmbFPSChange(); });
}
void TfrmMain::edtThresholdChange() {
    Guarded([this] { FLogic->edtThresholdChange(); });
}
void TfrmMain::actNewExecute() {
    Guarded([this] { FLogic->actNewExecute(); });
}
void TfrmMain::actQuitExecute() {
    Guarded([this] { FLogic->actQuitExecute(); });
}
void TfrmMain::actLoadWavExecute() {
    Guarded([this] { FLogic->actLoadWavExecute(); });
}
void TfrmMain::actLoadLipExecute() {
    Guarded([this] { FLogic->actLoadLipExecute(); });
}
void TfrmMain::actGenerateExecute() {
    Guarded([this] { FLogic->actGenerateExecute(); });
}
void TfrmMain::btnGenerateClick() {
    Guarded([this] { FLogic->btnGenerateClick(); });
}
void TfrmMain::btnAddToBatchClick() {
    Guarded([this] { FLogic->btnAddToBatchClick(); });
}
void TfrmMain::btnRemoveFromBatchClick() {
    Guarded([this] { FLogic->btnRemoveFromBatchClick(); });
}
void TfrmMain::btnClearBatchClick() {
    Guarded([this] { FLogic->btnClearBatchClick(); });
}
void TfrmMain::btnProcessBatchClick() {
    Guarded([this] { FLogic->btnProcessBatchClick(); });
}
void TfrmMain::lbBatchListClick() {
    Guarded([this] { FLogic->lbBatchListClick(); });
}
void TfrmMain::actValidateExecute() {
    Guarded([this] { FLogic->actValidateExecute(); });
}
void TfrmMain::actCompareExecute() {
    Guarded([this] { FLogic->actCompareExecute(); });
}
void TfrmMain::actExportJSONExecute() {
    Guarded([this] { FLogic->actExportJSONExecute(); });
}
void TfrmMain::actExportDebugExecute() {
    Guarded([this] { FLogic->actExportDebugExecute(); });
}
void TfrmMain::actExportAcmExecute() {
    Guarded([this] { FLogic->actExportAcmExecute(); });
}
void TfrmMain::actExportWavExecute() {
    Guarded([this] { FLogic->actExportWavExecute(); });
}
void TfrmMain::actImportDialogExecute() {
    Guarded([this] { FLogic->actImportDialogExecute(); });
}
void TfrmMain::actAboutExecute() {
    Guarded([this] { FLogic->actAboutExecute(); });
}

void TfrmMain::pbWaveformPaint(QPainter& Canvas) {
    if (FLogic) DrawPaintOps(Canvas, FLogic->pbWaveformPaint());
}

void TfrmMain::pbLipSyncPaint(QPainter& Canvas) {
    if (FLogic) DrawPaintOps(Canvas, FLogic->pbLipSyncPaint());
}

void TfrmMain::pbLipSyncMouseDown(Qt::MouseButton /*Button*/, Qt::KeyboardModifiers /*Shift*/, int X, int Y) {
    Guarded([&] { FLogic->pbLipSyncMouseDown(X, Y); });
}

void TfrmMain::pbLipSyncDblClick(int X, int Y) {
    // The first click cycled a frame: taken back, the editor opens on the frames as they were.
    Guarded([&] { FLogic->pbLipSyncDblClick(X, Y); });
    actLipEditorExecute();
}

void TfrmMain::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    if (Event->spontaneous()) return;
    if (!FShown) {
        FShown = true;
        FPlacing = true;
        PlaceOnScreen();
        // The frame is known once the window manager has framed and shown the window: at its first expose.
        if (windowHandle()) windowHandle()->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { PlaceAgainWithFrame(); });
    }
    FormShow();
}

void TfrmMain::moveEvent(QMoveEvent* Event) {
    QMainWindow::moveEvent(Event);
    PlaceAgainWithFrame();
}

void TfrmMain::PlaceAgainWithFrame() {
    // A window manager adds its frame (title bar, borders) only once the window
    // is up, and says how wide it is later still: the window moves as soon as
    // it is known, once, so the title bar stays on the screen.
    if (!FPlacing || !windowHandle() || isMaximized() || isFullScreen()) return;
    const QMargins Frame = windowHandle()->frameMargins();
    if (Frame == FPlacedFrame) return;
    PlaceOnScreen();
    if (!Frame.isNull()) FPlacing = false;
}

void TfrmMain::closeEvent(QCloseEvent* Event) {
    // The editor's unsaved edits are asked about first; Cancel there keeps both windows open.
    if (FLipEditor && FLipEditor->isVisible() && !FLipEditor->close()) {
        Event->ignore();
        return;
    }
    Guarded([this] { FLogic->FormClose(); });
    QMainWindow::closeEvent(Event);
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* Event) {
    // Nothing loads while a generation runs.
    if (!Event->mimeData()->hasUrls() || (FLogic && FLogic->Processing())) return;
    for (const QUrl& Url : Event->mimeData()->urls())
        if (IsLoadableDrop(Url)) {
            Event->acceptProposedAction();
            return;
        }
}

void TfrmMain::dropEvent(QDropEvent* Event) {
    std::vector<std::string> FileNames;
    for (const QUrl& Url : Event->mimeData()->urls())
        // In the system's own form, as the file dialogs give them (backslashes on Windows).
        if (Url.isLocalFile()) FileNames.push_back(S(QDir::toNativeSeparators(Url.toLocalFile())));
    Event->acceptProposedAction();
    Guarded([&] { FLogic->FilesDropped(FileNames); });
}

// ---- IMainFormView ----

void TfrmMain::SetText(TControlId Id, const std::string& Text) {
    QObject* Target = Control(Id);
    if (Target == this) {
        setWindowTitle(Q(Text));
    } else if (auto* Label = qobject_cast<QLabel*>(Target)) {
        Label->setText(Q(Text));
        Label->adjustSize();
    } else if (auto* Edit = qobject_cast<QLineEdit*>(Target)) {
        Edit->setText(Q(Text));
    } else if (auto* Memo = qobject_cast<QPlainTextEdit*>(Target)) {
        Memo->setPlainText(FromCrLf(Text));
    } else if (auto* Bar = qobject_cast<QStatusBar*>(Target)) {
        Bar->showMessage(FromCrLf(Text));
    } else if (auto* Box = qobject_cast<QGroupBox*>(Target)) {
        Box->setTitle(Q(Text));
    } else if (auto* Button = qobject_cast<QAbstractButton*>(Target)) {
        Button->setText(Q(Text));
    } else if (auto* Action = qobject_cast<QAction*>(Target)) {
        Action->setText(Q(MenuCaption(Id, Text)));
    }
}

std::string TfrmMain::Text(TControlId Id) const {
    QObject* Target = Control(Id);
    if (Target == this) return S(windowTitle());
    if (auto* Label = qobject_cast<QLabel*>(Target)) return S(Label->text());
    if (auto* Edit = qobject_cast<QLineEdit*>(Target)) return S(Edit->text());
    if (auto* Memo = qobject_cast<QPlainTextEdit*>(Target)) return ToCrLf(Memo->toPlainText());
    if (auto* Combo = qobject_cast<QComboBox*>(Target)) return S(Combo->currentText());
    if (auto* Bar = qobject_cast<QStatusBar*>(Target)) return ToCrLf(Bar->currentMessage());
    if (auto* Box = qobject_cast<QGroupBox*>(Target)) return S(Box->title());
    if (auto* Button = qobject_cast<QAbstractButton*>(Target)) return S(Button->text());
    if (auto* Action = qobject_cast<QAction*>(Target)) return S(WithoutMnemonic(Action->text()));
    return {};
}

void TfrmMain::SetEnabled(TControlId Id, bool Enabled) {
    QObject* Target = Control(Id);
    if (auto* Action = qobject_cast<QAction*>(Target))
        Action->setEnabled(Enabled);
    else if (auto* Widget = qobject_cast<QWidget*>(Target))
        Widget->setEnabled(Enabled);
}

bool TfrmMain::Checked(TControlId Id) const {
    const auto* Box = As<QCheckBox>(Id);
    return Box && Box->isChecked();
}

void TfrmMain::SetChecked(TControlId Id, bool Value) {
    if (auto* Box = As<QCheckBox>(Id)) Box->setChecked(Value);
}

void TfrmMain::SetProgress(int32_t Position) { As<QProgressBar>(ProgressBar1)->setValue(Position); }

TBoxSize TfrmMain::ClientSize(TControlId Id) const {
    const QWidget* Widget = As<QWidget>(Id);
    return {Widget->width(), Widget->height()};
}

void TfrmMain::Repaint(TControlId Id) { As<QWidget>(Id)->update(); }

void TfrmMain::AddItem(TControlId Id, const std::string& Text) {
    if (auto* Combo = As<QComboBox>(Id)) {
        Combo->addItem(Q(Text));
    } else if (auto* List = As<QListWidget>(Id)) {
        auto* Item = new QListWidgetItem(Q(Text));
        Item->setSizeHint(QSize(List->viewport()->width(), BatchListItemHeight));
        List->addItem(Item);
    }
}

void TfrmMain::DeleteItem(TControlId Id, int32_t Index) {
    if (auto* Combo = As<QComboBox>(Id)) {
        Combo->removeItem(Index);
    } else if (auto* List = As<QListWidget>(Id)) {
        delete List->takeItem(Index);
        // As after deleting the selected entry of a list box: nothing is selected.
        List->clearSelection();
        List->setCurrentRow(-1);
    }
}

void TfrmMain::ClearItems(TControlId Id) {
    if (auto* Combo = As<QComboBox>(Id))
        Combo->clear();
    else if (auto* List = As<QListWidget>(Id))
        List->clear();
}

int32_t TfrmMain::ItemCount(TControlId Id) const {
    if (const auto* Combo = As<QComboBox>(Id)) return Combo->count();
    if (const auto* List = As<QListWidget>(Id)) return List->count();
    return 0;
}

int32_t TfrmMain::ItemIndex(TControlId Id) const {
    if (const auto* Combo = As<QComboBox>(Id)) return Combo->currentIndex();
    if (const auto* List = As<QListWidget>(Id)) {
        const QList<QListWidgetItem*> Selected = List->selectedItems();
        return Selected.isEmpty() ? -1 : List->row(Selected.first());
    }
    return -1;
}

void TfrmMain::SetItemIndex(TControlId Id, int32_t Index) {
    if (auto* Combo = As<QComboBox>(Id)) {
        Combo->setCurrentIndex(Index);
    } else if (auto* List = As<QListWidget>(Id)) {
        List->setCurrentRow(Index);
        if (Index < 0) List->clearSelection();
    }
}

void TfrmMain::ShowErrorBox(const std::string& Message) {
    QMessageBox Box(QMessageBox::Critical, QStringLiteral("Error"), FromCrLf(Message), QMessageBox::Ok, this);
    Box.setTextFormat(Qt::PlainText);
    Box.exec();
}

void TfrmMain::ShowMessageBox(const std::string& Message) {
    QMessageBox Box(QMessageBox::NoIcon, QString::fromUtf8(texts::AppTitle), FromCrLf(Message), QMessageBox::Ok, this);
    Box.setTextFormat(Qt::PlainText);
    Box.exec();
}

bool TfrmMain::AskYesNo(const std::string& Question) {
    QMessageBox Box(QMessageBox::Question, QString::fromUtf8(texts::AppTitle), FromCrLf(Question),
                    QMessageBox::Yes | QMessageBox::No, this);
    Box.setTextFormat(Qt::PlainText);
    Box.setDefaultButton(QMessageBox::No);
    return Box.exec() == QMessageBox::Yes;
}

int32_t TfrmMain::AskChoice(const std::string& Question, const std::vector<std::string>& Buttons,
                            int32_t DefaultButton) {
    QMessageBox Box(QMessageBox::Question, QString::fromUtf8(texts::AppTitle), FromCrLf(Question),
                    QMessageBox::NoButton, this);
    Box.setTextFormat(Qt::PlainText);
    std::vector<QAbstractButton*> Added;
    for (size_t I = 0; I < Buttons.size(); ++I) {
        const QMessageBox::ButtonRole Role = I == 0                    ? QMessageBox::YesRole
                                             : I + 1 == Buttons.size() ? QMessageBox::RejectRole
                                                                       : QMessageBox::ActionRole;
        Added.push_back(Box.addButton(Q(Buttons[I]), Role));
    }
    if (Added.empty()) return -1;
    Box.setEscapeButton(Added.back());
    if (DefaultButton >= 0 && static_cast<size_t>(DefaultButton) < Added.size())
        Box.setDefaultButton(qobject_cast<QPushButton*>(Added[static_cast<size_t>(DefaultButton)]));
    Box.exec();
    const auto Chosen = std::find(Added.begin(), Added.end(), Box.clickedButton());
    return Chosen == Added.end() ? static_cast<int32_t>(Added.size()) - 1
                                 : static_cast<int32_t>(Chosen - Added.begin());
}

bool TfrmMain::ExecuteOpenDialog(const TFileDialogRequest& Request, std::string& FileName) {
    const QString Chosen =
        QFileDialog::getOpenFileName(this, Q(Request.Title), Q(Request.FileName), Q(ToNameFilterList(Request.Filter)));
    if (Chosen.isEmpty()) return false;
    FileName = S(Chosen);
    return true;
}

bool TfrmMain::ExecuteSaveDialog(const TFileDialogRequest& Request, std::string& FileName) {
    // No overwrite question: an existing file is replaced.
    const QString Chosen =
        QFileDialog::getSaveFileName(this, Q(Request.Title), Q(Request.FileName), Q(ToNameFilterList(Request.Filter)),
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    if (Chosen.isEmpty()) return false;
    FileName = S(Chosen);
    return true;
}

bool TfrmMain::ExecuteFolderDialog(const TFileDialogRequest& Request, std::string& Folder) {
    const QString Chosen = QFileDialog::getExistingDirectory(this, Q(Request.Title), Q(Request.FileName));
    if (Chosen.isEmpty()) return false;
    Folder = S(Chosen);
    return true;
}

bool TfrmMain::AskText(const std::string& Question, std::string& Text) {
    bool Ok = false;
    const QString Typed = QInputDialog::getText(this, QString::fromUtf8(texts::AppTitle), FromCrLf(Question),
                                                QLineEdit::Normal, Q(Text), &Ok);
    if (!Ok) return false;
    Text = S(Typed);
    return true;
}

void TfrmMain::ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TfrmMain::CloseWindow() { close(); }

}  // namespace quorvane
