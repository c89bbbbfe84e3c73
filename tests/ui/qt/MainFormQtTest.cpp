// The Qt window on the offscreen platform: widgets as the layout says, events
// reaching the logic, drawing, drops, the style, and the real executable starting.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <deque>
#include <optional>

#include "../CommaLocale.h"
#include "DialogueFiles.h"
#include "UiTestFiles.h"
#include "base/DelphiFormat.h"
#include "base/Platform.h"
#include "base/Streams.h"
#include "base/TextFile.h"
#include "base/Version.h"
#include "support/ScriptedAnswers.h"
#include "ui/qt/uLipEditorForm.h"
#include "ui/qt/uMainForm.h"
#include "ui/qt/uPaintBox.h"
#include "ui/qt/uVisualStyle.h"
#include "ui/uMainFormLayout.h"

using namespace quorvane;
using namespace quorvane::testing;
using enum TControlId;

namespace {

// The real window with its dialogs answered by the test.
class TScriptedForm : public TfrmMain {
public:
    // The three message overrides record the text instead of opening a modal box, which would stop
    // the test because nobody is there to press a button. Tests then compare the lists; an empty
    // Errors means no error box was asked for.
    void ShowErrorBox(const std::string& Message) override { Errors.push_back(Message); }
    void ShowMessageBox(const std::string& Message) override { Messages.push_back(Message); }
    // The question is recorded before a reply is chosen, so Questions also counts those that go on
    // to the real box. Without RealQuestions the replies come from YesNo in order, and an
    // exhausted queue answers No, so a replacement a test did not plan for is refused.
    bool AskReplace(const std::string& Question) override {
        Questions.push_back(Question);
        if (RealQuestions) return TfrmMain::AskReplace(Question);
        if (YesNo.empty()) return false;
        const bool Reply = YesNo.front();
        YesNo.pop_front();
        return Reply;
    }
    // The open, save and folder dialogs share one queue, so a test lists its replies in the order
    // in which the dialogs come up, whatever their kind. The request's title and filters are not
    // looked at.
    bool ExecuteOpenDialog(const TFileDialogRequest& /*Request*/, std::string& FileName) override {
        return Answer(FileName);
    }
    bool ExecuteSaveDialog(const TFileDialogRequest& /*Request*/, std::string& FileName) override {
        return Answer(FileName);
    }
    bool ExecuteFolderDialog(const TFileDialogRequest& /*Request*/, std::string& Folder) override {
        return Answer(Folder);
    }
    // Text questions have a queue of their own, so a typed answer cannot be used up by a file
    // dialog that comes in between.
    bool AskHead(const std::string& /*Question*/, std::string& Head) override {
        return test::NextFileName(TextAnswers, Head);
    }

    // Finds a control by its object name, which must equal ControlName(Id), and by type: findChild
    // returns null when the name exists on an object of another class. QWidget fits any visible
    // control, while menu commands need QAction. A miss aborts the whole run, so callers use the
    // result without checking it.
    template <typename T>
    T* Get(TControlId Id) {
        T* Widget = findChild<T*>(QString::fromUtf8(ControlName(Id)));
        if (!Widget) qFatal("no control %s", ControlName(Id));
        return Widget;
    }
    QString Status() { return Get<QStatusBar>(sbMain)->currentMessage(); }

    std::vector<std::string> Errors;
    std::vector<std::string> Messages;
    std::vector<std::string> Questions;
    // Replies to AskReplace, taken from the front, one for each question.
    std::deque<bool> YesNo;
    bool RealQuestions = false;  // the real Yes/No box instead of YesNo
    // Filled before the click or key that opens the dialog, because the dialog asks while that
    // event is still being handled.
    std::deque<std::optional<std::string>> Answers;
    std::deque<std::optional<std::string>> TextAnswers;

private:
    bool Answer(std::string& FileName) { return test::NextFileName(Answers, FileName); }
};

// Renders the widget afresh into an image, so the result holds what the paint code draws now, even
// where the widget is scrolled out of view or covered. X and Y count from the widget's own top
// left corner.
QColor PixelOf(QWidget* Widget, int X, int Y) { return Widget->grab().toImage().pixelColor(X, Y); }

// Plays a file drop from the desktop as the two events a widget gets, enter and then drop.
// sendEvent calls the handlers directly, so they have run when this returns, and Data can live on
// the stack. An enter event that is not accepted marks the test failed and ends the helper before
// any drop is sent.
void Drop(QWidget* Target, const std::vector<std::string>& Files) {
    QMimeData Data;
    QList<QUrl> Urls;
    for (const std::string& File : Files) Urls << QUrl::fromLocalFile(QString::fromStdString(File));
    Data.setUrls(Urls);
    QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Enter);
    QVERIFY(Enter.isAccepted());
    QDropEvent DropEvent(QPointF(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &DropEvent);
}

// The start-up report's first line with the content's size taken out, and whether that size is at least the layout's.
const QRegularExpression ReportedSize(QStringLiteral(" (\\d+)x(\\d+), style"));
// The pattern wants the blank before the size and ", style" after it, so digits elsewhere in the
// line, such as in a file's path, stay. For example " 1200x900, style" becomes " WxH, style". Line
// is a copy, so the caller's text keeps its size for the check below.
QString WithoutSize(QString Line) { return Line.replace(ReportedSize, QStringLiteral(" WxH, style")); }
// Compares with "at least" because the content may be stretched to fill a larger window. A line
// without a size counts as a failure.
bool ContentAtLeastItsSize(const QString& Line) {
    const QRegularExpressionMatch Match = ReportedSize.match(Line);
    return Match.hasMatch() && Match.captured(1).toInt() >= MainFormClientWidth &&
           Match.captured(2).toInt() >= MainFormContentHeight;
}

// Gives the class name that Qt's meta object reports for a layout kind. It must be the exact
// class, not a base class, and for a class in a namespace it includes the namespace, as for the
// paint box.
const char* ClassOf(TControlKind Kind) {
    switch (Kind) {
        case TControlKind::ckLabel:
            return "QLabel";
        case TControlKind::ckEdit:
            return "QLineEdit";
        case TControlKind::ckComboBox:
            return "QComboBox";
        case TControlKind::ckCheckBox:
            return "QCheckBox";
        case TControlKind::ckGroupBox:
            return "QGroupBox";
        case TControlKind::ckListBox:
            return "QListWidget";
        case TControlKind::ckMemo:
            return "QPlainTextEdit";
        case TControlKind::ckButton:
            return "QPushButton";
        case TControlKind::ckPaintBox:
            return "quorvane::TPaintBox";
        case TControlKind::ckProgressBar:
            return "QProgressBar";
        case TControlKind::ckStatusBar:
            return "QStatusBar";
    }
    return "";
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration: initTestCase once at the
// start, and init before each test and again before each row of a test with data. A slot ending in
// _data supplies the rows for the slot of the same name. Each test builds its own window, but they
// share one QApplication and one settings folder.
class MainFormQtTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void controlsFollowTheLayout();
    void labelsAreNotCovered();
    void startsInTheInitialState();
    void typingWaitsForTheRulesChoosingRunsThem();
    void dropsLoadAndBoxesDraw();
    void clicksCycleAFramesColour();
    void generatesThroughTheButton();
    void batchListInWidgets();
    void uncaughtFailureShowsAnErrorBox();
    void fitsTheScreenAndScrolls();
    void growsWithTheWindow();
    void placedOnScreensOfTwoSizes_data();
    void placedOnScreensOfTwoSizes();
    void ctrlEOpensTheEditorFromATextField();
    void doubleClickOnTheTimelineChangesNoFrame();
    void keyboardReachesTheCommands();
    void tabLeavesTheDialogText();
    void optionsHaveToolTips();
    void thresholdUnderACommaLocale();
    void styleComesFromTheResources();
    void executableStartsOffscreen_data();
    void executableStartsOffscreen();
    void executableLoadsTheFilesOnItsCommandLine_data();
    void executableLoadsTheFilesOnItsCommandLine();
    void asksBeforeReplacingAFileItDidNotWrite();
    void batchReplaceQuestionSkipsOnEnter();
    void importDialogueFileFillsTheQueueAndTheEditorsText();
    void optionsAndRecentFilesAreKeptBetweenRuns();

private:
    // The settings of every window in this test, never the user's own.
    QTemporaryDir FSettingsDir;
};

// Runs before any window exists, because setPath acts on QSettings objects created after it. The
// programs started as separate processes do not see this call; they are pointed at the same folder
// through XDG_CONFIG_HOME.
void MainFormQtTest::initTestCase() {
    QVERIFY(FSettingsDir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettingsDir.path());
}

// Each test starts as on a first run.
void MainFormQtTest::init() { QFile::remove(FSettingsDir.filePath(QStringLiteral("Quorvane/Quorvane.ini"))); }

// Walks the layout tables and compares each row with the widget or action built from it, then the
// menus' entries and the focus order. The window is not shown, so this checks what the constructor
// alone has set up.
void MainFormQtTest::controlsFollowTheLayout() {
    TScriptedForm Form;
    auto* Client = Form.findChild<QWidget*>(QStringLiteral("client"));
    QCOMPARE(Client->minimumSize(), QSize(MainFormClientWidth, MainFormContentHeight));
    for (const TControlLayout& Row : MainFormLayout()) {
        const QString Name = QString::fromUtf8(ControlName(Row.Id));
        auto* Widget = Form.findChild<QWidget*>(Name);
        QVERIFY2(Widget, qPrintable(Name));
        QCOMPARE(Widget->metaObject()->className(), ClassOf(Row.Kind));
        if (Row.Id == sbMain) {
            // The window's own status line, outside the content that scrolls.
            QCOMPARE(static_cast<QWidget*>(Form.statusBar()), Widget);
            continue;
        }
        // Controls that the table places directly on the form are children of "client", the widget
        // inside the scroll area, and not of the window itself.
        const char* ParentName = Row.Parent == frmMain ? "client" : ControlName(Row.Parent);
        QCOMPARE(Widget->parentWidget()->objectName(), QString::fromUtf8(ParentName));
        // The expected place is worked out for the client's present size and not read from the
        // table as it stands, because some controls move or stretch when the content grows.
        const TScreenRect Place = ArrangedControl(Row.Id, Client->width(), Client->height());
        QCOMPARE(Widget->pos(), QPoint(Place.Left, Place.Top));
        // Labels are compared by position only, since their size follows the text and the font.
        // Plain text format matters because a label may show a file name, and Qt would otherwise
        // guess from its characters whether to read it as rich text.
        if (Row.Kind != TControlKind::ckLabel)
            QCOMPARE(Widget->size(), QSize(Place.Width, Place.Height));
        else
            QCOMPARE(qobject_cast<QLabel*>(Widget)->textFormat(), Qt::PlainText);
    }
    for (const TActionLayout& Row : MainFormActions()) {
        auto* Action = Form.findChild<QAction*>(QString::fromUtf8(ControlName(Row.Id)));
        QVERIFY(Action);
        // The first comparison takes out the "&" marks so that the caption alone must match the
        // table; the second also fixes which letter is the access key.
        QCOMPARE(QString(Action->text()).remove(QLatin1Char('&')), QString::fromUtf8(Row.Caption));
        QCOMPARE(Action->text(), QString::fromStdString(MenuCaption(Row.Id, Row.Caption)));
        const TActionKeys* Keys = FindActionKeys(Row.Id);
        QCOMPARE(Action->shortcut(), QKeySequence(QString::fromUtf8(Keys ? Keys->Shortcut : "")));
    }
    const QList<QAction*> Menus = Form.menuBar()->actions();
    QCOMPARE(Menus.size(), 3);
    QCOMPARE(Menus[0]->text(), QStringLiteral("&File"));
    QCOMPARE(Menus[2]->text(), QStringLiteral("&Help"));
    QCOMPARE(Menus[2]->menu()->actions(), QList<QAction*>{Form.Get<QAction>(actAbout)});
    QCOMPARE(Form.Get<QPushButton>(btnLoadWavUI)->text(), QStringLiteral("Load WAV..."));
    QStringList FileEntries;
    for (QAction* Entry : Menus[0]->menu()->actions()) FileEntries << Entry->objectName();
    QCOMPARE(FileEntries,
             (QStringList{"actNew", "actLoadWav", "actLoadLip", "actImportDialog", "actExportJSON", "actExportDebug",
                          "actExportAcm", "actExportWav", "mnuRecentFiles", "", "actQuit"}));
    QStringList ToolsEntries;
    for (QAction* Entry : Menus[1]->menu()->actions()) ToolsEntries << Entry->objectName();
    QCOMPARE(ToolsEntries, (QStringList{"actValidate", "actCompare", "", "actLipEditor"}));
    // Focus moves through the controls in the layout's order.
    const auto Order = MainFormTabOrder();
    // The focus chain is a ring through all widgets of the window, also those Tab does not stop
    // at, such as labels and scroll bars. Widgets that are not in the table's order are therefore
    // skipped until a listed one turns up. The search ends because the starting widget is itself
    // in the ring. The last control is not compared with the first.
    QList<QWidget*> Ordered;
    for (TControlId Id : Order) Ordered << Form.Get<QWidget>(Id);
    for (qsizetype I = 0; I + 1 < Ordered.size(); ++I) {
        QWidget* Next = Ordered[I]->nextInFocusChain();
        while (!Ordered.contains(Next)) Next = Next->nextInFocusChain();
        QCOMPARE(Next->objectName(), Ordered[I + 1]->objectName());
    }
}

// Whatever font stands in for Segoe UI, no label text lies under another control.
void MainFormQtTest::labelsAreNotCovered() {
    TScriptedForm Form;
    Form.show();
    // Sets the text the label is measured with, before the rectangles are taken.
    Form.ShowThreshold("Threshold: 0.08");
    QList<QWidget*> Solid;
    QList<QLabel*> Labels;
    for (const TControlLayout& Row : MainFormLayout()) {
        // Group boxes go into neither list: they are drawn around other controls, so a label
        // inside one would overlap it by design.
        if (Row.Kind == TControlKind::ckLabel)
            Labels << Form.Get<QLabel>(Row.Id);
        else if (Row.Kind != TControlKind::ckGroupBox)
            Solid << Form.Get<QWidget>(Row.Id);
    }
    for (QLabel* Label : Labels) {
        // Controls can have different parents, so both rectangles are brought to the window's
        // coordinates before they are compared. Otherwise a control at (10, 10) in a group box
        // would seem to cover one at (10, 10) in the client.
        const QRect Area(Label->mapTo(&Form, QPoint(0, 0)), Label->size());
        for (QWidget* Other : Solid) {
            const QRect OtherArea(Other->mapTo(&Form, QPoint(0, 0)), Other->size());
#ifdef Q_OS_WIN
            // Under Wine's stand-in for Segoe UI this label reaches its box or not, from one run to the next.
            if (Label->objectName() == QStringLiteral("lblDialogText") &&
                Other->objectName() == QStringLiteral("memDialogText"))
                continue;
#endif
            // Rectangles that only touch do not intersect: a label covering x 0 to 49 may stand
            // beside a box that begins at 50.
            QVERIFY2(!Area.intersects(OtherArea), qPrintable(Label->objectName() + " / " + Other->objectName()));
        }
    }
}

// The expected values are the built-in defaults. They hold because init has deleted the settings
// file, so no choice stored by another test is read back.
void MainFormQtTest::startsInTheInitialState() {
    TScriptedForm Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    QCOMPARE(Form.windowTitle(), QStringLiteral("Quorvane"));
    QCOMPARE(Form.Get<QLabel>(lblTitle)->text(), QStringLiteral("Quorvane"));
    QCOMPARE(Form.Status(), QStringLiteral("Ready"));
    auto* Fps = Form.Get<QComboBox>(cmbFPS);
    QCOMPARE(Fps->count(), 3);
    QCOMPARE(Fps->currentText(), QStringLiteral("12 FPS"));
    // The rate can only be picked from the three entries, so no text has to be parsed for it.
    QVERIFY(!Fps->isEditable());
    QCOMPARE(Form.Get<QLineEdit>(edtThreshold)->text(), QStringLiteral("0.08"));
    QCOMPARE(Form.Get<QLabel>(lblThresholdVal)->text(), QStringLiteral("Threshold: 0.08"));
    QVERIFY(Form.Get<QCheckBox>(chkNormalize)->isChecked());
    QVERIFY(Form.Get<QCheckBox>(chkAlignToText)->isChecked());
    QCOMPARE(Form.Get<QLabel>(lblAudioFile)->text(), QStringLiteral("No file loaded"));
    QCOMPARE(Form.Get<QLabel>(lblLipFPSVal)->text(), QStringLiteral("--"));
    // With no file named there is nothing for these commands to work on. The progress bar is
    // disabled too, as it is again after a run.
    for (TControlId Id : {btnGenerate, btnAddToBatch, btnClearBatch, btnRemoveFromBatch, btnValidateUI, btnCompareUI,
                          btnProcessBatch, ProgressBar1})
        QVERIFY2(!Form.Get<QWidget>(Id)->isEnabled(), ControlName(Id));
    for (TControlId Id : {btnLoadWavUI, btnLoadLipUI, cmbFPS, memDialogText})
        QVERIFY2(Form.Get<QWidget>(Id)->isEnabled(), ControlName(Id));
    QCOMPARE(Form.Get<QPushButton>(btnLoadWavUI)->text(), QStringLiteral("Load WAV..."));
    // Menu actions and buttons are separate objects, so the same state has to be checked on both.
    for (TControlId Id : {actExportJSON, actExportDebug, actValidate, actGenerate})
        QVERIFY2(!Form.Get<QAction>(Id)->isEnabled(), ControlName(Id));
    QVERIFY(Form.Get<QAction>(actNew)->isEnabled());
}

// Shows that typing a path alone does not bring the buttons up to date, while a choice in a combo
// box runs the rules that enable them.
void MainFormQtTest::typingWaitsForTheRulesChoosingRunsThem() {
    // Declared before the window, here and in the other tests, so that it is destroyed after it
    // and the files outlive the form that uses them.
    TTempFolder Dir;
    const std::string Lip = Dir.Write("voice.lip", RealGameLip());
    TScriptedForm Form;
    Form.show();
    QTest::keyClicks(Form.Get<QLineEdit>(edtOutputFile), QString::fromStdString(Lip));
    // The path of a real file is in the field by now, yet the button has not followed.
    QVERIFY(!Form.Get<QPushButton>(btnValidateUI)->isEnabled());
    // setCurrentIndex signals only when the index changes. Index 2 is 15 FPS and the window starts
    // at 12 FPS, so this is a real change.
    Form.Get<QComboBox>(cmbFPS)->setCurrentIndex(2);
    QVERIFY(Form.Get<QPushButton>(btnValidateUI)->isEnabled());
    QVERIFY(Form.Get<QAction>(actExportJSON)->isEnabled());
    QTest::mouseClick(Form.Get<QPushButton>(btnValidateUI), Qt::LeftButton);
    QCOMPARE(Form.Status(), QStringLiteral("LIP file validation: PASSED"));

    auto* Threshold = Form.Get<QLineEdit>(edtThreshold);
    Threshold->clear();
    // Text that is not a number is repeated in the label as typed. While typing it raises no error
    // box; the value is judged when something is generated.
    QTest::keyClicks(Threshold, QStringLiteral("abc"));
    QCOMPARE(Form.Get<QLabel>(lblThresholdVal)->text(), QStringLiteral("Threshold: abc"));
    QVERIFY(Form.Errors.empty());
}

// Follows the waveform box from empty to loaded by single pixels, then loads a LIP file through
// the button and its dialog.
void MainFormQtTest::dropsLoadAndBoxesDraw() {
    TTempFolder Dir;
    TScriptedForm Form;
    Form.show();
    auto* Waveform = Form.Get<TPaintBox>(pbWaveform);
    // Without a recording the box is a black frame around white. The two inner points would show a
    // line if something were drawn already.
    QCOMPARE(PixelOf(Waveform, 0, 0), QColor(Qt::black));
    QCOMPARE(PixelOf(Waveform, 30, 30), QColor(Qt::white));
    QCOMPARE(PixelOf(Waveform, 300, 10), QColor(Qt::white));

    // Normalised 0, 1, -1: points (0, 136), (304, 10), (608, 262).
    const std::string Wav = Dir.Write("Voice.WAV", WavBytes({}, Pcm16({0, 16000, -16000})));
    // The extension in capitals checks that the drop recognises it whatever its case.
    Drop(&Form, {Wav});
    QCOMPARE(Form.Get<QLineEdit>(edtInputFile)->text(), QString::fromStdString(Wav));
    QCOMPARE(Form.Get<QLabel>(lblAudioFile)->text(), QStringLiteral("Voice.WAV"));
    // The middle line is at y 136 and full scale is 126 pixels, so the sample 1 lies at 136 - 126
    // = 10, and the second of three samples at half of 608, x 304. Just above and to the left of
    // that peak the background is still white.
    QCOMPARE(PixelOf(Waveform, 304, 10), QColor(Qt::blue));
    QCOMPARE(PixelOf(Waveform, 303, 8), QColor(Qt::white));
    // The frame's left edge stays black with the curve drawn.
    QCOMPARE(PixelOf(Waveform, 0, 100), QColor(Qt::black));

    const std::string Lip = Dir.Write("voice.lip", RealGameLip());
    Form.Answers = {Lip};
    QTest::mouseClick(Form.Get<QPushButton>(btnLoadLipUI), Qt::LeftButton);
    QCOMPARE(Form.Get<QLabel>(lblLipFPSVal)->text(), QStringLiteral("V2"));
    QCOMPARE(Form.Get<QLineEdit>(edtOutputFile)->text(), QString::fromStdString(Lip));
    QVERIFY(Form.Errors.empty());
}

// With no recording the axis is the file's 24366/44100 s: the wide-open
// phoneme from 2722 to 12583 covers x 48 to 223.
void MainFormQtTest::clicksCycleAFramesColour() {
    // Clicks four times on the same bar and expects its colour to go once through the cycle and
    // end where it began.
    TTempFolder Dir;
    TScriptedForm Form;
    Form.show();
    Drop(&Form, {Dir.Write("voice.lip", RealGameLip())});
    // A position is drawn at x = position / 24366 × 432, so 2722 gives 48 and 12583 gives 223. The
    // clicks and the pixel read at x 100 are well inside that bar.
    auto* LipSync = Form.Get<TPaintBox>(pbLipSync);
    QCOMPARE(PixelOf(LipSync, 100, 100), QColor(255, 0, 0));
    QCOMPARE(PixelOf(LipSync, 100, 19), QColor(Qt::white));  // above the bars
    // The colours expected after each click, starting from red. The fourth click has to bring red
    // back.
    const QColor Cycle[] = {QColor(128, 128, 128), QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 0, 0)};
    for (const QColor& Expected : Cycle) {
        // The click is at y 180 and the colour is read at y 100: the bar spans both heights and
        // changes as a whole.
        QTest::mouseClick(LipSync, Qt::RightButton, Qt::ShiftModifier, QPoint(100, 180));
        QCOMPARE(PixelOf(LipSync, 100, 100), Expected);
    }
    // Two opposite corners, to see that the frame is still there after the bars were redrawn.
    QCOMPARE(PixelOf(LipSync, 0, 0), QColor(Qt::black));
    QCOMPARE(PixelOf(LipSync, 432, 195), QColor(Qt::black));
}

// Runs a complete generation from a dropped recording, with the debug option on, and looks at the
// files, the progress bar and the window's state afterwards.
void MainFormQtTest::generatesThroughTheButton() {
    TTempFolder Dir;
    std::vector<std::string> DebugLines;
    // The sink is global and this one writes into a vector of this test, so the previous sink is
    // kept and put back at the end.
    const TDebugSink Previous = SetDebugSink([&](const std::string& Line) { DebugLines.push_back(Line); });
    TScriptedForm Form;
    Form.show();
    const std::string Wav = Dir.Write("line.wav", WavBytes({}, Pcm16(SpeechLikeSamples(22050, 1.0))));
    Drop(&Form, {Wav});
    // Ticked before Generate, since a debug file is expected beside the LIP file.
    QTest::mouseClick(Form.Get<QCheckBox>(chkDebug), Qt::LeftButton);
    QVERIFY(Form.Get<QCheckBox>(chkDebug)->isChecked());
    QTest::mouseClick(Form.Get<QPushButton>(btnGenerate), Qt::LeftButton);
    QVERIFY(Form.Errors.empty());
    // No output was named by hand: the drop derived it from the recording, so line.wav leads to
    // line.lip and line.debug.txt in the same folder.
    QVERIFY(FileExists(Dir.Path("line.lip")));
    QVERIFY(FileExists(Dir.Path("line.debug.txt")));
    QCOMPARE(Form.Status(), QStringLiteral("Ready"));
    // These checks follow the click directly, so the run must be over when the click returns. The
    // bar is then back at zero and disabled, and Generate can be pressed again.
    QCOMPARE(Form.Get<QProgressBar>(ProgressBar1)->value(), 0);
    QVERIFY(!Form.Get<QProgressBar>(ProgressBar1)->isEnabled());
    QVERIFY(Form.Get<QPushButton>(btnGenerate)->isEnabled());
    QCOMPARE(Form.Get<QLabel>(lblLipFPSVal)->text(), QStringLiteral("V2"));
    QVERIFY(!Form.Logic().LipFrames().empty());
    QCOMPARE(DebugLines.size(), size_t{2});
    SetDebugSink(Previous);
}

// Adds, refuses, selects, removes and clears batch entries with real clicks, and checks that the
// buttons follow the list.
void MainFormQtTest::batchListInWidgets() {
    TScriptedForm Form;
    Form.show();
    // These files do not exist; queueing a pair works from the two paths without them.
    Form.Get<QLineEdit>(edtInputFile)->setText(QStringLiteral("/a/voice.wav"));
    Form.Get<QLineEdit>(edtOutputFile)->setText(QStringLiteral("/b/voice.lip"));
    Form.Get<QComboBox>(cmbFPS)->setCurrentIndex(0);  // runs the rules
    auto* Add = Form.Get<QPushButton>(btnAddToBatch);
    QTest::mouseClick(Add, Qt::LeftButton);
    QTest::mouseClick(Add, Qt::LeftButton);  // the same pair: refused
    // Another folder makes it another pair although the file names are the same. The list shows
    // names without folders, so both entries read alike, and the count of 2 means one refusal and
    // two additions.
    Form.Get<QLineEdit>(edtOutputFile)->setText(QStringLiteral("/c/voice.lip"));
    QTest::mouseClick(Add, Qt::LeftButton);
    auto* List = Form.Get<QListWidget>(lbBatchList);
    QCOMPARE(List->count(), 2);
    QCOMPARE(List->item(1)->text(), QStringLiteral("voice.wav -> voice.lip"));
    QCOMPARE(List->item(0)->sizeHint().height(), BatchListItemHeight);
    QCOMPARE(Form.Status(), QStringLiteral("Added to batch: voice.wav"));
    QVERIFY(Form.Get<QPushButton>(btnProcessBatch)->isEnabled());

    auto* Remove = Form.Get<QPushButton>(btnRemoveFromBatch);
    // A list widget handles the mouse in its viewport, and visualItemRect gives its rectangle in
    // the viewport's coordinates, so the click must go there and not to the list itself.
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(List->item(0)).center());
    QCOMPARE(Form.SelectedBatchEntry(), 0);
    QVERIFY(Remove->isEnabled());  // selecting runs the rules
    QTest::mouseClick(Remove, Qt::LeftButton);
    QCOMPARE(List->count(), 1);
    // Removing an entry does not pass the selection on to the next one: the index goes to -1 and
    // Remove is disabled, although one entry is left.
    QCOMPARE(Form.SelectedBatchEntry(), -1);
    QVERIFY(!Remove->isEnabled());
    QTest::mouseClick(Form.Get<QPushButton>(btnClearBatch), Qt::LeftButton);
    QCOMPARE(List->count(), 0);
}

// A failure no command catches: an error box with its message; the status line keeps its text.
void MainFormQtTest::uncaughtFailureShowsAnErrorBox() {
    TTempFolder Dir;
    TScriptedForm Form;
    Form.show();
    Drop(&Form, {Dir.Write("voice.lip", RealGameLip())});
    const QString StatusBefore = Form.Status();
    // The folder does not exist, so writing the file must fail on each platform without any change
    // of permissions.
    const std::string Target = Dir.Path("no/such/folder/voice.json");
    std::string Expected;
    // Causes the same failure directly to learn its message, so the test does not depend on how a
    // platform words it.
    try {
        SaveTextFile(Target, "x");
    } catch (const std::exception& E) {
        Expected = E.what();
    }
    // Makes sure the write above did fail; otherwise there would be no message to compare with.
    QVERIFY(!Expected.empty());
    Form.Answers = {Target};
    // trigger does nothing on a disabled action, so this relies on the dropped LIP file having
    // enabled the export. The save dialog answers with Target, and the exception from the write
    // must be caught before it leaves the window's handlers.
    Form.Get<QAction>(actExportJSON)->trigger();
    // Comparing the whole list also proves that the box came up just once.
    QCOMPARE(Form.Errors, std::vector<std::string>{Expected});
    QCOMPARE(Form.Status(), StatusBefore);
    QVERIFY(Form.isVisible());
}

// On a screen smaller than the window (the offscreen screen is 800 × 800) the
// window lies inside the available area, menu included, and the content
// scrolls; the status line stays in view at the window's bottom edge.
void MainFormQtTest::fitsTheScreenAndScrolls() {
    TScriptedForm Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    const QRect Area = Form.screen()->availableGeometry();
    if (Area.width() >= MainFormClientWidth) QSKIP("The screen here is wide enough for the whole window");
    // frameGeometry includes the title bar and borders, so a window whose inside fits but whose
    // frame sticks out fails here.
    QVERIFY2(Area.contains(Form.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                 .arg(Form.frameGeometry().x())
                                                                 .arg(Form.frameGeometry().y())
                                                                 .arg(Form.width())
                                                                 .arg(Form.height())));
    QVERIFY(Area.contains(Form.menuBar()->mapToGlobal(QPoint(0, 0))));
    auto* Scroller = Form.findChild<QScrollArea*>(QStringLiteral("clientScroller"));
    QVERIFY(Scroller);
    auto* Status = Form.Get<QStatusBar>(sbMain);
    auto* Client = Form.findChild<QWidget*>(QStringLiteral("client"));
    // Needs both conditions. A status line inside the scrolling content could be visible by
    // chance; one that belongs to the window also ends exactly at the window's height. The mapped
    // point is the first row below the bar, hence the comparison with Form.height().
    auto StatusInView = [&] {
        return !Status->visibleRegion().isEmpty() && Status->isVisible() &&
               Status->mapTo(&Form, QPoint(0, Status->height())).y() == Form.height();
    };
    QVERIFY(Area.width() < MainFormClientWidth);  // so the content is cut here
    QVERIFY(Client->width() >= MainFormClientWidth);
    QVERIFY(Client->height() >= MainFormContentHeight);
    // A maximum above zero means there is something to scroll; without it the steps below would
    // change nothing and prove nothing.
    QVERIFY(Scroller->verticalScrollBar()->maximum() > 0);
    QVERIFY(StatusInView());
    // At the lower end the timeline is in view and the title has left it, which shows that the
    // content really moved while the status line stayed.
    Scroller->verticalScrollBar()->setValue(Scroller->verticalScrollBar()->maximum());
    Scroller->horizontalScrollBar()->setValue(0);
    QVERIFY(StatusInView());
    QVERIFY(!Form.Get<QWidget>(pbLipSync)->visibleRegion().isEmpty());
    QVERIFY(Form.Get<QLabel>(lblTitle)->visibleRegion().isEmpty());
    // Moving the focus with Tab brings the focused control into view.
    Scroller->verticalScrollBar()->setValue(0);
    // Tab moves the focus only in an active window, so this waits until the platform reports it as
    // active.
    QApplication::setActiveWindow(&Form);
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    auto* LoadWav = Form.Get<QPushButton>(btnLoadWavUI);
    auto* LoadLip = Form.Get<QPushButton>(btnLoadLipUI);  // right of the 800 pixels
    LoadWav->setFocus();
    // The starting condition: the button must be out of view first, or its being visible after Tab
    // would say nothing about scrolling.
    QVERIFY(LoadLip->visibleRegion().isEmpty());
    QTest::keyClick(LoadWav, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(LoadLip));
    QVERIFY(!LoadLip->visibleRegion().isEmpty());
}

// Larger, as when maximised, the waveform and the timeline take the room, at
// the same left edge and width; nothing needs scrolling.
void MainFormQtTest::growsWithTheWindow() {
    // Resizes the window to two larger sizes and checks how the content divides the extra room,
    // whatever the size of the test's screen.
    TScriptedForm Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    auto* Waveform = Form.Get<TPaintBox>(pbWaveform);
    auto* Timeline = Form.Get<TPaintBox>(pbLipSync);
    auto* Scroller = Form.findChild<QScrollArea*>(QStringLiteral("clientScroller"));
    for (const QSize Size : {QSize(1366, 740), QSize(1920, 1050)}) {
        Form.resize(Size);
        // Makes sure the window took the size asked for, because the later checks compare with it.
        QCOMPARE(Form.size(), Size);
        // The width must really grow past 608, while the heights need only not fall below 272 and
        // 196: at the first size the window may be too low to give them more.
        QVERIFY(Waveform->width() > 608);
        QVERIFY(Waveform->height() >= 272);
        QVERIFY(Timeline->height() >= 196);
        // Left edges are compared in the window's coordinates, so the result does not depend on
        // the parents of the two boxes.
        QCOMPARE(Timeline->mapTo(&Form, QPoint(0, 0)).x(), Waveform->mapTo(&Form, QPoint(0, 0)).x());
        QCOMPARE(Timeline->width(), Waveform->width());
        // Room to spare across: the content fills the window, the right-hand buttons at its right edge.
        // Down it scrolls only where the window is lower than the content's least height.
        QCOMPARE(Scroller->horizontalScrollBar()->maximum(), 0);
        if (Size.height() > 1000) QCOMPARE(Scroller->verticalScrollBar()->maximum(), 0);
        auto* Add = Form.Get<QPushButton>(btnAddToBatch);
        // The button's right edge must be less than 60 pixels from the window's, so it has moved
        // along with the window and has not stayed at its old place.
        QVERIFY(Add->mapTo(&Form, QPoint(Add->width(), 0)).x() > Form.width() - 60);
        auto* Status = Form.Get<QStatusBar>(sbMain);
        QCOMPARE(Status->mapTo(&Form, QPoint(0, Status->height())).y(), Form.height());
        QCOMPARE(Status->width(), Form.width());
    }
    // The drawings take the boxes' sizes: the waveform's frame at its right edge.
    QCOMPARE(PixelOf(Waveform, Waveform->width() - 1, 40), QColor(Qt::black));
    // The last column of the timeline is frame only if the drawing uses the present width and not
    // a fixed one.
    QCOMPARE(PixelOf(Timeline, Timeline->width() - 1, 40), QColor(Qt::black));
}

// One session driven by shortcuts: open, generate, load a LIP file, About, New and Quit. The steps
// build on each other: Ctrl+G needs the recording that Ctrl+O loaded, and Ctrl+N needs something
// to clear.
void MainFormQtTest::keyboardReachesTheCommands() {
    TTempFolder Dir;
    const std::string Wav = Dir.Write("line.wav", WavBytes({}, Pcm16(SpeechLikeSamples(22050, 1.0))));
    const std::string Lip = Dir.Write("game.lip", RealGameLip());
    TScriptedForm Form;
    Form.show();
    QApplication::setActiveWindow(&Form);
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    auto* Memo = Form.Get<QPlainTextEdit>(memDialogText);
    Memo->setFocus();  // shortcuts work from inside an edit too

    // Queued before the key, because Ctrl+O asks for the file name while the key is being handled.
    Form.Answers = {Wav};
    QTest::keyClick(Memo, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(Form.Get<QLineEdit>(edtInputFile)->text(), QString::fromStdString(Wav));
    QTest::keyClick(Memo, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(FileExists(Dir.Path("line.lip")));
    QCOMPARE(Form.Status(), QStringLiteral("Ready"));
    // Generating has left line.lip as the output; loading another LIP file must put that file's
    // path there instead.
    Form.Answers = {Lip};
    QTest::keyClick(Memo, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(Form.Get<QLineEdit>(edtOutputFile)->text(), QString::fromStdString(Lip));
    QTest::keyClick(Memo, Qt::Key_F1);
    QCOMPARE(Form.Messages.size(), size_t{1});
    // The message uses \r\n as its line break on each platform. The version comes from the
    // constant, so a new version needs no change here.
    QVERIFY(Form.Messages[0].starts_with("Quorvane\r\nVersion " + std::string(QuorvaneVersion) + "\r\n"));
    QVERIFY(Form.Messages[0].find("README.md") != std::string::npos);
    QTest::keyClick(Memo, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(Form.Get<QLineEdit>(edtInputFile)->text(), QString());
    QCOMPARE(Form.Get<QLabel>(lblLipFPSVal)->text(), QStringLiteral("--"));
    // Besides New clearing the field, this shows that none of the shortcuts typed a character into
    // it.
    QVERIFY(Memo->toPlainText().isEmpty());
    QVERIFY(Form.Errors.empty());
    QTest::keyClick(Memo, Qt::Key_Q, Qt::ControlModifier);
    // Closing only hides the window here: it lives on the stack and goes at the end of the test.
    QVERIFY(!Form.isVisible());
}

// Walks the focus forward out of the dialog text and back through it, checking each stop.
void MainFormQtTest::tabLeavesTheDialogText() {
    TScriptedForm Form;
    Form.show();
    QApplication::setActiveWindow(&Form);
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    Form.Get<QLineEdit>(edtInputFile)->setText(QStringLiteral("/a/voice.wav"));
    Form.Get<QLineEdit>(edtOutputFile)->setText(QStringLiteral("/a/voice.lip"));
    Form.Get<QComboBox>(cmbFPS)->setCurrentIndex(0);  // runs the rules: Generate can take the focus
    auto* Memo = Form.Get<QPlainTextEdit>(memDialogText);
    Memo->setFocus();
    QTest::keyClicks(Memo, QStringLiteral("Hi"));
    // A plain text edit inserts a tab character by default. The text still being "Hi" shows that
    // the key moved the focus instead.
    QTest::keyClick(Memo, Qt::Key_Tab);
    QCOMPARE(Memo->toPlainText(), QStringLiteral("Hi"));
    // On to Write ACM under it, then the buttons.
    QCOMPARE(QApplication::focusWidget(), Form.Get<QWidget>(chkWriteAcm));
    // The key goes to whichever widget has the focus now, since the memo no longer has it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Form.Get<QWidget>(btnGenerate));
    // Two steps back undo the two forward: from Generate to Write ACM, then to the dialog text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Memo));
    // Before the dialog text: Language and Align to text, as they stand above it.
    QTest::keyClick(Memo, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), Form.Get<QWidget>(chkAlignToText));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), Form.Get<QWidget>(cmbLanguage));
}

// After Load WAV the focus is in Input WAV, where a line edit takes Ctrl+E as
// "end of line" on Linux: the shortcut opens the editor all the same.
void MainFormQtTest::ctrlEOpensTheEditorFromATextField() {
    TTempFolder Dir;
    const std::string Wav = Dir.Write("line.wav", WavBytes({}, Pcm16(SpeechLikeSamples(22050, 0.5))));
    TScriptedForm Form;
    Form.show();
    QApplication::setActiveWindow(&Form);
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    Drop(&Form, {Wav});
    // The three fields are a line edit with text, a line edit for a number and a multi-line edit,
    // which handle keys in different classes.
    for (TControlId Field : {edtInputFile, edtThreshold, memDialogText}) {
        auto* Widget = Form.Get<QWidget>(Field);
        Widget->setFocus();
        QCOMPARE(QApplication::focusWidget(), Widget);
        QTest::keyClick(Widget, Qt::Key_E, Qt::ControlModifier);
        QVERIFY2(Form.LipEditor(), ControlName(Field));
        QVERIFY(Form.LipEditor()->isVisible());
        QVERIFY(Form.LipEditor()->close());
        // The editor is not gone the moment it closes, so this runs the event loop until the form
        // has dropped its pointer. Only then does the next round prove that a new editor was
        // opened.
        QTRY_VERIFY(!Form.LipEditor());
        // The editor had taken the activation. A window's shortcuts work only while it is active,
        // so the main window gets it back before the next key.
        Form.activateWindow();
        QApplication::setActiveWindow(&Form);
        QTRY_VERIFY(Form.isActiveWindow());
    }
    // The field kept its text and took no key.
    QCOMPARE(Form.Get<QLineEdit>(edtInputFile)->text(), QString::fromStdString(Wav));
    // Which keys a field takes for itself depends on the platform's key scheme
    // (Ctrl+E only on Linux desktops, not here): a window shortcut on a key
    // every text field takes (Ctrl+A, select all) shows that the window's wins.
    QAction SelectAllShortcut(&Form);
    // The action is local to this test, and it is taken off the form again before it goes out of
    // scope.
    SelectAllShortcut.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    Form.addAction(&SelectAllShortcut);
    int Runs = 0;
    connect(&SelectAllShortcut, &QAction::triggered, [&Runs] { ++Runs; });
    for (TControlId Field : {edtInputFile, memDialogText}) {
        auto* Widget = Form.Get<QWidget>(Field);
        Widget->setFocus();
        QTest::keyClick(Widget, Qt::Key_A, Qt::ControlModifier);
    }
    // One run for each of the two fields. The count is the whole proof for the dialog text, which
    // is empty and would show no selection either way.
    QCOMPARE(Runs, 2);
    // The field holds a path, so select all would have left a visible selection had the field
    // taken the key.
    QVERIFY(!Form.Get<QLineEdit>(edtInputFile)->hasSelectedText());
    Form.removeAction(&SelectAllShortcut);
    QVERIFY(Form.Get<QPlainTextEdit>(memDialogText)->toPlainText().isEmpty());
    Form.Get<QAction>(actAbout)->trigger();
    QCOMPARE(Form.Messages.size(), size_t{1});
    QVERIFY(Form.Messages[0].find("Ctrl+E\tLip Editor...") != std::string::npos);
}

// A double-click as the platform delivers it (press, release, double-click,
// release) opens the editor and leaves every bar as it was.
void MainFormQtTest::doubleClickOnTheTimelineChangesNoFrame() {
    TTempFolder Dir;
    TScriptedForm Form;
    Form.show();
    Drop(&Form, {Dir.Write("voice.lip", RealGameLip())});
    auto* LipSync = Form.Get<TPaintBox>(pbLipSync);
    // A copy and not a reference, because the window's own frames are what might change; After
    // below refers to the live ones.
    const TLipFrameArray Before = Form.Logic().LipFrames();
    // A quarter of the width is inside the wide-open bar: 24366 / 4 is about 6091, between its
    // limits 2722 and 12583.
    const QPointF At(LipSync->width() / 4.0, 100);
    const QColor Colour = PixelOf(LipSync, static_cast<int>(At.x()), 100);
    // The first press and release are just what a single click sends, and a single click edits the
    // frame, so that edit must not remain once the double-click arrives.
    for (const QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
        // The event names the button that caused it and the buttons still held. On a release the
        // left button is the cause but is no longer down.
        QMouseEvent Event(Type, At, LipSync->mapToGlobal(At), Qt::LeftButton,
                          Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(LipSync, &Event);
    }
    QVERIFY(Form.LipEditor());
    QVERIFY(Form.LipEditor()->isVisible());
    const TLipFrameArray& After = Form.Logic().LipFrames();
    // Equal sizes come first, because the loop uses the same index in both arrays.
    QCOMPARE(After.size(), Before.size());
    for (size_t I = 0; I < After.size(); ++I) QCOMPARE(After[I].MouthState, Before[I].MouthState);
    QCOMPARE(PixelOf(LipSync, static_cast<int>(At.x()), 100), Colour);
    // A single click still edits.
    QTest::mouseClick(LipSync, Qt::LeftButton, Qt::NoModifier, At.toPoint());
    // Shows that the bar under this point can be changed by a click; otherwise the unchanged
    // colour above would prove little.
    QVERIFY(PixelOf(LipSync, static_cast<int>(At.x()), 100) != Colour);
    QVERIFY(Form.LipEditor()->close());
}

void MainFormQtTest::optionsHaveToolTips() {
    TScriptedForm Form;
    for (const TToolTip& Row : MainFormToolTips())
        QCOMPARE(Form.Get<QWidget>(Row.Control)->toolTip(), QString::fromUtf8(Row.Text));
    // The loop only compares the window with the table and would accept any wording. This fixes
    // one phrase of the text itself.
    QVERIFY(Form.Get<QComboBox>(cmbFPS)->toolTip().contains(QStringLiteral("aligned mode")));
}

// Under a comma locale (which Qt sets from the environment) the typed threshold
// reaches the engine as typed: "0,5" was read as 0 and "1,5" as 1.
void MainFormQtTest::thresholdUnderACommaLocale() {
    const test::TCommaLocale Locale;
    if (!Locale.Active())
        QSKIP(
            "No German locale (de_DE.UTF-8) is installed; install the locales package and run localedef -i de_DE "
            "-f UTF-8 de_DE.UTF-8");
    // The format settings are shared by the whole process. The guard saves them before the change
    // below and puts them back when the test leaves in any way, including the early return of a
    // failed check.
    struct TRestore {
        TFormatSettings Saved = DefaultFormatSettings();
        ~TRestore() { DefaultFormatSettings() = Saved; }
    } Restore;
    DefaultFormatSettings().DecimalSeparator = ',';  // as the start-up takes it from the toolkit's locale
    TTempFolder Dir;
    TScriptedForm Form;
    Form.show();
    Drop(&Form, {Dir.Write("line.wav", WavBytes({}, Pcm16(SpeechLikeSamples(22050, 1.0))))});
    auto* Threshold = Form.Get<QLineEdit>(edtThreshold);
    // With a comma as separator "0,5" is 0.5 and generates. "1,5" is 1.5, beyond the limit of 1,
    // and is refused. "0.5" is no number here, so the default 0.08 is used and generation goes
    // ahead.
    const struct {
        const char* Typed;
        double Value;
        bool Generated;
    } Cases[] = {{"0,5", 0.5, true}, {"1,5", 1.5, false}, {"0.5", 0.08, true}};
    for (const auto& C : Cases) {
        Threshold->clear();
        QTest::keyClicks(Threshold, QString::fromUtf8(C.Typed));
        // Cleared for each case, so that the refusal of "1,5" is not counted against the case
        // after it.
        Form.Errors.clear();
        QTest::mouseClick(Form.Get<QPushButton>(btnGenerate), Qt::LeftButton);
        // The generator's options are checked also when it refuses them, which shows that the
        // value arrived unchanged and was not cut to 1.
        QCOMPARE(Form.Logic().Generator().Options().Threshold, C.Value);
        if (C.Generated)
            QVERIFY(Form.Errors.empty());
        else
            QCOMPARE(Form.Errors, std::vector<std::string>{"Generation failed: Invalid generator options: the "
                                                           "threshold is 1.5; it must be from 0 to 1"});
    }
    // One second written with three decimals and a comma, not a thousand seconds. The error text
    // above, in contrast, writes 1.5 with a full stop.
    QCOMPARE(Form.Get<QLabel>(lblLipDurationVal)->text(), QStringLiteral("1,000 seconds"));
}

void MainFormQtTest::styleComesFromTheResources() {
    auto& App = *qobject_cast<QApplication*>(QCoreApplication::instance());
    // A recognisable style sheet, to see that a failed load leaves the present one in place.
    App.setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    QVERIFY(!ApplyVisualStyle(App, QStringLiteral(":/styles/Missing.qss")));
    QCOMPARE(App.styleSheet(), QStringLiteral("QLabel { color: red; }"));
    QVERIFY(ApplyVisualStyle(App));
    QVERIFY(App.styleSheet().contains(QStringLiteral("QPushButton")));
    // Lightness goes from 0 to 255, so this asks for a clearly dark window with clearly light text
    // without fixing the exact colours.
    QVERIFY(App.palette().color(QPalette::Window).lightness() < 64);
    QVERIFY(App.palette().color(QPalette::WindowText).lightness() > 192);
    // The application object is shared by the tests, so the style sheet is taken off again for
    // those that follow.
    App.setStyleSheet({});
}

void MainFormQtTest::executableStartsOffscreen_data() {
    QTest::addColumn<QString>("Locale");
    QTest::addColumn<QString>("Separator");
    QTest::newRow("full stop") << QStringLiteral("C") << QStringLiteral(".");
    QTest::newRow("comma") << QStringLiteral("de_DE.UTF-8") << QStringLiteral(",");
}

// The real program starts, builds its styled window and closes it again.
void MainFormQtTest::executableStartsOffscreen() {
    QFETCH(QString, Locale);
    QFETCH(QString, Separator);
#ifdef Q_OS_WIN
    if (Locale != QStringLiteral("C")) QSKIP("On Windows the regional settings, not LC_ALL, give the separator");
#endif
    QProcess Program;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    // The child process uses the same platform plugin as this test, so it needs no display that
    // the test itself does not have.
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    // Makes the program close by itself after starting. Without it the wait for its end, which has
    // no time limit, would not return.
    Env.insert(QStringLiteral("QUORVANE_EXIT_AFTER_START"), QStringLiteral("1"));
    // The program keeps its options; this run must neither read nor change the user's.
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), FSettingsDir.path());
    Env.insert(QStringLiteral("LC_ALL"), Locale);
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), FSettingsDir.path());
    Program.setProcessEnvironment(Env);
    // QUORVANE_EXECUTABLE is a macro and must expand to a string literal, as QStringLiteral
    // accepts nothing else.
    Program.start(QStringLiteral(QUORVANE_EXECUTABLE), {});
    QVERIFY(Program.waitForStarted(-1));
    QVERIFY(Program.waitForFinished(-1));
    // Checked before the exit code, which has no meaning when the process crashed.
    QCOMPARE(Program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Program.exitCode(), 0);
    const QStringList Lines = QString::fromUtf8(Program.readAllStandardOutput())
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                  .split(QLatin1Char('\n'));
    // Counting first keeps the index below in range and makes any additional output line fail the
    // test.
    QCOMPARE(Lines.size(), 3);
    QCOMPARE(WithoutSize(Lines[0]),
             QStringLiteral("quorvane: window \"Quorvane\" WxH, style CopperDark, status \"Ready\", "
                            "decimal separator \"%1\"")
                 .arg(Separator));
    QVERIFY2(ContentAtLeastItsSize(Lines[0]), qPrintable(Lines[0]));
}

void MainFormQtTest::placedOnScreensOfTwoSizes_data() {
    QTest::addColumn<int>("Width");
    QTest::addColumn<int>("Height");
    QTest::newRow("laptop") << 1366 << 768;
    QTest::newRow("full HD") << 1920 << 1080;
}

// The real program on screens of two sizes: the window with its frame lies in
// the available area, whole where it fits.
void MainFormQtTest::placedOnScreensOfTwoSizes() {
#ifdef Q_OS_WIN
    QSKIP("Screens of chosen sizes need the offscreen platform, which the Windows Qt here does not have");
#endif
    QFETCH(int, Width);
    QFETCH(int, Height);
    // A folder of its own for the screen description, kept until the program that reads it has
    // ended.
    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    QFile Config(Dir.filePath(QStringLiteral("screen.json")));
    QVERIFY(Config.open(QIODevice::WriteOnly));
    Config.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                     .arg(Width)
                     .arg(Height)
                     .toUtf8());
    // Closing writes out what is still buffered, so the program started below finds the complete
    // description.
    Config.close();
    QProcess Program;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + Config.fileName());
    Env.insert(QStringLiteral("QUORVANE_EXIT_AFTER_START"), QStringLiteral("1"));
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), FSettingsDir.path());
    Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    Program.setProcessEnvironment(Env);
    Program.start(QStringLiteral(QUORVANE_EXECUTABLE), {});
    QVERIFY(Program.waitForStarted(-1));
    QVERIFY(Program.waitForFinished(-1));
    QCOMPARE(Program.exitCode(), 0);
    const QStringList Lines = QString::fromUtf8(Program.readAllStandardOutput())
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                  .split(QLatin1Char('\n'));
    QCOMPARE(Lines.size(), 3);
    QVERIFY2(ContentAtLeastItsSize(Lines[0]), qPrintable(Lines[0]));
    // Groups 1 to 4 are the frame's left, top, width and height, and 5 to 8 the same for the
    // available area. Positions may have a minus sign, so a window placed off the screen is still
    // parsed and then fails the check on its place.
    const QRegularExpressionMatch Match =
        QRegularExpression(QStringLiteral("^quorvane: frame (-?\\d+),(-?\\d+) (\\d+)x(\\d+) in the available area "
                                          "(-?\\d+),(-?\\d+) (\\d+)x(\\d+)$"))
            .match(Lines[1]);
    QVERIFY2(Match.hasMatch(), qPrintable(Lines[1]));
    auto Number = [&](int I) { return Match.captured(I).toInt(); };
    // QRect::right() is left + width - 1, which is why the centring check subtracts one more: a
    // frame 1300 wide at 33 on a 1366 screen ends at 1332 and leaves 1366 - 1332 - 1 = 33 on the
    // right. A difference of one is allowed for odd remainders.
    const QRect Frame(Number(1), Number(2), Number(3), Number(4));
    const QRect Area(Number(5), Number(6), Number(7), Number(8));
    // The offscreen platform has no task bar, so the whole configured screen is available. This
    // also shows that the program read the description.
    QCOMPARE(Area, QRect(0, 0, Width, Height));
    QVERIFY2(Area.contains(Frame), qPrintable(Lines[1]));
    // Where it fits it is whole: no narrower than the content, and not cut in height on the large screen.
    QVERIFY(Frame.width() >= MainFormClientWidth);
    // Only the 1080 row gets here; on 768 lines the window may be lower than its content and
    // scroll.
    if (Height >= 1000) QVERIFY(Frame.height() >= MainFormContentHeight);
    // Centred across, not in a corner.
    QVERIFY(std::abs(Frame.left() - (Width - Frame.right() - 1)) <= 1);
}

void MainFormQtTest::executableLoadsTheFilesOnItsCommandLine_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Status");
    // %1 stands for the full path, which is known only once the temporary folder exists. 2205
    // samples at 22050 per second give the 0.100 seconds.
    QTest::newRow("wav") << QStringLiteral("voice.wav")
                         << QStringLiteral("Loaded WAV file: %1 (0.100 seconds), dialog text from voice.txt");
    // The LIP file lasts 24366 / 44100 = 0.553 seconds and the recording beside it 0.100, so the
    // status names both lengths.
    QTest::newRow("lip") << QStringLiteral("voice.lip")
                         << QStringLiteral(
                                "Loaded LIP file: %1 (5 phonemes), with its recording voice.wav - the recording "
                                "lasts 0.100 seconds, the LIP file 0.553 seconds");
    QTest::newRow("other extension left alone") << QStringLiteral("voice.txt") << QStringLiteral("Ready");
}

// A double-click on a file in the desktop starts the program with its path.
void MainFormQtTest::executableLoadsTheFilesOnItsCommandLine() {
    QFETCH(QString, Name);
    QFETCH(QString, Status);
    // The three files are there for each row, so the rows differ only in the argument, and each
    // load can find its companions by the common name.
    TTempFolder Dir;
    Dir.Write("voice.wav", WavBytes({}, Pcm16(RampSamples(2205))));
    Dir.Write("voice.lip", RealGameLip());
    Dir.Write("voice.txt", {'h', 'i'});
    const QString Path = QString::fromStdString(Dir.Path(Name.toStdString()));
    QProcess Program;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    Env.insert(QStringLiteral("QUORVANE_EXIT_AFTER_START"), QStringLiteral("1"));
    // The program keeps its options; this run must neither read nor change the user's.
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), FSettingsDir.path());
    Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    Program.setProcessEnvironment(Env);
    Program.start(QStringLiteral(QUORVANE_EXECUTABLE), {Path});
    QVERIFY(Program.waitForStarted(-1));
    QVERIFY(Program.waitForFinished(-1));
    QCOMPARE(Program.exitCode(), 0);
    const QString Output =
        QString::fromUtf8(Program.readAllStandardOutput()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The path is put into the expected status first, and that complete text then fills the
    // report's single placeholder.
    QCOMPARE(WithoutSize(Output.section(QLatin1Char('\n'), 0, 0)),
             QStringLiteral("quorvane: window \"Quorvane\" WxH, style CopperDark, status \"%1\", "
                            "decimal separator \".\"")
                 .arg(QString(Status).replace(QStringLiteral("%1"), Path)));
}

namespace {

// Answers the next modal message box with Button once it shows, after noting its text and buttons.
void AnswerNextBox(QMessageBox::StandardButton Button, QString& Text, QMessageBox::StandardButtons& Buttons) {
    // A modal box holds up the code that opened it until it is answered, so the answer has to come
    // from a timer, which goes on firing in the box's own event loop. Call this before the action
    // that opens the box. Text and Buttons are held by reference and must live until the box has
    // been answered.
    auto* Poll = new QTimer;
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Button, &Text, &Buttons] {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No box yet: the timer simply tries again 10 ms later.
        if (!Box) return;
        // Read before the click, because the click closes the box.
        Text = Box->text();
        Buttons = Box->standardButtons();
        Box->button(Button)->click();
        // The timer is in the middle of its own signal, so it is deleted later, from the event
        // loop. It is also stopped, so that it cannot answer a second box before then.
        Poll->deleteLater();
        Poll->stop();
    });
    Poll->start(10);
}

// Notes the next message box's default and escape buttons, then presses Key in it.
void PressInNextBox(Qt::Key Key, QString& Default, QString& Escape) {
    // Works like AnswerNextBox, but with a key, to learn which button the box itself connects with
    // it.
    auto* Poll = new QTimer;
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Key, &Default, &Escape] {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!Box) return;
        // A box need not have a default or an escape button; an empty text then makes the caller's
        // comparison fail instead of following a null pointer.
        Default = Box->defaultButton() ? Box->defaultButton()->text() : QString();
        Escape = Box->escapeButton() ? Box->escapeButton()->text() : QString();
        QTest::keyClick(Box, Key);
        Poll->deleteLater();
        Poll->stop();
    });
    Poll->start(10);
}

}  // namespace

// hak101.lip came from elsewhere: Generate asks before replacing it, in a real
// Yes/No box; once the window wrote it, it asks no more.
void MainFormQtTest::importDialogueFileFillsTheQueueAndTheEditorsText() {
    TTempFolder Dir;
    const std::string Russian = RussianDialogue();
    const std::string Msg = Dir.Write("data/text/russian/dialog/test.msg", TBytes(Russian.begin(), Russian.end()));
    (void)Dir.Write("rec/gen_1.wav", WavBytes({}, Pcm16(SpeechLikeSamples(22050, 1.0))));
    TScriptedForm Form;
    Form.show();
    // Chosen before the import, which reads the file's bytes as text in this language. The enum's
    // value serves as the index in the list.
    Form.Get<QComboBox>(cmbLanguage)->setCurrentIndex(lgRussian);
    // The import asks for the dialogue file, then the folder of recordings, then the data folder,
    // and the queue must follow that order. The head's name comes from the other queue.
    Form.Answers = {Msg, Dir.Path("rec"), Dir.Path("data")};
    Form.TextAnswers = {"elder"};
    QAction* Import = Form.Get<QAction>(actImportDialog);
    QCOMPARE(Import->text(), QStringLiteral("&Import Dialogue File..."));
    Import->trigger();
    auto* Queue = Form.Get<QListWidget>(lbBatchList);
    // Only one recording exists, so only its line is queued; the status below reports the others.
    QCOMPARE(Queue->count(), 1);
    QCOMPARE(Queue->item(0)->text(), QStringLiteral("gen_1.wav -> GEN_1.LIP: Привет, путник."));
    // Joined as a path and turned back into text, so that the separators are those the program
    // itself produces on this platform.
    const std::string Speech = PathToUtf8(PathFromUtf8(Dir.Path("data")) / "sound" / "speech" / "elder");
    QCOMPARE(Form.Status(), QString::fromStdString("Dialogue test.msg -> " + Speech +
                                                   ": 1 queued, 1 without recording, 0 refused, 0 recordings no line "
                                                   "names, 1 text only"));
    QVERIFY(Form.Get<QPushButton>(btnProcessBatch)->isEnabled());

    // The pair made, the editor opened on it finds the line's text in the dialogue imported here.
    QTest::mouseClick(Form.Get<QPushButton>(btnProcessBatch), Qt::LeftButton);
    const std::string Lip = Dir.Path("data/sound/speech/elder/GEN_1.LIP");
    QVERIFY(FileExists(Lip));
    QVERIFY(FileExists(Dir.Path("data/sound/speech/elder/GEN_1.ACM")));
    // Emptied so that the text found in the editor cannot have come from this field.
    Form.Get<QPlainTextEdit>(memDialogText)->clear();
    Form.Answers = {Lip};
    Form.Get<QAction>(actLoadLip)->trigger();
    Form.Get<QAction>(actLipEditor)->trigger();
    QVERIFY(Form.LipEditor());
    QCOMPARE(QString::fromStdString(Form.LipEditor()->DialogText()), QStringLiteral("Привет, путник."));
    Form.LipEditor()->close();
    QVERIFY(Form.Errors.empty());
}

void MainFormQtTest::asksBeforeReplacingAFileItDidNotWrite() {
    TTempFolder Dir;
    // Keeps the original bytes, to compare with the file after the No and after the Yes.
    const TBytes Game = RealGameLip();
    const std::string Lip = Dir.Write("hak101.lip", Game);
    TScriptedForm Form;
    // AskReplace now goes through to the window's own box, while Questions still counts each call.
    Form.RealQuestions = true;
    Form.show();
    // Both files come in one drop: the recording becomes the input, and hak101.lip stays the
    // output instead of a name derived from stranger.wav.
    Drop(&Form, {Dir.Write("stranger.wav", WavBytes({}, Pcm16(SpeechLikeSamples(22050, 1.0)))), Lip});
    QCOMPARE(Form.Get<QLineEdit>(edtOutputFile)->text(), QString::fromStdString(Lip));

    QString Text;
    QMessageBox::StandardButtons Buttons;
    // Must come before the click, which does not return until the box has been answered.
    AnswerNextBox(QMessageBox::No, Text, Buttons);
    QTest::mouseClick(Form.Get<QPushButton>(btnGenerate), Qt::LeftButton);
    QCOMPARE(Text, QStringLiteral("Replace hak101.lip?"));
    QCOMPARE(Buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(TTempFolder::Read(Lip), std::string(Game.begin(), Game.end()));
    QCOMPARE(Form.Status(), QStringLiteral("Nothing generated: hak101.lip was kept."));

    AnswerNextBox(QMessageBox::Yes, Text, Buttons);
    QTest::mouseClick(Form.Get<QPushButton>(btnGenerate), Qt::LeftButton);
    QVERIFY(TTempFolder::Read(Lip) != std::string(Game.begin(), Game.end()));
    QCOMPARE(Form.Questions.size(), size_t{2});
    // No answer is prepared this time, as no box is expected: the window wrote the file in the run
    // before, and the count stays at two.
    QTest::mouseClick(Form.Get<QPushButton>(btnGenerate), Qt::LeftButton);
    QCOMPARE(Form.Questions.size(), size_t{2});
    QVERIFY(Form.Errors.empty());
}

// The batch's question about files that exist: Enter skips them, Escape cancels the batch.
void MainFormQtTest::batchReplaceQuestionSkipsOnEnter() {
    TScriptedForm Form;
    Form.show();
    // The captions are passed in by the caller, so the default and escape buttons can be
    // recognised by their text below.
    const TReplaceButtons Buttons{"Yes", "Skip those", "Cancel"};
    const struct {
        Qt::Key Key;
        TReplaceAnswer Answer;
    } Cases[] = {{Qt::Key_Return, raSkip}, {Qt::Key_Escape, raCancel}};
    for (const auto& C : Cases) {
        QString Default;
        QString Escape;
        PressInNextBox(C.Key, Default, Escape);
        // TScriptedForm does not override this method, so the window's real box with three buttons
        // opens and the prepared key closes it.
        QCOMPARE(Form.AskReplaceOrSkip("These 2 files exist already:\r\na.lip\r\nb.lip\r\nReplace them?", Buttons),
                 C.Answer);
        // Read from the box itself, so a wrong default is reported as such and not just as a wrong
        // answer.
        QCOMPARE(Default, QStringLiteral("Skip those"));
        QCOMPARE(Escape, QStringLiteral("Cancel"));
    }
}

// What the user chose stays for the next run: the options, "Align to text"
// unchecked, and the files in File > Recent files, which load again.
void MainFormQtTest::optionsAndRecentFilesAreKeptBetweenRuns() {
    TTempFolder Dir;
    const std::string Wav = Dir.Write("voice.wav", WavBytes({}, Pcm16(SpeechLikeSamples(22050, 0.5))));
    {
        // The inner block ends the first window's life before the second is built, so the second
        // can know these choices only from the stored settings.
        TScriptedForm First;
        First.show();
        // Both boxes start out checked, so one click leaves each at the opposite of its default,
        // and a setting that was not kept would show.
        QTest::mouseClick(First.Get<QCheckBox>(chkAlignToText), Qt::LeftButton);
        QTest::mouseClick(First.Get<QCheckBox>(chkNormalize), Qt::LeftButton);
        First.Get<QComboBox>(cmbFPS)->setCurrentIndex(2);
        First.Get<QLineEdit>(edtThreshold)->setText(QStringLiteral("0.3"));
        Drop(&First, {Wav});
        First.close();
    }
    TScriptedForm Second;
    Second.show();
    QVERIFY(!Second.Get<QCheckBox>(chkAlignToText)->isChecked());
    QVERIFY(!Second.Get<QCheckBox>(chkNormalize)->isChecked());
    // Left alone in the first window, so it must come back unchecked: storing the others has not
    // turned it on.
    QVERIFY(!Second.Get<QCheckBox>(chkDebug)->isChecked());
    QCOMPARE(Second.Get<QComboBox>(cmbFPS)->currentText(), QStringLiteral("15 FPS"));
    QCOMPARE(Second.Get<QLabel>(lblThresholdVal)->text(), QStringLiteral("Threshold: 0.3"));
    auto* Recent = Second.findChild<QAction*>(QStringLiteral("mnuRecentFiles"));
    QVERIFY(Recent && Recent->isEnabled());
    const QList<QAction*> Entries = Recent->menu()->actions();
    // init deleted the settings before this test, so the one file dropped above is the only entry.
    QCOMPARE(Entries.size(), 1);
    // The number in front is the entry's access key in the menu.
    QCOMPARE(Entries[0]->text(), QStringLiteral("&1 ") + QString::fromStdString(Wav));
    // The second window has loaded nothing so far, so the path in the input field can only come
    // from this entry.
    Entries[0]->trigger();
    QCOMPARE(Second.Get<QLineEdit>(edtInputFile)->text(), QString::fromStdString(Wav));
    QCOMPARE(Second.Get<QLabel>(lblAudioFile)->text(), QStringLiteral("voice.wav"));
}

// Supplies main: it creates the QApplication that the widgets need and runs the slots. The moc
// file is included after it because a class with Q_OBJECT declared in a source file needs its
// generated code in the same translation unit.
QTEST_MAIN(MainFormQtTest)
#include "MainFormQtTest.moc"
