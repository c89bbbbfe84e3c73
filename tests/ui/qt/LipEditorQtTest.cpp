// The Lip Editor window on the offscreen platform: opened with files, edited
// with mouse and keys, saved, its questions answered by the test, played
// without an audio device, opened from the main window, and showing a
// synthetic game's talking head.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>

#include "DialogueFiles.h"
#include "UiTestFiles.h"
#include "base/DelphiFormat.h"
#include "lipformat/uFalloutLipFormatV2.h"
#include "support/GameDataBytes.h"
#include "support/ScriptedAnswers.h"
#include "ui/editor/uEditorPainter.h"
#include "ui/editor/uLipEditorTexts.h"
#include "ui/editor/uPhonemeCodes.h"
#include "ui/qt/uAudioPlayback.h"
#include "ui/qt/uLipEditorForm.h"
#include "ui/qt/uMainForm.h"
#include "ui/qt/uPaintBox.h"
#include "ui/qt/uVisualStyle.h"

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// The real editor with its dialogs answered by the test.
class TScriptedEditor : public TfrmLipEditor {
public:
    using TfrmLipEditor::TfrmLipEditor;

    // Each question and message the window would put to a user goes into a list here. A real
    // message box would run its own event loop and hold up the test, as nobody is there to press a
    // button.
    void ShowErrorBox(const std::string& Message) override { Errors.push_back(Message); }
    void ShowMessageBox(const std::string& Message) override { Messages.push_back(Message); }
    // The question is recorded before an answer is looked for, so a test can count questions it
    // did not expect. Replies are used up from the front, one per question. With none queued the
    // answer is uaCancel, which leaves the window and its edits as they were.
    TUnsavedAnswer AskUnsavedChanges(const std::string& Question) override {
        Questions.push_back(Question);
        if (Unsaved.empty()) return uaCancel;
        const TUnsavedAnswer Reply = Unsaved.front();
        Unsaved.pop_front();
        return Reply;
    }
    // Unlike the queued answers to unsaved changes, SaveAnyway is not used up: it answers each
    // such question the same way until the test sets it again.
    bool AskSaveAnyway(const std::string& Message) override {
        GameProblems.push_back(Message);
        return SaveAnyway;
    }
    // The request's title, filter and folder play no part. Open, save and folder dialogs draw on
    // the one queue Answers, so a test has to supply its paths in the order in which the dialogs
    // will come up, before it triggers the action.
    bool ExecuteOpenDialog(const TFileDialogRequest& /*Request*/, std::string& FileName) override {
        return Answer(FileName);
    }
    bool ExecuteSaveDialog(const TFileDialogRequest& /*Request*/, std::string& FileName) override {
        return Answer(FileName);
    }
    bool ExecuteFolderDialog(const TFileDialogRequest& /*Request*/, std::string& Folder) override {
        return Answer(Folder);
    }

    QString Status() const { return statusBar()->currentMessage(); }
    // Looks an action up by its object name, for actions the tests reach as actClose, actOpenLip
    // or actGameFolder rather than through Action() and an ea... value. The result is null when no
    // child action has that name, and callers use it without a check.
    QAction* Find(const char* Name) const { return findChild<QAction*>(QString::fromUtf8(Name)); }

    std::vector<std::string> Errors;
    std::vector<std::string> Messages;
    std::vector<std::string> Questions;
    std::vector<std::string> GameProblems;
    // Replies to AskUnsavedChanges, first in, first out. They must be queued before the close or
    // open that asks, since the question is answered inside that call.
    std::deque<TUnsavedAnswer> Unsaved;
    // False unless a test opts in, so a file with problems for the game is not written by
    // accident.
    bool SaveAnyway = false;
    std::deque<std::optional<std::string>> Answers;

private:
    bool Answer(std::string& FileName) { return test::NextFileName(Answers, FileName); }
};

// The main window whose editor is the scripted one.
class TMainWithScriptedEditor : public TfrmMain {
protected:
    // The main window gets its editor through this factory method. Because it makes a
    // TScriptedEditor, the tests can cast Main.LipEditor() with dynamic_cast to reach the recorded
    // questions and queued answers.
    TfrmLipEditor* CreateLipEditor() override { return new TScriptedEditor(this); }
};

// hak101 of the game when the samples are there, else a recording and LIP file built here.
struct TLine {
    std::string Wav;
    std::string Lip;
};

// Gives a test its own pair of files in Folder, so it can overwrite them freely; the files live as
// long as that folder does. Name sets the file names and not the contents. With the samples
// present, a second call with the same Name and Folder would throw, because copy_file refuses an
// existing target.
TLine MakeLine(const TTempFolder& Folder, const std::string& Name = "hak101") {
    // QUORVANE_SAMPLES_DIR in the environment points elsewhere (a missing folder tries the built files).
    const char* Override = std::getenv("QUORVANE_SAMPLES_DIR");
    // The environment variable wins over the path compiled in under the same name.
    const std::filesystem::path Samples(Override ? Override : QUORVANE_SAMPLES_DIR);
    TLine Line;
    // Both files have to be there. A recording without its LIP file, or the reverse, falls through
    // to the built pair, so the two halves of a line belong together.
    if (std::filesystem::exists(Samples / "hak101.wav") && std::filesystem::exists(Samples / "hak101.lip")) {
        Line.Wav = Folder.Path(Name + ".wav");
        Line.Lip = Folder.Path(Name + ".lip");
        std::filesystem::copy_file(Samples / "hak101.wav", Line.Wav);
        std::filesystem::copy_file(Samples / "hak101.lip", Line.Lip);
        // The samples may be read-only, and the copies keep that; the tests save over them.
        for (const std::string& Copy : {Line.Wav, Line.Lip})
            std::filesystem::permissions(Copy, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        return Line;
    }
    // Two seconds: 88200 positions of the game's 44100 a second.
    Line.Wav = Folder.Write(Name + ".wav", WavBytes({.Data = Pcm16(SpeechLikeSamples(22050, 2.0))}));
    Line.Lip = Folder.Write(
        Name + ".lip",
        test::GameLipV2Bytes({0, 22, 10, 20, 8, 0}, {0, 8820, 22050, 44100, 61740, 79380, 88200}, "HAK101"));
    return Line;
}

// Shows the editor with the line opened in it.
bool ShowWithLine(TScriptedEditor& Form, const TLine& Line) {
    // The window has to be on screen before the files are opened, as the tests go on to work with
    // pixel positions in its panes. If it is not exposed in time the && stops there, the files
    // stay unopened and the caller's QVERIFY fails.
    Form.show();
    return QTest::qWaitForWindowExposed(&Form) && Form.Logic().OpenFiles(Line.Wav, Line.Lip);
}

// The middle of segment Index on the track, in pane pixels.
int SegmentMiddleX(TfrmLipEditor& Form, int32_t Index) {
    const TLipDocument& Doc = Form.Logic().Document();
    const TEditorViewport& View = Form.Logic().Viewport();
    // The average of the pixels of both ends, so ends at 100 and 151 give 125. The result holds
    // for the present zoom, scroll and segments; after a change to one of them it has to be worked
    // out again.
    return (View.PositionToX(Doc.Segments()[static_cast<size_t>(Index)].Start) +
            View.PositionToX(Doc.SegmentEnd(Index))) /
           2;
}

// The widest segment in view, so clicks land well inside it.
int32_t WidestSegment(TfrmLipEditor& Form) {
    // Compares lengths in file positions, over the whole document, so zoom and scroll do not
    // affect the choice. The comparison is strict, so the first of equally long segments wins. In
    // the built line the lengths are 8820, 13230, 22050, 17640, 17640 and 8820, which gives index
    // 2.
    const TLipDocument& Doc = Form.Logic().Document();
    int32_t Best = 0;
    for (int32_t I = 1; I < Doc.SegmentCount(); ++I)
        if (Doc.SegmentEnd(I) - Doc.Segments()[static_cast<size_t>(I)].Start >
            Doc.SegmentEnd(Best) - Doc.Segments()[static_cast<size_t>(Best)].Start)
            Best = I;
    return Best;
}

// Press and release go straight to Target, so a test chooses the receiving widget itself instead
// of depending on where the focus is.
void Key(QWidget* Target, Qt::Key Code, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QTest::keyClick(Target, Code, Modifiers);
}

std::string ReadFile(const std::string& Path) { return TTempFolder::Read(Path); }

// Plays a whole drop: the enter event has to be accepted first, as Qt sends no drop to a widget
// that refused the drag. Both events point at the same Data on the stack, which is sound because
// sendEvent returns only after the event was handled.
void DropFiles(QWidget* Target, const std::vector<std::string>& Files) {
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

// The title the window should have, built apart from the window's own code: "hak101.lip* - Lip
// Editor" with unsaved edits and "hak101.lip - Lip Editor" without. Only the file's name appears,
// not its folder.
QString Title(const std::string& Lip, bool Unsaved) {
    return QString::fromStdString(std::filesystem::path(Lip).filename().string()) +
           (Unsaved ? QStringLiteral("*") : QString()) + QStringLiteral(" - Lip Editor");
}

}  // namespace

// QtTest calls initTestCase first and then the private slots in the order they are declared. Each
// test makes its own windows, but the settings file under FSettingsDir is common to them, so what
// one test stores there is seen by the windows of later tests.
class LipEditorQtTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void buildsItsMenusAndPanesWithinTheScreen();
    void opensFilesAndDrawsTheTrack();
    void clickSelectsAndDragMovesABoundary();
    void keysAndTheCodeListEditWithUndo();
    void zoomAndScroll();
    void generatesFromTheDialogText();
    void savesTheEditsAndKeepsUntouchedBytes();
    void gameCheckProblemsAreAskedAbout();
    // QtTest pairs this with the slot of the same name without _data: it fills a table, and the
    // test then runs once per row.
    void unsavedEditsAreAskedAboutOnClose_data();
    void unsavedEditsAreAskedAboutOnClose();
    void openingAnotherFileAsksFirst();
    void playsWithAMovingPlayhead();
    void mainWindowOpensTheEditor();
    void aFileChangedOnDiskIsAskedAboutWhenTheWindowIsActivated();
    void theUnsavedQuestionHasKeyboardLetters();
    void showsTheCursorTimeAndTheCodesWholeNames();
    void generatesInTheChosenLanguageWithItsWarnings();
    void wordsTrackWithMouseAndKeys();
    void aDragOnTheWaveformMarksATimeRange();
    void showsTheGamesHeadAtThePlayheadAndExportsFrames_data();
    void showsTheGamesHeadAtThePlayheadAndExportsFrames();
    void showsTheHeadOfTheMainWindowsDialogueForItsLines();

private:
    // Holds the settings file for the run and is deleted along with the test object.
    QTemporaryDir FSettingsDir;
};

// Settings in INI format for the user scope go to the temporary folder. This has to come before
// the first window, because setPath does not affect QSettings objects that already exist, and a
// test would otherwise read and change the settings of whoever runs it.
void LipEditorQtTest::initTestCase() {
    QVERIFY(FSettingsDir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettingsDir.path());
    QVERIFY(ApplyVisualStyle(*qApp));
}

void LipEditorQtTest::buildsItsMenusAndPanesWithinTheScreen() {
    TScriptedEditor Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    // Resizable, and usable on a 1366 x 768 screen.
    QVERIFY(Form.minimumWidth() <= 1366 && Form.minimumHeight() <= 700);
    QVERIFY(Form.maximumWidth() > 1366);
    // The checks on geometry further down are made at this size, so they show that the panes fit a
    // small screen and not just the size the window picks for itself.
    Form.resize(1366, 700);
    // Runs the event loop for a moment so that the layout has caught up with the new size before
    // positions are read.
    QTest::qWait(20);
    QCOMPARE(Form.windowTitle(), QStringLiteral("Lip Editor"));

    // The expected texts are compared whole: the ampersand marks the keyboard letter and the part
    // after the tab is the key shown at the right of the entry. Order and number count too, so a
    // new menu entry needs a line here.
    const struct {
        const char* Menu;
        std::vector<QString> Entries;
    } Menus[] = {
        {"&File",
         {"Open &Recording...", "Open &LIP...\tCtrl+O", "&Dialogue File...", "&Game Folder...",
          "&Export Preview Frames...", "S&top Export", "&Save\tCtrl+S", "Save &As...\tCtrl+Shift+S", "&Close"}},
        {"&Edit",
         {"&Undo\tCtrl+Z", "&Redo\tCtrl+Shift+Z", "S&plit at Cursor\tCtrl+K", "&Delete Segment\tDel",
          "Insert R&est\tCtrl+R", "Set &Code", "&Fit to recording", "Re-align Selected &Words",
          "&Generate from Dialog Text"}},
        {"&View",
         {"Zoom &In\t+", "Zoom &Out\t-", "&Fit\tCtrl+0", "&Play / Pause\tSpace", "Play &Selection\tEnter",
          "&Loop Selection\tCtrl+L", "&Half Speed"}},
    };
    const QList<QAction*> Bar = Form.menuBar()->actions();
    // Checked before the loop because Bar's index is also used on Menus; a failed QCOMPARE leaves
    // the test, so the loop cannot run past the table.
    QCOMPARE(Bar.size(), 3);
    for (qsizetype M = 0; M < Bar.size(); ++M) {
        QCOMPARE(Bar[M]->text(), QString::fromUtf8(Menus[M].Menu));
        QStringList Texts;
        for (QAction* Entry : Bar[M]->menu()->actions())
            if (!Entry->isSeparator()) Texts << Entry->text();
        QCOMPARE(Texts, QStringList(Menus[M].Entries.begin(), Menus[M].Entries.end()));
    }

    // Set Code: one submenu per head frame, every code once.
    const QList<QAction*> Frames = Form.findChild<QAction*>(QStringLiteral("mnuSetCode"))->menu()->actions();
    // One submenu per head frame, checked first because the loop uses the same index on
    // PhonemeCodeGroups(), which also fixes the order of the submenus.
    QCOMPARE(Frames.size(), HeadFrameCount);
    int Codes = 0;
    for (qsizetype F = 0; F < Frames.size(); ++F) {
        QCOMPARE(Frames[F]->text().toStdString(), PhonemeCodeGroups()[static_cast<size_t>(F)].Title);
        Codes += static_cast<int>(Frames[F]->menu()->actions().size());
    }
    // The codes run from 0 to 41, which makes 42 entries over the submenus together.
    QCOMPARE(Codes, 42);
    // The code list: frame titles that cannot be chosen, each over its codes.
    auto* List = Form.findChild<QComboBox*>(QStringLiteral("cmbCode"));
    auto* Model = qobject_cast<QStandardItemModel*>(List->model());
    // The list is flat: a title row for each head frame plus a row for each of the 42 codes.
    QCOMPARE(Model->rowCount(), HeadFrameCount + 42);
    QCOMPARE(Model->item(0)->flags(), Qt::NoItemFlags);
    // Row 0 is the first title, so row 1 is the first code of the first group. The code itself is
    // stored under Qt::UserRole, and other tests rely on that when they use findData and
    // currentData on this list.
    QCOMPARE(Model->item(1)->data(Qt::UserRole).toInt(), int(PhonemeCodeGroups()[0].Codes[0]));

    // One time axis: waveform, ruler, words and track directly under each other, equally wide.
    const QRect Wave = Form.Pane(epWaveform)->geometry();
    const QRect Ruler = Form.Pane(epRuler)->geometry();
    const QRect Words = Form.Pane(epWords)->geometry();
    const QRect Track = Form.Pane(epTrack)->geometry();
    // QRect::bottom() is the last row inside the rectangle, so + 1 means touching without a gap: a
    // pane from row 0 with a height of 110 has its bottom at 109, and the next one starts at 110.
    QCOMPARE(Ruler.top(), Wave.bottom() + 1);
    QCOMPARE(Words.top(), Ruler.bottom() + 1);
    QCOMPARE(Track.top(), Words.bottom() + 1);
    // Equal left edges and widths are what allow one viewport to serve these panes: the same X
    // then means the same time in the waveform and in the track.
    QCOMPARE(Wave.left(), Track.left());
    QCOMPARE(Wave.width(), Track.width());
    QCOMPARE(Words.width(), Track.width());
    QVERIFY(Wave.height() >= 110);
    QVERIFY(Form.findChild<QScrollBar*>(QStringLiteral("sbEditorScroll"))->geometry().top() > Track.bottom());
    // Everything inside the window at that size, the mouth panel beside the axis.
    const QRect Inside = Form.centralWidget()->rect();
    // The casts give both pointers one type, which the braced list needs.
    for (QWidget* Widget : {static_cast<QWidget*>(Form.Pane(epMouth)),
                            static_cast<QWidget*>(Form.findChild<QPushButton*>(QStringLiteral("btnEditorGenerate")))}) {
        // A widget's own geometry() is relative to its direct parent. Mapping its corner to the
        // central widget makes the rectangle comparable with Inside, however deeply the widget is
        // nested.
        const QRect InClient(Widget->mapTo(Form.centralWidget(), QPoint(0, 0)), Widget->size());
        QVERIFY2(Inside.contains(InClient), qPrintable(Widget->objectName()));
    }
}

void LipEditorQtTest::opensFilesAndDrawsTheTrack() {
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    TScriptedEditor Form;
    QVERIFY(ShowWithLine(Form, Line));
    QVERIFY(Form.Errors.empty());
    QCOMPARE(Form.windowTitle(), Title(Line.Lip, false));
    QVERIFY(Form.Logic().Recording());
    QVERIFY(Form.Logic().Document().SegmentCount() >= 5);
    QVERIFY(Form.Status().startsWith(QStringLiteral("Loaded LIP file: ")));

    // Every block of the fitted view shows its head frame's colour in its middle column.
    QTest::qWait(20);
    // grab() paints the pane into an image, so the test sees the real drawing code at work without
    // a screen.
    const QImage Track = Form.Pane(epTrack)->grab().toImage();
    const TLipDocument& Doc = Form.Logic().Document();
    int Checked = 0;
    for (int32_t I = 0; I < Doc.SegmentCount(); ++I) {
        const TEditorViewport& View = Form.Logic().Viewport();
        // Blocks less than 6 pixels wide are passed over, since their middle column lies too close
        // to the edges to judge the fill by it.
        if (View.PositionToX(Doc.SegmentEnd(I)) - View.PositionToX(Doc.Segments()[size_t(I)].Start) < 6) continue;
        const TRGBColor Want = HeadFrameColor(HeadFrameOfCode(Doc.Segments()[size_t(I)].Code));
        const int X = SegmentMiddleX(Form, I);
        bool Found = false;
        // Goes down the middle column until a pixel has exactly the wanted colour. One hit is
        // enough, as text or lines drawn on the block may cover other parts of the column.
        for (int Y = 0; Y < Track.height() && !Found; ++Y)
            Found = Track.pixelColor(X, Y) == QColor(Want.R, Want.G, Want.B);
        QVERIFY2(Found, qPrintable(QStringLiteral("segment %1").arg(I)));
        ++Checked;
    }
    // Without this the test would also pass if the loop had skipped each block as too narrow.
    QVERIFY(Checked >= 3);
    // The waveform shows the recording: more than its background colour.
    const QImage Wave = Form.Pane(epWaveform)->grab().toImage();
    QSet<QRgb> Colours;
    // Takes every seventh pixel along the middle row and collects the different colours. A pane
    // showing nothing but its background would give a set of one.
    for (int X = 0; X < Wave.width(); X += 7) Colours << Wave.pixel(X, Wave.height() / 2);
    QVERIFY(Colours.size() > 1);
    // The mouth preview draws something.
    const QImage Mouth = Form.Pane(epMouth)->grab().toImage();
    QSet<QRgb> MouthColours;
    // The same idea down the middle column, every fifth pixel, and here with at least three
    // colours so that a plain frame around a background is not enough.
    for (int Y = 0; Y < Mouth.height(); Y += 5) MouthColours << Mouth.pixel(Mouth.width() / 2, Y);
    QVERIFY(MouthColours.size() > 2);
}

void LipEditorQtTest::clickSelectsAndDragMovesABoundary() {
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    TScriptedEditor Form;
    QVERIFY(ShowWithLine(Form, Line));
    TPaintBox* Track = Form.Pane(epTrack);
    const int Y = Track->height() / 2;

    const int32_t Index = WidestSegment(Form);
    // The click both selects on the track and has to bring the code list into step with it, which
    // the next checks compare. The title must stay without its star, because selecting is not an
    // edit.
    QTest::mouseClick(Track, Qt::LeftButton, Qt::NoModifier, QPoint(SegmentMiddleX(Form, Index), Y));
    QCOMPARE(Form.Logic().Selected(), Index);
    const int Code = Form.Logic().Document().Segments()[size_t(Index)].Code;
    auto* List = Form.findChild<QComboBox*>(QStringLiteral("cmbCode"));
    QCOMPARE(List->currentData(Qt::UserRole).toInt(), Code);
    QVERIFY(!Form.windowTitle().contains(QLatin1Char('*')));

    // Drag the widest segment's start boundary 30 pixels to the right.
    const int32_t Boundary = Index > 0 ? Index : 1;
    const TLipSegmentArray Before = Form.Logic().Document().Segments();
    const TEditorViewport& View = Form.Logic().Viewport();
    const int From = View.PositionToX(Before[size_t(Boundary)].Start);
    // Confirms that the pixel counts as a hit on the boundary. If it did not, the press below
    // would select a segment and the later failure would be harder to read.
    QVERIFY(Form.Logic().OverBoundary(From));
    QTest::mousePress(Track, Qt::LeftButton, Qt::NoModifier, QPoint(From, Y));
    // In a move event Qt names no button as the cause but lists those held down. The left button
    // therefore appears in the second button argument only, which is what tells a drag from a
    // plain hover.
    QMouseEvent Move(QEvent::MouseMove, QPointF(From + 30, Y), Track->mapToGlobal(QPointF(From + 30, Y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Track, &Move);
    QCOMPARE(Track->cursor().shape(), Qt::SizeHorCursor);
    // Released at the spot the move went to, so the final position comes from one and the same X.
    QTest::mouseRelease(Track, Qt::LeftButton, Qt::NoModifier, QPoint(From + 30, Y));
    const TLipSegmentArray& After = Form.Logic().Document().Segments();
    // Read through a reference to the live document, so Moved is kept as a value of its own for
    // the comparison after undo and redo.
    const TLipPosition Moved = After[size_t(Boundary)].Start;
    QVERIFY(Moved > Before[size_t(Boundary)].Start);
    QCOMPARE(Moved % LipSnapStep, 0);  // snapped to 10 ms
    // The moved start must stay before the end of its segment; a segment may not shrink to nothing
    // or turn round.
    QVERIFY(Moved < Form.Logic().Document().SegmentEnd(Boundary));
    QCOMPARE(Form.windowTitle(), Title(Line.Lip, true));

    // One undo step for the whole drag.
    Key(Track, Qt::Key_Z, Qt::ControlModifier);
    // The whole array is compared, not just the one boundary, so the single Ctrl+Z has to take
    // back the positions in between as well. The star goes too, because the document is again what
    // was loaded.
    QCOMPARE(Form.Logic().Document().Segments(), Before);
    QCOMPARE(Form.windowTitle(), Title(Line.Lip, false));
    Key(Track, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Form.Logic().Document().Segments()[size_t(Boundary)].Start, Moved);
}

void LipEditorQtTest::keysAndTheCodeListEditWithUndo() {
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    TScriptedEditor Form;
    QVERIFY(ShowWithLine(Form, Line));
    TPaintBox* Track = Form.Pane(epTrack);
    const int32_t Index = WidestSegment(Form);
    QTest::mouseClick(Track, Qt::LeftButton, Qt::NoModifier, QPoint(SegmentMiddleX(Form, Index), 10));
    QCOMPARE(Form.Logic().Selected(), Index);
    const uint8_t Old = Form.Logic().Document().Segments()[size_t(Index)].Code;

    // A code's key sets it.
    uint8_t KeyCode = 0;
    // Finds the first code from 1 to 41 that has a key and differs from the current one. Setting
    // the code the segment already has would change nothing, and the checks on the title and on
    // undo would then prove nothing.
    char KeyChar = 0;
    for (uint8_t C = 1; C <= 41 && !KeyChar; ++C)
        if (ShortcutKeyOfCode(C) != 0 && C != Old) {
            KeyCode = C;
            KeyChar = ShortcutKeyOfCode(C);
        }
    QVERIFY(KeyChar != 0);
    QTest::keyClick(Track, Qt::Key(KeyChar));  // Qt names letters and digits by their upper-case ASCII
    QCOMPARE(Form.Logic().Document().Segments()[size_t(Index)].Code, KeyCode);
    QVERIFY(Form.windowTitle().contains(QLatin1Char('*')));

    // The list grouped by head frame sets any code.
    auto* List = Form.findChild<QComboBox*>(QStringLiteral("cmbCode"));
    // Differs from the code just set, so the choice in the list is a real edit with its own undo
    // step.
    const uint8_t ListCode = KeyCode == 41 ? 40 : 41;
    const int Row = List->findData(ListCode, Qt::UserRole);
    // findData gives -1 for a missing code, and row 0 is a frame title, so a valid row is above 0.
    QVERIFY(Row > 0);
    List->setCurrentIndex(Row);
    // Qt sends activated only when a user picks an entry, not when setCurrentIndex is called, so
    // the test sends it itself.
    emit List->activated(Row);
    QCOMPARE(Form.Logic().Document().Segments()[size_t(Index)].Code, ListCode);

    // Undo twice back to the file, redo once; the menu entries follow.
    Key(Track, Qt::Key_Z, Qt::ControlModifier);
    // The codes went from Old to KeyCode to ListCode, so the two undo steps lead back through
    // KeyCode to Old.
    QCOMPARE(Form.Logic().Document().Segments()[size_t(Index)].Code, KeyCode);
    Key(Track, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Form.Logic().Document().Segments()[size_t(Index)].Code, Old);
    // Nothing is left to undo: the click that selected the segment made no step in the history.
    QVERIFY(!Form.Action(eaUndo)->isEnabled());
    QVERIFY(Form.Action(eaRedo)->isEnabled());
    QCOMPARE(Form.windowTitle(), Title(Line.Lip, false));
    Form.Action(eaRedo)->trigger();
    QCOMPARE(Form.Logic().Document().Segments()[size_t(Index)].Code, KeyCode);

    // Delete gives the time to a neighbour; split at the cursor and insert rest add segments.
    const int32_t Count = Form.Logic().Document().SegmentCount();
    // The segment count goes down by one here and back up to Count with the split below.
    Key(Track, Qt::Key_Delete);
    QCOMPARE(Form.Logic().Document().SegmentCount(), Count - 1);
    // The click lands in the middle of a wide segment, well away from its boundaries, so the split
    // that follows leaves a piece on both sides of the cursor.
    QTest::mouseClick(Track, Qt::LeftButton, Qt::NoModifier, QPoint(SegmentMiddleX(Form, WidestSegment(Form)), 10));
    Key(Track, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(Form.Logic().Document().SegmentCount(), Count);
    // Takes back first the split and then the deletion, so the count goes from Count to Count - 1
    // and to Count again. As the number is the same before and after, the code of the segment is
    // compared as well.
    Form.Action(eaUndo)->trigger();
    Form.Action(eaUndo)->trigger();
    QCOMPARE(Form.Logic().Document().SegmentCount(), Count);
    QCOMPARE(Form.Logic().Document().Segments()[size_t(Index)].Code, KeyCode);
    // Typing in the dialog text is text, not commands.
    auto* Text = Form.findChild<QLineEdit*>(QStringLiteral("edtDialogText"));
    Text->setFocus();
    // Space is also the key for Play, and letters can be keys of codes. Typed into the line they
    // must end up as text, which is why the segment's code is compared again below.
    QTest::keyClicks(Text, QStringLiteral("oh "));
    QCOMPARE(Text->text(), QStringLiteral("oh "));
    QCOMPARE(Form.DialogText(), std::string("oh "));
    QCOMPARE(Form.Logic().Document().Segments()[size_t(Index)].Code, KeyCode);
    QVERIFY(Form.Errors.empty());
}

void LipEditorQtTest::zoomAndScroll() {
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    TScriptedEditor Form;
    QVERIFY(ShowWithLine(Form, Line));
    TPaintBox* Track = Form.Pane(epTrack);
    Track->setFocus();
    // A reference to the live viewport, so each check below reads the state after the latest key,
    // wheel turn or scroll.
    const TEditorViewport& View = Form.Logic().Viewport();
    const double Fit = View.PixelsPerSecond();
    QCOMPARE(Fit, View.FitPixelsPerSecond());
    auto* Bar = Form.findChild<QScrollBar*>(QStringLiteral("sbEditorScroll"));
    // The fitted view shows the whole duration, so there is nothing to scroll.
    QCOMPARE(Bar->maximum(), 0);

    Key(Track, Qt::Key_Plus);
    // QCOMPARE allows for rounding in doubles, so zooming in and out again counts as returning to
    // the same scale.
    QCOMPARE(View.PixelsPerSecond(), Fit * ZoomStepFactor);
    Key(Track, Qt::Key_Minus);
    QCOMPARE(View.PixelsPerSecond(), Fit);
    // Ctrl+wheel zooms, the scroll bar then covers the whole axis.
    const QPoint Middle(Track->width() / 2, 10);
    // The angle is given in eighths of a degree: 120 is 15 degrees, one notch of a usual wheel,
    // and a positive value turns away from the user. Two such events make two zoom steps, hence
    // the factor squared below.
    QWheelEvent Wheel(Middle, Track->mapToGlobal(Middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Track, &Wheel);
    QWheelEvent Again(Middle, Track->mapToGlobal(Middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Track, &Again);
    QCOMPARE(View.PixelsPerSecond(), Fit * ZoomStepFactor * ZoomStepFactor);
    QCOMPARE(Bar->maximum(), View.ScrollMaximum());
    QVERIFY(Bar->maximum() > 0);
    // A page is the visible width in pixels, which makes the slider's size show the share of the
    // axis in view.
    QCOMPARE(Bar->pageStep(), Track->width());

    // Moving the bar has to move the viewport as well. At the far end the right edge of the view
    // is the end of the recording exactly, with no empty space after it.
    Bar->setValue(Bar->maximum());
    QCOMPARE(View.ScrollPixels(), Bar->maximum());
    QVERIFY(View.ScrollSeconds() > 0);
    QCOMPARE(View.VisibleEnd(), View.Duration());
    // Fit undoes both the zoom and the scroll, so the bar has no range again.
    Form.Action(eaFit)->trigger();
    QCOMPARE(View.PixelsPerSecond(), Fit);
    QCOMPARE(View.ScrollSeconds(), 0.0);
    QCOMPARE(Bar->maximum(), 0);
}

void LipEditorQtTest::generatesFromTheDialogText() {
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    TScriptedEditor Form;
    QVERIFY(ShowWithLine(Form, Line));
    // Kept as a copy, as Generate replaces the track in the document; it is the state one undo
    // must lead back to.
    const TLipTrack Loaded = Form.Logic().Document().Track();
    auto* Text = Form.findChild<QLineEdit*>(QStringLiteral("edtDialogText"));
    QTest::keyClicks(Text, QStringLiteral("Chosen The shadow of darkness arrived before you"));
    auto* Generate = Form.findChild<QPushButton*>(QStringLiteral("btnEditorGenerate"));
    QVERIFY(Generate->isEnabled());
    QTest::mouseClick(Generate, Qt::LeftButton);
    QVERIFY(Form.Errors.empty());
    QVERIFY(Form.Status().startsWith(QStringLiteral("Generated ")));
    // The language choice was left as it was, so the status names the language that was read from
    // the text.
    QVERIFY(Form.Status().endsWith(QStringLiteral(" and the dialog text (read as English).")));
    QVERIFY(Form.Messages.empty());
    const TLipTrack Generated = Form.Logic().Document().Track();
    QVERIFY(Generated != Loaded);
    QCOMPARE(Generated.End, Loaded.End);  // the recording's end
    QVERIFY(Form.windowTitle().contains(QLatin1Char('*')));
    // One step back to the file.
    Form.Action(eaUndo)->trigger();
    // Generate may change many segments, yet it is one entry in the history: a single undo
    // restores the loaded track and a single redo brings back the generated one.
    QCOMPARE(Form.Logic().Document().Track(), Loaded);
    Form.Action(eaRedo)->trigger();
    QCOMPARE(Form.Logic().Document().Track(), Generated);
}

void LipEditorQtTest::savesTheEditsAndKeepsUntouchedBytes() {
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    // Read before the window opens the file, so the comparison is with the bytes as they were on
    // disk.
    const std::string Original = ReadFile(Line.Lip);
    TScriptedEditor Form;
    QVERIFY(ShowWithLine(Form, Line));

    // Saved elsewhere under the same name without an edit: the same bytes (another
    // name would name another ACM).
    std::filesystem::create_directories(Folder.Path("copy"));
    // Same file name in another folder, so the ACM name that goes with the file name does not
    // change.
    const std::string Copy =
        (std::filesystem::path(Folder.Path("copy")) / std::filesystem::path(Line.Lip).filename()).string();
    Form.Answers.push_back(Copy);
    Form.Action(eaSaveAs)->trigger();
    // Compared byte for byte: a save without edits must not rewrite, reorder or drop anything, not
    // even parts the editor does not show.
    QCOMPARE(ReadFile(Copy), Original);
    QVERIFY(Form.GameProblems.empty());

    // Edit, then Ctrl+S: written, the title loses its mark, and the file reads back as edited.
    TPaintBox* Track = Form.Pane(epTrack);
    const int32_t Index = WidestSegment(Form);
    QTest::mouseClick(Track, Qt::LeftButton, Qt::NoModifier, QPoint(SegmentMiddleX(Form, Index), 10));
    // 41, or 40 if the segment already has 41, so that the code really changes.
    const uint8_t NewCode = Form.Logic().Document().Segments()[size_t(Index)].Code == 41 ? 40 : 41;
    Form.Logic().SetSelectedSegmentCode(NewCode);
    Key(Track, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(Form.Errors.empty());
    QVERIFY(Form.GameProblems.empty());
    // After the Save As above, the path is asked of the document rather than taken to be Line.Lip,
    // as Ctrl+S writes to the document's own file.
    const std::string Saved = Form.Logic().Document().FileName();
    QCOMPARE(Form.windowTitle(), Title(Saved, false));
    QVERIFY(ReadFile(Saved) != Original);

    TFalloutLipFileV2 Lip;
    // Read back with the format class itself, which shows the file's structure apart from the
    // editor: big-endian and without complaints from the game check.
    QVERIFY(Lip.LoadFromFile(Saved));
    QVERIFY(Lip.GameCheck().empty());
    QCOMPARE(Lip.ByteOrder(), boBigEndian);
    QVERIFY(Lip.MarkerCount() >= 6);
    TLipDocument Back;
    Back.LoadFromFile(Saved);
    // A fresh document loaded from disk has to match the one in the window, so nothing of the edit
    // may be lost in writing.
    QCOMPARE(Back.Track(), Form.Logic().Document().Track());
    QCOMPARE(Back.Segments()[size_t(Index)].Code, NewCode);
}

void LipEditorQtTest::gameCheckProblemsAreAskedAbout() {
    TTempFolder Folder;
    // A big-endian file the game would stumble over: a code above 41 and no ACM name.
    const std::string Bad =
        Folder.Write("bad.lip", test::GameLipV2Bytes({0, 50, 8, 0, 1}, {0, 4410, 8820, 13230, 17640, 22050}, ""));
    const std::string Target = Folder.Path("target.lip");
    TScriptedEditor Form;
    Form.show();
    // The file opens without an error in spite of its problems; they are raised when it is saved.
    QVERIFY(Form.Logic().OpenFiles("", Bad));
    QVERIFY(Form.Errors.empty());

    // Cancel: nothing written.
    Form.Answers.push_back(Target);
    // Set again before each save, since the flag keeps its value between questions. The target
    // path has to be queued again too.
    Form.SaveAnyway = false;
    Form.Action(eaSaveAs)->trigger();
    QCOMPARE(Form.GameProblems.size(), size_t(1));
    QVERIFY(QString::fromStdString(Form.GameProblems[0]).startsWith(QStringLiteral("The game may not play")));
    QVERIFY(!std::filesystem::exists(Target));
    // Save anyway: written.
    Form.Answers.push_back(Target);
    Form.SaveAnyway = true;
    Form.Action(eaSaveAs)->trigger();
    // The list keeps growing, so 2 means that the second save asked once more instead of
    // remembering the first answer.
    QCOMPARE(Form.GameProblems.size(), size_t(2));
    QVERIFY(std::filesystem::exists(Target));
}

void LipEditorQtTest::unsavedEditsAreAskedAboutOnClose_data() {
    // The names and types have to match the QFETCH lines of the test. The answer travels as an
    // int, because an enum would need registering with Qt's meta-type system first.
    QTest::addColumn<int>("Answer");
    QTest::addColumn<bool>("StaysOpen");
    QTest::addColumn<bool>("FileChanged");
    QTest::newRow("cancel") << int(uaCancel) << true << false;
    QTest::newRow("discard") << int(uaDiscard) << false << false;
    // Save is the one row in which the file on disk changes; cancel is the one in which the window
    // stays open.
    QTest::newRow("save") << int(uaSave) << false << true;
}

void LipEditorQtTest::unsavedEditsAreAskedAboutOnClose() {
    QFETCH(int, Answer);
    QFETCH(bool, StaysOpen);
    QFETCH(bool, FileChanged);
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    const std::string Original = ReadFile(Line.Lip);
    TScriptedEditor Form;
    QVERIFY(ShowWithLine(Form, Line));

    // Closing without edits asks nothing.
    Form.close();
    // Closing hides the window but leaves the object on the stack alive, so it can be shown again
    // for the second half.
    QVERIFY(!Form.isVisible());
    QVERIFY(Form.Questions.empty());
    Form.show();

    TPaintBox* Track = Form.Pane(epTrack);
    QTest::mouseClick(Track, Qt::LeftButton, Qt::NoModifier, QPoint(SegmentMiddleX(Form, WidestSegment(Form)), 10));
    Key(Track, Qt::Key_Delete);
    QVERIFY(Form.Logic().Modified());
    // Queued before the trigger, because the question comes up and is answered while trigger() is
    // still running.
    Form.Unsaved.push_back(static_cast<TUnsavedAnswer>(Answer));
    Form.Find("actClose")->trigger();
    QCOMPARE(Form.Questions.size(), size_t(1));
    QCOMPARE(Form.isVisible(), StaysOpen);
    // Compares whether the bytes differ with what the row expects, so the same line covers a file
    // left alone and a file saved.
    QCOMPARE(ReadFile(Line.Lip) != Original, FileChanged);
}

void LipEditorQtTest::openingAnotherFileAsksFirst() {
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    // Five codes up to position 22050, half a second, so the file is shorter than the two seconds
    // of the built recording that stays open.
    const std::string Other =
        Folder.Write("other.lip", test::GameLipV2Bytes({0, 8, 0, 8, 0}, {0, 4410, 8820, 13230, 17640, 22050}, "OTHER"));
    TScriptedEditor Form;
    QVERIFY(ShowWithLine(Form, Line));
    TPaintBox* Track = Form.Pane(epTrack);
    QTest::mouseClick(Track, Qt::LeftButton, Qt::NoModifier, QPoint(SegmentMiddleX(Form, WidestSegment(Form)), 10));
    Key(Track, Qt::Key_Delete);
    // The state that has to survive when the question is answered with Cancel.
    const TLipTrack Edited = Form.Logic().Document().Track();

    // Cancel: the edits stay.
    Form.Unsaved.push_back(uaCancel);
    // The drop itself is accepted; the question comes while it is handled, and the refusal has to
    // leave the document alone.
    DropFiles(&Form, {Other});
    QCOMPARE(Form.Questions.size(), size_t(1));
    QCOMPARE(Form.Logic().Document().Track(), Edited);
    // From the File menu with Discard: the other file is open.
    Form.Unsaved.push_back(uaDiscard);
    Form.Answers.push_back(Other);
    Form.Find("actOpenLip")->trigger();
    QCOMPARE(Form.Questions.size(), size_t(2));
    // The file is opened after Discard although the edits were never saved.
    QCOMPARE(Form.Logic().Document().FileName(), Other);
    // Its end was moved to the recording's: that counts as an edit until saved.
    QCOMPARE(Form.windowTitle().contains(QLatin1Char('*')), Form.Logic().Modified());
}

void LipEditorQtTest::playsWithAMovingPlayhead() {
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    TScriptedEditor Form;
    QVERIFY(ShowWithLine(Form, Line));
    TPaintBox* Track = Form.Pane(epTrack);
    Track->setFocus();

    // A click on the ruler sets the cursor; Space plays from there.
    TPaintBox* Ruler = Form.Pane(epRuler);
    // A quarter of the way across the fitted view, which leaves enough of the recording after the
    // cursor for the playhead to be watched.
    QTest::mouseClick(Ruler, Qt::LeftButton, Qt::NoModifier, QPoint(Ruler->width() / 4, 5));
    const double Cursor = Form.Logic().Playback().Cursor();
    QVERIFY(Cursor > 0);
    Key(Track, Qt::Key_Space);
    QVERIFY(Form.Logic().Playback().Playing());
    // Kept now, as the status line may have changed by the time it is compared.
    const QString First = Form.Status();
    // For machines known to have an audio device: the variable turns a missing device into a
    // failure, where the test would otherwise go on along the silent path unnoticed.
    if (qEnvironmentVariableIsSet("QUORVANE_EXPECT_AUDIO_OUTPUT")) {
        QVERIFY(TAudioPlayback::HasOutputDevice());
        QVERIFY(First.startsWith(QStringLiteral("Playing ")));
    }
    if (!TAudioPlayback::HasOutputDevice()) QCOMPARE(First, QString::fromUtf8(editortexts::NoAudioOutput));
    // The playhead moves on its own, ticked by the window's timer, and the track repaints with it.
    const QImage Before = Track->grab().toImage();
    // Waiting this way keeps the event loop running, and the window's timer needs that to move the
    // playhead; a plain sleep would leave it standing.
    QTRY_VERIFY_WITH_TIMEOUT(Form.Logic().Playback().Playhead() > Cursor + 0.2, 3000);
    QVERIFY(Track->grab().toImage() != Before);
    Key(Track, Qt::Key_Space);
    QVERIFY(!Form.Logic().Playback().Playing());
    const double Paused = Form.Logic().Playback().Cursor();
    // Pausing puts the cursor where the playhead stopped, so the next Space goes on from there
    // instead of starting over.
    QVERIFY(Paused > Cursor + 0.2);

    // The second play does not say it again.
    Key(Track, Qt::Key_Space);
    QVERIFY(Form.Logic().Playback().Playing());
    if (!TAudioPlayback::HasOutputDevice()) QVERIFY(Form.Status() != QString::fromUtf8(editortexts::NoAudioOutput));
    // Played to the end it stops by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!Form.Logic().Playback().Playing(), 8000);
    QVERIFY(Form.Errors.empty());
}

// The words track after Generate: a word's edge dragged with the mouse, a word
// clicked and played with Enter, looped with Ctrl+L, Shift+arrows over the
// boundaries, Half Speed and Re-align from the menus.
void LipEditorQtTest::wordsTrackWithMouseAndKeys() {
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    TScriptedEditor Form;
    QVERIFY(ShowWithLine(Form, Line));
    QTest::keyClicks(Form.findChild<QLineEdit*>(QStringLiteral("edtDialogText")),
                     QStringLiteral("Chosen The shadow of darkness arrived before you"));
    Form.Action(eaGenerate)->trigger();
    const TEditorWords Generated = Form.Logic().Words();
    // One entry for each of the eight words typed, whether or not it found a place in the
    // recording. Placed tells the two cases apart and is checked for the words used below.
    QCOMPARE(Generated.size(), size_t(8));
    QVERIFY(Generated[0].Placed && Generated[1].Placed);
    TPaintBox* Words = Form.Pane(epWords);
    TPaintBox* Track = Form.Pane(epTrack);
    const TEditorViewport& View = Form.Logic().Viewport();
    const int Y = Words->height() / 2;
    // The blocks are drawn: the first word's middle is not the empty track's colour.
    const int Middle = (View.PositionToX(Generated[0].Start) + View.PositionToX(Generated[0].End)) / 2;
    QTest::qWait(20);
    // The colour is that of the track where no word lies. The pixel is taken halfway between the
    // first word's start and end.
    QVERIFY(Words->grab().toImage().pixelColor(Middle, Y) != QColor(44, 40, 37));

    // The first word's end dragged 20 pixels to the right: the resize cursor while it moves, one undo step.
    const int From = View.PositionToX(Generated[0].End);
    // The press must start on a word's edge to move it; elsewhere in a block it selects the word.
    QVERIFY(Form.Logic().OverWordEdge(From));
    QTest::mousePress(Words, Qt::LeftButton, Qt::NoModifier, QPoint(From, Y));
    QMouseEvent Move(QEvent::MouseMove, QPointF(From + 20, Y), Words->mapToGlobal(QPointF(From + 20, Y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Words, &Move);
    QCOMPARE(Words->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseRelease(Words, Qt::LeftButton, Qt::NoModifier, QPoint(From + 20, Y));
    QVERIFY(Form.Logic().Words()[0].End > Generated[0].End);
    // The name of the newest step shows that the whole drag was recorded once, under the words'
    // own kind of edit.
    QCOMPARE(Form.Logic().History().UndoName(), std::string("Move word"));
    QVERIFY(Form.Status().startsWith(QStringLiteral("Moved \"Chosen\" to ")));
    Key(Track, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Form.Logic().Words(), Generated);

    // Shift+Right steps the cursor over the boundaries.
    Track->setFocus();
    // Home puts the cursor at the start, so the boundaries met are those of segments 1 and 2 in
    // turn, and Shift+Left goes back to that of segment 1.
    Key(Track, Qt::Key_Home);
    Key(Track, Qt::Key_Right, Qt::ShiftModifier);
    const TLipSegmentArray& Segments = Form.Logic().Document().Segments();
    // The cursor is kept in seconds and boundaries in positions of 44100 a second. Converting to
    // positions gives whole numbers that can be compared exactly.
    QCOMPARE(SecondsToPosition(Form.Logic().Playback().Cursor()), Segments[1].Start);
    Key(Track, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(SecondsToPosition(Form.Logic().Playback().Cursor()), Segments[2].Start);
    Key(Track, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(SecondsToPosition(Form.Logic().Playback().Cursor()), Segments[1].Start);

    // A click selects the second word; Enter plays it, to its end.
    const int Second = (View.PositionToX(Generated[1].Start) + View.PositionToX(Generated[1].End)) / 2;
    QTest::mouseClick(Words, Qt::LeftButton, Qt::NoModifier, QPoint(Second, Y));
    QCOMPARE(Form.Logic().FirstSelectedWord(), 1);
    QVERIFY(Form.Action(eaRealign)->isEnabled());
    Track->setFocus();
    Key(Track, Qt::Key_Return);
    QVERIFY(Form.Logic().Playback().Playing());
    // The range played is the word's own, converted to seconds, not from the cursor to the end of
    // the recording.
    QCOMPARE(Form.Logic().Playback().Range().Start, PositionToSeconds(Generated[1].Start));
    QCOMPARE(Form.Logic().Playback().Range().End, PositionToSeconds(Generated[1].End));
    QTRY_VERIFY_WITH_TIMEOUT(!Form.Logic().Playback().Playing(), 3000);
    // Ctrl+L loops it: still playing after two of its lengths; Ctrl+L again stops.
    Key(Track, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(Form.Logic().Playback().Looping());
    // Without an audio device the notice about that may stand in the status line instead.
    QVERIFY(Form.Status().startsWith(QStringLiteral("Looping ")) ||
            Form.Status() == QString::fromUtf8(editortexts::NoAudioOutput));
    // Twice the word's length in milliseconds and 100 more: a word of 0.3 seconds gives 2000 * 0.3
    // + 100 = 700. A play that did not loop would be over by then.
    QTest::qWait(static_cast<int>(2000 * PositionToSeconds(Generated[1].End - Generated[1].Start)) + 100);
    QVERIFY(Form.Logic().Playback().Playing());
    Key(Track, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(!Form.Logic().Playback().Playing());
    QCOMPARE(Form.Logic().History().UndoName(), std::string("Generate"));  // Ctrl+L set no code

    // Half Speed: a checked toggle in the View menu; the next play runs at half speed.
    QAction* Half = Form.Action(eaHalfSpeed);
    QVERIFY(Half->isCheckable() && !Half->isChecked());
    // Triggered twice, so that the speed is 1.0 again for whatever follows.
    Half->trigger();
    QVERIFY(Half->isChecked());
    QCOMPARE(Form.Logic().Playback().Speed(), 0.5);
    Half->trigger();
    QVERIFY(!Half->isChecked());
    QCOMPARE(Form.Logic().Playback().Speed(), 1.0);

    // Re-align the selected word from the Edit menu: one undo step.
    Form.Action(eaRealign)->trigger();
    QVERIFY(Form.Errors.empty());
    QCOMPARE(Form.Logic().History().UndoName(), std::string("Re-align words"));
    QVERIFY(Form.Status().startsWith(QStringLiteral("Re-aligned 1 word(s) in ")));
}

// A drag on the waveform marks a time range, drawn as a band over the panes;
// Shift+click on the ruler moves its nearer edge; Enter plays it; Re-align
// places the words it holds again; Escape clears it.
void LipEditorQtTest::aDragOnTheWaveformMarksATimeRange() {
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    TScriptedEditor Form;
    QVERIFY(ShowWithLine(Form, Line));
    QTest::keyClicks(Form.findChild<QLineEdit*>(QStringLiteral("edtDialogText")),
                     QStringLiteral("Chosen The shadow of darkness arrived before you"));
    Form.Action(eaGenerate)->trigger();
    const TEditorWords Generated = Form.Logic().Words();
    // The range below runs over words 1 and 2 and is then stretched to word 3, so these three need
    // a place in the recording.
    QVERIFY(Generated.size() > 3 && Generated[1].Placed && Generated[2].Placed && Generated[3].Placed);
    // A hand edit inside the range-to-be, for the re-alignment to replace.
    const TLipDocument& Doc = Form.Logic().Document();
    // Picks the segment under the middle of word 2 and gives it code 6. The re-alignment has to
    // replace this, which is how the test can tell that it did something.
    Form.Logic().SelectSegment(Doc.SegmentAt((Generated[2].Start + Generated[2].End) / 2));
    Form.Logic().SetSelectedSegmentCode(6);
    // A copy taken after the hand edit. Undoing the re-alignment must return to this state, not to
    // the generated one.
    const TLipTrack Edited = Doc.Track();
    const TEditorViewport& View = Form.Logic().Viewport();
    TPaintBox* Waveform = Form.Pane(epWaveform);
    TPaintBox* Track = Form.Pane(epTrack);
    const int Y = Waveform->height() / 2;
    const int From = View.PositionToX(Generated[1].Start);
    const int To = View.PositionToX(Generated[2].End);
    // Wide enough for the drag not to pass for a click, and for the sample points near both edges
    // and in the middle to lie apart.
    QVERIFY(To - From > 20);
    // Clears what is marked, so that Before shows the track without a band.
    Key(Track, Qt::Key_Escape);
    QTest::qWait(20);
    const QImage Before = Track->grab().toImage();

    QTest::mousePress(Waveform, Qt::LeftButton, Qt::NoModifier, QPoint(From, Y));
    QMouseEvent Move(QEvent::MouseMove, QPointF(To, Y), Waveform->mapToGlobal(QPointF(To, Y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Waveform, &Move);
    QTest::mouseRelease(Waveform, Qt::LeftButton, Qt::NoModifier, QPoint(To, Y));
    const auto Range = Form.Logic().MarkedRange();
    QVERIFY(Range);
    // The expected value is worked out from the pixel and not from the word's start: turning the
    // start into a whole pixel and back can shift it a little, and the result is then snapped to
    // the 10 ms grid.
    QCOMPARE(SecondsToPosition(Range->Start), SnapPosition(View.XToPosition(From)));
    QCOMPARE(SecondsToPosition(Range->End), SnapPosition(View.XToPosition(To)));
    QVERIFY(Form.Status().startsWith(QStringLiteral("Range ")));
    // The status names the words the range holds, here the second and third.
    QVERIFY(Form.Status().endsWith(QString::fromStdString(": " + Generated[1].Text() + " " + Generated[2].Text())));

    // The band tints the track inside the range and leaves it as it was outside.
    QTest::qWait(20);
    const QImage After = Track->grab().toImage();
    // A row close to the lower edge, used for both images so that like is compared with like.
    const int Low = Track->height() - 3;
    // Two pixels inside each edge and, in the next loop, four pixels outside. The edges themselves
    // are left out, since rounding could put those pixels on either side.
    for (const int X : {View.TimeToX(Range->Start) + 2, (From + To) / 2, View.TimeToX(Range->End) - 2})
        QVERIFY(After.pixelColor(X, Low) != Before.pixelColor(X, Low));
    for (const int X : {View.TimeToX(Range->Start) - 4, View.TimeToX(Range->End) + 4})
        QCOMPARE(After.pixelColor(X, Low), Before.pixelColor(X, Low));
    TPaintBox* Ruler = Form.Pane(epRuler);

    // Shift+click on the ruler past the end: the end follows, the start stays.
    const int Further = View.PositionToX(Generated[3].End);
    // The click lies beyond the end, so the end is the nearer edge and moves, while the start must
    // stay exactly as it was.
    QTest::mouseClick(Ruler, Qt::LeftButton, Qt::ShiftModifier, QPoint(Further, 5));
    QCOMPARE(Form.Logic().MarkedRange()->Start, Range->Start);
    QCOMPARE(SecondsToPosition(Form.Logic().MarkedRange()->End), SnapPosition(View.XToPosition(Further)));
    // Puts the end back where it was. The range then holds two words again, which the play and
    // re-align checks below count on.
    QTest::mouseClick(Ruler, Qt::LeftButton, Qt::ShiftModifier, QPoint(To, 5));
    QCOMPARE(Form.Logic().MarkedRange()->End, Range->End);

    // Enter plays it, to its end.
    Track->setFocus();
    Key(Track, Qt::Key_Return);
    QVERIFY(Form.Logic().Playback().Playing());
    QCOMPARE(Form.Logic().Playback().Range().Start, Range->Start);
    QCOMPARE(Form.Logic().Playback().Range().End, Range->End);
    QTRY_VERIFY_WITH_TIMEOUT(!Form.Logic().Playback().Playing(), 5000);

    // Re-align from the Edit menu: the two words, one undo step.
    QVERIFY(Form.Action(eaRealign)->isEnabled());
    Form.Action(eaRealign)->trigger();
    QVERIFY(Form.Errors.empty());
    QVERIFY(Form.Status().startsWith(QStringLiteral("Re-aligned 2 word(s) in ")));
    QCOMPARE(Form.Logic().History().UndoName(), std::string("Re-align words"));
    // The hand edit in word 2 is gone, so the track differs from Edited; the undo that follows
    // must bring it back.
    QVERIFY(Doc.Track() != Edited);
    Key(Track, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Doc.Track(), Edited);
    QCOMPARE(Form.Logic().Words(), Generated);

    // Escape clears it, and a click on the waveform does too.
    Key(Track, Qt::Key_Escape);
    QVERIFY(!Form.Logic().MarkedRange());
    QVERIFY(!Form.Action(eaRealign)->isEnabled());
    // With nothing marked, Shift+click makes a range of its own, which gives the plain click after
    // it something to clear.
    QTest::mouseClick(Waveform, Qt::LeftButton, Qt::ShiftModifier, QPoint(To, Y));
    QVERIFY(Form.Logic().MarkedRange());
    QTest::mouseClick(Waveform, Qt::LeftButton, Qt::NoModifier, QPoint(From, Y));
    QVERIFY(!Form.Logic().MarkedRange());
}

void LipEditorQtTest::mainWindowOpensTheEditor() {
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    TMainWithScriptedEditor Main;
    Main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main));
    Main.Logic().LoadWavFile(Line.Wav);
    Main.Logic().LoadLipFile(Line.Lip);
    // The editor is not made until it is first asked for, so there is none yet even with files
    // loaded.
    QVERIFY(!Main.LipEditor());

    // Tools > Lip Editor... with Ctrl+E.
    QAction* Open = Main.findChild<QAction*>(QStringLiteral("actLipEditor"));
    QVERIFY(Open);
    QCOMPARE(Open->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    bool InTools = false;
    for (QAction* Entry : Main.menuBar()->actions())
        if (Entry->text() == QStringLiteral("&Tools")) InTools = Entry->menu()->actions().contains(Open);
    QVERIFY(InTools);
    Open->trigger();
    // Works because CreateLipEditor() of the scripted main window made this object; a null result
    // would mean that it was made some other way.
    auto* Editor = dynamic_cast<TScriptedEditor*>(Main.LipEditor());
    QVERIFY(Editor);
    QVERIFY(Editor->isVisible());
    // A window of its own rather than a pane inside the main one, although the main window was
    // passed to its constructor.
    QVERIFY(Editor->isWindow());
    QCOMPARE(Editor->Logic().RecordingFileName(), Line.Wav);
    QCOMPARE(Editor->Logic().Document().FileName(), Line.Lip);
    auto* EditorText = Editor->findChild<QLineEdit*>(QStringLiteral("edtDialogText"));
    auto* EditorLanguage = Editor->findChild<QComboBox*>(QStringLiteral("cmbEditorLanguage"));
    QCOMPARE(EditorLanguage->currentText(), QStringLiteral("Auto"));

    // An edit there does not touch the main window's file; closing the main window asks about it.
    QVERIFY(QTest::qWaitForWindowExposed(Editor));
    TPaintBox* Track = Editor->Pane(epTrack);
    QTest::mouseClick(Track, Qt::LeftButton, Qt::NoModifier,
                      QPoint(SegmentMiddleX(*Editor, WidestSegment(*Editor)), 10));
    Key(Track, Qt::Key_Delete);
    // Opening again from the main window with the same files keeps the edits.
    Open->trigger();
    QVERIFY(Editor->Logic().Modified());
    QVERIFY(Editor->Questions.empty());
    Editor->Unsaved.push_back(uaCancel);
    // The main window passes its own closing by the editor first. The queued Cancel makes close()
    // return false, and both windows stay.
    QVERIFY(!Main.close());
    QVERIFY(Main.isVisible());
    QCOMPARE(Editor->Questions.size(), size_t(1));
    // Discarded, the editor goes with its edits.
    const QPointer<TfrmLipEditor> Closed(Editor);
    Editor->Unsaved.push_back(uaDiscard);
    QVERIFY(Editor->close());
    // The object may be destroyed a little after close() returns, so the test waits with the event
    // loop running. The main window has to forget the pointer as well, or the next opening would
    // use a dead editor.
    QTRY_VERIFY(!Closed);
    QVERIFY(!Main.LipEditor());

    // The main window's Dialog Text and Language go with the files.
    Main.findChild<QPlainTextEdit*>(QStringLiteral("memDialogText"))
        ->setPlainText(QStringLiteral("Guten Tag,\nFreund"));
    auto* MainLanguage = Main.findChild<QComboBox*>(QStringLiteral("cmbLanguage"));
    MainLanguage->setCurrentIndex(MainLanguage->findText(QStringLiteral("German")));
    // A double-click on the main window's timeline opens it again with the files.
    auto* Timeline = Main.findChild<TPaintBox*>(QStringLiteral("pbLipSync"));
    // Opening again makes a new editor, so Editor and the pointers to its child widgets have to be
    // fetched anew below.
    QTest::mouseDClick(Timeline, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    Editor = dynamic_cast<TScriptedEditor*>(Main.LipEditor());
    QVERIFY(Editor);
    QVERIFY(Editor->isVisible());
    QVERIFY(!Editor->Logic().Modified());
    QCOMPARE(Editor->Logic().Document().FileName(), Line.Lip);
    QCOMPARE(Editor->Logic().RecordingFileName(), Line.Wav);
    EditorText = Editor->findChild<QLineEdit*>(QStringLiteral("edtDialogText"));
    EditorLanguage = Editor->findChild<QComboBox*>(QStringLiteral("cmbEditorLanguage"));
    // The main window's text has several lines and the editor's has one, so the line break arrives
    // as a space.
    QCOMPARE(EditorText->text(), QStringLiteral("Guten Tag, Freund"));
    QCOMPARE(EditorLanguage->currentText(), QStringLiteral("German"));
    QVERIFY(Main.close());
}

// Answers the next message box with the button of that text; what the box showed.
struct TBoxSeen {
    QString Text;
    QStringList Buttons;
};
// Has to be called before the code that opens the box, because that code does not return until the
// box is answered. The timer goes on firing inside the box's own event loop, and that is where the
// click is made. Button must match the button's text exactly, with its ampersand; without a match
// nothing is clicked. The caller and the timer share the result, so it stays valid for whichever
// needs it longer.
std::shared_ptr<TBoxSeen> AnswerNextBox(const QString& Button) {
    auto Seen = std::make_shared<TBoxSeen>();
    auto* Poll = new QTimer;
    // Poll is also the context object, so the connection ends when the timer is deleted.
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Seen, Button] {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No box yet: leave the timer running and look again 10 ms later.
        if (!Box) return;
        // Stopped before the click so that the poll answers one box and no more. deleteLater is
        // needed because the timer is still in the middle of its own signal.
        Poll->stop();
        Poll->deleteLater();
        Seen->Text = Box->text();
        for (QAbstractButton* B : Box->buttons()) {
            Seen->Buttons << B->text();
            // The loop goes on after the click so that the remaining buttons are noted too. The
            // box still exists then, as its exec() cannot return before this handler does.
            if (B->text() == Button) B->click();
        }
    });
    Poll->start(10);
    return Seen;
}

void LipEditorQtTest::aFileChangedOnDiskIsAskedAboutWhenTheWindowIsActivated() {
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    TfrmLipEditor Form;  // the real question
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    QVERIFY(Form.Logic().OpenFiles(Line.Wav, Line.Lip));
    const int32_t Before = Form.Logic().Document().SegmentCount();
    // The main window writes another LIP over it.
    const TBytes Other =
        test::GameLipV2Bytes({0, 8, 32, 10, 0, 8, 0}, {0, 4410, 8820, 13230, 17640, 22050, 26460, 30870});
    // Written under the same name in the same folder, so it replaces the file the editor has open.
    Folder.Write(std::filesystem::path(Line.Lip).filename().string(), Other);
    auto Seen = AnswerNextBox(QStringLiteral("&Keep mine"));
    QEvent Activate(QEvent::WindowActivate);
    // Sent by hand, as the offscreen window does not lose and regain activation here. The call
    // returns only after the question was answered, so Seen is already filled on the next line.
    QApplication::sendEvent(&Form, &Activate);
    QCOMPARE(Seen->Buttons, (QStringList{QStringLiteral("&Reload"), QStringLiteral("&Keep mine")}));
    QVERIFY(Seen->Text.startsWith(QString::fromStdString(std::filesystem::path(Line.Lip).filename().string()) +
                                  QStringLiteral(" changed on disk: reload / keep mine?")));
    QCOMPARE(Form.Logic().Document().SegmentCount(), Before);
    // Keeping the edits leaves the document different from the file on disk, so it counts as
    // unsaved even though nothing was edited in the window.
    QVERIFY(Form.Logic().Modified());
    // Changed again, and reloaded this time.
    Folder.Write(std::filesystem::path(Line.Lip).filename().string(),
                 test::GameLipV2Bytes({0, 8, 32, 10, 0, 8, 0}, {0, 4410, 8820, 13230, 17640, 22050, 26460, 44100}));
    Seen = AnswerNextBox(QStringLiteral("&Reload"));
    // The last marker is now 44100 instead of 30870, which makes the file differ from the one just
    // refused, so the question comes again.
    QApplication::sendEvent(&Form, &Activate);
    // Seven codes in the file give seven segments.
    QCOMPARE(Form.Logic().Document().SegmentCount(), 7);
    QVERIFY(!Form.Logic().Modified());
}

void LipEditorQtTest::theUnsavedQuestionHasKeyboardLetters() {
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    TfrmLipEditor Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    QVERIFY(Form.Logic().OpenFiles(Line.Wav, Line.Lip));
    Form.Logic().SelectSegment(1);
    // 32, or 8 if the segment already has 32, so that there is a real edit to ask about.
    Form.Logic().SetSelectedSegmentCode(Form.Logic().Document().Segments()[1].Code == 32 ? 8 : 32);
    auto Seen = AnswerNextBox(QStringLiteral("Cancel"));
    // Asks the question without closing the window, so the same edit can be asked about a second
    // time below with another answer.
    QVERIFY(!Form.Logic().CloseQuery());
    // The order of buttons in a message box depends on the platform's style, so the texts are
    // sorted first. The ampersand sorts before letters, which puts Cancel last.
    Seen->Buttons.sort();
    QCOMPARE(Seen->Buttons,
             (QStringList{QStringLiteral("&Discard"), QStringLiteral("&Save"), QStringLiteral("Cancel")}));
    Seen = AnswerNextBox(QStringLiteral("&Discard"));
    QVERIFY(Form.Logic().CloseQuery());
}

void LipEditorQtTest::showsTheCursorTimeAndTheCodesWholeNames() {
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    TScriptedEditor Form;
    QVERIFY(ShowWithLine(Form, Line));
    // The readout in the status bar, beside the messages, follows the cursor.
    auto* Readout = Form.statusBar()->findChild<QLabel*>(QStringLiteral("lblCursorTime"));
    QVERIFY(Readout);
    QVERIFY(Readout->isVisible());
    QCOMPARE(Readout->text(), QStringLiteral("Cursor 0.000 s"));
    const TEditorViewport& View = Form.Logic().Viewport();
    QTest::mouseClick(Form.Pane(epRuler), Qt::LeftButton, Qt::NoModifier, QPoint(View.TimeToX(1.0), 10));
    // The text is formed from the actual cursor, so it fits whatever pixel the click fell on; the
    // next check makes sure that this was close to one second.
    QCOMPARE(Readout->text(), QString::fromStdString(Format("Cursor %.3f s", {Form.Logic().Playback().Cursor()})));
    QVERIFY(std::abs(Form.Logic().Playback().Cursor() - 1.0) < 0.01);
    // The time has a label of its own and must not push out or mix with the messages.
    QVERIFY(!Form.Status().contains(QStringLiteral("Cursor")));

    // The code list's entries whole in its drop-down: the head frames' names and the codes' sounds.
    auto* List = Form.findChild<QComboBox*>(QStringLiteral("cmbCode"));
    List->showPopup();
    QAbstractItemView* Popup = List->view();
    // The drop-down appears only once events are handled, and before that its width says nothing.
    QTRY_VERIFY(Popup->isVisible());
    auto* Model = qobject_cast<QStandardItemModel*>(List->model());
    QStringList Texts;
    for (int Row = 0; Row < Model->rowCount(); ++Row) {
        const QStandardItem* Item = Model->item(Row);
        Texts << Item->text().trimmed();
        // Titles are bold and therefore wider, so they are measured in their own font. The width
        // includes leading spaces, which is why the text is trimmed for Texts but not here.
        const QFontMetrics Metrics(Item->font().bold() ? Item->font() : Popup->font());
        QVERIFY2(Popup->viewport()->width() >= Metrics.horizontalAdvance(Item->text()), qPrintable(Item->text()));
    }
    List->hidePopup();
    QVERIFY(Texts.contains(QStringLiteral("Frame 4: Lip on teeth")));
    QVERIFY(Texts.contains(QStringLiteral("13 unnamed (round)")));
    QVERIFY(Texts.contains(QStringLiteral("16 unnamed (wide open)")));
    QVERIFY(Texts.contains(QStringLiteral("41 unnamed (round)")));
    // No entry may fall back on a bare "code" and a number; codes without a sound read "unnamed"
    // with the mouth shape.
    QVERIFY(!Texts.join(QLatin1Char(' ')).contains(QStringLiteral("code ")));
}

void LipEditorQtTest::generatesInTheChosenLanguageWithItsWarnings() {
    TTempFolder Folder;
    const TLine Line = MakeLine(Folder);
    TScriptedEditor Form;
    QVERIFY(ShowWithLine(Form, Line));
    auto* Language = Form.findChild<QComboBox*>(QStringLiteral("cmbEditorLanguage"));
    QStringList Names;
    for (int I = 0; I < Language->count(); ++I) Names << Language->itemText(I);
    QCOMPARE(Names,
             QStringList({"Auto", "English", "German", "French", "Spanish", "Italian", "Polish", "Czech", "Russian"}));
    // The line has room beside the language choice, even in the smallest window.
    auto* Text = Form.findChild<QLineEdit*>(QStringLiteral("edtDialogText"));
    // The smallest size is the hardest case for the line; the retry gives the layout time to
    // follow.
    Form.resize(Form.minimumSize());
    QTRY_VERIFY(Text->width() >= 320);
    Language->setCurrentIndex(Language->findText(QStringLiteral("German")));
    // The sign in the middle has no pronunciation, so it brings on the warning. It is set with
    // setText because QTest types characters as Latin-1, which does not contain it.
    Text->setText(QStringLiteral("Hallo \u263A Welt"));
    QTest::mouseClick(Form.findChild<QPushButton*>(QStringLiteral("btnEditorGenerate")), Qt::LeftButton);
    QVERIFY(Form.Errors.empty());
    QVERIFY2(Form.Status().contains(QStringLiteral("the dialog text (read as German), with 1 warning(s): ")),
             qPrintable(Form.Status()));
    // A warning is both counted in the status line and shown once in a box; it does not stop the
    // words around it from being generated.
    QCOMPARE(Form.Messages.size(), size_t(1));
    QVERIFY(QString::fromStdString(Form.Messages[0]).contains(QStringLiteral("\"\u263A\" (skipped)")));
}

// Makes the application object and runs the slots. The tests defined below still belong to the
// run, as the class was declared in full above.
QTEST_MAIN(LipEditorQtTest)
namespace {

// The synthetic game draws each head frame in its own palette colour, so a single pixel tells
// which frame is shown. Fallout's palettes have six bits a channel, and the shift by two widens
// them: 63 becomes 252.
QColor HeadColor(int Frame) {
    return QColor(test::PaletteChannel(test::HeadIndex(Frame), 0) << 2,
                  test::PaletteChannel(test::HeadIndex(Frame), 1) << 2,
                  test::PaletteChannel(test::HeadIndex(Frame), 2) << 2);
}

// The colour in the middle of the head's mouth as the pane shows it.
QColor HeadPaneColor(TfrmLipEditor& Form, int Scale = 1) {
    // The head is 388 by 200 pixels at normal size, so 194 is the middle column; both coordinates
    // grow with Scale, giving (388, 250) at double size.
    return Form.Pane(epHead)->grab().toImage().pixelColor(194 * Scale, 125 * Scale);
}

}  // namespace

void LipEditorQtTest::showsTheGamesHeadAtThePlayheadAndExportsFrames_data() {
    QTest::addColumn<int>("Layout");
    QTest::newRow("Fallout 1 archives") << static_cast<int>(test::TGameLayout::Fallout1Archives);
    QTest::newRow("Fallout 2 archives") << static_cast<int>(test::TGameLayout::Fallout2Archives);
    QTest::newRow("a mod's loose data") << static_cast<int>(test::TGameLayout::LooseData);
}

void LipEditorQtTest::showsTheGamesHeadAtThePlayheadAndExportsFrames() {
    QFETCH(int, Layout);
    TTempFolder Folder;
    const std::string Game = Folder.Path("game");
    // Each row gives the same heads in another layout of game files, and the rest of the test does
    // not depend on which.
    test::WriteGameFolder(test::Utf8Path(Game), static_cast<test::TGameLayout>(Layout));
    // Frames 0 to 8 in turn, 0.2 seconds each, in the head's speech folder.
    std::vector<uint32_t> Markers;
    // Ten markers for nine codes: 0, 8820 and so on up to 79380, which is 1.8 seconds and the
    // length of the recording made below.
    for (uint32_t I = 0; I <= 9; ++I) Markers.push_back(I * 8820);
    // The folder name "tester" is what ties the file to a head, so the path matters here as much
    // as the contents.
    const std::string Lip = Folder.Write("data/sound/speech/tester/LINE.LIP",
                                         test::GameLipV2Bytes({0, 2, 19, 1, 23, 25, 17, 8, 9}, Markers, "LINE"));
    const std::string Wav =
        Folder.Write("data/sound/speech/tester/LINE.wav", WavBytes({.Data = Pcm16(SpeechLikeSamples(22050, 1.8))}));

    // No game: the schematic mouth, and how to point at the game.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvane"), QStringLiteral("Quorvane"))
        .remove(QStringLiteral("EditorGameFolder"));
    // The previous row ends with a remembered game folder, so the setting is removed before this
    // window is made. Held by pointer because the test replaces the window at its end.
    auto Form = std::make_unique<TScriptedEditor>();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    auto* Info = Form->findChild<QLabel*>(QStringLiteral("lblHeadInfo"));
    auto* Mouth = Form->findChild<QGroupBox*>(QStringLiteral("gbMouth"));
    QVERIFY(Info && Mouth);
    QCOMPARE(Info->text(), QString::fromUtf8(HeadPreviewNoGameText));
    QVERIFY(Form->Pane(epMouth)->isVisible());
    QVERIFY(!Form->Pane(epHead)->isVisible());
    // Without a head there are no frames to export.
    QVERIFY(!Form->Action(eaExportPreview)->isEnabled());

    // File > Game Folder..., then the LIP file of sound\speech\tester\ with its recording.
    Form->Answers = {Game};
    Form->Find("actGameFolder")->trigger();
    // The folder comes from the queue, through the same ExecuteFolderDialog a user would get as a
    // dialog.
    QCOMPARE(Form->Status(), QStringLiteral("Game folder: ") + QString::fromStdString(Game));
    QVERIFY(Form->Logic().OpenFiles(Wav, Lip));
    QVERIFY(Form->Errors.empty());
    QCOMPARE(Info->text(), QStringLiteral("Head 1 tester, neutral mood"));
    QCOMPARE(Mouth->title(), QStringLiteral("Talking Head"));
    QVERIFY(!Form->Pane(epMouth)->isVisible());
    QVERIFY(Form->Pane(epHead)->isVisible());
    QCOMPARE(Form->Pane(epHead)->size(), QSize(388, 200));
    auto* Heads = Form->findChild<QComboBox*>(QStringLiteral("cmbHead"));
    QStringList Choices;
    for (int I = 0; I < Heads->count(); ++I) Choices << Heads->itemText(I);
    // The first entry leaves the choice to the LIP file's folder; the two after it are the game's
    // heads with their numbers.
    QCOMPARE(Choices, (QStringList{QStringLiteral("(from the speech folder)"), QStringLiteral("0 reser"),
                                   QStringLiteral("1 tester")}));

    // At the cursor: a click on the ruler at 0.7 s shows frame 3.
    TPaintBox* Ruler = Form->Pane(epRuler);
    // 0.7 seconds lies in the middle of the fourth code, which runs from 0.6 to 0.8, so a pixel of
    // rounding cannot reach a neighbour.
    QTest::mouseClick(Ruler, Qt::LeftButton, Qt::NoModifier, QPoint(Form->Logic().Viewport().TimeToX(0.7), 5));
    QCOMPARE(HeadPaneColor(*Form), HeadColor(3));
    // Played (silently without a device), the head moves on with the playhead; played out, the cursor's frame
    // shows again.
    TPaintBox* Track = Form->Pane(epTrack);
    Track->setFocus();
    Key(Track, Qt::Key_Space);
    QVERIFY(Form->Logic().Playback().Playing());
    // Frame 6 is due from 1.2 to 1.4 seconds, so the repeated comparison has to meet it in that
    // time while the playhead runs.
    QTRY_COMPARE_WITH_TIMEOUT(HeadPaneColor(*Form), HeadColor(6), 4000);
    QTRY_VERIFY_WITH_TIMEOUT(!Form->Logic().Playback().Playing(), 4000);
    // Playing to the end leaves the cursor where it was, unlike a pause, so the frame at 0.7
    // seconds is back.
    QCOMPARE(HeadPaneColor(*Form), HeadColor(3));

    // Mood and size from their lists, by keyboard.
    auto* Mood = Form->findChild<QComboBox*>(QStringLiteral("cmbMood"));
    Mood->setFocus();
    Key(Mood, Qt::Key_Down);
    QCOMPARE(Info->text(), QStringLiteral("Head 1 tester, bad mood"));
    auto* Scale = Form->findChild<QComboBox*>(QStringLiteral("cmbHeadScale"));
    Scale->setFocus();
    Key(Scale, Qt::Key_Down);
    // Twice 388 by 200, so samples from here on pass 2 as the scale.
    QCOMPARE(Form->Pane(epHead)->size(), QSize(776, 400));
    // 0.3 seconds is the middle of the second code, from 0.2 to 0.4, which shows frame 1.
    QTest::mouseClick(Ruler, Qt::LeftButton, Qt::NoModifier, QPoint(Form->Logic().Viewport().TimeToX(0.3), 5));
    QCOMPARE(HeadPaneColor(*Form, 2), HeadColor(1));

    // File > Export Preview Frames..., written on a worker: the window answers its events meanwhile and offers
    // to stop it.
    const std::string Out = Folder.Path("frames");
    Form->Answers = {Out};
    QVERIFY(Form->Action(eaExportPreview)->isEnabled());
    auto* Stop = Form->findChild<QPushButton*>(QStringLiteral("btnStopExport"));
    QVERIFY(Stop && !Stop->isVisible());
    QVERIFY(!Form->Action(eaStopExport)->isEnabled());
    QString During;
    bool StopOffered = false;
    // Queued before the export starts and run by the event loop that keeps going during it. It
    // sees the window before the first frame is reported, hence "0 of 47" below. The locals may be
    // captured by reference because the export is over, and the timer has fired, before trigger()
    // returns.
    QTimer::singleShot(0, Form.get(), [&] {
        During = Form->Status();
        StopOffered =
            Stop->isVisible() && Form->Action(eaStopExport)->isEnabled() && !Form->Action(eaExportPreview)->isEnabled();
    });
    Form->Action(eaExportPreview)->trigger();
    QCOMPARE(During, QStringLiteral("Exporting preview frames: 0 of 47 written to ") + QString::fromStdString(Out) +
                         QStringLiteral(" (File > Stop Export stops it)"));
    QVERIFY(StopOffered);
    // The button is there only while an export runs.
    QVERIFY(!Stop->isVisible());
    QCOMPARE(Form->Status(), QStringLiteral("Exported 47 preview frames to ") + QString::fromStdString(Out));
    QVERIFY(Form->Errors.empty());
    QCOMPARE(Form->Messages.size(), size_t{1});
    QVERIFY(QString::fromStdString(Form->Messages[0])
                .startsWith(QStringLiteral("Wrote 47 frames (25 a second) and LINE.wav to ") +
                            QString::fromStdString(Out)));
    QVERIFY(QString::fromStdString(Form->Messages[0]).contains(QStringLiteral("\r\nffmpeg -framerate 25 -i ")));
    // Numbering starts at 0, so the last of 47 frames is 00046.
    QVERIFY(QFile::exists(QString::fromStdString(Out + "/00046.png")));
    QVERIFY(QFile::exists(QString::fromStdString(Out + "/LINE.wav")));
    QImage Last(QString::fromStdString(Out + "/00046.png"));
    // Frames are written at the size chosen in the window, here double.
    QCOMPARE(Last.size(), QSize(776, 400));
    // The Stop Export button ends the next one before its first frame.
    const std::string Stopped = Folder.Path("stopped");
    Form->Answers = {Stopped};
    // The click waits in the event queue until the export has begun, and so arrives before a frame
    // is written.
    QTimer::singleShot(0, Stop, [Stop] { QTest::mouseClick(Stop, Qt::LeftButton); });
    Form->Action(eaExportPreview)->trigger();
    QCOMPARE(Form->Status(), QStringLiteral("Export stopped: 0 of 47 preview frames written to ") +
                                 QString::fromStdString(Stopped) + QStringLiteral(", no sound"));
    QVERIFY(!QFile::exists(QString::fromStdString(Stopped + "/00000.png")));
    // Still the one message from the finished export: a stopped one reports in the status line
    // alone.
    QCOMPARE(Form->Messages.size(), size_t{1});

    // Art whose frames move the head on: Ignore X Offsets draws it centred again.
    const std::string Drifting = Folder.Path("drifting");
    test::WriteGameFolder(test::Utf8Path(Drifting), test::TGameLayout::LooseData, test::SyntheticHeadFiles(9, 20));
    Form->Answers = {Drifting};
    Form->Find("actGameFolder")->trigger();
    QTest::mouseClick(Ruler, Qt::LeftButton, Qt::NoModifier, QPoint(Form->Logic().Viewport().TimeToX(0.7), 5));
    // The art's offsets have carried the head away from the sample point by this frame, so the
    // black background shows there.
    QCOMPARE(HeadPaneColor(*Form, 2), QColor(Qt::black));
    auto* Ignore = Form->findChild<QCheckBox*>(QStringLiteral("chkIgnoreOffsets"));
    QVERIFY(Ignore && !Ignore->isChecked());
    QCOMPARE(Ignore->text(), QStringLiteral("Ignore &X Offsets"));
    QTest::mouseClick(Ignore, Qt::LeftButton);
    QVERIFY(Form->Logic().HeadPreview().IgnoreOffsets());
    QCOMPARE(HeadPaneColor(*Form, 2), HeadColor(3));
    QTest::mouseClick(Ignore, Qt::LeftButton);
    // Switching the box off again brings the drift back, so the setting affects drawing only and
    // not the loaded frames.
    QCOMPARE(HeadPaneColor(*Form, 2), QColor(Qt::black));
    // Chooses the first game again, so that its folder and not the drifting one is remembered for
    // the next window.
    Form->Answers = {Game};
    Form->Find("actGameFolder")->trigger();

    // The folder is remembered: the next editor knows the game's heads.
    Form = std::make_unique<TScriptedEditor>();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    // The entry for the speech folder and the game's two heads, found without a folder being
    // chosen in this window.
    QCOMPARE(Form->findChild<QComboBox*>(QStringLiteral("cmbHead"))->count(), 3);
    QCOMPARE(Form->findChild<QLabel*>(QStringLiteral("lblHeadInfo"))->text(),
             QStringLiteral("Choose a head: the LIP file is not in a sound\\speech\\<head>\\ folder"));
}

void LipEditorQtTest::showsTheHeadOfTheMainWindowsDialogueForItsLines() {
    TTempFolder Folder;
    const std::string Game = Folder.Path("game");
    test::WriteGameFolder(test::Utf8Path(Game), test::TGameLayout::Fallout2Archives);
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvane"), QStringLiteral("Quorvane"))
        .setValue(QStringLiteral("EditorGameFolder"), QString::fromStdString(Game));
    const std::string Dialogue = EnglishDialogue();
    // Written as bytes, so that no line ends are altered on the way to the file.
    const std::string Msg = Folder.Write("data/text/english/dialog/test.msg", TBytes(Dialogue.begin(), Dialogue.end()));
    (void)Folder.Write("rec/gen_1.wav", WavBytes({.Data = Pcm16(SpeechLikeSamples(22050, 1.0))}));
    // Line {106}'s LIP file kept outside the speech folder.
    const std::string Lip =
        Folder.Write("work/GEN_1.LIP", test::GameLipV2Bytes({0, 2, 0}, {0, 8820, 22050, 44100}, "GEN_1"));

    // The import's summary is kept rather than shown.
    struct TQuietMain : TMainWithScriptedEditor {
        // The summary would otherwise open a modal box and hold up the test; the list also lets
        // the test check that it came exactly once.
        void ShowMessageBox(const std::string& Message) override { Messages.push_back(Message); }
        std::vector<std::string> Messages;
    } Main;
    Main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main));
    Main.Logic().ImportDialogue(Msg, Folder.Path("rec"), Folder.Path("data"), "TESTER");
    QCOMPARE(Main.Messages.size(), size_t{1});
    // The file lies in "work", so its path cannot name a head; the name has to come from the
    // dialogue imported just before.
    Main.Logic().LoadLipFile(Lip);
    Main.findChild<QAction*>(QStringLiteral("actLipEditor"))->trigger();
    auto* Editor = dynamic_cast<TScriptedEditor*>(Main.LipEditor());
    QVERIFY(Editor);
    // The import's "TESTER" is handed on as written and still finds the game's head "tester", so
    // upper and lower case make no difference.
    QCOMPARE(Editor->Logic().DialogueHead(), std::string("TESTER"));
    QCOMPARE(Editor->findChild<QLabel*>(QStringLiteral("lblHeadInfo"))->text(),
             QStringLiteral("Head 1 tester, neutral mood"));
    QVERIFY(Editor->Pane(epHead)->isVisible());
    QVERIFY(Editor->Errors.empty());
    // Nothing was edited, so the main window closes without a question about the open editor.
    QVERIFY(Main.close());
}

#include "LipEditorQtTest.moc"
