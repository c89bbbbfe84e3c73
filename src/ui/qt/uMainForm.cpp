/*
 * Shows the main window as Qt widgets and carries traffic both ways between them and the logic in
 * FLogic. The constructor builds actions, menus and controls from layout tables, files each in
 * FControls under its TControlId, then creates the logic and connects the signals. From there a
 * user event runs a logic method through Guarded, and the logic answers by calling the view
 * methods in the second half, which look the widget up again with As. The steps of the constructor
 * depend on each other, and FLogic is null before it is built and during teardown, so handlers
 * test it.
 */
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

// The logic's strings are UTF-8; these two convert at the border in both directions, so non-ASCII
// file names and dialogue survive the trip.
QString Q(const std::string& Text) { return QString::fromStdString(Text); }
std::string S(const QString& Text) { return Text.toStdString(); }

// Memos hold lines apart with LF; the logic sees and gives CR LF.
std::string ToCrLf(const QString& Text) {
    // "a\nb" becomes "a\r\nb". The input must hold bare LF only, as a memo's plain text does: an
    // existing CR LF would come out as CR CR LF.
    std::string Result;
    for (const char C : S(Text)) {
        if (C == '\n') Result += '\r';
        Result += C;
    }
    return Result;
}
// The reverse of ToCrLf, also used for message boxes and the status line. A lone CR counts as a
// line break too.
QString FromCrLf(const std::string& Text) {
    QString Result = Q(Text);
    // The pair has to go first. Were lone CRs replaced before it, "a\r\nb" would turn into
    // "a\n\nb" and gain an empty line.
    Result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Result;
}

// A caption as shown: "&&" is one '&', a single '&' only marks the mnemonic.
QString WithoutMnemonic(const QString& Text) {
    // Skips each marker and copies the character after it: "&Open" gives "Open", "A && B" gives "A
    // & B". An '&' at the very end has nothing to mark and is kept.
    QString Result;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        if (Text[I] == QLatin1Char('&') && I + 1 < Text.size()) ++I;
        Result += Text[I];
    }
    return Result;
}

// Only the name is looked at, not the file's content. A URL that is not a local file has no path
// to test and is refused first.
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

// A key that was never written gives nullopt, while one stored as empty text gives an empty
// string, so a caller can tell "use the default" from "left blank".
std::optional<std::string> TQtMainFormSettings::ReadText(const std::string& Key) const {
    const QVariant Value = FSettings->value(Q(Key));
    if (!Value.isValid()) return std::nullopt;
    return S(Value.toString());
}

void TQtMainFormSettings::WriteText(const std::string& Key, const std::string& Value) {
    FSettings->setValue(Q(Key), Q(Value));
}

// A missing key gives an empty list. An INI file keeps a list of one entry as plain text, and
// toStringList turns that back into a list of one.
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
    // Gives null when the control is of another type than TWidget. The callers use the result
    // without a test, so the type asked for must match the kind in the layout table.
    return qobject_cast<TWidget*>(Control(Id));
}

// The gate between Qt's events and the logic. An exception must not travel through Qt's event
// loop, so a failure derived from std::exception ends here as an error box and the window keeps
// running.
template <typename THandler>
void TfrmMain::Guarded(THandler&& Handler) {
    if (!FLogic) return;  // events of the controls' first filling
    try {
        Handler();
    } catch (const std::exception& E) {
        ShowErrorBox(E.what());
    }
}

// Order matters here: buttons look up their actions, so the actions come before the controls; the
// logic gets a plain pointer to FSettings, so the settings come before the logic; FormCreate may
// call any view method, so it runs once the menus, controls and signals are in place.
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
    Guarded([this] { FLogic->FormCreate(); });
    // From here on a resize of the content rearranges the controls. Earlier resizes went
    // unwatched, so ArrangeControls is called once by hand below.
    FClient->installEventFilter(this);
    ArrangeControls();
    resize(FullSize());
}

// reset() empties FLogic before it deletes the object, so signals and repaints raised by the
// logic's last calls find it null and do nothing. The widgets still exist then, since Qt deletes
// the children later, in the base destructor.
TfrmMain::~TfrmMain() {
    // The logic speaks to the controls while it is torn down.
    FLogic.reset();
}

void TfrmMain::BuildActionsAndMenus() {
    for (const TActionLayout& Row : MainFormActions()) {
        auto* Action = new QAction(QString::fromUtf8(Row.Caption), this);
        Action->setObjectName(QString::fromUtf8(ControlName(Row.Id)));
        // Adding the action to the window itself keeps its shortcut working even if it sits in no
        // menu, and puts it in actions(), the list that eventFilter searches.
        addAction(Action);
        FControls[static_cast<size_t>(Row.Id)] = Action;
    }
    for (const TMenuLayout& Menu : MainFormMenus()) {
        QMenu* Entry = menuBar()->addMenu(QString::fromUtf8(Menu.Caption));
        for (TControlId Id : Menu.Actions) Entry->addAction(As<QAction>(Id));
    }
}

// Needs the menus built already, and must run before the logic can call SetRecentFiles, which uses
// FRecentFilesMenu without a test.
void TfrmMain::BuildRecentFilesMenu() {
    FRecentFilesMenu = new QMenu(QStringLiteral("Recent &files"), this);
    FRecentFilesMenu->menuAction()->setObjectName(QStringLiteral("mnuRecentFiles"));
    QAction* Quit = As<QAction>(actQuit);
    for (QAction* Entry : menuBar()->actions())
        if (QMenu* Menu = Entry->menu(); Menu && Menu->actions().contains(Quit)) {
            // Both go in just before Quit, one after the other, which gives the order submenu,
            // separator, Quit.
            Menu->insertMenu(Quit, FRecentFilesMenu);
            Menu->insertSeparator(Quit);
            return;
        }
    // Reached when no menu holds actQuit: the list then gets its own entry in the menu bar.
    menuBar()->addMenu(FRecentFilesMenu);
}

// Rebuilds the whole submenu; clear() also deletes the old entries the menu owns. An empty list
// greys the submenu out rather than opening it with nothing inside.
void TfrmMain::SetRecentFiles(const std::vector<std::string>& FileNames) {
    FRecentFilesMenu->clear();
    for (size_t I = 0; I < FileNames.size(); ++I) {
        QString Path = Q(FileNames[I]);
        Path.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first entry for "/a&b.wav" becomes "&1 /a&&b.wav", shown as "1 /a&b.wav" with the 1
        // as its mnemonic. The path is filled in last, so a "%1" inside a file name is not
        // mistaken for a placeholder.
        QAction* Entry = FRecentFilesMenu->addAction(QStringLiteral("&%1 %2").arg(I + 1).arg(Path));
        // The entry remembers its position, not its path, so the logic's own list must stay in the
        // order given here until the next call.
        const auto Index = static_cast<int32_t>(I);
        connect(Entry, &QAction::triggered, this, [this, Index] { Guarded([&] { FLogic->RecentFileClick(Index); }); });
    }
    FRecentFilesMenu->setEnabled(!FileNames.empty());
}

// Creates the widgets row by row at the positions in the table, then sets fonts, label sizes, tab
// order and focus. ArrangeControls later moves the ones that follow the window's size.
void TfrmMain::BuildControls() {
    for (const TControlLayout& Row : MainFormLayout()) {
        // frmMain as parent means the scrolled content, not the window itself. Other parents are
        // looked up among the controls built so far, so a group box must have its row before the
        // rows of what it contains.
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
                // frmMain in Row.Action stands for "no action". Such a button gets its click
                // handler in ConnectEvents; the others trigger their action, so menu entry,
                // shortcut and button share one path and one enabled state.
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

    // Set before the labels are sized below, otherwise lblTitle would keep a size meant for the
    // smaller font and its text would be cut.
    QFont TitleFont(QStringLiteral("Segoe UI Semibold"));
    TitleFont.setPixelSize(16);
    TitleFont.setBold(true);
    As<QLabel>(lblTitle)->setFont(TitleFont);
    // Labels size themselves to their text in whatever font stands in for Segoe UI.
    for (const TControlLayout& Row : MainFormLayout())
        if (Row.Kind == TControlKind::ckLabel) As<QLabel>(Row.Id)->adjustSize();

    // setTabOrder links one pair at a time, so for A, B, C the calls are (A, B) and then (B, C).
    // The pairs have to be made in the order of the list for the chain to hold.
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

// Joins each listed control or action to one logic method. The signal depends on the object's real
// type, found by casting: triggered, clicked, index changed, text changed or selection changed.
// The last three also fire when the program itself changes the control, so setting a value from
// the logic can call back into it.
void TfrmMain::ConnectEvents() {
    using TLogic = TMainFormLogic;
    const struct {
        TControlId Id;
        void (TLogic::*Handler)();
    } Handlers[] = {
        {actNew, &TLogic::actNewExecute},
        {actQuit, &TLogic::actQuitExecute},
        {actLoadWav, &TLogic::actLoadWavExecute},
        {actLoadLip, &TLogic::actLoadLipExecute},
        {actImportDialog, &TLogic::actImportDialogExecute},
        {actGenerate, &TLogic::actGenerateExecute},
        {actValidate, &TLogic::actValidateExecute},
        {actCompare, &TLogic::actCompareExecute},
        {actExportJSON, &TLogic::actExportJSONExecute},
        {actExportDebug, &TLogic::actExportDebugExecute},
        {actExportAcm, &TLogic::actExportAcmExecute},
        {actExportWav, &TLogic::actExportWavExecute},
        {actAbout, &TLogic::actAboutExecute},
        {btnGenerate, &TLogic::btnGenerateClick},
        {btnAddToBatch, &TLogic::btnAddToBatchClick},
        {btnClearBatch, &TLogic::btnClearBatchClick},
        {btnRemoveFromBatch, &TLogic::btnRemoveFromBatchClick},
        {btnProcessBatch, &TLogic::btnProcessBatchClick},
        {cmbFPS, &TLogic::cmbFPSChange},
        {edtThreshold, &TLogic::edtThresholdChange},
        {lbBatchList, &TLogic::lbBatchListClick},
    };
    for (const auto& Row : Handlers) {
        // The handler is copied into the lambda because the table is local and is gone when this
        // method returns, while the connections live on. Run takes no arguments, so Qt drops those
        // the signals carry.
        const auto Run = [this, Handler = Row.Handler] { Guarded([&] { (FLogic.get()->*Handler)(); }); };
        QObject* Sender = Control(Row.Id);
        if (auto* Action = qobject_cast<QAction*>(Sender))
            connect(Action, &QAction::triggered, this, Run);
        else if (auto* Button = qobject_cast<QPushButton*>(Sender))
            connect(Button, &QPushButton::clicked, this, Run);
        else if (auto* Combo = qobject_cast<QComboBox*>(Sender))
            connect(Combo, &QComboBox::currentIndexChanged, this, Run);
        else if (auto* Edit = qobject_cast<QLineEdit*>(Sender))
            connect(Edit, &QLineEdit::textChanged, this, Run);
        else if (auto* List = qobject_cast<QListWidget*>(Sender))
            connect(List, &QListWidget::itemSelectionChanged, this, Run);
    }
    // Painting goes the other way round: the pane asks the logic for a list of paint operations
    // and draws them. Without a logic the pane draws nothing.
    As<TPaintBox>(pbWaveform)->OnPaint = [this](QPainter& Canvas) {
        if (FLogic) DrawPaintOps(Canvas, FLogic->pbWaveformPaint());
    };
    auto* LipSync = As<TPaintBox>(pbLipSync);
    LipSync->OnPaint = [this](QPainter& Canvas) {
        if (FLogic) DrawPaintOps(Canvas, FLogic->pbLipSyncPaint());
    };
    LipSync->OnMouseDown = [this](Qt::MouseButton /*Button*/, Qt::KeyboardModifiers /*Shift*/, int X, int Y) {
        Guarded([&] { FLogic->pbLipSyncMouseDown(X, Y); });
    };
    LipSync->OnDoubleClick = [this](int X, int Y) {
        // The first click cycled a frame: taken back, the editor opens on the frames as they were.
        Guarded([&] { FLogic->pbLipSyncDblClick(X, Y); });
        OpenLipEditor();
    };
}

// With a resizable widget the content follows the viewport's size but does not go below its
// minimum size; below that, scroll bars appear. Each change of the content's size comes back
// through eventFilter to ArrangeControls.
QWidget* TfrmMain::BuildScrollArea(QWidget* Content) {
    FScroller = new QScrollArea(this);
    FScroller->setObjectName(QStringLiteral("clientScroller"));
    FScroller->setFrameShape(QFrame::NoFrame);
    FScroller->setFocusPolicy(Qt::NoFocus);  // no tab stop of its own; it scrolls to the focused control
    FScroller->setWidgetResizable(true);
    FScroller->setWidget(Content);
    return FScroller;
}

// The size at which the whole content shows without scrolling. It takes size hints because the
// constructor calls it before the bars have been laid out; bars of 22 and 20 pixels, for instance,
// add 42 to the content's height.
QSize TfrmMain::FullSize() const {
    return {MainFormClientWidth,
            MainFormContentHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height()};
}

// Works from the content's current size, so it can be called at any time and gives the same result
// again. It moves the controls inside the content and leaves the content's own size alone, so it
// does not set off another resize.
void TfrmMain::ArrangeControls() {
    for (const TControlLayout& Row : MainFormLayout()) {
        // Labels keep their place and their size from their text; the status line is the window's.
        if (Row.Kind == TControlKind::ckLabel || Row.Kind == TControlKind::ckStatusBar) continue;
        const TScreenRect R = ArrangedControl(Row.Id, FClient->width(), FClient->height());
        As<QWidget>(Row.Id)->setGeometry(R.Left, R.Top, R.Width, R.Height);
    }
}

// Fits the window with its frame into the screen's free area, which leaves out task bars and
// docks. Without a screen the window stays as it is.
void TfrmMain::PlaceOnScreen() {
    const QScreen* Screen = screen();
    if (!Screen) return;
    const QRect Area = Screen->availableGeometry();
    // Remembered before the window moves: the move calls PlaceAgainWithFrame through moveEvent,
    // which stops on seeing that this frame has been dealt with.
    FPlacedFrame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize Full = FullSize();
    const TScreenRect Inside =
        PlaceMainWindow({Area.x(), Area.y(), Area.width(), Area.height()},
                        {FPlacedFrame.left(), FPlacedFrame.top(), FPlacedFrame.right(), FPlacedFrame.bottom()},
                        Full.width(), Full.height(), FScroller->verticalScrollBar()->sizeHint().width());
    // Inside is the area within the frame, and resize() takes just that. With Inside at (100, 80)
    // and a frame 8 wide at the left and 31 high at the top, move() below gets (92, 49).
    resize(Inside.Width, Inside.Height);
    // move() places the frame's corner.
    move(Inside.Left - FPlacedFrame.left(), Inside.Top - FPlacedFrame.top());
}

void TfrmMain::BuildKeyboardAndHelp() {
    for (const TActionKeys& Row : MainFormActionKeys()) {
        auto* Action = As<QAction>(Row.Action);
        // Changing the text also raises the action's changed signal, so buttons tied to the action
        // in BuildControls take over the new caption without its mnemonic.
        Action->setText(Q(MenuCaption(Row.Action, S(Action->text()))));
        if (*Row.Shortcut != '\0')
            Action->setShortcut(QKeySequence(QString::fromUtf8(Row.Shortcut), QKeySequence::PortableText));
    }
    // Tab would otherwise type a tab character into the memo, and the keyboard could not leave it
    // along the tab order.
    As<QPlainTextEdit>(memDialogText)->setTabChangesFocus(true);
    for (const TToolTip& Row : MainFormToolTips()) As<QWidget>(Row.Control)->setToolTip(QString::fromUtf8(Row.Text));

    // The file next to the program is listed first; a build that defines the source directory adds
    // the one there as a second candidate.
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

// The editor belongs to this window, not to the logic, so its action is connected here and is
// absent from the table in ConnectEvents. It joins the menu that holds actValidate.
void TfrmMain::BuildLipEditorHooks() {
    FLipEditorAction = As<QAction>(actLipEditor);
    connect(FLipEditorAction, &QAction::triggered, this, &TfrmMain::OpenLipEditor);
    QAction* Validate = As<QAction>(actValidate);
    for (QAction* Entry : menuBar()->actions())
        if (QMenu* Menu = Entry->menu(); Menu && Menu->actions().contains(Validate)) {
            Menu->addSeparator();
            Menu->addAction(FLipEditorAction);
            break;
        }
    // The window's shortcuts reach it from inside the text fields too (a line
    // edit takes Ctrl+E as "end of line" on Linux).
    for (QWidget* Field : FClient->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(Field) || qobject_cast<QPlainTextEdit*>(Field)) Field->installEventFilter(this);
}

// One filter for several objects: the text fields for shortcuts, the content for resizing,
// ProgressBar1 for clicks and the native window for its first expose. Apart from a matched
// shortcut, events are only observed and go on to their usual handling.
bool TfrmMain::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::ShortcutOverride) {
        // Qt first offers a key to the focused field with this event; a field that accepts it gets
        // the key as ordinary input. Comparing with a single key combination means that a shortcut
        // of two strokes in a row would not match here.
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
    // The zero timer lets the expose be handled to its end first, and the frame's margins are read
    // on the next turn of the event loop.
    if (FPlacing && Watched == windowHandle() && Event->type() == QEvent::Expose)
        QTimer::singleShot(0, this, [this] { PlaceAgainWithFrame(); });
    return QMainWindow::eventFilter(Watched, Event);
}

TfrmLipEditor* TfrmMain::LipEditor() const { return FLipEditor.data(); }

TfrmLipEditor* TfrmMain::CreateLipEditor() { return new TfrmLipEditor(this); }

// Opens the editor on what is loaded here, or brings the open one up to date: there is at most
// one, held in FLipEditor. A file that is not loaded is passed as an empty name.
void TfrmMain::OpenLipEditor() {
    Guarded([this] {
        // The files as loaded here; the editor reads them from disk itself.
        const std::string Recording = FLogic->WavReader() ? FLogic->WavReader()->FileName() : std::string();
        std::string Lip;
        // When both kinds of LIP file are present, the one from LipFileV2 wins.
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
        // Comes after UseImportedDialogue, so the dialogue is already known when the editor opens
        // the LIP file and looks for its text.
        FLipEditor->OpenFromMainWindow(Recording, Lip, {DialogText(), FLogic->SelectedLanguage()});
    });
}

void TfrmMain::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored. They must neither place the window again nor run FormShow.
    if (Event->spontaneous()) return;
    if (!FShown) {
        FShown = true;
        // Switched on before the first placing, at which the frame is often still unknown. It lets
        // the expose, the moves and the timer below try again until a real frame has been taken
        // into account.
        FPlacing = true;
        PlaceOnScreen();
        // The frame is known once the window manager has framed and shown the window: at its first expose.
        if (windowHandle()) windowHandle()->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { PlaceAgainWithFrame(); });
    }
    Guarded([this] { FLogic->FormShow(); });
}

// A move can be the first sign that the frame has been added. After FPlacing has gone off, moves
// by the user pass through here without effect.
void TfrmMain::moveEvent(QMoveEvent* Event) {
    QMainWindow::moveEvent(Event);
    PlaceAgainWithFrame();
}

void TfrmMain::PlaceAgainWithFrame() {
    // A window manager adds its frame (title bar, borders) only once the window
    // is up, and says how wide it is later still: the window moves as soon as
    // it is known, once, so the title bar stays on the screen.
    if (!FPlacing || !windowHandle() || isMaximized() || isFullScreen()) return;
    // Say the first placing saw margins of 0 and the window manager then adds 8 at the sides and
    // 31 at the top: the two differ, so the window is placed again with the real frame. While they
    // are equal there is nothing new to do.
    const QMargins Frame = windowHandle()->frameMargins();
    if (Frame == FPlacedFrame) return;
    PlaceOnScreen();
    // Margins of zero mean the frame is not there yet, so the waiting goes on; the first real
    // frame ends it, and the user's own placing is respected afterwards.
    if (!Frame.isNull()) FPlacing = false;
}

// close() on the editor returns false when it refuses. Only after it has agreed does FormClose
// run, so the logic does not wind up for a window that stays open. An error in FormClose is shown,
// and the window closes all the same.
void TfrmMain::closeEvent(QCloseEvent* Event) {
    // The editor's unsaved edits are asked about first; Cancel there keeps both windows open.
    if (FLipEditor && FLipEditor->isVisible() && !FLipEditor->close()) {
        Event->ignore();
        return;
    }
    Guarded([this] { FLogic->FormClose(); });
    QMainWindow::closeEvent(Event);
}

// One loadable file is enough to accept the whole drag. An event left unaccepted shows the user
// that dropping is not possible, and dropEvent does not follow.
void TfrmMain::dragEnterEvent(QDragEnterEvent* Event) {
    // Nothing loads while a generation runs.
    if (!Event->mimeData()->hasUrls() || (FLogic && FLogic->Processing())) return;
    for (const QUrl& Url : Event->mimeData()->urls())
        if (IsLoadableDrop(Url)) {
            Event->acceptProposedAction();
            return;
        }
}

// Hands over every local file, not just the loadable ones: a recording dropped together with a
// text file gives two names, and choosing among them is left to FilesDropped.
void TfrmMain::dropEvent(QDropEvent* Event) {
    std::vector<std::string> FileNames;
    for (const QUrl& Url : Event->mimeData()->urls())
        // In the system's own form, as the file dialogs give them (backslashes on Windows).
        if (Url.isLocalFile()) FileNames.push_back(S(QDir::toNativeSeparators(Url.toLocalFile())));
    Event->acceptProposedAction();
    Guarded([&] { FLogic->FilesDropped(FileNames); });
}

// ---- IMainFormView ----

namespace {

// The Audio Info and LIP Info panels' labels, with what each shows.
const struct {
    TControlId Label;
    // A pointer to a member: ShowRecording reads this field of its argument for each row, so a
    // further label needs only a further row. The table for LIP files below works the same way.
    std::string TRecordingInfo::*Value;
} RecordingLabels[] = {
    {lblAudioFile, &TRecordingInfo::File},
    {lblAudioDurationVal, &TRecordingInfo::Duration},
    {lblAudioSampleRateVal, &TRecordingInfo::SampleRate},
    {lblBitsPerSampleVal, &TRecordingInfo::BitsPerSample},
    {lblChannelsVal, &TRecordingInfo::Channels},
};

const struct {
    TControlId Label;
    std::string TLipFileInfo::*Value;
} LipFileLabels[] = {
    {lblLipFile, &TLipFileInfo::File},
    {lblLipDurationVal, &TLipFileInfo::Duration},
    {lblLipFrameCountVal, &TLipFileInfo::FrameCount},
    {lblLipFPSVal, &TLipFileInfo::FPS},
};

}  // namespace

// The labels are in no Qt layout and ArrangeControls passes over them, so without adjustSize() a
// longer text would be cut at the old width.
void TfrmMain::SetLabel(TControlId Id, const std::string& Text) {
    auto* Label = As<QLabel>(Id);
    Label->setText(Q(Text));
    Label->adjustSize();
}

void TfrmMain::SetTitle(const std::string& Title, const std::string& Version) {
    setWindowTitle(Q(Title));
    SetLabel(lblTitle, Title);
    SetLabel(lblVersion, Version);
}

// Shown without a time limit, so the text stays until the next message replaces it.
void TfrmMain::SetStatus(const std::string& Text) { statusBar()->showMessage(FromCrLf(Text)); }

void TfrmMain::ShowThreshold(const std::string& Text) { SetLabel(lblThresholdVal, Text); }

void TfrmMain::ShowRecording(const TRecordingInfo& Info) {
    for (const auto& Row : RecordingLabels) SetLabel(Row.Label, Info.*Row.Value);
}

void TfrmMain::ShowLipFile(const TLipFileInfo& Info) {
    for (const auto& Row : LipFileLabels) SetLabel(Row.Label, Info.*Row.Value);
}

std::string TfrmMain::InputFile() const { return S(As<QLineEdit>(edtInputFile)->text()); }

void TfrmMain::SetInputFile(const std::string& FileName) { As<QLineEdit>(edtInputFile)->setText(Q(FileName)); }

std::string TfrmMain::OutputLip() const { return S(As<QLineEdit>(edtOutputFile)->text()); }

void TfrmMain::SetOutputLip(const std::string& FileName) { As<QLineEdit>(edtOutputFile)->setText(Q(FileName)); }

std::string TfrmMain::DialogText() const { return ToCrLf(As<QPlainTextEdit>(memDialogText)->toPlainText()); }

void TfrmMain::SetDialogText(const std::string& Text) {
    As<QPlainTextEdit>(memDialogText)->setPlainText(FromCrLf(Text));
}

// Replaces both lists. Clearing a filled box sets its index to -1, and the first item added makes
// it 0, so cmbFPSChange can run in the middle of this call and the first choice is selected
// afterwards until SetOptions picks another.
void TfrmMain::SetChoices(const std::vector<std::string>& FPS, const std::vector<std::string>& Languages) {
    for (const auto& [Id, Choices] : {std::pair{cmbFPS, &FPS}, std::pair{cmbLanguage, &Languages}}) {
        auto* Combo = As<QComboBox>(Id);
        Combo->clear();
        for (const std::string& Choice : *Choices) Combo->addItem(Q(Choice));
    }
}

// Reads the controls as they stand. The threshold is handed over as typed, without a check that it
// is a number, and a choice is -1 when its box has nothing selected.
TMainFormOptions TfrmMain::Options() const {
    TMainFormOptions Options;
    Options.FPSChoice = As<QComboBox>(cmbFPS)->currentIndex();
    Options.Threshold = S(As<QLineEdit>(edtThreshold)->text());
    for (const TOptionBox& Row : MainFormOptionBoxes()) Options.*Row.Option = As<QCheckBox>(Row.Box)->isChecked();
    Options.LanguageChoice = As<QComboBox>(cmbLanguage)->currentIndex();
    return Options;
}

// A changed FPS choice or threshold text fires its signal at once, so the logic's handlers run
// inside this call, before the check boxes and the language below have their new values.
void TfrmMain::SetOptions(const TMainFormOptions& Options) {
    As<QComboBox>(cmbFPS)->setCurrentIndex(Options.FPSChoice);
    As<QLineEdit>(edtThreshold)->setText(Q(Options.Threshold));
    for (const TOptionBox& Row : MainFormOptionBoxes()) As<QCheckBox>(Row.Box)->setChecked(Options.*Row.Option);
    As<QComboBox>(cmbLanguage)->setCurrentIndex(Options.LanguageChoice);
}

void TfrmMain::SetActionEnabled(TMainAction Action, bool Enabled) {
    // An action may have several rows, for instance a command and a widget, so the loop goes on
    // after a match. A button tied to a command needs no row of its own, as it follows the
    // command's changed signal.
    for (const TActionControl& Row : MainFormActionControls()) {
        if (Row.Action != Action) continue;
        QObject* Target = Control(Row.Control);
        if (auto* Command = qobject_cast<QAction*>(Target))
            Command->setEnabled(Enabled);
        else if (auto* Widget = qobject_cast<QWidget*>(Target))
            Widget->setEnabled(Enabled);
    }
}

// The options are locked while a generation runs, and ProgressBar1 is the opposite: enabled only
// during it.
void TfrmMain::SetGenerating(bool Generating) {
    for (TControlId Id : MainFormOptionControls()) As<QWidget>(Id)->setEnabled(!Generating);
    As<QWidget>(ProgressBar1)->setEnabled(Generating);
}

// The range is 0 to 100 as set in BuildControls; Qt ignores a value outside it and the bar keeps
// its old position.
void TfrmMain::SetProgress(int32_t Position) { As<QProgressBar>(ProgressBar1)->setValue(Position); }

// The list was told that its items are of uniform size, so every entry has to be given the same
// height here.
void TfrmMain::AddBatchEntry(const std::string& Text) {
    auto* List = As<QListWidget>(lbBatchList);
    auto* Item = new QListWidgetItem(Q(Text));
    Item->setSizeHint(QSize(List->viewport()->width(), BatchListItemHeight));
    List->addItem(Item);
}

void TfrmMain::RemoveBatchEntry(int32_t Index) {
    auto* List = As<QListWidget>(lbBatchList);
    // takeItem() removes the entry from the list and hands over ownership, so it must be deleted
    // here. The entries after it move up by one, and the logic's own numbering has to follow.
    delete List->takeItem(Index);
    // As after deleting the selected entry of a list box: nothing is selected.
    List->clearSelection();
    List->setCurrentRow(-1);
}

void TfrmMain::ClearBatchEntries() { As<QListWidget>(lbBatchList)->clear(); }

// Goes by the selection, not by the current row, which can remain on an entry that is not
// selected. The result is -1 when nothing is selected.
int32_t TfrmMain::SelectedBatchEntry() const {
    const auto* List = As<QListWidget>(lbBatchList);
    const QList<QListWidgetItem*> Selected = List->selectedItems();
    return Selected.isEmpty() ? -1 : List->row(Selected.first());
}

QWidget* TfrmMain::PaneWidget(TMainPane Pane) const { return As<QWidget>(Pane == mpWaveform ? pbWaveform : pbLipSync); }

TBoxSize TfrmMain::PaneSize(TMainPane Pane) const {
    const QWidget* Widget = PaneWidget(Pane);
    return {Widget->width(), Widget->height()};
}

// Only marks the pane as due: the painting happens later through OnPaint, and several calls before
// that end in one repaint.
void TfrmMain::Repaint(TMainPane Pane) { PaneWidget(Pane)->update(); }

// Plain text keeps a '<' in a file name or message from being read as markup. exec() waits for the
// answer but keeps handling events, so timers and repaints go on behind the box.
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

// No is the default button, so a hasty Enter does not replace a file, and closing the box without
// an answer counts as No as well.
bool TfrmMain::AskReplace(const std::string& Question) {
    QMessageBox Box(QMessageBox::Question, QString::fromUtf8(texts::AppTitle), FromCrLf(Question),
                    QMessageBox::Yes | QMessageBox::No, this);
    Box.setTextFormat(Qt::PlainText);
    Box.setDefaultButton(QMessageBox::No);
    return Box.exec() == QMessageBox::Yes;
}

TReplaceAnswer TfrmMain::AskReplaceOrSkip(const std::string& Question, const TReplaceButtons& Buttons) {
    QMessageBox Box(QMessageBox::Question, QString::fromUtf8(texts::AppTitle), FromCrLf(Question),
                    QMessageBox::NoButton, this);
    Box.setTextFormat(Qt::PlainText);
    // For buttons with captions of their own the value of exec() says nothing useful, so the
    // pointers are kept and compared with clickedButton().
    QPushButton* Replace = Box.addButton(Q(Buttons.Replace), QMessageBox::YesRole);
    QPushButton* Skip = Box.addButton(Q(Buttons.Skip), QMessageBox::ActionRole);
    QPushButton* Cancel = Box.addButton(Q(Buttons.Cancel), QMessageBox::RejectRole);
    // Escape and the window's close button count as Cancel, while Enter takes Skip, so neither of
    // them replaces a file by accident.
    Box.setEscapeButton(Cancel);
    Box.setDefaultButton(Skip);
    Box.exec();
    if (Box.clickedButton() == Replace) return raReplace;
    return Box.clickedButton() == Skip ? raSkip : raCancel;
}

// FileName goes in as the suggestion and comes out as the choice. On cancel it is left untouched
// and the result is false; the save and folder dialogs below keep to the same rule.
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

bool TfrmMain::AskHead(const std::string& Question, std::string& Head) {
    // Needed because an empty text is also what a cancelled dialog returns. OK on an empty field
    // gives true and an empty Head; Cancel gives false and leaves Head as it was.
    bool Ok = false;
    const QString Typed = QInputDialog::getText(this, QString::fromUtf8(texts::AppTitle), FromCrLf(Question),
                                                QLineEdit::Normal, Q(Head), &Ok);
    if (!Ok) return false;
    Head = S(Typed);
    return true;
}

// While a logic method is still running, this is what lets the window repaint and react. It
// handles user input too, so other handlers, even closeEvent, can run inside the call, and the
// caller must be ready for changed state when it returns.
void TfrmMain::ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Takes the same way as the user closing the window, through closeEvent, so an editor with unsaved
// edits can still keep both windows open.
void TfrmMain::CloseWindow() { close(); }

}  // namespace quorvane
