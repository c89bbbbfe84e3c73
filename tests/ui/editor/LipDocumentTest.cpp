/*
 * These tests check a lip-sync document from loading to saving, on generated files and, where
 * present, on real game samples. A file is loaded into a track of coded segments plus an end
 * position, changed through the edit history or replaced directly, then saved and read back with
 * the file-format class, so that what is tested is the bytes on disk. Positions count 44100 to the
 * second whatever the sample rate of the recording. Temporary folders hold the files written, and
 * the samples are only copied or read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "EditorFakes.h"
#include "UiTestFiles.h"
#include "audio/uWavReader.h"
#include "lipformat/uFalloutLipFormat.h"
#include "support/Samples.h"
#include "support/Throws.h"
#include "ui/editor/uLipDocument.h"
#include "ui/editor/uLipEditHistory.h"

namespace quorvane {
namespace {

using test::GameLipV2Bytes;
using test::LipV1Bytes;
using testing::TTempFolder;

const std::filesystem::path SamplesDir{QUORVANE_SAMPLES_DIR};

// The iterator throws on a missing folder, so the list is empty where the samples are absent. The
// extension is compared with case, so a name ending in ".LIP" is not taken.
std::vector<std::string> SampleLips() {
    std::vector<std::string> Files;
    if (!std::filesystem::is_directory(SamplesDir)) return Files;
    for (const auto& Entry : std::filesystem::directory_iterator(SamplesDir))
        if (Entry.path().extension() == ".lip") Files.push_back(Entry.path().string());
    // A directory iterator promises no order; sorting makes each run visit the files in the same
    // one.
    std::sort(Files.begin(), Files.end());
    return Files;
}

// Reads the recording and turns its sample count and rate into a position, the form in which a
// document takes and reports its end. It may be compared directly with Doc.End().
TLipPosition RecordingEndOf(const std::string& Wav) {
    TWavReader Reader(Wav);
    const auto Buffer = Reader.LoadToBuffer();
    return RecordingEndPosition(Buffer->SampleCount(), Buffer->SampleRate());
}

TEST(LipPositions, GridArithmetic) {
    // One grid step is 441 of 44100 positions a second, so 10 ms.
    EXPECT_EQ(LipSnapStep, 441);
    EXPECT_EQ(SnapPosition(0), 0);
    EXPECT_EQ(SnapPosition(220), 0);
    EXPECT_EQ(SnapPosition(221), 441);  // past half a step: up
    // Half way between 441 and 882 is 661.5, so 661 goes down and 662 goes up.
    EXPECT_EQ(SnapPosition(661), 441);
    EXPECT_EQ(SnapPosition(662), 882);
    EXPECT_EQ(SecondsToPosition(1.5), 66150);
    // A time before the start is held at 0 and gives no negative position.
    EXPECT_EQ(SecondsToPosition(-1), 0);
    EXPECT_DOUBLE_EQ(PositionToSeconds(44100), 1.0);
    // 22050 Hz speech: two positions per sample, as the game's files have it.
    EXPECT_EQ(RecordingEndPosition(12191, 22050), 24382);
    // At 44100 Hz a sample is one position. At 22050 Hz it is two, so the 12191 samples above end
    // at 24382.
    EXPECT_EQ(RecordingEndPosition(44100, 44100), 44100);
    EXPECT_EQ(RecordingEndPosition(0, 22050), 0);
}

TEST(LipDocumentSamples, EveryRealFileOpenedAndSavedKeepsItsBytes) {
    QUORVANE_NEED_SAMPLES(std::filesystem::path(SamplesDir) / "hak101.lip");
    const auto Files = SampleLips();
    TTempFolder Temp;
    int WithRecording = 0;
    for (const std::string& Original : Files) {
        SCOPED_TRACE(Original);
        // A copy, opened and saved in its place.
        const std::string File = Temp.Path(std::filesystem::path(Original).filename().string());
        std::filesystem::copy_file(Original, File);
        // The samples may be read-only, and Windows replaces no read-only file.
        std::filesystem::permissions(File, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        const std::string Wav = std::filesystem::path(Original).replace_extension(".wav").string();
        TLipDocument Doc;
        Doc.LoadFromFile(File);
        // A fresh load compares equal to its file, and a file already in the game's form is not
        // marked as converted. Both must hold, or the editor would take an untouched file for an
        // edited one.
        EXPECT_FALSE(Doc.DiffersFromFile());
        EXPECT_FALSE(Doc.Converted());
        // With its recording, where that is as long as the file says (mcs43alt's LIP names
        // another recording), nothing changes either.
        if (std::filesystem::exists(Wav) && RecordingEndOf(Wav) == Doc.End()) {
            // The end passed here equals the end in the file, so the last marker has nowhere to
            // move and the document must still match its file.
            Doc.LoadFromFile(File, RecordingEndOf(Wav));
            EXPECT_FALSE(Doc.DiffersFromFile());
            ++WithRecording;
        }
        Doc.SaveToFile(File);
        // Compared byte for byte with the untouched sample, so a header field or marker type lost
        // on the way shows even where the segments agree.
        EXPECT_EQ(TTempFolder::Read(File), TTempFolder::Read(Original));
    }
    // Guards against the branch above being skipped for each file without notice, which would
    // leave the load with a recording untested.
    EXPECT_GE(WithRecording, 20);  // the hakNNN lines
}

TEST(LipDocumentSamples, AnEditedRealFilePassesTheGameCheckAndReadsBackAsEdited) {
    const std::string File = (SamplesDir / "hak101.lip").string();
    if (!std::filesystem::exists(File)) GTEST_SKIP() << "no hak101.lip";
    TTempFolder Temp;
    TLipDocument Doc;
    Doc.LoadFromFile(File, RecordingEndOf((SamplesDir / "hak101.wav").string()));
    TLipEditHistory History(Doc);
    // The edits below use segment indexes up to 3, so a shorter sample must stop the test here
    // before they run.
    ASSERT_GT(Doc.SegmentCount(), 4);
    const TLipPosition Old = Doc.Segments()[2].Start;
    // Three grid steps, 1323 positions or 30 ms later. The edit must report a change, so the
    // sample's next boundary has to leave room for it.
    ASSERT_TRUE(History.MoveBoundary(2, Old + 3 * LipSnapStep));
    ASSERT_TRUE(History.SetCode(3, 32));
    // The middle of segment 1 is worked out after boundary 2 has moved, so it uses the new end.
    // The split comes last because it raises the index of each later segment by one.
    ASSERT_TRUE(History.SplitAt(Doc.Segments()[1].Start + (Doc.SegmentEnd(1) - Doc.Segments()[1].Start) / 2));
    const TLipTrack Edited = Doc.Track();

    const std::string Out = Temp.Path("HAK101.LIP");
    EXPECT_TRUE(Doc.GameCheck(Out).empty());
    Doc.SaveToFile(Out);
    TFalloutLipFileV2 Saved;
    Saved.LoadFromFile(Out);
    EXPECT_TRUE(Saved.GameCheck().empty());
    // The name in the header comes from the output file: its extension dropped and in capitals.
    EXPECT_EQ(CharArrayToString(Saved.Header().ACMFileName), "HAK101");
    EXPECT_EQ(Saved.Header().ACMFileLength, Edited.End);
    TLipDocument Back;
    Back.LoadFromFile(Out);
    // The whole track is compared, so the edits must come back from disk without rounding or lost
    // segments.
    EXPECT_EQ(Back.Track(), Edited);
}

TEST(LipDocument, GameFileBecomesSegmentsMarkerToMarker) {
    TTempFolder Temp;
    const std::string File = Temp.Write("a.lip", testing::RealGameLip());
    TLipDocument Doc;
    Doc.LoadFromFile(File);
    // Each segment is its start and its code. It runs up to the next start, so no lengths are
    // stored and a moved start changes two segments at once.
    const TLipSegmentArray Expected{{0, 0}, {211, 0x16}, {2722, 0x0A}, {12583, 0x14}, {23444, 0}};
    EXPECT_EQ(Doc.Segments(), Expected);
    EXPECT_EQ(Doc.End(), 24366);
    EXPECT_EQ(Doc.SegmentEnd(4), 24366);
    EXPECT_EQ(Doc.SegmentEnd(1), 2722);
    EXPECT_EQ(Doc.SegmentAt(0), 0);
    // A segment includes its start but not its end: 2721 still belongs to segment 1, while 2722
    // opens segment 2.
    EXPECT_EQ(Doc.SegmentAt(2721), 1);
    EXPECT_EQ(Doc.SegmentAt(2722), 2);
    // A position behind the end gives the last segment and no error.
    EXPECT_EQ(Doc.SegmentAt(99999), 4);
    EXPECT_EQ(Doc.FileName(), File);
}

TEST(LipDocument, RecordingEndMovesTheLastMarker) {
    TTempFolder Temp;
    const std::string File = Temp.Write("a.lip", testing::RealGameLip());
    TLipDocument Doc;
    Doc.LoadFromFile(File, 30000);
    // The file itself ends at 24366. A longer recording only stretches the last segment, so the
    // count stays at 5.
    EXPECT_EQ(Doc.End(), 30000);
    EXPECT_EQ(Doc.SegmentCount(), 5);
    EXPECT_TRUE(Doc.DiffersFromFile());
    // Shorter than the file: segments behind the end go.
    Doc.LoadFromFile(File, 12000);
    EXPECT_EQ(Doc.End(), 12000);
    // The segments starting at 12583 and 23444 lie behind 12000 and are dropped; those at 0, 211
    // and 2722 remain.
    EXPECT_EQ(Doc.SegmentCount(), 3);
}

TEST(LipDocument, AnUnchangedFileSavedUnderAnotherNameNamesItsAcm) {
    TTempFolder Temp;
    // Five codes take six markers, since the last marker is the end. Six is also the game's
    // minimum, so saving has no reason to add any.
    const testing::TBytes Bytes = GameLipV2Bytes({0, 8, 32, 10, 0}, {0, 4410, 13230, 22050, 30870, 44100}, "LINE");
    const std::string File = Temp.Write("line.lip", Bytes);
    TLipDocument Doc;
    Doc.LoadFromFile(File);
    // Another file of the same name: the same bytes.
    Doc.SaveToFile(Temp.Path("LINE.LIP"));
    EXPECT_EQ(TTempFolder::Read(Temp.Path("LINE.LIP")), std::string(Bytes.begin(), Bytes.end()));
    Doc.SaveToFile(Temp.Path("other.lip"));
    TFalloutLipFileV2 Other;
    Other.LoadFromFile(Temp.Path("other.lip"));
    // Under another base name the file cannot stay byte for byte the same: the header has to name
    // the new sound. The markers are kept, as the offset checked next shows.
    EXPECT_EQ(CharArrayToString(Other.Header().ACMFileName), "OTHER");
    EXPECT_EQ(Other.GetMarker(3).SampleOffset, 22050u);
}

TEST(LipDocument, LipV1FramesBecomeSegmentsAndSaveAsGameV2) {
    TTempFolder Temp;
    // Closed, wide, wide, small, closed at 100 ms steps.
    const std::string File = Temp.Write(
        "v1.lip", LipV1Bytes({.FPS = 10,
                              .Duration = 500,
                              .Frames = {{0, 0, 0}, {100, 3, 200}, {200, 3, 200}, {300, 1, 100}, {400, 0, 0}}}));
    TLipDocument Doc;
    Doc.LoadFromFile(File, SecondsToPosition(0.5));
    EXPECT_TRUE(Doc.Converted());
    EXPECT_TRUE(Doc.DiffersFromFile());
    ASSERT_GE(Doc.SegmentCount(), 4);
    // A frame at 100 ms lands on 4410. The equal frames at 100 and 200 ms become one segment, so
    // the next starts at 300 ms, 13230, and the closing rest at 400 ms, 17640.
    EXPECT_EQ(Doc.Segments()[0], (TLipSegment{0, 0}));
    EXPECT_EQ(Doc.Segments()[1], (TLipSegment{4410, 8}));
    EXPECT_EQ(Doc.Segments()[2], (TLipSegment{13230, 19}));
    EXPECT_EQ(Doc.Segments()[3], (TLipSegment{17640, 0}));
    EXPECT_EQ(Doc.End(), 22050);

    const std::string Out = Temp.Path("v1out.lip");
    Doc.SaveToFile(Out);
    TFalloutLipFileV2 Saved;
    Saved.LoadFromFile(Out);
    EXPECT_EQ(Saved.ByteOrder(), boBigEndian);
    EXPECT_TRUE(Saved.GameCheck().empty());
    // Once saved, the file on disk has the game's form, so the mark of a converted document must
    // be gone.
    EXPECT_FALSE(Doc.Converted());
}

// The same version in the other byte order can be read but is not what the game uses, so the
// document counts as converted even though no edit was made.
TEST(LipDocument, LittleEndianV2IsConverted) {
    TTempFolder Temp;
    const std::string File = Temp.Write("le.lip", testing::LipV2LittleEndianBytes());
    TLipDocument Doc;
    Doc.LoadFromFile(File);
    EXPECT_TRUE(Doc.Converted());
    EXPECT_GE(Doc.SegmentCount(), 2);
    EXPECT_EQ(Doc.Segments()[0].Start, 0);
}

TEST(LipDocument, SavedGameFormHasSixMarkersTheEndAndTheNameFromTheFile) {
    TTempFolder Temp;
    TLipDocument Doc;
    Doc.NewForRecording(44100);
    TLipEditHistory History(Doc);
    ASSERT_TRUE(History.SplitAt(22050));
    ASSERT_TRUE(History.SetCode(1, 8));
    const std::string Out = Temp.Path("vic12345long.lip");
    Doc.SaveToFile(Out);
    TFalloutLipFileV2 Saved;
    Saved.LoadFromFile(Out);
    // Two segments need three markers, so saving has to add at least three more. The checks below
    // show that the split stays at marker 1 and that the last marker is still the end.
    EXPECT_GE(Saved.MarkerCount(), LipGameMinMarkers);
    EXPECT_EQ(Saved.GetMarker(Saved.MarkerCount() - 1).SampleOffset, 44100u);
    EXPECT_EQ(Saved.Header().ACMFileLength, 44100u);
    // The name is cut to eight characters as well as put in capitals: "vic12345long" gives
    // "VIC12345".
    EXPECT_EQ(CharArrayToString(Saved.Header().ACMFileName), "VIC12345");
    EXPECT_EQ(Saved.GetPhoneme(0).Code, 0);
    EXPECT_EQ(Saved.GetMarker(1).SampleOffset, 22050u);
    EXPECT_TRUE(Saved.GameCheck().empty());
}

TEST(LipDocument, GameCheckReportsWhatTheGameWouldRefuse) {
    TTempFolder Temp;
    // A loaded file that the check finds fault with, unchanged: its problems come back.
    const std::string File = Temp.Write("bad.lip", GameLipV2Bytes({0, 8}, {0, 4410, 8820}, "BAD"));
    TLipDocument Doc;
    Doc.LoadFromFile(File);
    const auto Problems = Doc.GameCheck(File);
    // Two codes and three markers load without an error; the shortage is reported by the check
    // alone. An unchanged document is judged by the file as it was read.
    ASSERT_EQ(Problems.size(), 1u);
    EXPECT_EQ(Problems[0], "The file has too few markers (3); the game needs at least 6.");
    // Edited, it is written in the game's form and passes.
    TLipEditHistory History(Doc);
    ASSERT_TRUE(History.SetCode(1, 9));
    // After an edit the check judges what saving would write, where missing markers are filled up,
    // so the same two segments now pass.
    EXPECT_TRUE(Doc.GameCheck(File).empty());
}

TEST(LipDocument, ErrorsOfLoadingAndSaving) {
    TTempFolder Temp;
    TLipDocument Doc;
    const std::string Missing = Temp.Path("none.lip");
    try {
        Doc.LoadFromFile(Missing);
        FAIL();
    } catch (const Exception& E) {
        EXPECT_EQ(std::string(E.what()), Missing +
                                             " is not a LIP file: it begins neither with \"LIP\" (LIP V1) nor "
                                             "with the version number 2 (LIP V2)");
    }
    // Two codes need three markers and this file has two, so it is refused while loading, unlike
    // the short but consistent file of the test before.
    const std::string Bad = Temp.Write("bad.lip", GameLipV2Bytes({0, 8}, {0, 4410}));
    EXPECT_THAT([&] { Doc.LoadFromFile(Bad); }, test::ThrowsExactly<ELipReadError>("Invalid marker count"));
    EXPECT_TRUE(Doc.Empty());  // a failed load leaves the document as it was

    // A failed save leaves the old file whole: a track past the 32-bit positions cannot be written.
    Doc.NewForRecording(44100);
    EXPECT_ANY_THROW(Doc.SaveToFile(Temp.Path("no/such/folder/x.lip")));
    const testing::TBytes OldBytes = GameLipV2Bytes({0, 8, 32, 10, 0}, {0, 4410, 13230, 22050, 30870, 44100}, "OLD");
    const std::string Old = Temp.Write("old.lip", OldBytes);
    // The braces make the shift happen in the position type; a plain int cannot be shifted by 33.
    // The end becomes 8589934592, which no 32-bit field holds. SetTrack puts it in without the
    // checks of an edit.
    Doc.SetTrack(TLipTrack{{{0, 0}, {4410, 8}}, TLipPosition{1} << 33});
    EXPECT_THAT([&] { Doc.SaveToFile(Old); }, test::ThrowsExactly<ERangeError>("Range check error"));
    // The range error must come before the old file is touched, or a failed save would cost the
    // user the last good copy.
    EXPECT_EQ(TTempFolder::Read(Old), std::string(OldBytes.begin(), OldBytes.end()));
}

// The marker types the game's files mix, as each marker was read; new markers get type 1.
std::string MarkerTypes(const std::string& File) {
    TFalloutLipFileV2 Lip;
    Lip.LoadFromFile(File);
    std::string Types;
    for (int32_t I = 0; I < Lip.MarkerCount(); ++I) Types += std::to_string(Lip.GetMarker(I).MarkerType);
    return Types;
}

TEST(LipDocument, EditsKeepEachMarkersTypeAndNewMarkersTakeTypeOne) {
    TTempFolder Temp;
    test::TLipV2Fields F;
    F.Name = "MIXED";
    F.Phonemes = {0, 8, 32, 10, 0};
    // Each pair is type and offset. The types read 101001, mixed so that a type attached to the
    // wrong marker changes the string.
    F.Markers = {{1, 0}, {0, 4410}, {1, 13230}, {0, 22050}, {0, 30870}, {1, 44100}};
    const std::string File = Temp.Write("mixed.lip", test::LipV2Bytes(F));
    TLipDocument Doc;
    Doc.LoadFromFile(File);
    TLipEditHistory History(Doc);
    ASSERT_TRUE(History.SetCode(1, 9));
    ASSERT_TRUE(History.SetCode(3, 11));
    ASSERT_TRUE(History.MoveBoundary(3, 22050 + 2 * LipSnapStep));
    Doc.SaveToFile(File);
    // New codes and a boundary moved from 22050 to 22932 leave the types where they were: a type
    // goes with its marker, not with its code or position.
    EXPECT_EQ(MarkerTypes(File), "101001");
    // Split and Insert rest add markers of type 1 beside the kept ones.
    ASSERT_TRUE(History.SplitAt(8820));
    ASSERT_TRUE(History.InsertRest(26460));
    Doc.SaveToFile(File);
    // The split adds a 1 at 8820. The rest runs 4410 positions from 26460 to 30870, just the end
    // of its segment, so it adds one marker and not two: eight in all.
    EXPECT_EQ(MarkerTypes(File), "10110101");
    // The first segment deleted: the next one starts at 0 with the first marker's type, not its own 0.
    ASSERT_TRUE(History.DeleteSegment(0));
    Doc.SaveToFile(File);
    EXPECT_EQ(MarkerTypes(File), "1110101");
}

TEST(LipDocumentSamples, TwoChangedCodesLeaveTheGamesMarkerTypes) {
    const std::string Original = (SamplesDir / "hak101.lip").string();
    if (!std::filesystem::exists(Original)) GTEST_SKIP() << "no hak101.lip";
    // Pins the sample before anything is changed. The zeros stand at indexes 4, 15 and 16, and the
    // edits below aim at the first two.
    ASSERT_EQ(MarkerTypes(Original), "11110111111111100111111111111111");
    TTempFolder Temp;
    const std::string File = Temp.Path("hak101.lip");
    std::filesystem::copy_file(Original, File);
    std::filesystem::permissions(File, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    TLipDocument Doc;
    Doc.LoadFromFile(File);
    TLipEditHistory History(Doc);
    // Two of the markers of type 0 among them.
    ASSERT_TRUE(History.SetCode(4, Doc.Segments()[4].Code == 32 ? 8 : 32));
    ASSERT_TRUE(History.SetCode(15, Doc.Segments()[15].Code == 32 ? 8 : 32));
    Doc.SaveToFile(File);
    EXPECT_EQ(MarkerTypes(File), "11110111111111100111111111111111");
}

TEST(LipDocument, GeneratedSegmentsTakeTheGameForm) {
    const TPhonemeSegmentArray Aligned{{0.0, 0}, {0.1, 8}, {0.2, 8}, {0.3, 32}, {0.9, 0}, {2.0, 8}};
    const TLipTrack Track = TLipDocument::TrackFromPhonemeSegments(Aligned, 44100);
    EXPECT_EQ(Track.End, 44100);
    ASSERT_GE(Track.Segments.size(), 4u);
    EXPECT_EQ(Track.Segments[0], (TLipSegment{0, 0}));
    // The times are seconds: 0.1 s is 4410. The neighbour at 0.2 s has the same code and is
    // merged, so the next segment starts at 0.3 s, 13230.
    EXPECT_EQ(Track.Segments[1], (TLipSegment{4410, 8}));  // equal neighbours merged
    EXPECT_EQ(Track.Segments[2], (TLipSegment{13230, 32}));
    EXPECT_EQ(Track.Segments[3], (TLipSegment{39690, 0}));
    for (const TLipSegment& S : Track.Segments) EXPECT_LT(S.Start, Track.End);  // 2.0 s lies behind the end
}

}  // namespace
}  // namespace quorvane
