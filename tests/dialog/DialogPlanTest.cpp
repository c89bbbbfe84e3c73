/*
 * Plans which recording belongs to which line of a message file and what is left to make. A plan
 * is built from parsed message text, a scan of a recordings folder and an output folder; its lines
 * then carry the chosen recording, the output names and any reason for refusal. Stamps saved from
 * an earlier run are applied afterwards by MarkUpToDate, which also looks at the files on disk.
 * The recordings here are dummy files, since matching goes by name and time, not by sound.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "base/Exceptions.h"
#include "dialog/uDialogPlan.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

using ::testing::ElementsAre;
namespace fs = std::filesystem;

test::TBytes Bytes(const std::string& S) { return test::TBytes(S.begin(), S.end()); }

// Creates the parent folders first, so names such as "rec/a/twice.wav" can be given directly.
void Put(const test::TTempDir& Dir, const std::string& Name, const std::string& Content = "x") {
    fs::create_directories((Dir.Path() / Name).parent_path());
    (void)Dir.Write(Name, Bytes(Content));
}

TMsgFile Msg(const std::string& Text) {
    TMsgFile M;
    M.LoadFromBytes(Text);
    return M;
}

std::string Name(const std::string& Path) { return fs::path(Path).filename().string(); }

// Throws for an unknown number, so a line lost from the plan fails the test at once. The returned
// reference points into the plan and is valid only as long as the plan lives.
const TDialogLine& LineOf(const TDialogPlan& Plan, int32_t Number) {
    for (const TDialogLine& L : Plan.Lines)
        if (L.Number == Number) return L;
    throw Exception("no line");
}

TEST(DialogPlanTest, MatchesLinesAndRecordings) {
    test::TTempDir Dir;
    // The case of the names differs from the message file on purpose, and gen_2 exists both as WAV
    // and as ACM.
    for (const char* F : {"gen_1.wav", "GEN_2.WAV", "gen_2.acm", "only.acm", "extra.wav", "notes.txt", "sub/deep.wav"})
        Put(Dir, std::string("rec/") + F);
    const TMsgFile M =
        Msg("{100}{}{Bye.}\n{101}{Gen_1}{Hello.}\n{102}{Gen_2.ACM}{Who?}\n{103}{Only}{Me.}\n{104}{Lost}{Where?}\n"
            "{105}{Deep}{Down.}\n{106}{}{Text only.}\n");
    const std::string Out = Dir.File("out");
    const TDialogPlan Plan = PlanDialog(M, ScanRecordings(Dir.File("rec"), false), Out);
    // Seven entries, of which 100 and 106 have an empty audio field and go to TextOnly: five lines
    // remain.
    ASSERT_EQ(Plan.Lines.size(), 5u);
    EXPECT_THAT(Plan.TextOnly, ElementsAre(100, 106));
    EXPECT_EQ(Name(LineOf(Plan, 101).Recording), "gen_1.wav");
    EXPECT_EQ(Name(LineOf(Plan, 102).Recording), "GEN_2.WAV");  // the WAV is the source of its ACM
    EXPECT_EQ(Name(LineOf(Plan, 103).Recording), "only.acm");
    EXPECT_EQ(LineOf(Plan, 104).Recording, "");
    EXPECT_EQ(LineOf(Plan, 105).Recording, "");  // not in a subfolder without -r
    EXPECT_EQ(Name(LineOf(Plan, 102).LipFile), "GEN_2.LIP");
    EXPECT_EQ(Name(LineOf(Plan, 102).AcmFile), "GEN_2.ACM");
    EXPECT_EQ(fs::path(LineOf(Plan, 102).LipFile).parent_path(), fs::path(Out));
    ASSERT_EQ(Plan.Unnamed.size(), 1u);
    EXPECT_EQ(Name(Plan.Unnamed[0]), "extra.wav");
    EXPECT_TRUE(LineToMake(LineOf(Plan, 101)));
    EXPECT_FALSE(LineToMake(LineOf(Plan, 104)));

    const TDialogPlan Deep = PlanDialog(M, ScanRecordings(Dir.File("rec"), true), Out);
    EXPECT_EQ(Name(LineOf(Deep, 105).Recording), "deep.wav");
    EXPECT_THROW((void)ScanRecordings(Dir.File("none"), false), Exception);
}

TEST(DialogPlanTest, ClashesAreReportedNeverOverwritten) {
    test::TTempDir Dir;
    for (const char* F : {"gen_1.wav", "hello.wav", "a/twice.wav", "b/twice.wav"}) Put(Dir, std::string("rec/") + F);
    // Entries 1 and 2 share a file name but differ in text, 3 and 4 share both, 5 has a recording
    // in each of two folders, and 6 has a name of nine characters.
    const TDialogPlan Plan = PlanDialog(Msg("{1}{Gen_1}{Hello.}\n{2}{GEN_1.acm}{Goodbye.}\n{3}{hello}{Hi.}\n"
                                            "{4}{Hello}{Hi.}\n{5}{Twice}{x}\n{6}{Longname1}{x}\n"),
                                        ScanRecordings(Dir.File("rec"), true), Dir.File("out"));
    const std::string Clash =
        "name clash: {1}{Gen_1} (line 1) and {2}{GEN_1.acm} (line 2) both become GEN_1.ACM and GEN_1.LIP";
    // Both sides of the clash are refused, not just the later one, because neither text can be
    // told to be the right one for the shared file.
    EXPECT_EQ(LineOf(Plan, 1).Refusal, Clash);
    EXPECT_EQ(LineOf(Plan, 2).Refusal, Clash);
    // One recording for two entries of the same text: made once.
    EXPECT_EQ(LineOf(Plan, 3).Refusal, "");
    // The later entry points to the number of the one that is made, and is itself left out of the
    // work.
    EXPECT_EQ(LineOf(Plan, 4).SameAs, 3);
    EXPECT_FALSE(LineToMake(LineOf(Plan, 4)));
    // Only the start is compared, as the rest of the message depends on the temporary folder.
    EXPECT_THAT(LineOf(Plan, 5).Refusal, ::testing::StartsWith("two recordings for it: "));
    EXPECT_EQ(LineOf(Plan, 6).Refusal,
              "audio name \"Longname1\" is longer than 8 characters before any dot: the game "
              "looks for LONGNAME.ACM (shorten it to 8 characters)");
}

TEST(DialogPlanTest, FlagsLikelyWrongTakes) {
    const std::string Sentence = "Keep your water close, stranger, and your gun closer.";  // 53 characters, ~3.8 s
    EXPECT_EQ(WrongTakeReason(Sentence, 3.5), "");
    // A quick reading passes: 1.2 of about 3.8 seconds is roughly a third, while the 0.5 seconds
    // below are about an eighth.
    EXPECT_EQ(WrongTakeReason(Sentence, 1.2), "");
    EXPECT_EQ(WrongTakeReason(Sentence, 0.5),
              "the recording lasts 0.5 seconds, its text of 53 characters about 3.8 when spoken: a likely wrong take");
    EXPECT_EQ(WrongTakeReason("Hi.", 14.0),
              "the recording lasts 14.0 seconds, its text of 3 characters about 0.2 when spoken: a likely wrong take");
    // Short texts get room: 2.0 seconds is ten times the estimate of 0.2 for "Hi." and still
    // passes, 14.0 does not.
    EXPECT_EQ(WrongTakeReason("Hi.", 2.0), "");
    EXPECT_EQ(WrongTakeReason("Привет, друг.", 1.0), "");  // characters, not bytes
    // Without text there is nothing to compare the length with, so no length is suspicious.
    EXPECT_EQ(WrongTakeReason("", 30.0), "");

    test::TTempDir Dir;
    Put(Dir, "rec/a.wav");
    // The length comes from the callback, because the dummy file holds a single byte and has no
    // playing time of its own.
    const TDialogPlan Plan = PlanDialog(Msg("{1}{a}{Hi.}"), ScanRecordings(Dir.File("rec"), false), Dir.File("out"),
                                        [](const std::string&) { return 20.0; });
    EXPECT_THAT(Plan.Lines.at(0).WrongTake, ::testing::StartsWith("the recording lasts 20.0 seconds"));
}

TEST(DialogPlanTest, KeepsPairsNewerThanTheirRecordingWithTheSameStamp) {
    test::TTempDir Dir;
    Put(Dir, "rec/a.wav");
    Put(Dir, "rec/b.wav");
    const std::string Out = Dir.File("out");
    fs::create_directories(Out);
    // Plans again for a given text over the same recordings and output folder, so that the text is
    // the only thing that differs between two plans.
    auto Plan = [&](const std::string& Text) {
        return PlanDialog(Msg(Text), ScanRecordings(Dir.File("rec"), false), Out);
    };
    TDialogPlan P = Plan("{1}{a}{Hi.}{2}{b}{Bye.}");
    TDialogStamps Stamps;
    // Stands in for a finished run: the pair is written after its recording, so it is not older,
    // and the stamp is taken for version "v1".
    for (const TDialogLine& L : P.Lines) {
        Dir.Write("out/" + L.Name + ".LIP", Bytes("lip"));
        Dir.Write("out/" + L.Name + ".ACM", Bytes("acm"));
        Stamps[L.Name] = LineStamp(L, "v1");
    }
    const std::string StampFile = Dir.File("out/stamps");
    Dir.Write("out/stamps", Bytes(DialogStampsText(Stamps)));
    // Writing the stamps as text and reading them back must lose nothing, or unchanged lines would
    // be made again.
    EXPECT_EQ(ReadDialogStamps(StampFile), Stamps);
    // A missing stamp file is no error; it reads as an empty set, as on a first run.
    EXPECT_TRUE(ReadDialogStamps(Dir.File("none")).empty());

    MarkUpToDate(P, Stamps, "v1");
    EXPECT_TRUE(P.Lines[0].UpToDate);
    EXPECT_TRUE(P.Lines[1].UpToDate);
    EXPECT_FALSE(LineToMake(P.Lines[0]));

    // Another program version or settings: all again.
    MarkUpToDate(P, Stamps, "v2");
    // P was up to date a moment ago, so the call has to clear an earlier mark as well as set one.
    EXPECT_FALSE(P.Lines[0].UpToDate);

    // A changed text: only its line.
    TDialogPlan Changed = Plan("{1}{a}{Hi there.}{2}{b}{Bye.}");
    MarkUpToDate(Changed, Stamps, "v1");
    EXPECT_FALSE(Changed.Lines[0].UpToDate);
    EXPECT_TRUE(Changed.Lines[1].UpToDate);

    // A recording newer than its pair: only its line.
    fs::last_write_time(Dir.Path() / "rec" / "b.wav",
                        fs::last_write_time(Dir.Path() / "out" / "B.LIP") + std::chrono::seconds(5));
    // Five seconds is well beyond the coarse time steps of some file systems, so the recording is
    // clearly newer. The stamp still matches, so the time alone decides.
    MarkUpToDate(P, Stamps, "v1");
    EXPECT_TRUE(P.Lines[0].UpToDate);
    EXPECT_FALSE(P.Lines[1].UpToDate);

    // A missing output: made again.
    fs::remove(Dir.Path() / "out" / "A.ACM");
    // A.LIP is still there and the stamp still fits: one half of the pair is not enough.
    MarkUpToDate(P, Stamps, "v1");
    EXPECT_FALSE(P.Lines[0].UpToDate);
}

}  // namespace
}  // namespace quorvane
