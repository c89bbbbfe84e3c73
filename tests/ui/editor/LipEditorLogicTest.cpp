/*
 * Drives the lip editor's logic as a user would, through keys, mouse events, menu actions and file
 * drops, and checks the document, the view and the files on disk. The window and the audio clock
 * are fakes: a test sets the answers a dialog will give or the seconds that have elapsed, calls
 * the logic, then reads back what the view was told. Files live in a temporary folder per test.
 * Within a test the selection, the cursor and the undo history carry over from step to step, so
 * reordering steps changes what later checks mean.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "DialogueFiles.h"
#include "EditorFakes.h"
#include "UiTestFiles.h"
#include "base/DelphiFormat.h"
#include "support/Samples.h"
#include "ui/editor/uLipEditorLogic.h"

namespace quorvane {
namespace {

using test::GameLipV2Bytes;
using testing::TFakeClock;
using testing::TFakeLipEditorView;
using testing::TTempFolder;

// A one-second line at 22050 Hz with its LIP file: rest, oh, m, aw, rest.
class LipEditorLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recording and the LIP count time differently: 22050 samples fill the second, while
        // LIP positions run at 44100 per second. Position 13230 is therefore 13230 / 44100 = 0.3
        // s, and the last marker, 44100, is the recording's end.
        testing::TWavFields Wav;
        Wav.Data = testing::Pcm16(testing::SpeechLikeSamples(22050, 1.0));
        WavFile = Temp.Write("line.wav", testing::WavBytes(Wav));
        // Five codes take six markers: each segment starts at its own marker and ends at the next
        // one, and the last marker is the end of the track.
        LipFile =
            Temp.Write("line.lip", GameLipV2Bytes({0, 8, 32, 10, 0}, {0, 4410, 13230, 22050, 30870, 44100}, "LINE"));
        Logic.FormShow();
    }
    void Open() { ASSERT_TRUE(Logic.OpenFiles(WavFile, LipFile)); }
    // Whole pixels at the present zoom. Fitted to 1000 pixels per second, a pixel is 1 ms or 44.1
    // positions, so a position sent through a click can come back about that much off; the
    // tolerances below allow for it.
    int32_t XOf(TLipPosition P) const { return Logic.Viewport().PositionToX(P); }
    uint8_t CodeOf(int32_t I) const { return Logic.Document().Segments()[static_cast<size_t>(I)].Code; }
    TLipPosition StartOf(int32_t I) const { return Logic.Document().Segments()[static_cast<size_t>(I)].Start; }
    // Demands that the editor takes the key as its own, which it also does when the command can
    // only answer with a status message. A key meant to pass through is tested with KeyDown
    // directly.
    void Key(int32_t K, bool Ctrl = false, bool Shift = false) { EXPECT_TRUE(Logic.KeyDown({K, Ctrl, Shift})); }

    TTempFolder Temp;
    std::string WavFile;
    std::string LipFile;
    TFakeLipEditorView View;
    TFakeClock Clock;
    // Built from references to View and Clock, so it stays declared after them: members are
    // constructed in declaration order and destroyed in reverse.
    TLipEditorLogic Logic{View, Clock};
};

TEST_F(LipEditorLogicTest, StartsEmptyAndOpensARecordingWithItsLip) {
    EXPECT_EQ(View.Title, "Lip Editor");
    EXPECT_EQ(View.Status(), "Ready");
    EXPECT_FALSE(View.Enabled[eaSave]);
    EXPECT_FALSE(View.Enabled[eaPlayPause]);
    Open();
    EXPECT_EQ(View.Title, "line.lip - Lip Editor");
    EXPECT_EQ(View.Status(), "Loaded LIP file: " + LipFile + " (5 phonemes)");
    EXPECT_EQ(Logic.Document().SegmentCount(), 5);
    EXPECT_TRUE(View.Enabled[eaSave]);
    EXPECT_TRUE(View.Enabled[eaPlayPause]);
    EXPECT_FALSE(View.Enabled[eaUndo]);
    EXPECT_FALSE(View.Enabled[eaDelete]);  // nothing selected
    // Fit: the whole second in the 1000 pixels.
    EXPECT_DOUBLE_EQ(Logic.Viewport().PixelsPerSecond(), 1000);
    EXPECT_EQ(View.ScrollMaximum, 0);
    EXPECT_GT(View.Repaints[epTrack], 0);
}

TEST_F(LipEditorLogicTest, ALipWithoutRecordingIsEditedAlongItsOwnLength) {
    // A folder of its own, because a LIP brings in a recording of the same name lying beside it.
    const std::string Alone =
        Temp.Write("alone/x.lip", GameLipV2Bytes({0, 8, 32, 10, 0}, {0, 4410, 13230, 22050, 30870, 44100}, "X"));
    ASSERT_TRUE(Logic.OpenFiles("", Alone));
    EXPECT_EQ(Logic.Recording(), nullptr);
    EXPECT_FALSE(View.Enabled[eaPlayPause]);
    // Setting a code needs a selected segment and opening selects none, so the key is taken but
    // answered with a hint.
    Key('M');
    EXPECT_EQ(View.Status(), "Click a segment first.");
    Logic.RulerMouseDown(XOf(26000));
    EXPECT_NEAR(Logic.Playback().Cursor(), 26000.0 / 44100, 0.001);
    // Splitting works from the cursor and needs no selection: 26000 lies inside the fourth
    // segment, 22050 to 30870, which becomes two.
    Key('K', true);
    EXPECT_EQ(Logic.Document().SegmentCount(), 6);
    Key(' ');
    EXPECT_EQ(View.Status(), "Open a recording first.");
}

TEST_F(LipEditorLogicTest, ALipAloneBringsTheRecordingBesideIt) {
    // The recording is found by name: line.lip and line.wav share a folder and a stem, so dropping
    // only the LIP loads both.
    Logic.FilesDropped({LipFile});
    EXPECT_EQ(Logic.RecordingFileName(), WavFile);
    EXPECT_EQ(Logic.Document().End(), 44100);
}

TEST_F(LipEditorLogicTest, EditsWithMouseAndKeysUndoRedoAndTheTitleMark) {
    Open();
    // Click inside the second segment: selected, cursor there.
    Logic.TrackMouseDown(XOf(8000), 40);
    EXPECT_EQ(Logic.Selected(), 1);
    EXPECT_EQ(View.SelectedCode, 8);
    EXPECT_NEAR(Logic.Playback().Cursor(), 8000.0 / 44100, 0.001);
    // The status numbers segments from 1 while Selected() counts from 0. The times come from the
    // markers: 4410 / 44100 = 0.100 s and 13230 / 44100 = 0.300 s.
    EXPECT_EQ(View.Status(), "Segment 2 of 5: 8 oh, 0.100 - 0.300 s (frame 7: Wide open)");
    // M sets the closed-lips code.
    Key('M');
    EXPECT_EQ(CodeOf(1), 32);
    EXPECT_EQ(View.Title, "line.lip* - Lip Editor");
    EXPECT_TRUE(View.Enabled[eaUndo]);
    // Drag the boundary between segments 2 and 3 from 0.3 s towards 0.4 s.
    ASSERT_TRUE(Logic.OverBoundary(XOf(13230)));
    Logic.TrackMouseDown(XOf(13230) + 2, 40);
    Logic.TrackMouseMove(XOf(17000), 40, true);
    // The release decides the final place: 17700 is about 0.401 s, pixel 401, and snaps to the 10
    // ms grid at 0.40 s, which is 40 * 441 = 17640.
    Logic.TrackMouseUp(XOf(17700), 40);
    EXPECT_EQ(StartOf(2), 17640);

    // The whole drag, move and release together, is one undo step: a single Ctrl+Z brings the
    // boundary back to 13230.
    Key('Z', true);
    EXPECT_EQ(StartOf(2), 13230);
    EXPECT_EQ(View.Status(), "Undo: Move boundary");
    Key('Z', true);
    EXPECT_EQ(CodeOf(1), 8);
    EXPECT_EQ(View.Title, "line.lip - Lip Editor");
    Key('Z', true, true);
    EXPECT_EQ(CodeOf(1), 32);
    EXPECT_EQ(View.Status(), "Redo: Set code");
    EXPECT_EQ(View.Title, "line.lip* - Lip Editor");
}

TEST_F(LipEditorLogicTest, AClickOnABoundaryLeavesItWhereItIs) {
    // 13300 lies between two 10 ms grid points: a drag would snap it.
    const std::string Lip =
        Temp.Write("offgrid/x.lip", GameLipV2Bytes({0, 8, 32, 10, 0}, {0, 4410, 13300, 22050, 30870, 44100}, "X"));
    ASSERT_TRUE(Logic.OpenFiles("", Lip));
    ASSERT_TRUE(Logic.OverBoundary(XOf(13300)));
    Logic.TrackMouseDown(XOf(13300), 40);
    // A move event on the same pixel must not count as a drag: the boundary would jump to the grid
    // and an undo step would appear.
    Logic.TrackMouseMove(XOf(13300), 40, true);
    Logic.TrackMouseUp(XOf(13300), 40);
    EXPECT_EQ(StartOf(2), 13300);
    EXPECT_FALSE(View.Enabled[eaUndo]);
    EXPECT_EQ(View.Title, "x.lip - Lip Editor");
    // Moved, it snaps.
    Logic.TrackMouseDown(XOf(13300), 40);
    // Three pixels are about 132 positions, enough to count as a move. The check asks only for a
    // multiple of 441, one grid step, and not for a particular one.
    Logic.TrackMouseUp(XOf(13300) + 3, 40);
    EXPECT_EQ(StartOf(2) % 441, 0);
    EXPECT_TRUE(View.Enabled[eaUndo]);
}

TEST_F(LipEditorLogicTest, SplitDeleteAndRestByKeys) {
    Open();
    // Position 17640 is 0.4 s, pixel 400, so the cursor lands on it without rounding. It lies in
    // the segment with index 2, 13230 to 22050, and the split leaves the new right half selected.
    Logic.RulerMouseDown(XOf(17640));
    Key('K', true);  // split at the cursor
    EXPECT_EQ(Logic.Document().SegmentCount(), 6);
    EXPECT_EQ(StartOf(3), 17640);
    EXPECT_EQ(Logic.Selected(), 3);
    // Removing the right half moves the selection to the segment before it. The cursor stays at
    // 17640, which the rest inserted next relies on.
    Key(ekDelete);
    EXPECT_EQ(Logic.Document().SegmentCount(), 5);
    EXPECT_EQ(Logic.Selected(), 2);
    Key('R', true);  // rest at the cursor
    EXPECT_EQ(CodeOf(3), 0);
    EXPECT_EQ(StartOf(3), 17640);
    // Q has no command: false leaves the key to the window.
    EXPECT_FALSE(Logic.KeyDown({'Q'}));
}

TEST_F(LipEditorLogicTest, SaveWritesWhatTheGameCheckPassesAndClearsTheMark) {
    Open();
    Logic.TrackMouseDown(XOf(8000), 40);
    Key('M');
    Key('S', true);
    EXPECT_TRUE(View.SaveAnywayQuestions.empty());
    EXPECT_EQ(View.Status(), "Saved: " + LipFile);
    EXPECT_EQ(View.Title, "line.lip - Lip Editor");
    // Read back from disk with the file class, not from the editor's memory. Phoneme 1 carries the
    // new code; marker 2 and the last marker show that a code change moved no time.
    TFalloutLipFileV2 Saved;
    Saved.LoadFromFile(LipFile);
    EXPECT_TRUE(Saved.GameCheck().empty());
    EXPECT_EQ(Saved.GetPhoneme(1).Code, 32);
    EXPECT_EQ(Saved.GetMarker(2).SampleOffset, 13230u);
    EXPECT_EQ(Saved.GetMarker(5).SampleOffset, 44100u);
}

TEST_F(LipEditorLogicTest, SaveWithoutEditsWritesNothing) {
    Open();
    const auto Stamp = std::filesystem::last_write_time(LipFile);
    // Older than now, so a rewrite would show.
    std::filesystem::last_write_time(LipFile, Stamp - std::chrono::hours(1));
    Key('S', true);
    EXPECT_EQ(std::filesystem::last_write_time(LipFile), Stamp - std::chrono::hours(1));
    EXPECT_EQ(View.Status(), "No changes to save: line.lip is as it was.");
    // The file's time moved but its bytes did not, and that alone must raise no question about a
    // change on disk.
    EXPECT_TRUE(View.ReloadQuestions.empty());
    // Edited and undone: nothing to save either.
    Logic.TrackMouseDown(XOf(8000), 40);
    Key('M');
    Key('Z', true);
    EXPECT_TRUE(Logic.actSaveExecute());
    EXPECT_EQ(std::filesystem::last_write_time(LipFile), Stamp - std::chrono::hours(1));
}

// The main window regenerated the file while the editor had it open.
TEST_F(LipEditorLogicTest, AFileChangedOnDiskIsAskedAboutOnActivationAndBeforeSaving) {
    Open();
    Logic.WindowActivated();
    EXPECT_TRUE(View.ReloadQuestions.empty());
    const testing::TBytes Newer =
        GameLipV2Bytes({0, 10, 8, 32, 0, 8, 0}, {0, 2205, 6615, 11025, 15435, 19845, 30870, 44100}, "LINE");
    Temp.Write("line.lip", Newer);

    // Reload: the newer file's phonemes.
    View.ReloadAnswer = true;
    Logic.WindowActivated();
    ASSERT_EQ(View.ReloadQuestions.size(), 1u);
    EXPECT_EQ(View.ReloadQuestions[0],
              "line.lip changed on disk: reload / keep mine?\r\n\r\nReload reads the file again (the editor's "
              "changes are lost). Keep mine keeps what the editor shows; Save then writes it over the file.");
    EXPECT_EQ(Logic.Document().SegmentCount(), 7);
    EXPECT_EQ(View.Status(), "Reloaded: " + LipFile);
    EXPECT_FALSE(Logic.Modified());
    Logic.WindowActivated();
    EXPECT_EQ(View.ReloadQuestions.size(), 1u);  // nothing new on disk

    // Keep mine: the editor's content stays, is unsaved, and a later Save writes it.
    Logic.TrackMouseDown(XOf(1000), 40);
    Key('M');
    // The edited track is the yardstick from here on: both later saves must put exactly this on
    // disk, whatever the file held in between.
    const TLipTrack Mine = Logic.Document().Track();
    Temp.Write("line.lip", GameLipV2Bytes({0, 8, 32, 10, 0}, {0, 4410, 13230, 22050, 30870, 44100}, "LINE"));
    View.ReloadAnswer = false;
    // One key press does it all: Save notices the foreign bytes, asks, gets "keep mine" and then
    // writes the editor's track over them.
    Key('S', true);  // asked before saving
    ASSERT_EQ(View.ReloadQuestions.size(), 2u);
    EXPECT_EQ(Logic.Document().Track(), Mine);
    TLipDocument Saved;
    Saved.LoadFromFile(LipFile);
    EXPECT_EQ(Saved.Track(), Mine);
    EXPECT_EQ(View.Status(), "Saved: " + LipFile);

    // Kept without an edit: still written by Save, since the file no longer holds it.
    Temp.Write("line.lip", Newer);
    Logic.WindowActivated();
    ASSERT_EQ(View.ReloadQuestions.size(), 3u);
    EXPECT_EQ(View.Status(), "Kept the editor's version of line.lip; Save writes it over the file.");
    // Nothing was edited since the last save, yet the star appears: here unsaved means that the
    // file no longer holds what the editor shows.
    EXPECT_EQ(View.Title, "line.lip* - Lip Editor");
    Logic.WindowActivated();
    EXPECT_EQ(View.ReloadQuestions.size(), 3u);  // asked once per change
    Key('S', true);
    Saved.LoadFromFile(LipFile);
    EXPECT_EQ(Saved.Track(), Mine);
    EXPECT_EQ(View.Title, "line.lip - Lip Editor");
}

TEST_F(LipEditorLogicTest, GameCheckProblemsAskSaveAnywayOrCancel) {
    // Three markers only: the game wants six.
    const testing::TBytes Short = GameLipV2Bytes({0, 8}, {0, 22050, 44100}, "LINE");
    // Two codes with three markers load without error, since the counts fit; only the check for
    // the game objects. The file is written before Open so that the editor starts from these
    // bytes.
    LipFile = Temp.Write("line.lip", Short);
    Open();
    // Unchanged, the file's bytes would be written as they are: Save As asks about them.
    View.SaveAnywayAnswer = false;
    View.DialogAnswers = {LipFile, LipFile};
    EXPECT_FALSE(Logic.actSaveAsExecute());
    ASSERT_EQ(View.SaveAnywayQuestions.size(), 1u);
    EXPECT_EQ(View.SaveAnywayQuestions[0],
              "The game may not play this LIP file as intended:\r\n- The file has too few markers (3); the game needs "
              "at least 6.\r\n\r\nSave anyway?");
    EXPECT_EQ(View.Status(), "Not saved.");
    View.SaveAnywayAnswer = true;
    EXPECT_TRUE(Logic.actSaveAsExecute());
    EXPECT_EQ(TTempFolder::Read(LipFile), std::string(Short.begin(), Short.end()));  // unchanged: its bytes stay
}

TEST_F(LipEditorLogicTest, UnsavedEditsAskOnCloseAndOnOpen) {
    Open();
    Logic.TrackMouseDown(XOf(8000), 40);
    Key('U');
    const std::string Before = TTempFolder::Read(LipFile);

    View.UnsavedAnswers = {uaCancel};
    EXPECT_FALSE(Logic.CloseQuery());
    EXPECT_EQ(View.Questions.back(), "Save the changes to line.lip?");
    View.UnsavedAnswers = {uaCancel};
    Logic.actOpenLipExecute();
    EXPECT_TRUE(View.DialogRequests.empty());  // cancelled before the dialog
    EXPECT_EQ(CodeOf(1), 9);

    // Discard lets the window close but neither writes the file nor drops the edits here, so the
    // next CloseQuery still has something to ask about.
    View.UnsavedAnswers = {uaDiscard};
    EXPECT_TRUE(Logic.CloseQuery());
    EXPECT_EQ(TTempFolder::Read(LipFile), Before);

    View.UnsavedAnswers = {uaSave};
    EXPECT_TRUE(Logic.CloseQuery());
    EXPECT_NE(TTempFolder::Read(LipFile), Before);
    EXPECT_FALSE(Logic.Modified());
    EXPECT_TRUE(Logic.CloseQuery());  // nothing to ask now
    // The four are cancel on close, cancel on open, discard and save; the last CloseQuery, after
    // the save, adds none.
    EXPECT_EQ(View.Questions.size(), 4u);
}

TEST_F(LipEditorLogicTest, AConvertedFileIsSavedUnderANameTheUserConfirms) {
    const std::string V1 = Temp.Write(
        "old.lip", test::LipV1Bytes({.FPS = 10, .Duration = 1000, .Frames = {{0, 0, 0}, {300, 3, 200}, {600, 0, 0}}}));
    // The version 1 file is converted while loading, so the new track exists in no file yet: the
    // title is starred from the start and Save asks for a name, proposing the old one.
    ASSERT_TRUE(Logic.OpenFiles(WavFile, V1));
    EXPECT_EQ(View.Status(), "Loaded LIP file: " + V1 + " (5 phonemes), converted to LIP V2");
    EXPECT_EQ(View.Title, "old.lip* - Lip Editor");
    const std::string Out = Temp.Path("new.lip");
    View.DialogAnswers = {Out};
    EXPECT_TRUE(Logic.actSaveExecute());
    ASSERT_EQ(View.DialogRequests.size(), 1u);
    EXPECT_EQ(View.DialogRequests[0].FileName, V1);
    EXPECT_EQ(View.DialogRequests[0].Title, "Save LIP As");
    EXPECT_EQ(View.Title, "new.lip - Lip Editor");
    TFalloutLipFileV2 Saved;
    Saved.LoadFromFile(Out);
    EXPECT_TRUE(Saved.GameCheck().empty());
}

TEST_F(LipEditorLogicTest, PlaybackFollowsTheClockAndStopsAtTheSelectionsEnd) {
    Open();
    for (int I = 0; I < 6; ++I) Logic.actZoomInExecute();  // about 11 000 px per second: the view scrolls
    Logic.RulerMouseDown(0);
    Key(' ');
    EXPECT_TRUE(View.TimerActive);
    EXPECT_EQ(View.Status(), "Playing 0.000 - 1.000 s");
    // Elapsed counts seconds since playback started; the tick turns it into a playhead of 0 + 0.5
    // s and scrolls the view after it.
    Clock.Elapsed = 0.5;
    Logic.PlaybackTick();
    EXPECT_DOUBLE_EQ(Logic.Playback().Playhead(), 0.5);
    const int32_t X = Logic.Viewport().TimeToX(0.5);
    EXPECT_GE(X, 0);
    EXPECT_LT(X, View.Width);  // followed
    EXPECT_GT(View.ScrollPosition, 0);
    // At 0.5 s, position 22050, the fourth segment just begins. A boundary belongs to the segment
    // starting there, so the mouth shows code 10 and not 32.
    EXPECT_EQ(Logic.MouthNow().Code, 10);
    Key(' ');
    EXPECT_FALSE(View.TimerActive);
    EXPECT_EQ(View.Status(), "Paused at 0.500 s");

    // A selected segment plays alone and stops at its end.
    Logic.actFitExecute();
    // At the high zoom the view spans under 0.1 s around the playhead, and 0.18 s, where position
    // 8000 lies, would be outside it.
    Logic.TrackMouseDown(XOf(8000), 40);
    Key(' ');
    EXPECT_DOUBLE_EQ(Clock.Starts.back().Start, 0.1);
    EXPECT_DOUBLE_EQ(Clock.Starts.back().End, 0.3);
    // The device still plays its last buffer: the playhead waits at the end, still playing.
    Clock.Drained = false;
    // 0.1 + 0.25 = 0.35 s is past the selection's end, so the playhead is held at 0.3 s.
    Clock.Elapsed = 0.25;
    Logic.PlaybackTick();
    EXPECT_TRUE(Logic.Playback().Playing());
    EXPECT_DOUBLE_EQ(Logic.Playback().Playhead(), 0.3);
    EXPECT_EQ(View.Status(), "Playing 0.100 - 0.300 s");
    // The tick stops playback and its timer only when the end is reached and the device has also
    // run empty.
    Clock.Drained = true;
    Logic.PlaybackTick();
    EXPECT_FALSE(Logic.Playback().Playing());
    EXPECT_FALSE(View.TimerActive);
    EXPECT_EQ(View.Status(), "Played 0.100 - 0.300 s");
}

TEST_F(LipEditorLogicTest, NoAudioOutputIsSaidOnce) {
    Clock.HasOutput = false;
    Open();
    Key(' ');
    EXPECT_EQ(View.Status(), "No audio output device: playback runs silently.");
    // The three presses are play, pause, play. The second play shows the normal status, so the
    // notice comes once per editor and not per playback. The clock's time never advances here, so
    // the pause leaves the cursor at 0.000.
    Key(' ');
    Key(' ');
    EXPECT_EQ(View.Status(), "Playing 0.000 - 1.000 s");  // Paused moved the cursor; it plays from there
    EXPECT_EQ(std::count(View.StatusHistory.begin(), View.StatusHistory.end(),
                         "No audio output device: playback runs silently."),
              1);
}

TEST_F(LipEditorLogicTest, GenerateFillsTheTrackUndoably) {
    // A recording given without a LIP starts a new track of one segment, even though line.lip lies
    // beside it: the search for a neighbour does not run in this direction.
    ASSERT_TRUE(Logic.OpenFiles(WavFile, ""));
    EXPECT_EQ(View.Title, "Untitled - Lip Editor");
    EXPECT_EQ(Logic.Document().SegmentCount(), 1);
    View.Dialog = "Hello there.";
    Logic.actGenerateExecute();
    EXPECT_GT(Logic.Document().SegmentCount(), 3);
    EXPECT_EQ(Logic.Document().End(), 44100);
    EXPECT_EQ(View.Status(), "Generated " + std::to_string(Logic.Document().SegmentCount()) +
                                 " phonemes from the recording and the dialog text (read as English).");
    EXPECT_TRUE(View.MessageBoxes.empty());
    EXPECT_EQ(View.Title, "Untitled* - Lip Editor");
    Logic.actUndoExecute();
    EXPECT_EQ(Logic.Document().SegmentCount(), 1);
    // Save proposes the recording's name.
    View.DialogAnswers = {""};
    // Brought back so that there is something to save. The track has no file name, so Save must go
    // through the dialog and proposes line.lip, made from line.wav.
    Logic.actRedoExecute();
    EXPECT_FALSE(Logic.actSaveExecute());
    EXPECT_EQ(View.DialogRequests.back().FileName, Temp.Path("line.lip"));
}

TEST_F(LipEditorLogicTest, GenerateReadsTheTextInTheChosenLanguageAndShowsWhatItCouldNotRead) {
    ASSERT_TRUE(Logic.OpenFiles(WavFile, ""));
    // German words that English spelling reads otherwise ("w" as v, "ei" as eye, "z" as ts).
    View.Dialog = "Zwei weise Zwerge wissen wie";
    View.Chosen = lgEnglish;
    Logic.actGenerateExecute();
    // Text and recording are the same both times, so a difference between the tracks can come only
    // from the language.
    const TLipTrack English = Logic.Document().Track();
    EXPECT_NE(View.Status().find("(read as English)"), std::string::npos) << View.Status();
    View.Chosen = lgGerman;
    Logic.actGenerateExecute();
    EXPECT_NE(View.Status().find("(read as German)"), std::string::npos) << View.Status();
    EXPECT_NE(Logic.Document().Track(), English);
    EXPECT_TRUE(View.MessageBoxes.empty());

    // Characters no rule reads: the status and a box say so, as the main window does.
    View.Dialog = "Hallo \xE2\x98\xBA Welt";
    // The three escaped bytes are one UTF-8 character and count as one warning. The track is still
    // generated, and a warning uses the message box, not the error box.
    Logic.actGenerateExecute();
    const std::string Warning = "Unknown characters in the dialog text for German: \"\xE2\x98\xBA\" (skipped).";
    EXPECT_EQ(View.Status(), "Generated " + std::to_string(Logic.Document().SegmentCount()) +
                                 " phonemes from the recording and the dialog text (read as German), with 1 "
                                 "warning(s): " +
                                 Warning);
    ASSERT_EQ(View.MessageBoxes.size(), 1u);
    EXPECT_EQ(View.MessageBoxes[0],
              "Dialog text read as German.\r\nThe track was generated, with these warnings:\r\n" + Warning);
    EXPECT_TRUE(View.ErrorBoxes.empty());
}

TEST_F(LipEditorLogicTest, TheDialogTextComesFromTheMainWindowOrTheTextBesideTheRecording) {
    const auto Text = [](const std::string& T) { return testing::TBytes(T.begin(), T.end()); };
    // Two lines with CRLF ends, to show that the box gets them joined by one space and without a
    // trailing one.
    Temp.Write("line.txt", Text("Hello there,\r\nfriend.\r\n"));
    testing::TWavFields Wav;
    Wav.Data = testing::Pcm16(testing::SpeechLikeSamples(22050, 0.5));
    const std::string Other = Temp.Write("other.wav", testing::WavBytes(Wav));
    const std::string Third = Temp.Write("third.wav", testing::WavBytes(Wav));
    Temp.Write("third.txt", Text("Third line."));

    // From the file beside the recording, on one line.
    Open();
    EXPECT_EQ(View.Dialog, "Hello there, friend.");
    EXPECT_EQ(View.Chosen, lgAuto);
    // A recording without text empties what a file filled in; the next one's text fills it.
    ASSERT_TRUE(Logic.OpenFiles(Other, ""));
    EXPECT_EQ(View.Dialog, "");
    ASSERT_TRUE(Logic.OpenFiles(Third, ""));
    EXPECT_EQ(View.Dialog, "Third line.");
    // The user's own text stays.
    View.Dialog = "My own words";
    // line.txt lies beside this recording, yet it must not replace text that did not come from a
    // file or the main window.
    ASSERT_TRUE(Logic.OpenFiles(WavFile, LipFile));
    EXPECT_EQ(View.Dialog, "My own words");

    // From the main window: its text and language win over the file beside.
    View.Dialog.clear();
    ASSERT_TRUE(Logic.OpenFiles(Third, "", TMainWindowText{"Guten Tag,\nmein Freund", lgGerman}));
    EXPECT_EQ(View.Dialog, "Guten Tag, mein Freund");
    EXPECT_EQ(View.Chosen, lgGerman);
    // Its text belongs to its recording: another recording opened here brings its own.
    ASSERT_TRUE(Logic.OpenFiles(WavFile, ""));
    EXPECT_EQ(View.Dialog, "Hello there, friend.");
    // An empty box there leaves the file's text; the language is still the main window's.
    ASSERT_TRUE(Logic.OpenFiles(Third, "", TMainWindowText{"  ", lgFrench}));
    EXPECT_EQ(View.Dialog, "Third line.");
    EXPECT_EQ(View.Chosen, lgFrench);
}

TEST_F(LipEditorLogicTest, TheCursorTimeIsShownAsTheCursorMoves) {
    // The decimal separator is shared with the logic, which formats cursor times by it. A point is
    // set because the expected texts and std::stod below need one.
    const char Kept = DefaultFormatSettings().DecimalSeparator;
    DefaultFormatSettings().DecimalSeparator = '.';
    Open();
    ASSERT_FALSE(View.CursorTimes.empty());
    EXPECT_EQ(View.CursorTimes.back(), "Cursor 0.000 s");
    Logic.RulerMouseDown(XOf(13230));
    EXPECT_EQ(View.CursorTimes.back(), "Cursor 0.300 s");
    Key(ekRight);  // the next segment's start
    EXPECT_EQ(View.CursorTimes.back(), "Cursor 0.500 s");
    Logic.TrackMouseDown(XOf(6000), 10);
    // substr(7) skips "Cursor " and stod stops at the blank before the s. The tolerance covers one
    // pixel, 1 ms, and the rounding to three decimals.
    EXPECT_NEAR(std::stod(View.CursorTimes.back().substr(7)), 6000.0 / 44100, 0.002);
    // Played from the cursor and paused: it stands where the sound stopped.
    Logic.RulerMouseDown(XOf(4410));
    Key(' ');
    // Started at 4410, 0.1 s, plus 0.25 s gives 0.350. That is past 0.300, where the segment
    // clicked before ends, so after the ruler click playback is not limited to that segment.
    Clock.Elapsed = 0.25;
    Logic.PlaybackTick();
    Key(' ');
    EXPECT_EQ(View.CursorTimes.back(), "Cursor 0.350 s");
    // Repaints without a move say nothing new.
    const size_t Shown = View.CursorTimes.size();
    Logic.actFitExecute();
    EXPECT_EQ(View.CursorTimes.size(), Shown);
    // In the user's regional form.
    DefaultFormatSettings().DecimalSeparator = ',';
    // End jumps to 44100, 1 s. The changed separator shows at the next cursor move, without
    // reopening the file.
    Key(ekEnd);
    EXPECT_EQ(View.CursorTimes.back(), "Cursor 1,000 s");
    DefaultFormatSettings().DecimalSeparator = Kept;
}

TEST_F(LipEditorLogicTest, LoadFailuresAreReportedAndLeaveTheEditorAsItWas) {
    Open();
    // Two codes need three markers and only two are given, so loading fails.
    const std::string Bad = Temp.Write("bad.lip", GameLipV2Bytes({0, 8}, {0, 4410}));
    View.DialogAnswers = {Bad};
    Logic.actOpenLipExecute();
    ASSERT_EQ(View.ErrorBoxes.size(), 1u);
    EXPECT_EQ(View.ErrorBoxes[0], "Error loading LIP file: Invalid marker count");
    EXPECT_EQ(View.Status(), "Error: Error loading LIP file: Invalid marker count");
    EXPECT_EQ(Logic.Document().SegmentCount(), 5);
    EXPECT_EQ(Logic.Document().FileName(), LipFile);
    // Three bytes are too few for a WAV header. This second failure adds a second box and leaves
    // line.wav as the recording.
    const std::string NoWav = Temp.Write("x.wav", {1, 2, 3});
    EXPECT_FALSE(Logic.OpenFiles(NoWav, ""));
    EXPECT_EQ(View.ErrorBoxes.size(), 2u);
    EXPECT_EQ(Logic.RecordingFileName(), WavFile);
}

TEST_F(LipEditorLogicTest, ARecordingOfAnotherLengthIsFittedOnlyWhenAsked) {
    Open();
    EXPECT_FALSE(View.Enabled[eaFitToRecording]);
    testing::TWavFields Wav;
    Wav.Data = testing::Pcm16(testing::SpeechLikeSamples(22050, 0.5));
    const std::string Half = Temp.Write("half.wav", testing::WavBytes(Wav));
    View.DialogAnswers = {Half};
    Logic.actOpenRecordingExecute();
    EXPECT_EQ(Logic.RecordingFileName(), Half);
    // The LIP keeps its end of 44100 over a recording that ends at 0.5 * 44100 = 22050; the
    // mismatch is only reported.
    EXPECT_EQ(Logic.Document().End(), 44100);
    EXPECT_EQ(Logic.Document().SegmentCount(), 5);
    EXPECT_FALSE(Logic.Modified());
    EXPECT_EQ(View.Status(), "Loaded recording: " + Half +
                                 " (0.500 seconds) - the LIP file ends at 1.000 s, the recording at 0.500 s (Edit > "
                                 "Fit to recording moves its end there)");
    EXPECT_DOUBLE_EQ(Logic.Viewport().Duration(), 1.0);  // the whole track stays in view
    ASSERT_TRUE(View.Enabled[eaFitToRecording]);

    Logic.actFitToRecordingExecute();
    EXPECT_EQ(Logic.Document().End(), 22050);
    // The starts 0, 4410 and 13230 lie before the new end and stay; 22050 and 30870 do not, so
    // their two segments go.
    EXPECT_EQ(Logic.Document().SegmentCount(), 3);
    EXPECT_TRUE(Logic.Modified());
    EXPECT_FALSE(View.Enabled[eaFitToRecording]);
    EXPECT_EQ(View.Status(), "Fit to recording: the end moved from 1.000 s to 0.500 s");
    Logic.actUndoExecute();
    EXPECT_EQ(Logic.Document().End(), 44100);
    EXPECT_EQ(View.Status(), "Undo: Fit to recording");
    EXPECT_FALSE(Logic.Modified());
}

TEST_F(LipEditorLogicTest, ALipOpensWithItsOwnRecordingNeverTheOneOpen) {
    testing::TWavFields Wav;
    Wav.Data = testing::Pcm16(testing::SpeechLikeSamples(22050, 0.5));
    const std::string Other = Temp.Write("other.wav", testing::WavBytes(Wav));
    // Its own recording in another case, beside it.
    const std::string Own = Temp.Write("own/VOICE.WAV", testing::WavBytes(Wav));
    const std::string Lip =
        Temp.Write("own/voice.lip", GameLipV2Bytes({0, 8, 32, 10, 0}, {0, 4410, 13230, 22050, 30870, 44100}, "VOICE"));
    const std::string Alone =
        Temp.Write("alone/x.lip", GameLipV2Bytes({0, 8, 32, 10, 0}, {0, 4410, 13230, 22050, 30870, 44100}, "X"));
    // Both ways of opening a LIP run through the same checks; How names the one that failed in the
    // output.
    const struct {
        const char* How;
        std::function<void(const std::string&)> Open;
    } Ways[] = {
        {"dropped", [&](const std::string& F) { Logic.FilesDropped({F}); }},
        {"opened",
         [&](const std::string& F) {
             View.DialogAnswers = {F};
             Logic.actOpenLipExecute();
         }},
    };
    for (const auto& Way : Ways) {
        SCOPED_TRACE(Way.How);
        // Loaded anew before each opening in the loop, so a recording wrongly carried over would
        // show up as other.wav.
        ASSERT_TRUE(Logic.OpenFiles(Other, ""));
        Way.Open(Lip);
        // Found by listing the folder: the separators are the system's.
        EXPECT_EQ(std::filesystem::path(Logic.RecordingFileName()).lexically_normal(),
                  std::filesystem::path(Own).lexically_normal());
        // Not fitted: the 1-second LIP keeps its end and its phonemes over the 0.5-second recording.
        EXPECT_EQ(Logic.Document().End(), 44100);
        EXPECT_EQ(Logic.Document().SegmentCount(), 5);
        EXPECT_FALSE(Logic.Modified());
        EXPECT_EQ(View.Status(), "Loaded LIP file: " + Lip +
                                     " (5 phonemes) - the LIP file ends at 1.000 s, the recording at 0.500 s (Edit > "
                                     "Fit to recording moves its end there)");
        // Without one beside it, none: not the one open before.
        ASSERT_TRUE(Logic.OpenFiles(Other, ""));
        Way.Open(Alone);
        EXPECT_EQ(Logic.Recording(), nullptr);
        EXPECT_EQ(Logic.RecordingFileName(), "");
        EXPECT_EQ(View.Status(), "Loaded LIP file: " + Alone + " (5 phonemes)");
    }
    // Given together (the main window's pair, a drop of both), the LIP's own recording still wins;
    // without one the recording given with it is used, unfitted.
    ASSERT_TRUE(Logic.OpenFiles(Other, Lip));
    EXPECT_EQ(std::filesystem::path(Logic.RecordingFileName()).lexically_normal(),
              std::filesystem::path(Own).lexically_normal());
    Logic.FilesDropped({Other, Alone});
    EXPECT_EQ(Logic.RecordingFileName(), Other);
    EXPECT_EQ(Logic.Document().End(), 44100);
}

// The game's hak110 line and a shorter recording: its 91 phonemes stay until the user fits.
TEST_F(LipEditorLogicTest, AShorterRecordingNeverCutsARealLine) {
    const std::filesystem::path Samples{QUORVANE_SAMPLES_DIR};
    QUORVANE_NEED_SAMPLES(Samples / "hak110.lip");
    // Both files are copied under one stem so that opening the LIP finds the recording beside it,
    // and the save below touches the copy only.
    const std::string Lip = Temp.Path("hak110.lip");
    std::filesystem::copy_file(Samples / "hak110.lip", Lip);
    std::filesystem::copy_file(Samples / "hak110.wav", Temp.Path("hak110.wav"));
    std::filesystem::permissions(Lip, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    const std::string Before = TTempFolder::Read(Lip);
    View.DialogAnswers = {Lip};
    Logic.actOpenLipExecute();
    ASSERT_EQ(Logic.Document().SegmentCount(), 91);
    EXPECT_EQ(Logic.RecordingFileName(), Temp.Path("hak110.wav"));
    View.DialogAnswers = {(Samples / "hak108.wav").string()};
    Logic.actOpenRecordingExecute();
    EXPECT_EQ(Logic.Document().SegmentCount(), 91);
    EXPECT_FALSE(Logic.Modified());
    Key('S', true);
    EXPECT_EQ(TTempFolder::Read(Lip), Before);
    Logic.actFitToRecordingExecute();
    // How many segments go depends on the shorter recording's length, so only a drop below 91 is
    // asked; undo must give back all of them.
    EXPECT_LT(Logic.Document().SegmentCount(), 91);
    Logic.actUndoExecute();
    EXPECT_EQ(Logic.Document().SegmentCount(), 91);
}

TEST_F(LipEditorLogicTest, PaintsEveryPaneAndTheMouthAtTheCursor) {
    Open();
    // 14000 lies in the third segment, 13230 to 22050, whose code is 32; with nothing playing, the
    // mouth is taken at the cursor.
    Logic.RulerMouseDown(XOf(14000));
    EXPECT_FALSE(Logic.PaintWaveform().empty());
    EXPECT_FALSE(Logic.PaintRuler().empty());
    EXPECT_FALSE(Logic.PaintTrack().empty());
    const TMouthAtTime Mouth = Logic.MouthNow();
    EXPECT_EQ(Mouth.Code, 32);
    EXPECT_EQ(Mouth.HeadFrame, 6);
    const TPaintOps Ops = Logic.PaintMouth();
    ASSERT_FALSE(Ops.empty());
    // The caption is the last thing painted, so a paint operation added after it would break this
    // check.
    EXPECT_EQ(Ops.back().Text, "32 m - Lips closed");
}

// What a modder does with a real line: open, hear, move a boundary, change a
// phoneme, undo and redo, save; the game check passes on the saved file.
TEST_F(LipEditorLogicTest, ARealGameLineFromOpenToSave) {
    const std::filesystem::path Samples{QUORVANE_SAMPLES_DIR};
    QUORVANE_NEED_SAMPLES(Samples / "hak101.lip");
    const std::string Wav = Temp.Path("hak101.wav");
    const std::string Lip = Temp.Path("hak101.lip");
    std::filesystem::copy_file(Samples / "hak101.wav", Wav);
    std::filesystem::copy_file(Samples / "hak101.lip", Lip);
    // The samples may be read-only, and Windows replaces no read-only file.
    std::filesystem::permissions(Lip, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    ASSERT_TRUE(Logic.OpenFiles(Wav, Lip));
    EXPECT_EQ(View.Title, "hak101.lip - Lip Editor");
    const int32_t Count = Logic.Document().SegmentCount();
    ASSERT_GT(Count, 5);

    // Played to 0.4 s and paused. Listening must leave no undo step, or the two undos further down
    // would not reach the unmodified state.
    Key(' ');
    Clock.Elapsed = 0.4;
    Logic.PlaybackTick();
    EXPECT_DOUBLE_EQ(Logic.Playback().Playhead(), 0.4);
    Key(' ');

    const TLipPosition Old = StartOf(3);
    Logic.TrackMouseDown(XOf(Old), 40);
    // Aims two snap steps to the right, but at most one position short of the segment's end, so
    // that the drop point stays inside the segment.
    Logic.TrackMouseUp(XOf(std::min(Old + 2 * LipSnapStep, Logic.Document().SegmentEnd(3) - 1)), 40);
    EXPECT_NE(StartOf(3), Old);
    // The middle of the segment keeps the click clear of the boundaries, where a press would start
    // a drag.
    Logic.TrackMouseDown(XOf((StartOf(4) + Logic.Document().SegmentEnd(4)) / 2), 40);
    ASSERT_EQ(Logic.Selected(), 4);
    // Picks 8 when the segment already has 32, so the code really changes and the two undos below
    // match two edits.
    const uint8_t NewCode = CodeOf(4) == 32 ? 8 : 32;
    Logic.SetSelectedSegmentCode(NewCode);
    const TLipTrack Edited = Logic.Document().Track();
    Key('Z', true);
    Key('Z', true);
    EXPECT_FALSE(Logic.Modified());
    Key('Z', true, true);
    Key('Z', true, true);
    EXPECT_EQ(Logic.Document().Track(), Edited);
    Key('S', true);
    EXPECT_TRUE(View.SaveAnywayQuestions.empty());
    EXPECT_EQ(View.Title, "hak101.lip - Lip Editor");
    TFalloutLipFileV2 Saved;
    Saved.LoadFromFile(Lip);
    EXPECT_TRUE(Saved.GameCheck().empty());
    EXPECT_EQ(Saved.GetPhoneme(4).Code, NewCode);
    // Marker 3 is the start of phoneme 3, so the dragged boundary is found on disk under the
    // segment's own number.
    EXPECT_EQ(Saved.GetMarker(3).SampleOffset, static_cast<uint32_t>(StartOf(3)));
    EXPECT_EQ(Saved.PhonemeCount(), Count);
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// A speech folder's AUDIO.LIP and the dialogue whose line names it.
class LipEditorDialogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The WAV shares folder and stem with the LIP, so opening the LIP alone brings a recording
        // to generate from.
        testing::TWavFields Wav;
        Wav.Data = testing::Pcm16(testing::SpeechLikeSamples(22050, 1.0));
        (void)Temp.Write("speech/GEN_1.wav", testing::WavBytes(Wav));
        Lip = Temp.Write("speech/GEN_1.LIP",
                         GameLipV2Bytes({0, 8, 32, 10, 0}, {0, 4410, 13230, 22050, 30870, 44100}, "GEN_1"));
        Logic.FormShow();
    }
    std::string Msg(const std::string& Bytes) {
        return Temp.Write("test.msg", testing::TBytes(Bytes.begin(), Bytes.end()));
    }
    TTempFolder Temp;
    std::string Lip;
    TFakeLipEditorView View;
    TFakeClock Clock;
    TLipEditorLogic Logic{View, Clock};
};

TEST_F(LipEditorDialogueTest, ALinesLipFindsItsTextInEnglishAndInRussian) {
    const struct {
        std::string Bytes;
        TLanguage Language;
        std::string Text;
        const char* ReadIn;
    } Cases[] = {{testing::EnglishDialogue(), lgEnglish, "Hello, youngster.", "English"},
                 {testing::RussianDialogue(), lgRussian, "Привет, путник.", "Russian"}};
    for (const auto& C : Cases) {
        // A new view and logic for each case, so text filled in by the English case cannot pass
        // for the Russian one.
        TFakeLipEditorView CaseView;
        TLipEditorLogic CaseLogic(CaseView, Clock);
        // The dialogue file comes first: opening the LIP then looks up its line by the name GEN_1
        // and fills the box with its text.
        ASSERT_TRUE(CaseLogic.UseDialogueFile(Msg(C.Bytes), C.Language)) << C.ReadIn;
        CaseView.Chosen = C.Language;
        ASSERT_TRUE(CaseLogic.OpenFiles("", Lip));
        EXPECT_EQ(CaseView.Dialog, C.Text);
        EXPECT_EQ(CaseView.Status(), "Loaded LIP file: " + Lip + " (5 phonemes), dialog text from test.msg {106}");
        // Generate reads it without typing.
        CaseLogic.actGenerateExecute();
        EXPECT_THAT(CaseView.Status(), ::testing::StartsWith("Generated "));
        EXPECT_THAT(CaseView.Status(),
                    ::testing::HasSubstr(std::string(" and the dialog text (read as ") + C.ReadIn + ")"));
    }
}

TEST_F(LipEditorDialogueTest, DialogueFileActionFillsTheOpenLinesTextUnlessTheUserTypedOne) {
    // The other order from the test above: the LIP is open first, and choosing the dialogue file
    // fills in its text.
    ASSERT_TRUE(Logic.OpenFiles("", Lip));
    View.DialogAnswers = {Msg(testing::EnglishDialogue())};
    Logic.actDialogueFileExecute();
    EXPECT_EQ(View.DialogRequests.back().Filter, "Dialogue files (*.msg)|*.msg|All files (*.*)|*.*");
    EXPECT_EQ(View.Dialog, "Hello, youngster.");
    EXPECT_EQ(View.Status(), "Dialogue file test.msg: 4 lines with speech, dialog text from test.msg {106}");

    // The user's own text stays; a file without the line says so.
    View.Dialog = "My own words.";
    // The fields are number, speech name and text. The name Other does not match GEN_1, so the
    // file is taken but has no text for the open LIP.
    View.DialogAnswers = {Msg("{200}{Other}{Not this one.}\n")};
    Logic.actDialogueFileExecute();
    EXPECT_EQ(View.Dialog, "My own words.");
    EXPECT_EQ(View.Status(), "Dialogue file test.msg: 1 lines with speech - test.msg has no line for GEN_1.LIP");

    // A file the game cannot load is refused with msg-check's first error; the one before stays in use.
    const std::string Before = Logic.DialogueFile();
    // The bytes read {1}{A}{x. The third field opens at the seventh character of the first line
    // and never closes, hence 1:7 in the message.
    const std::string Bad = Temp.Write("bad.msg", testing::TBytes{'{', '1', '}', '{', 'A', '}', '{', 'x'});
    View.DialogAnswers = {Bad};
    Logic.actDialogueFileExecute();
    ASSERT_FALSE(View.ErrorBoxes.empty());
    EXPECT_EQ(View.ErrorBoxes.back(),
              "Cannot use the dialogue file: the game cannot load it:\r\n" + Bad +
                  ":1:7: error: this field is never closed with '}': the game stops loading the file here");
    EXPECT_EQ(Logic.DialogueFile(), Before);
}

}  // namespace
}  // namespace quorvane
