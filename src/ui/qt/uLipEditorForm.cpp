/*
 * Builds the lip editor's window and joins it to the editing logic. Menu, button, mouse, wheel,
 * key and drop events are handed to TLipEditorLogic, which answers through the view methods in the
 * last section: titles, enabled actions, scroll bar, repaints and dialogs. The panes hold no
 * picture of their own; a repaint asks the logic for paint operations or for the head image.
 * Events mostly pass through Guarded, which turns an exception into an error box and does nothing
 * while there is no logic. Widgets and playback clock are therefore built before the logic, and
 * the destructor drops the logic first.
 */
#include "ui/qt/uLipEditorForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <cmath>

#include "base/PathRules.h"
#include "ui/editor/uEditorPainter.h"
#include "ui/editor/uLipEditorTexts.h"
#include "ui/editor/uPhonemeCodes.h"
#include "ui/qt/uMainForm.h"
#include "ui/qt/uPaintBox.h"
#include "ui/uOptionText.h"

namespace quorvane {

namespace {

// Q and S convert between UTF-8 in std::string, as the logic uses it, and Qt's UTF-16 strings.
QString Q(const std::string& Text) { return QString::fromStdString(Text); }
std::string S(const QString& Text) { return Text.toStdString(); }

// Texts from the logic may carry CR LF line ends; Qt's boxes and labels get a plain LF. A lone LF
// passes unchanged.
QString FromCrLf(const std::string& Text) {
    QString Result = Q(Text);
    Result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return Result;
}

// Decides only whether a drag is accepted over the window. dropEvent then passes on each local
// file of the drop and leaves the choice among them to the logic.
bool IsEditorDrop(const QUrl& Url) {
    if (!Url.isLocalFile()) return false;
    // The game's .acm speech opens as a recording where the recording loader reads it.
    const std::string Name = S(Url.toLocalFile());
    return IsRecordingFileName(Name) || IsLipFileName(Name);
}

// Qt's key as the logic's: printable keys as upper-case ASCII, the others named.
int32_t EditorKeyOf(int Key) {
    switch (Key) {
        case Qt::Key_Delete:
            return ekDelete;
        case Qt::Key_Backspace:
            return ekBackspace;
        case Qt::Key_Left:
            return ekLeft;
        case Qt::Key_Right:
            return ekRight;
        case Qt::Key_Home:
            return ekHome;
        case Qt::Key_End:
            return ekEnd;
        case Qt::Key_Escape:
            return ekEscape;
        // Key_Return is the main Enter key, Key_Enter the one on the keypad; the logic sees one
        // key.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return ekEnter;
        // Codes from the space (0x20) to the tilde (0x7e) pass as they are, so Ctrl+S arrives as
        // 'S' with Press.Ctrl set. Anything else becomes ekNone, which keyPressEvent leaves to Qt.
        default:
            // Qt names letters by their upper-case code.
            return Key >= 0x20 && Key < 0x7f ? Key : ekNone;
    }
}

// What the time-axis panes and the mouth preview take on screen.
constexpr int RulerHeight = 26;
constexpr int TrackHeight = 72;
constexpr int WordsHeight = 24;
constexpr int WaveformMinimumHeight = 110;
// Both sides of the schematic mouth, and the info label's width while no talking head is shown.
constexpr int MouthSize = 200;
constexpr int PlaybackTickMs = 16;  // about 60 playhead updates a second

}  // namespace

// ---- Playback clock ----

bool TQtPlaybackClock::Start(const TAudioBuffer& Recording, double FromSeconds, double ToSeconds, double Speed) {
    // Playing slower takes longer: a range of 2 s at Speed 0.5 lasts 4 s. A reversed range counts
    // as 0. Speed is a divisor here, so callers have to pass a value above 0.
    FLength = std::max(0.0, ToSeconds - FromSeconds) / Speed;
    const double Rate = Recording.SampleRate();
    // Only a view of the samples. Play encodes the range into bytes of its own before it returns,
    // so the recording need not stay unchanged while it sounds.
    const std::span<const double> Samples(Recording.GetDataPointer(), static_cast<size_t>(Recording.SampleCount()));
    // Seconds become sample positions at the recording's own rate: 1.5 s at 22050 Hz is sample
    // 33075. Speed goes along separately, as it changes how fast the samples go out and not which
    // ones are played.
    return FOutput.Play(Samples, Recording.SampleRate(), std::llround(FromSeconds * Rate),
                        std::llround(ToSeconds * Rate), Speed);
}

void TQtPlaybackClock::Stop() { FOutput.Stop(); }

// Played out, the clock stands at the range's end exactly, whatever the samples' rounding.
double TQtPlaybackClock::ElapsedSeconds() const {
    return FOutput.Done() ? FLength : std::min(FOutput.ElapsedSeconds(), FLength);
}

// ---- The window ----

template <typename THandler>
void TfrmLipEditor::Guarded(THandler&& Handler) {
    // Widgets can send events before the logic is built and after the destructor has dropped it;
    // those are ignored here.
    if (!FLogic) return;
    // Qt does not support exceptions that leave a slot or an event handler, so a std::exception
    // ends here as an error box and the window goes on. Steps of Handler behind the throwing call
    // are skipped.
    try {
        Handler();
    } catch (const std::exception& E) {
        ShowErrorBox(E.what());
    }
}

TfrmLipEditor::TfrmLipEditor(QWidget* AOwner) : QMainWindow(AOwner) {
    setObjectName(QStringLiteral("frmLipEditor"));
    // A window of its own beside the main window, not inside it.
    setWindowFlag(Qt::Window);
    setAcceptDrops(true);
    QFont Font(QStringLiteral("Segoe UI"));
    Font.setPixelSize(12);
    setFont(Font);

    FOutput = std::make_unique<TAudioPlayback>();
    // The clock works on the output and the logic on the clock, so the three are created in this
    // order.
    FClock = std::make_unique<TQtPlaybackClock>(*FOutput);
    FPlaybackTimer = new QTimer(this);
    FPlaybackTimer->setInterval(PlaybackTickMs);
    // Qt's default coarse timers may be off by 5 percent of the interval; the playhead needs an
    // even tick.
    FPlaybackTimer->setTimerType(Qt::PreciseTimer);
    connect(FPlaybackTimer, &QTimer::timeout, this, [this] { Guarded([this] { FLogic->PlaybackTick(); }); });
    // The end of the sound is seen at once, not at the next tick.
    connect(FOutput.get(), &TAudioPlayback::Finished, this, [this] { Guarded([this] { FLogic->PlaybackTick(); }); });

    // The menus come first: BuildClient connects its buttons to the actions made here, and
    // BuildHeadChoices finds the game folder's action by its object name.
    BuildMenus();
    BuildClient();
    // The game folder sits in the user's Quorvane.ini with the main window's settings.
    FSettings = std::make_unique<TQtMainFormSettings>();
    // The logic gets this window as its view and may call back from now on, so the widgets those
    // calls touch have to exist already.
    FLogic = std::make_unique<TLipEditorLogic>(*this, *FClock, FSettings.get());
    ConnectPanes();
    setMinimumSize(760, 520);
    resize(1100, 640);
}

TfrmLipEditor::~TfrmLipEditor() {
    // No tick should reach the logic while it is being taken down.
    FPlaybackTimer->stop();
    FLogic.reset();  // it may stop the clock, which uses the output
}

// Creates a menu entry and gives it an object name for findChild. Qt shows what follows a tab in
// the shortcut column without registering a shortcut, so "Ctrl+Z" beside Undo is display only; a
// real shortcut would take the key before keyPressEvent sees it.
QAction* TfrmLipEditor::AddAction(QMenu* Menu, const char* Name, const char* Caption, const char* Keys) {
    QString Text = QString::fromUtf8(Caption);
    // The keys reach the logic through keyPressEvent; the menu only names them.
    if (*Keys != '\0') Text += QLatin1Char('\t') + QString::fromUtf8(Keys);
    auto* Action = new QAction(Text, this);
    Action->setObjectName(QString::fromUtf8(Name));
    Menu->addAction(Action);
    return Action;
}

void TfrmLipEditor::BuildMenus() {
    // Handler is a pointer to a logic method without arguments. It is applied to FLogic when the
    // action fires, not here, because the logic does not exist yet while the menus are built.
    const auto On = [this](QAction* Action, auto Handler) {
        connect(Action, &QAction::triggered, this, [this, Handler] { Guarded([&] { ((*FLogic).*Handler)(); }); });
    };

    QMenu* File = menuBar()->addMenu(QStringLiteral("&File"));
    FOpenRecordingAction = AddAction(File, "actOpenRecording", "Open &Recording...", "");
    On(FOpenRecordingAction, &TLipEditorLogic::actOpenRecordingExecute);
    FOpenLipAction = AddAction(File, "actOpenLip", "Open &LIP...", "Ctrl+O");
    On(FOpenLipAction, &TLipEditorLogic::actOpenLipExecute);
    On(AddAction(File, "actDialogueFile", "&Dialogue File...", ""), &TLipEditorLogic::actDialogueFileExecute);
    File->addSeparator();
    On(AddAction(File, "actGameFolder", "&Game Folder...", ""), &TLipEditorLogic::actGameFolderExecute);
    // The frames are written on a worker: the window goes on meanwhile, and Stop Export ends it.
    FActions[eaExportPreview] = AddAction(File, "actExportPreview", "&Export Preview Frames...", "");
    On(FActions[eaExportPreview], &TLipEditorLogic::actExportPreviewExecute);
    FActions[eaStopExport] = AddAction(File, "actStopExport", "S&top Export", "");
    // Stays off until the logic enables it through SetActionEnabled, which shows the status bar's
    // button at the same time.
    FActions[eaStopExport]->setEnabled(false);
    On(FActions[eaStopExport], &TLipEditorLogic::actStopExportExecute);
    File->addSeparator();
    FActions[eaSave] = AddAction(File, "actSave", "&Save", "Ctrl+S");
    On(FActions[eaSave], &TLipEditorLogic::actSaveExecute);
    FActions[eaSaveAs] = AddAction(File, "actSaveAs", "Save &As...", "Ctrl+Shift+S");
    On(FActions[eaSaveAs], &TLipEditorLogic::actSaveAsExecute);
    File->addSeparator();
    FCloseAction = AddAction(File, "actClose", "&Close", "");
    // Unlike the entries above, this is a real Qt shortcut that does not pass through
    // keyPressEvent. It ends in close(), so closeEvent still puts the question about closing to
    // the logic.
    FCloseAction->setShortcut(QKeySequence::Close);
    connect(FCloseAction, &QAction::triggered, this, &QWidget::close);

    QMenu* Edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    FActions[eaUndo] = AddAction(Edit, "actUndo", "&Undo", "Ctrl+Z");
    On(FActions[eaUndo], &TLipEditorLogic::actUndoExecute);
    FActions[eaRedo] = AddAction(Edit, "actRedo", "&Redo", "Ctrl+Shift+Z");
    On(FActions[eaRedo], &TLipEditorLogic::actRedoExecute);
    Edit->addSeparator();
    FActions[eaSplit] = AddAction(Edit, "actSplit", "S&plit at Cursor", "Ctrl+K");
    On(FActions[eaSplit], &TLipEditorLogic::actSplitExecute);
    FActions[eaDelete] = AddAction(Edit, "actDelete", "&Delete Segment", "Del");
    On(FActions[eaDelete], &TLipEditorLogic::actDeleteExecute);
    FActions[eaInsertRest] = AddAction(Edit, "actInsertRest", "Insert R&est", "Ctrl+R");
    On(FActions[eaInsertRest], &TLipEditorLogic::actInsertRestExecute);
    FCodeMenu = Edit->addMenu(QStringLiteral("Set &Code"));
    FCodeMenu->menuAction()->setObjectName(QStringLiteral("mnuSetCode"));
    // The submenu's own action stands for the whole command: disabling eaSetCode greys out the
    // menu with its codes.
    FActions[eaSetCode] = FCodeMenu->menuAction();
    for (const TPhonemeCodeGroup& Group : PhonemeCodeGroups()) {
        QMenu* Frame = FCodeMenu->addMenu(Q(Group.Title));
        for (const uint8_t Code : Group.Codes) {
            QString Text = Q(PhonemeLabel(Code));
            // ShortcutKeyOfCode gives 0 for a code without a key, and the entry then stays without
            // a shortcut column.
            if (const char Key = ShortcutKeyOfCode(Code)) Text += QStringLiteral("\t%1").arg(QLatin1Char(Key));
            QAction* Entry = Frame->addAction(Text);
            Entry->setObjectName(QStringLiteral("actCode%1").arg(Code));
            // The code is captured by value, as the loop variable is gone by the time of a click.
            // The On helper does not fit here, since it takes only methods without arguments.
            connect(Entry, &QAction::triggered, this,
                    [this, Code] { Guarded([&] { FLogic->SetSelectedSegmentCode(Code); }); });
        }
    }
    FActions[eaFitToRecording] = AddAction(Edit, "actFitToRecording", "&Fit to recording", "");
    FActions[eaFitToRecording]->setToolTip(
        QStringLiteral("Moves the LIP file's end to the recording's end (undoable)"));
    On(FActions[eaFitToRecording], &TLipEditorLogic::actFitToRecordingExecute);
    Edit->addSeparator();
    FActions[eaRealign] = AddAction(Edit, "actRealign", "Re-align Selected &Words", "");
    FActions[eaRealign]->setToolTip(
        QStringLiteral("Places the selected words again on their stretch of voice; the rest stays (undoable)"));
    connect(FActions[eaRealign], &QAction::triggered, this, [this] {
        // Override cursors stack in Qt, so each set needs its restore. Guarded lies between the
        // two, so an exception it catches can't skip the restore and leave the wait cursor on.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Guarded([this] { FLogic->actRealignExecute(); });
        QApplication::restoreOverrideCursor();
    });
    FActions[eaGenerate] = AddAction(Edit, "actGenerate", "&Generate from Dialog Text", "");
    connect(FActions[eaGenerate], &QAction::triggered, this, [this] {
        // The analysis runs on this thread: show that the window is busy.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Guarded([this] { FLogic->actGenerateExecute(); });
        QApplication::restoreOverrideCursor();
    });

    QMenu* View = menuBar()->addMenu(QStringLiteral("&View"));
    FActions[eaZoomIn] = AddAction(View, "actZoomIn", "Zoom &In", "+");
    On(FActions[eaZoomIn], &TLipEditorLogic::actZoomInExecute);
    FActions[eaZoomOut] = AddAction(View, "actZoomOut", "Zoom &Out", "-");
    On(FActions[eaZoomOut], &TLipEditorLogic::actZoomOutExecute);
    FActions[eaFit] = AddAction(View, "actFit", "&Fit", "Ctrl+0");
    On(FActions[eaFit], &TLipEditorLogic::actFitExecute);
    View->addSeparator();
    FActions[eaPlayPause] = AddAction(View, "actPlayPause", "&Play / Pause", "Space");
    On(FActions[eaPlayPause], &TLipEditorLogic::actPlayPauseExecute);
    FActions[eaPlaySelection] = AddAction(View, "actPlaySelection", "Play &Selection", "Enter");
    On(FActions[eaPlaySelection], &TLipEditorLogic::actPlaySelectionExecute);
    FActions[eaLoopSelection] = AddAction(View, "actLoopSelection", "&Loop Selection", "Ctrl+L");
    On(FActions[eaLoopSelection], &TLipEditorLogic::actLoopSelectionExecute);
    FActions[eaHalfSpeed] = AddAction(View, "actHalfSpeed", "&Half Speed", "");
    // A click flips the check mark before triggered is sent, so the mark has already changed when
    // the handler runs.
    FActions[eaHalfSpeed]->setCheckable(true);
    On(FActions[eaHalfSpeed], &TLipEditorLogic::actHalfSpeedExecute);
}

// Only creates and lays out the widgets; their painting and mouse handling are attached later by
// ConnectPanes. Object names set here are what findChild goes by, so renaming one affects code
// that looks it up.
void TfrmLipEditor::BuildClient() {
    auto* Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("editorClient"));
    auto* Rows = new QVBoxLayout(Client);
    Rows->setContentsMargins(8, 8, 8, 4);
    Rows->setSpacing(6);

    // One time axis: waveform, ruler, words and track stacked without gaps, the scroll bar under them.
    auto* Top = new QHBoxLayout;
    Top->setSpacing(8);
    auto* Axis = new QVBoxLayout;
    Axis->setSpacing(0);
    // The order of the rows is the order on screen from top to bottom. Where a pane is stored
    // depends on its TEditorPane value instead, so rows can be moved without touching the code
    // that uses FPanes.
    const struct {
        TEditorPane Pane;
        const char* Name;
        int Height;  // 0: takes the rest
    } Panes[] = {
        {epWaveform, "pbEditorWaveform", 0},
        {epRuler, "pbEditorRuler", RulerHeight},
        {epWords, "pbEditorWords", WordsHeight},
        {epTrack, "pbEditorTrack", TrackHeight},
    };
    for (const auto& Row : Panes) {
        auto* Box = new TPaintBox(Client);
        Box->setObjectName(QString::fromUtf8(Row.Name));
        if (Row.Height > 0)
            Box->setFixedHeight(Row.Height);
        else
            Box->setMinimumHeight(WaveformMinimumHeight);
        Box->setMinimumWidth(200);
        // A click gives the axis the keys (codes, arrows, Space).
        Box->setFocusPolicy(Qt::ClickFocus);
        // Stretch 1 goes only to the waveform, the row with height 0: it takes the height a larger
        // window adds, while ruler, words and track keep theirs.
        Axis->addWidget(Box, Row.Height > 0 ? 0 : 1);
        FPanes[Row.Pane] = Box;
    }
    FScrollBar = new QScrollBar(Qt::Horizontal, Client);
    FScrollBar->setObjectName(QStringLiteral("sbEditorScroll"));
    // Without focus the bar can't take the arrow keys away from the axis.
    FScrollBar->setFocusPolicy(Qt::NoFocus);
    Axis->addSpacing(2);
    Axis->addWidget(FScrollBar);
    Top->addLayout(Axis, 1);

    auto* MouthBox = new QGroupBox(QStringLiteral("Mouth"), Client);
    MouthBox->setObjectName(QStringLiteral("gbMouth"));
    auto* MouthLayout = new QVBoxLayout(MouthBox);
    MouthLayout->setContentsMargins(8, 14, 8, 8);
    auto* Mouth = new TPaintBox(MouthBox);
    Mouth->setObjectName(QStringLiteral("pbEditorMouth"));
    Mouth->setFixedSize(MouthSize, MouthSize);
    MouthLayout->addWidget(Mouth);
    // The game's own head takes the schematic mouth's place once there is one.
    auto* Head = new TPaintBox(MouthBox);
    Head->setObjectName(QStringLiteral("pbEditorHead"));
    Head->setFixedSize(HeadAreaWidth, HeadAreaHeight);
    // Hidden until SetHeadPanel reports a head. From then on, that method keeps just one of mouth
    // and head visible.
    Head->hide();
    MouthLayout->addWidget(Head);
    FPanes[epHead] = Head;
    FHeadInfo = new QLabel(MouthBox);
    FHeadInfo->setObjectName(QStringLiteral("lblHeadInfo"));
    FHeadInfo->setWordWrap(true);
    // Left to itself, a label guesses from the content whether to read it as rich text; a text
    // with angle brackets in it is now shown as written.
    FHeadInfo->setTextFormat(Qt::PlainText);
    FHeadInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FHeadInfo->setFixedWidth(MouthSize);
    MouthLayout->addWidget(FHeadInfo);
    // What the track's colours mean: the nine head frames.
    auto* Legend = new QGridLayout;
    Legend->setContentsMargins(0, 8, 0, 0);
    Legend->setHorizontalSpacing(6);
    Legend->setVerticalSpacing(2);
    // Grid row and frame number are the same, so the swatch in row 6 stands beside "6  Lips
    // closed". Colour and name come from the same lookups by frame, so the legend follows a change
    // in either.
    for (int32_t Frame = 0; Frame < HeadFrameCount; ++Frame) {
        const TRGBColor C = HeadFrameColor(Frame);
        auto* Swatch = new QLabel(MouthBox);
        Swatch->setFixedSize(12, 12);
        Swatch->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3);").arg(C.R).arg(C.G).arg(C.B));
        auto* Name = new QLabel(QStringLiteral("%1  %2").arg(Frame).arg(Q(HeadFrameName(Frame))), MouthBox);
        Name->setObjectName(QStringLiteral("lblHeadFrame%1").arg(Frame));
        Legend->addWidget(Swatch, Frame, 0);
        Legend->addWidget(Name, Frame, 1);
    }
    Legend->setColumnStretch(1, 1);
    MouthLayout->addLayout(Legend);
    MouthLayout->addStretch(1);
    FPanes[epMouth] = Mouth;
    FMouthBox = MouthBox;
    Top->addWidget(MouthBox, 0);
    Rows->addLayout(Top, 1);

    // Below the axis: the selected segment's code and playback; under them the dialog text, its language and Generate.
    auto* Bottom = new QHBoxLayout;
    Bottom->setSpacing(8);
    auto* CodeLabel = new QLabel(QStringLiteral("Code:"), Client);
    Bottom->addWidget(CodeLabel);
    FCodeList = new QComboBox(Client);
    FCodeList->setObjectName(QStringLiteral("cmbCode"));
    FCodeList->setMinimumWidth(180);
    FCodeList->setMaxVisibleItems(24);
    // Shown while the current index is -1, which SetSelectedCode sets for a negative code.
    FCodeList->setPlaceholderText(QStringLiteral("(no segment selected)"));
    CodeLabel->setBuddy(FCodeList);
    BuildCodeList();
    Bottom->addWidget(FCodeList);
    FPlayButton = new QPushButton(QStringLiteral("Play / Pause"), Client);
    FPlayButton->setObjectName(QStringLiteral("btnPlayPause"));
    FPlayButton->setFocusPolicy(Qt::NoFocus);  // Space stays the editor's key
    // The button goes through the menu action, so both share one guarded handler.
    connect(FPlayButton, &QPushButton::clicked, FActions[eaPlayPause], &QAction::trigger);
    Bottom->addWidget(FPlayButton);
    BuildHeadChoices(Client, Bottom);
    Bottom->addStretch(1);
    Rows->addLayout(Bottom);
    // A row of its own: the line of dialogue needs the width.
    auto* Generation = new QHBoxLayout;
    Generation->setSpacing(8);
    auto* TextLabel = new QLabel(QStringLiteral("Dialog Text:"), Client);
    Generation->addWidget(TextLabel);
    FDialogText = new QLineEdit(Client);
    FDialogText->setObjectName(QStringLiteral("edtDialogText"));
    FDialogText->setAcceptDrops(false);  // a dropped file goes to the window
    TextLabel->setBuddy(FDialogText);
    Generation->addWidget(FDialogText, 1);
    auto* LanguageLabel = new QLabel(QStringLiteral("&Language:"), Client);
    Generation->addWidget(LanguageLabel);
    FLanguage = new QComboBox(Client);
    FLanguage->setObjectName(QStringLiteral("cmbEditorLanguage"));
    FLanguage->setToolTip(
        QStringLiteral("The language Generate reads the dialog text in (Auto: decided from the text)"));
    // The language travels as item data, so Language and SetLanguage do not depend on the order of
    // the entries or on their captions.
    for (const TLanguage L : kLanguages) FLanguage->addItem(Q(std::string(LanguageName(L))), static_cast<int>(L));
    LanguageLabel->setBuddy(FLanguage);
    Generation->addWidget(FLanguage);
    FGenerateButton = new QPushButton(QStringLiteral("Generate"), Client);
    FGenerateButton->setObjectName(QStringLiteral("btnEditorGenerate"));
    FGenerateButton->setToolTip(QStringLiteral("Fills the track from the recording and the dialog text (undoable)"));
    connect(FGenerateButton, &QPushButton::clicked, FActions[eaGenerate], &QAction::trigger);
    Generation->addWidget(FGenerateButton);
    Rows->addLayout(Generation);

    setCentralWidget(Client);
    statusBar()->setObjectName(QStringLiteral("sbEditor"));
    statusBar()->setSizeGripEnabled(true);
    FCursorTime = new QLabel(statusBar());
    FCursorTime->setObjectName(QStringLiteral("lblCursorTime"));
    FCursorTime->setToolTip(QStringLiteral("The cursor's time"));
    // Permanent widgets stay in view when SetStatus shows a message; ordinary ones may be covered
    // by it.
    statusBar()->addPermanentWidget(FCursorTime);
    // Beside the export's progress while it runs.
    FStopButton = new QPushButton(QStringLiteral("Stop Export"), statusBar());
    FStopButton->setObjectName(QStringLiteral("btnStopExport"));
    FStopButton->setFocusPolicy(Qt::NoFocus);
    FStopButton->setVisible(false);
    connect(FStopButton, &QPushButton::clicked, FActions[eaStopExport], &QAction::trigger);
    statusBar()->addPermanentWidget(FStopButton);

    connect(FScrollBar, &QScrollBar::valueChanged, this,
            [this](int Position) { Guarded([&] { FLogic->ScrollBarMoved(Position); }); });
    // activated is sent when the user picks an entry, even the one already chosen, and not when
    // SetSelectedCode changes the index. Showing a selection therefore never sets a code.
    connect(FCodeList, &QComboBox::activated, this, &TfrmLipEditor::CodeChosen);
}

void TfrmLipEditor::BuildHeadChoices(QWidget* Client, QBoxLayout* Row) {
    auto* Folder = new QPushButton(QStringLiteral("Game Folder..."), Client);
    Folder->setObjectName(QStringLiteral("btnGameFolder"));
    Folder->setFocusPolicy(Qt::NoFocus);
    Folder->setToolTip(
        QStringLiteral("The game's folder (with master.dat) or a mod's data folder, for its talking heads"));
    // The action is not kept in a member, so it is found by its object name. The name has to match
    // the one given in BuildMenus, which must have run before.
    connect(Folder, &QPushButton::clicked, findChild<QAction*>(QStringLiteral("actGameFolder")), &QAction::trigger);
    Row->addSpacing(8);
    Row->addWidget(Folder);
    // Adds a label and its list to the row and returns the list. As the label's buddy, the list
    // gets the focus when Alt and the caption's marked letter are pressed.
    const auto AddList = [&](const char* Caption, const char* Name) {
        auto* Label = new QLabel(QString::fromUtf8(Caption), Client);
        Row->addWidget(Label);
        auto* List = new QComboBox(Client);
        List->setObjectName(QString::fromUtf8(Name));
        Label->setBuddy(List);
        Row->addWidget(List);
        return List;
    };
    FHeadList = AddList("&Head:", "cmbHead");
    FHeadList->setMinimumWidth(130);
    FHeadList->setMaxVisibleItems(24);
    connect(FHeadList, &QComboBox::activated, this, [this](int Index) {
        // The first entry: the head of the LIP file's speech folder.
        Guarded([&] { FLogic->SetHead(Index <= 0 ? std::string() : S(FHeadList->itemText(Index))); });
        // The focus goes back to the track, so the next key edits segments instead of searching
        // this list.
        FPanes[epTrack]->setFocus();
    });
    FMoodList = AddList("&Mood:", "cmbMood");
    FMoodList->addItem(QStringLiteral("Good"), static_cast<int>(THeadMood::hmGood));
    FMoodList->addItem(QStringLiteral("Neutral"), static_cast<int>(THeadMood::hmNeutral));
    FMoodList->addItem(QStringLiteral("Bad"), static_cast<int>(THeadMood::hmBad));
    // Index 1 is Neutral, the second entry added above; it stands until SetHeadPanel brings the
    // logic's own mood.
    FMoodList->setCurrentIndex(1);
    connect(FMoodList, &QComboBox::activated, this, [this](int Index) {
        Guarded([&] { FLogic->SetHeadMood(static_cast<THeadMood>(FMoodList->itemData(Index).toInt())); });
        FPanes[epTrack]->setFocus();
    });
    FScaleList = AddList("Si&ze:", "cmbHeadScale");
    FScaleList->addItem(QStringLiteral("1x"), 1);
    FScaleList->addItem(QStringLiteral("2x"), 2);
    connect(FScaleList, &QComboBox::activated, this, [this](int Index) {
        Guarded([&] { FLogic->SetHeadScale(FScaleList->itemData(Index).toInt()); });
        FPanes[epTrack]->setFocus();
    });
    FIgnoreOffsets = new QCheckBox(QStringLiteral("Ignore &X Offsets"), Client);
    FIgnoreOffsets->setObjectName(QStringLiteral("chkIgnoreOffsets"));
    FIgnoreOffsets->setToolTip(
        QStringLiteral("Draws every frame centred, without the art's x offsets the game adds up (a drifting head)"));
    // toggled reports changes made from code as well as clicks, which is why SetHeadPanel blocks
    // this box's signals while it sets the mark.
    connect(FIgnoreOffsets, &QCheckBox::toggled, this,
            [this](bool Checked) { Guarded([&] { FLogic->SetHeadIgnoreOffsets(Checked); }); });
    Row->addWidget(FIgnoreOffsets);
}

void TfrmLipEditor::BuildCodeList() {
    // Each head frame's title, not selectable, over its codes.
    auto* Model = new QStandardItemModel(FCodeList);
    for (const TPhonemeCodeGroup& Group : PhonemeCodeGroups()) {
        auto* Title = new QStandardItem(Q(Group.Title));
        Title->setFlags(Qt::NoItemFlags);
        QFont Bold = font();
        Bold.setBold(true);
        Title->setFont(Bold);
        Model->appendRow(Title);
        for (const uint8_t Code : Group.Codes) {
            const QString Text = QStringLiteral("   ") + Q(PhonemeListText(Code));
            auto* Item = new QStandardItem(Text);
            // Only code rows carry UserRole data. CodeChosen tells them from the titles by it, and
            // SetSelectedCode finds a row through it, whatever the row's position among the
            // titles.
            Item->setData(Code, Qt::UserRole);
            Model->appendRow(Item);
        }
    }
    FCodeList->setModel(Model);
    // setModel can leave an entry chosen; -1 clears it, so the placeholder shows until a segment
    // is selected.
    FCodeList->setCurrentIndex(-1);
    // The drop-down as wide as its longest entry: the head frames' names are not cut short.
    QFont Bold = font();
    Bold.setBold(true);
    // Measured in bold, the font of the titles. Four average characters and the scroll bar's width
    // are added below, so the bar does not cover the end of the widest text.
    const QFontMetrics Metrics(Bold);
    int Widest = 0;
    for (int Row = 0; Row < Model->rowCount(); ++Row)
        Widest = std::max(Widest, Metrics.horizontalAdvance(Model->item(Row)->text()));
    FCodeList->view()->setMinimumWidth(Widest + 4 * Metrics.averageCharWidth() +
                                       FCodeList->view()->verticalScrollBar()->sizeHint().width());
}

void TfrmLipEditor::CodeChosen(int Index) {
    const QVariant Code = FCodeList->itemData(Index, Qt::UserRole);
    // A row without a code, such as a head frame's title, changes nothing.
    if (!Code.isValid()) return;
    // The number was stored from a uint8_t in BuildCodeList, so the cast back loses nothing.
    Guarded([&] { FLogic->SetSelectedSegmentCode(static_cast<uint8_t>(Code.toInt())); });
    // The keys go back to the axis.
    FPanes[epTrack]->setFocus();
}

void TfrmLipEditor::ConnectPanes() {
    // Ties a pane to the logic method that describes its picture. Pane and Painter are copied into
    // OnPaint, which is called long after this method has returned.
    const auto Paint = [this](TEditorPane Pane, TPaintOps (TLipEditorLogic::*Painter)() const) {
        FPanes[Pane]->OnPaint = [this, Pane, Painter](QPainter& Canvas) {
            if (!FLogic) return;
            TPaintOps Ops;
            try {
                Ops = ((*FLogic).*Painter)();
            } catch (const std::exception&) {
                // A failure while drawing shows nothing rather than a box in every repaint.
            }
            // Ops is empty when the painter threw or had nothing to draw; the pane is then filled
            // with one dark colour, so it does not show leftover content.
            if (Ops.empty()) Canvas.fillRect(FPanes[Pane]->rect(), QColor(32, 29, 27));
            DrawPaintOps(Canvas, Ops);
        };
    };
    Paint(epWaveform, &TLipEditorLogic::PaintWaveform);
    Paint(epRuler, &TLipEditorLogic::PaintRuler);
    Paint(epTrack, &TLipEditorLogic::PaintTrack);
    Paint(epWords, &TLipEditorLogic::PaintWords);
    Paint(epMouth, &TLipEditorLogic::PaintMouth);
    // The head is a finished pixel image and not a list of paint operations, so it gets a painter
    // of its own.
    FPanes[epHead]->OnPaint = [this](QPainter& Canvas) {
        if (!FLogic) return;
        TRgbImage Image;
        try {
            Image = FLogic->HeadImageNow();
        } catch (const std::exception&) {
            // As the other panes: nothing rather than a box in every repaint.
        }
        // Filled before the test for an image: the pane is black without one, and black also
        // remains around an image smaller than the pane.
        Canvas.fillRect(FPanes[epHead]->rect(), Qt::black);
        if (Image.Pixels.empty()) return;
        // QImage uses the pixels in place, so Image has to live until drawImage is done. The row
        // length is passed because these rows are packed, while QImage would otherwise expect rows
        // padded to 4 bytes: a width of 133 has rows of 399 bytes, not 400.
        const QImage Picture(Image.Pixels.data(), Image.Width, Image.Height, static_cast<qsizetype>(Image.Width) * 3,
                             QImage::Format_RGB888);
        Canvas.drawImage(0, 0, Picture);
    };

    const auto Wheel = [this](int Delta, Qt::KeyboardModifiers Keys, int X) {
        Guarded([&] { FLogic->MouseWheel(Delta, (Keys & Qt::ControlModifier) != 0, X); });
    };
    // The four panes show the same stretch of time, so the wheel and a new size mean the same on
    // each of them. Mouth and head have no time axis and are left out.
    for (TEditorPane Pane : {epWaveform, epRuler, epWords, epTrack}) {
        FPanes[Pane]->OnWheel = Wheel;
        FPanes[Pane]->OnResize = [this] { Guarded([this] { FLogic->Resized(); }); };
    }

    TPaintBox* Track = FPanes[epTrack];
    // Moves are needed without a pressed button as well, to show the resize cursor when the mouse
    // passes over a boundary.
    Track->setMouseTracking(true);
    Track->OnMouseDown = [this, Track](Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        if (Button != Qt::LeftButton) return;
        Guarded([&] {
            // The resize cursor marks a drag of a boundary until the button is released.
            Track->setCursor(FLogic->OverBoundary(X) ? Qt::SizeHorCursor : Qt::ArrowCursor);
            // Called after the cursor is chosen, so the choice rests on the boundaries as they lay
            // at the press. The shape doubles as the drag's memory: OnMouseMove reads it back to
            // tell a boundary drag from other drags.
            FLogic->TrackMouseDown(X, Y);
        });
    };
    Track->OnMouseMove = [this, Track](int X, int Y, bool Down) {
        Guarded([&] {
            // A drag that started on a boundary keeps its cursor wherever the mouse goes.
            const bool Dragging = Down && Track->cursor().shape() == Qt::SizeHorCursor;
            FLogic->TrackMouseMove(X, Y, Down);
            // Asked once the logic has handled the move, so OverBoundary judges the boundary where
            // it lies now. Dragging was read before, since this line may replace the shape it
            // depends on.
            Track->setCursor(Dragging || FLogic->OverBoundary(X) ? Qt::SizeHorCursor : Qt::ArrowCursor);
        });
    };
    Track->OnMouseUp = [this, Track](int X, int Y) {
        Guarded([&] {
            FLogic->TrackMouseUp(X, Y);
            // The release ends the drag, so the cursor depends again on what is under the mouse
            // alone.
            Track->setCursor(FLogic->OverBoundary(X) ? Qt::SizeHorCursor : Qt::ArrowCursor);
        });
    };
    TPaintBox* Words = FPanes[epWords];
    Words->setMouseTracking(true);
    // Word edges follow the track's scheme: the cursor chosen at the press marks a drag, the move
    // keeps it and the release judges it anew. Shift is handed on here too, which the track does
    // not do.
    Words->OnMouseDown = [this, Words](Qt::MouseButton Button, Qt::KeyboardModifiers Keys, int X, int Y) {
        if (Button != Qt::LeftButton) return;
        Guarded([&] {
            Words->setCursor(FLogic->OverWordEdge(X) ? Qt::SizeHorCursor : Qt::ArrowCursor);
            FLogic->WordsMouseDown(X, Y, (Keys & Qt::ShiftModifier) != 0);
        });
    };
    Words->OnMouseMove = [this, Words](int X, int Y, bool Down) {
        Guarded([&] {
            const bool Dragging = Down && Words->cursor().shape() == Qt::SizeHorCursor;
            FLogic->WordsMouseMove(X, Y, Down);
            Words->setCursor(Dragging || FLogic->OverWordEdge(X) ? Qt::SizeHorCursor : Qt::ArrowCursor);
        });
    };
    Words->OnMouseUp = [this, Words](int X, int Y) {
        Guarded([&] {
            FLogic->WordsMouseUp(X, Y);
            Words->setCursor(FLogic->OverWordEdge(X) ? Qt::SizeHorCursor : Qt::ArrowCursor);
        });
    };
    // A click moves the cursor, a drag marks a time range (Shift: from the cursor).
    TPaintBox* Ruler = FPanes[epRuler];
    Ruler->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers Keys, int X, int) {
        if (Button == Qt::LeftButton) Guarded([&] { FLogic->RulerMouseDown(X, (Keys & Qt::ShiftModifier) != 0); });
    };
    Ruler->OnMouseMove = [this](int X, int, bool Down) { Guarded([&] { FLogic->RulerMouseMove(X, Down); }); };
    Ruler->OnMouseUp = [this](int X, int) { Guarded([&] { FLogic->RulerMouseUp(X); }); };
    TPaintBox* Waveform = FPanes[epWaveform];
    Waveform->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers Keys, int X, int) {
        if (Button == Qt::LeftButton) Guarded([&] { FLogic->WaveformMouseDown(X, (Keys & Qt::ShiftModifier) != 0); });
    };
    Waveform->OnMouseMove = [this](int X, int, bool Down) { Guarded([&] { FLogic->WaveformMouseMove(X, Down); }); };
    Waveform->OnMouseUp = [this](int X, int) { Guarded([&] { FLogic->WaveformMouseUp(X); }); };
}

void TfrmLipEditor::OpenFromMainWindow(const std::string& RecordingFile, const std::string& LipFile,
                                       const TMainWindowText& Text) {
    // Compared before show(), because afterwards isVisible would be true for every call. A closed
    // editor thus never counts as showing the same files and loads them again, even if the names
    // match.
    const bool SameFiles =
        isVisible() && FLogic->RecordingFileName() == RecordingFile && FLogic->Document().FileName() == LipFile;
    show();
    raise();
    activateWindow();
    // The same files with edits in hand: the editor is only brought to the front.
    if (SameFiles && FLogic->Modified()) return;
    // Reached for the same files too when nothing was edited, so the files are read again and the
    // main window's current Text is taken over.
    Guarded([&] { FLogic->OpenFiles(RecordingFile, LipFile, Text); });
}

void TfrmLipEditor::UseImportedDialogue(const std::string& MsgFile, TLanguage Language, const std::string& Head) {
    // An empty name means there is nothing to take over. File and head are compared with what the
    // logic holds, so a repeated call does not load the dialogue again.
    if (MsgFile.empty() || (MsgFile == FLogic->DialogueFile() && Head == FLogic->DialogueHead())) return;
    Guarded([&] { (void)FLogic->UseDialogueFile(MsgFile, Language, Head); });
}

// ---- Events ----

bool TfrmLipEditor::event(QEvent* Event) {
    // Qt handles the event first, so the window is already active when the logic reacts and
    // perhaps asks a question. FShown below holds back an activation that comes before the first
    // show has been dealt with.
    const bool Result = QMainWindow::event(Event);
    // Back from another program or the main window: the LIP file may have been written meanwhile.
    if (Event->type() == QEvent::WindowActivate && FShown) Guarded([this] { FLogic->WindowActivated(); });
    return Result;
}

void TfrmLipEditor::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. Neither that nor a later show after closing repeats the first set-up, so a size
    // the user has chosen stays.
    if (Event->spontaneous() || FShown) return;
    FShown = true;
    // Never larger than the screen (1366 x 768 laptops).
    if (const QScreen* Screen = screen()) {
        const QRect Area = Screen->availableGeometry();
        // Only ever shrinks: 1100 x 640 stays as it is on an area of 1366 x 728, but on one 1024
        // wide the width becomes 984. The margins of 40 and 60 leave room for the window's frame.
        resize(std::min(width(), Area.width() - 40), std::min(height(), Area.height() - 60));
    }
    Guarded([this] { FLogic->FormShow(); });
    FPanes[epTrack]->setFocus();
}

void TfrmLipEditor::closeEvent(QCloseEvent* Event) {
    // CloseWindow sets this flag when the logic itself has decided to close; the question is then
    // not asked a second time.
    if (!FCloseConfirmed) {
        bool MayClose = true;
        Guarded([&] { MayClose = FLogic->CloseQuery(); });
        if (!MayClose) {
            Event->ignore();
            return;
        }
    }
    // Holds for one close only. The window object stays and can be shown again by
    // OpenFromMainWindow, and the next close has to ask anew.
    FCloseConfirmed = false;
    // Nothing plays on behind a closed window.
    if (FLogic->Playback().Playing()) Guarded([this] { FLogic->actPlayPauseExecute(); });
    QMainWindow::closeEvent(Event);
}

void TfrmLipEditor::keyPressEvent(QKeyEvent* Event) {
    // Qt offers a key to the focused widget first and passes it up to the window only if that
    // leaves it unused. Letters typed into the dialog text therefore stay there and do not set
    // codes.
    const Qt::KeyboardModifiers Keys = Event->modifiers();
    TEditorKeyPress Press;
    Press.Key = EditorKeyOf(Event->key());
    Press.Ctrl = (Keys & Qt::ControlModifier) != 0;
    Press.Shift = (Keys & Qt::ShiftModifier) != 0;
    Press.Alt = (Keys & Qt::AltModifier) != 0;
    // Stays false for a key the logic does not know or use, and when the call fails; the event
    // then goes on to Qt's own handling.
    bool Used = false;
    if (Press.Key != ekNone) Guarded([&] { Used = FLogic->KeyDown(Press); });
    if (Used)
        Event->accept();
    else
        QMainWindow::keyPressEvent(Event);
}

void TfrmLipEditor::dragEnterEvent(QDragEnterEvent* Event) {
    if (!Event->mimeData()->hasUrls()) return;
    // One usable file is enough. If nothing is accepted here, Qt refuses the drop and dropEvent is
    // not called.
    for (const QUrl& Url : Event->mimeData()->urls())
        if (IsEditorDrop(Url)) {
            Event->acceptProposedAction();
            return;
        }
}

void TfrmLipEditor::dropEvent(QDropEvent* Event) {
    std::vector<std::string> FileNames;
    for (const QUrl& Url : Event->mimeData()->urls())
        // In the system's own form, as the file dialogs give them (backslashes on Windows).
        if (Url.isLocalFile()) FileNames.push_back(S(QDir::toNativeSeparators(Url.toLocalFile())));
    Event->acceptProposedAction();
    Guarded([&] { FLogic->FilesDropped(FileNames); });
}

// ---- ILipEditorView ----

void TfrmLipEditor::SetTitle(const std::string& Title) { setWindowTitle(Q(Title)); }

void TfrmLipEditor::SetStatus(const std::string& Text) { statusBar()->showMessage(FromCrLf(Text)); }

void TfrmLipEditor::SetActionEnabled(TEditorAction Id, bool Enabled) {
    // An id without a menu entry holds no action and is skipped here, while the lines below still
    // look after the controls outside the menu that belong to an id.
    if (QAction* Target = FActions.at(Id)) Target->setEnabled(Enabled);
    if (Id == eaSetCode) FCodeList->setEnabled(Enabled);
    if (Id == eaGenerate) FGenerateButton->setEnabled(Enabled);
    if (Id == eaPlayPause) FPlayButton->setEnabled(Enabled);
    // Shown and hidden instead of greyed, so the status bar has the button only while there is
    // something to stop.
    if (Id == eaStopExport) FStopButton->setVisible(Enabled);
}

void TfrmLipEditor::SetActionChecked(TEditorAction Id, bool Checked) {
    // setChecked emits toggled and not triggered, so setting the mark from the logic does not call
    // the logic's handler again.
    if (QAction* Target = FActions.at(Id)) Target->setChecked(Checked);
}

void TfrmLipEditor::SetSelectedCode(int32_t Code) {
    const QSignalBlocker Quiet(FCodeList);
    // findData gives -1 for a code the list does not hold, so the box falls back to its
    // placeholder instead of naming a wrong code.
    FCodeList->setCurrentIndex(Code < 0 ? -1 : FCodeList->findData(Code, Qt::UserRole));
}

std::string TfrmLipEditor::DialogText() const { return S(FDialogText->text()); }

void TfrmLipEditor::SetDialogText(const std::string& Text) { FDialogText->setText(Q(Text)); }

TLanguage TfrmLipEditor::Language() const {
    const QVariant Chosen = FLanguage->currentData();
    // With no entry chosen there is no item data, and the language counts as lgAuto.
    return Chosen.isValid() ? static_cast<TLanguage>(Chosen.toInt()) : lgAuto;
}

void TfrmLipEditor::SetLanguage(TLanguage Language) {
    // A language missing from the list gives -1, which is raised to the first entry.
    FLanguage->setCurrentIndex(std::max(FLanguage->findData(static_cast<int>(Language)), 0));
}

void TfrmLipEditor::SetCursorTime(const std::string& Text) { FCursorTime->setText(Q(Text)); }

TBoxSize TfrmLipEditor::PaneSize(TEditorPane Pane) const {
    const QWidget* Box = FPanes.at(Pane);
    return {Box->width(), Box->height()};
}

// update only marks the pane; Qt paints it later from the event loop and merges several requests
// into one. The logic can thus ask for a repaint after each small change.
void TfrmLipEditor::Repaint(TEditorPane Pane) { FPanes.at(Pane)->update(); }

void TfrmLipEditor::SetScrollBar(int32_t Maximum, int32_t PageStep, int32_t Position) {
    // Without this, setting range and value would send valueChanged and call ScrollBarMoved in the
    // middle of the logic's own update.
    const QSignalBlocker Quiet(FScrollBar);
    // Set before the value, because the bar clamps a value to its current range: with an old
    // maximum of 100, a new position of 300 would end at 100.
    FScrollBar->setRange(0, std::max(0, Maximum));
    FScrollBar->setPageStep(std::max(1, PageStep));
    // One arrow step is a tenth of a page, so 850 gives 85. Pages below 10 would give 0 and a bar
    // that does not move, hence the lower limit of 1.
    FScrollBar->setSingleStep(std::max(1, PageStep / 10));
    FScrollBar->setValue(Position);
}

void TfrmLipEditor::SetPlaybackTimerActive(bool Active) {
    // Starting a running QTimer begins its interval anew and would push the next tick back, so a
    // repeated request to start is ignored.
    if (Active && !FPlaybackTimer->isActive())
        FPlaybackTimer->start();
    else if (!Active)
        FPlaybackTimer->stop();
}

void TfrmLipEditor::SetHeadPanel(const THeadPanel& Panel) {
    {
        // The blocker lasts to the end of its braces. Emptying and refilling the list below
        // changes its current entry several times, which nobody outside should take for a choice.
        const QSignalBlocker Quiet(FHeadList);
        FHeadList->clear();
        FHeadList->addItem(QStringLiteral("(from the speech folder)"));
        for (const std::string& Choice : Panel.Choices) FHeadList->addItem(Q(Choice));
        // findText gives -1 for a name that is not among the choices; the list then shows entry 0,
        // the head from the speech folder.
        FHeadList->setCurrentIndex(std::max(FHeadList->findText(Q(Panel.Chosen)), 0));
    }
    {
        const QSignalBlocker Quiet(FMoodList);
        FMoodList->setCurrentIndex(FMoodList->findData(static_cast<int>(Panel.Mood)));
    }
    {
        const QSignalBlocker Quiet(FScaleList);
        // A scale other than those listed shows as 1x, the first entry.
        FScaleList->setCurrentIndex(std::max(FScaleList->findData(Panel.Scale), 0));
    }
    {
        // Needed because toggled fires on setChecked as well; SetHeadIgnoreOffsets would otherwise
        // be called while the logic is still refreshing the panel.
        const QSignalBlocker Quiet(FIgnoreOffsets);
        FIgnoreOffsets->setChecked(Panel.IgnoreOffsets);
    }
    TPaintBox* Head = FPanes[epHead];
    // Without a head the pane is hidden and simply keeps its last size.
    if (Panel.HasHead) Head->setFixedSize(Panel.Width, Panel.Height);
    Head->setVisible(Panel.HasHead);
    FPanes[epMouth]->setVisible(!Panel.HasHead);
    FMouthBox->setTitle(Panel.HasHead ? QStringLiteral("Talking Head") : QStringLiteral("Mouth"));
    // The label wraps at a fixed width. It follows the picture above it, so a long text grows
    // downwards and does not widen the box at the time axis's expense.
    FHeadInfo->setFixedWidth(Panel.HasHead ? Panel.Width : MouthSize);
    FHeadInfo->setText(FromCrLf(Panel.Text));
}

// Handlers of this window can run inside this call and enter the logic again before it returns.
// The logic must be in a consistent state when it calls this.
void TfrmLipEditor::ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TfrmLipEditor::ShowErrorBox(const std::string& Message) {
    // exec runs an event loop of its own until the box is closed, so timers and repaints go on
    // behind it and can reach the logic meanwhile.
    QMessageBox Box(QMessageBox::Critical, QStringLiteral("Error"), FromCrLf(Message), QMessageBox::Ok, this);
    // Messages can contain file names and other outside text, which is to be shown as written and
    // not read as markup.
    Box.setTextFormat(Qt::PlainText);
    Box.exec();
}

void TfrmLipEditor::ShowMessageBox(const std::string& Message) {
    QMessageBox Box(QMessageBox::Information, QString::fromUtf8(editortexts::Title), FromCrLf(Message), QMessageBox::Ok,
                    this);
    Box.setTextFormat(Qt::PlainText);
    // A command in it is copied from here.
    Box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    Box.exec();
}

TUnsavedAnswer TfrmLipEditor::AskUnsavedChanges(const std::string& Question) {
    QMessageBox Box(QMessageBox::Question, QString::fromUtf8(editortexts::Title), FromCrLf(Question),
                    QMessageBox::NoButton, this);
    Box.setTextFormat(Qt::PlainText);
    // Letters for the keyboard: Alt+S, Alt+D; Esc cancels.
    QPushButton* Save = Box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QPushButton* Discard = Box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    QPushButton* Cancel = Box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    Box.setDefaultButton(Save);
    Box.setEscapeButton(Cancel);
    Box.exec();
    if (Box.clickedButton() == Save) return uaSave;
    if (Box.clickedButton() == Discard) return uaDiscard;
    // Esc and closing the box count as Cancel through the escape button, so only a clear Save or
    // Discard lets the caller go on.
    return uaCancel;
}

bool TfrmLipEditor::AskReloadChangedFile(const std::string& Question) {
    QMessageBox Box(QMessageBox::Question, QString::fromUtf8(editortexts::Title), FromCrLf(Question),
                    QMessageBox::NoButton, this);
    Box.setObjectName(QStringLiteral("dlgChangedOnDisk"));
    Box.setTextFormat(Qt::PlainText);
    QPushButton* Reload = Box.addButton(QStringLiteral("&Reload"), QMessageBox::AcceptRole);
    QPushButton* Keep = Box.addButton(QStringLiteral("&Keep mine"), QMessageBox::RejectRole);
    // Enter reloads, while Esc or closing the box keeps the version in the editor. A true result
    // thus needs Reload itself.
    Box.setDefaultButton(Reload);
    Box.setEscapeButton(Keep);
    Box.exec();
    return Box.clickedButton() == Reload;
}

bool TfrmLipEditor::AskSaveAnyway(const std::string& Message) {
    QMessageBox Box(QMessageBox::Warning, QString::fromUtf8(editortexts::Title), FromCrLf(Message),
                    QMessageBox::NoButton, this);
    Box.setTextFormat(Qt::PlainText);
    QPushButton* SaveAnyway = Box.addButton(QStringLiteral("Save anyway"), QMessageBox::AcceptRole);
    QPushButton* Cancel = Box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so neither Enter on the fresh box nor Esc
    // saves; the user has to choose "Save anyway" on purpose.
    Box.setDefaultButton(Cancel);
    Box.setEscapeButton(Cancel);
    Box.exec();
    return Box.clickedButton() == SaveAnyway;
}

bool TfrmLipEditor::ExecuteOpenDialog(const TFileDialogRequest& Request, std::string& FileName) {
    const QString Chosen =
        QFileDialog::getOpenFileName(this, Q(Request.Title), Q(Request.FileName), Q(ToNameFilterList(Request.Filter)));
    // An empty name means the dialog was cancelled. FileName is then left as it was, so the caller
    // has to go by the result.
    if (Chosen.isEmpty()) return false;
    FileName = S(Chosen);
    return true;
}

bool TfrmLipEditor::ExecuteSaveDialog(const TFileDialogRequest& Request, std::string& FileName) {
    const QString Chosen =
        QFileDialog::getSaveFileName(this, Q(Request.Title), Q(Request.FileName), Q(ToNameFilterList(Request.Filter)));
    // Cancelled, as in the open dialog. For an existing file, Qt's save dialog has by default
    // already asked whether to overwrite it.
    if (Chosen.isEmpty()) return false;
    FileName = S(Chosen);
    return true;
}

bool TfrmLipEditor::ExecuteFolderDialog(const TFileDialogRequest& Request, std::string& Folder) {
    const QString Chosen = QFileDialog::getExistingDirectory(this, Q(Request.Title), Q(Request.FileName));
    if (Chosen.isEmpty()) return false;
    // Qt returns forward slashes on each platform; on Windows they become backslashes here, while
    // elsewhere the path stays the same.
    Folder = S(QDir::toNativeSeparators(Chosen));
    return true;
}

void TfrmLipEditor::CloseWindow() {
    // Set before close(), which runs closeEvent at once; set later, it would let the question be
    // asked and then wrongly spare the next close.
    FCloseConfirmed = true;
    close();
}

}  // namespace quorvane
