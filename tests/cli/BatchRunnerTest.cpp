/*
 * Follows a batch from its sources to its report: lists, folders and single recordings become
 * items, RunBatch turns them into results in item order, and these feed the summary, the progress
 * display and the JSON report. The tests that touch files work in a temporary folder of their own,
 * with generated recordings. Two things are shared by the whole process and have to be put back:
 * DefaultFormatSettings, on which number texts depend, and the cancel request, which outlasts the
 * run it stopped.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "base/DelphiFormat.h"
#include "base/Platform.h"
#include "cli/uBatchRunner.h"
#include "cli/uFrameExport.h"
#include "support/TempDir.h"
#include "support/Throws.h"
#include "support/WavBytes.h"

#ifndef _WIN32
#include <unistd.h>

#include "support/TooDeepFolder.h"
#endif

namespace quorvane {
namespace {

using test::TTempDir;

// Compares paths element by element, so either folder separator matches on Windows.
std::filesystem::path P(const std::string& Path) { return std::filesystem::path(Path).lexically_normal(); }
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes the characters as plain bytes, so byte-order marks and the mix of line endings reach the
// list reader unchanged.
std::string WriteText(const TTempDir& Dir, const std::string& Name, const std::string& Text) {
    return Dir.Write(Name, test::TBytes(Text.begin(), Text.end()));
}

TEST(BatchListTest, ReadsItemsRelativeToTheListsFolder) {
    TTempDir Dir;
    // Inserted into the list as an absolute path, to show that such entries are not placed under
    // the list's folder.
    const std::string Abs = (Dir.Path() / "abs").string();
    // One list gathers the forms a line may take: a UTF-8 byte-order mark before a comment, CR LF
    // and LF endings, an empty line, spaces around a field, an empty output between two tabs, and
    // a trailing tab. Only three of its lines are items.
    const std::string List = WriteText(Dir, "list.tsv",
                                       "\xEF\xBB\xBF"
                                       "# comment\r\n"
                                       "a.wav\tout/a.lip\r\n"
                                       "\r\n"
                                       "  sub/b.wav \t\ttexts/b.txt\n" +
                                           Abs + "/c.wav\t" + Abs + "/c.lip\t\n");
    const std::vector<TBatchItem> Items = ReadBatchList(List);
    ASSERT_EQ(Items.size(), 3u);
    EXPECT_EQ(P(Items[0].Input), P(Dir.File("a.wav")));
    EXPECT_EQ(P(Items[0].Output), P(Dir.File("out/a.lip")));
    EXPECT_EQ(Items[0].TextFile, "");
    EXPECT_EQ(P(Items[1].Input), P(Dir.File("sub/b.wav")));
    // The output field was empty, so the name comes from the input: sub/b.wav gives sub/b.lip in
    // the same folder. The spaces around the input field are gone as well.
    EXPECT_EQ(P(Items[1].Output), P(Dir.File("sub/b.lip")));
    EXPECT_EQ(P(Items[1].TextFile), P(Dir.File("texts/b.txt")));
    // Compared as text and not as paths, since an absolute entry is taken exactly as written.
    EXPECT_EQ(Items[2].Input, Abs + "/c.wav");
    EXPECT_EQ(Items[2].Output, Abs + "/c.lip");
    EXPECT_EQ(Items[2].TextFile, "");
}

TEST(BatchListTest, TakesALanguagePerLine) {
    TTempDir Dir;
    const std::string List =
        WriteText(Dir, "list.tsv", "a.wav\ta.lip\ta.txt\tde\nb.wav\tb.lip\t\tauto\nc.wav\tc.lip\tc.txt\t\n");
    const std::vector<TBatchItem> Items = ReadBatchList(List);
    ASSERT_EQ(Items.size(), 3u);
    EXPECT_EQ(Items[0].Language, lgGerman);
    // The word "auto" is a choice and gives lgAuto, while an empty field, as in the third item,
    // leaves the language without a value. Code that reads Language must keep the two apart.
    EXPECT_EQ(Items[1].Language, lgAuto);
    EXPECT_EQ(Items[1].TextFile, "");
    EXPECT_FALSE(Items[2].Language.has_value());
    const std::string Bad = WriteText(Dir, "bad.tsv", "a.wav\ta.lip\ta.txt\tklingon\n");
    try {
        (void)ReadBatchList(Bad);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        // The message gives the list, the line and the word that was not understood, so the user
        // can find the entry in a long list.
        EXPECT_EQ(E.Message(), Bad + ", line 1: unknown language \"klingon\"");
    }
}

TEST(BatchListTest, RefusesLinesThatAreNotTwoToFourFields) {
    TTempDir Dir;
    for (const char* Bad : {"only-input", "a\tb\tc\td\te", "\tout.lip"}) {
        const std::string List = WriteText(Dir, "bad.tsv", std::string("x.wav\tx.lip\n") + Bad + "\n");
        EXPECT_THAT(
            [&] { (void)ReadBatchList(List); },
            test::ThrowsExactly<Exception>(List + ", line 2: expected input<TAB>output[<TAB>textfile[<TAB>language]]"))
            << Bad;
    }
    EXPECT_THAT([&] { (void)ReadBatchList(Dir.File("none.tsv")); },
                test::ThrowsExactly<Exception>("File not found: " + Dir.File("none.tsv")));
}

TEST(BatchFolderTest, TakesWavFilesInPathOrderWithTheirTexts) {
    TTempDir Dir;
    std::filesystem::create_directories(Dir.Path() / "deep");
    // The extension is matched without regard to case but in full: A.WAV counts, while c.wave and
    // a file named just "wav" do not. The files hold a single byte, so the scan goes by names and
    // does not look for a valid recording.
    for (const char* Name : {"b.wav", "A.WAV", "c.wave", "d.txt", "deep/e.wav", "wav"}) Dir.Write(Name, {1});
    Dir.Write("b.txt", {'h', 'i'});
    const std::vector<TBatchItem> Flat = ScanBatchFolder(Dir.Path().string(), false);
    ASSERT_EQ(Flat.size(), 2u);
    EXPECT_EQ(Flat[0].Input, Dir.File("A.WAV"));
    EXPECT_EQ(Flat[0].Output, Dir.File("A.lip"));
    // No A.txt lies beside this recording, so the text stays empty; b.wav finds its b.txt.
    EXPECT_EQ(Flat[0].TextFile, "");
    EXPECT_EQ(Flat[1].Input, Dir.File("b.wav"));
    EXPECT_EQ(Flat[1].TextFile, Dir.File("b.txt"));
    // The second argument switches subfolders on, which adds deep/e.wav after the two files at the
    // top.
    const std::vector<TBatchItem> Deep = ScanBatchFolder(Dir.Path().string(), true);
    ASSERT_EQ(Deep.size(), 3u);
    EXPECT_EQ(P(Deep[2].Input), P(Dir.File("deep/e.wav")));

    WriteText(Dir, "list.tsv", "x.wav\ty.lip\n");
    // The sources are expanded in the order given: the list's item, then the folder's recording,
    // then the loose file. loose.wav does not exist, yet it becomes an item here; whether an input
    // can be read only shows when the batch runs.
    const std::vector<TBatchItem> Mixed =
        CollectBatchItems({Dir.File("list.tsv"), Dir.File("deep"), "loose.wav"}, false);
    ASSERT_EQ(Mixed.size(), 3u);
    EXPECT_EQ(P(Mixed[0].Output), P(Dir.File("y.lip")));
    EXPECT_EQ(P(Mixed[1].Input), P(Dir.File("deep/e.wav")));
    EXPECT_EQ(Mixed[2].Output, "loose.lip");
}

// A list saved as Notepad's "Unicode" (UTF-16 with a byte-order mark, either
// order) gives the items of its UTF-8 form, names beyond ASCII included.
TEST(BatchListTest, ReadsUtf16ListsWithAByteOrderMark) {
    TTempDir Dir;
    // The second item ends in a tab with nothing after it, so its output name has to be derived
    // from a Cyrillic input name.
    const std::u16string Lines = u"# Sprecher\r\nstraße.wav\tgrüße.lip\tstraße.txt\tde\r\nпривет.wav\t\n";
    // Puts the byte-order mark first and then splits the 16-bit units: 0x00DF, the sharp s,
    // becomes 00 DF in big-endian order and DF 00 in little-endian order.
    auto Utf16 = [&](bool BigEndian) {
        test::TBytes B = BigEndian ? test::TBytes{0xFE, 0xFF} : test::TBytes{0xFF, 0xFE};
        for (const char16_t U : Lines) {
            const auto Hi = static_cast<uint8_t>(U >> 8), Lo = static_cast<uint8_t>(U & 0xFF);
            B.push_back(BigEndian ? Hi : Lo);
            B.push_back(BigEndian ? Lo : Hi);
        }
        return B;
    };
    for (const bool BigEndian : {false, true}) {
        SCOPED_TRACE(BigEndian);
        const std::vector<TBatchItem> Items = ReadBatchList(Dir.Write("list.tsv", Utf16(BigEndian)));
        ASSERT_EQ(Items.size(), 2u);
        EXPECT_EQ(P(Items[0].Input), P(Dir.File("straße.wav")));
        EXPECT_EQ(P(Items[0].Output), P(Dir.File("grüße.lip")));
        EXPECT_EQ(P(Items[0].TextFile), P(Dir.File("straße.txt")));
        EXPECT_EQ(Items[0].Language, lgGerman);
        EXPECT_EQ(P(Items[1].Input), P(Dir.File("привет.wav")));
        EXPECT_EQ(P(Items[1].Output), P(Dir.File("привет.lip")));
    }
    // A list that is no text is refused by name, not read line by line.
    const std::string Wav = Dir.Write("list2.tsv", test::SpeechWav(0.1));
    try {
        (void)ReadBatchList(Wav);
        ADD_FAILURE() << "read";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), Wav +
                                   " is not a text file: it holds NUL characters, as binary files and UTF-16 text "
                                   "without a byte-order mark do");
    }
}

// A subfolder that cannot be read is skipped with a warning naming it; the
// rest of the tree is still scanned. Too deep to open: for every user.
TEST(BatchFolderTest, SkipsASubfolderTooDeepToOpenWithAWarning) {
#ifdef _WIN32
    GTEST_SKIP() << "builds the folder with POSIX calls";
#else
    TTempDir Dir;
    std::filesystem::create_directories(Dir.Path() / "a");
    std::filesystem::create_directories(Dir.Path() / "z");
    for (const char* Name : {"top.wav", "a/one.wav", "z/two.wav"}) Dir.Write(Name, {1});
    // Declared after Dir, so it is destroyed before the temporary folder that contains it.
    const test::TTooDeepFolder Deep(Dir.Path() / "a");
    std::vector<std::string> Warnings;
    const std::vector<TBatchItem> Items = ScanBatchFolder(Dir.Path().string(), true, false, &Warnings);
    // The unreadable folder lies somewhere below "a", yet a/one.wav is kept, and so are the
    // recordings outside "a".
    ASSERT_EQ(Items.size(), 3u);
    EXPECT_EQ(P(Items[0].Input), P(Dir.File("a/one.wav")));
    // In path order the items are a/one.wav, top.wav and z/two.wav; the last one shows that the
    // scan went on after the failure.
    EXPECT_EQ(P(Items[2].Input), P(Dir.File("z/two.wav")));
    EXPECT_THAT(Warnings, ElementsAre("Cannot read the folder " + Deep.FirstUnreadable() +
                                      " (File name too long); its recordings are skipped"));
#endif
}

// Mode 000 keeps everyone but root out.
TEST(BatchFolderTest, SkipsALockedSubfolderWithAWarning) {
#ifdef _WIN32
    GTEST_SKIP() << "locks the folder with POSIX permissions";
#else
    // Root passes permission checks, so for root the folder would be readable and no warning would
    // come.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads folders of mode 000 (the too deep folder covers root)";
    TTempDir Dir;
    std::filesystem::create_directories(Dir.Path() / "a" / "locked");
    for (const char* Name : {"top.wav", "a/one.wav", "a/locked/hidden.wav"}) Dir.Write(Name, {1});
    const std::string Locked = Dir.File("a/locked");
    // The files are written before this call, because nothing can be created in the folder once it
    // is locked.
    std::filesystem::permissions(Locked, std::filesystem::perms::none);
    std::vector<std::string> Warnings;
    const std::vector<TBatchItem> Items = ScanBatchFolder(Dir.Path().string(), true, false, &Warnings);
    ASSERT_EQ(Items.size(), 2u);
    EXPECT_EQ(P(Items[0].Input), P(Dir.File("a/one.wav")));
    EXPECT_THAT(Warnings,
                ElementsAre("Cannot read the folder " + Locked + " (Permission denied); its recordings are skipped"));
    // The folder given itself must be readable.
    EXPECT_THAT([&] { (void)ScanBatchFolder(Locked, true); },
                test::ThrowsExactly<Exception>("Cannot read the folder " + Locked + " (Permission denied)"));
    // Gives the owner access again, so that the folder's content can be reached and deleted with
    // the rest.
    std::filesystem::permissions(Locked, std::filesystem::perms::owner_all);
#endif
}

TEST(BatchRunTest, EveryItemRunsOnceWhateverTheWorkerCount) {
    TTempDir Dir;
    std::vector<TBatchItem> Items;
    // Seven items, of which number 3 names a file that was not written; the others must succeed in
    // spite of it.
    for (int I = 0; I < 7; ++I) {
        const std::string Wav = I == 3 ? Dir.File("missing.wav")
                                       : Dir.Write("v" + std::to_string(I) + ".wav", test::SpeechWav(0.5, 22050, I));
        Items.push_back({Wav, Dir.File("v" + std::to_string(I) + ".lip"), ""});
    }
    // One worker runs the items in turn, three share them out, and sixteen are more than there are
    // items, so some have nothing to do.
    for (const int32_t Workers : {1, 3, 16}) {
        TBatchSettings Settings;
        Settings.Workers = Workers;
        // The callback appends without a lock, so the test relies on RunBatch not making these
        // calls from two workers at once.
        std::vector<size_t> Finished;
        const std::vector<TLipGenResult> Results =
            RunBatch(Items, Settings, [&](size_t Index, const TLipGenResult&) { Finished.push_back(Index); });
        ASSERT_EQ(Results.size(), Items.size());
        // Several workers may finish in any order, so the indexes are sorted before the
        // comparison; a missing or repeated item would still show.
        std::sort(Finished.begin(), Finished.end());
        EXPECT_THAT(Finished, ElementsAre(0, 1, 2, 3, 4, 5, 6)) << Workers;
        for (size_t I = 0; I < Items.size(); ++I) {
            EXPECT_EQ(Results[I].InputFile, Items[I].Input);
            EXPECT_EQ(Results[I].Success, I != 3) << Results[I].ErrorMessage;
        }
        const TBatchSummary Summary = SummarizeBatch(Results, 2.5);
        EXPECT_EQ(Summary.Done, 6);
        EXPECT_EQ(Summary.Failed, 1);
        // The missing recording adds no audio, which leaves 6 * 0.5 = 3 seconds. Halves are exact
        // in binary, so the sum can be compared without a tolerance.
        EXPECT_EQ(Summary.AudioSeconds, 6 * 0.5);
        EXPECT_EQ(Summary.WallTime, 2.5);
    }
}

// The report's name comes from the output, v.lip giving v.debug.txt. A folder of that name blocks
// it, and the item then counts as failed although its recording can be read.
TEST(BatchRunTest, ADebugReportThatCannotBeWrittenFailsTheItem) {
    TTempDir Dir;
    const std::string Wav = Dir.Write("v.wav", test::SpeechWav(0.25));
    std::filesystem::create_directories(Dir.Path() / "v.debug.txt");  // a folder where the report should go
    TBatchSettings Settings;
    Settings.DebugReport = true;
    // The callback may be left out by passing nullptr.
    const std::vector<TLipGenResult> Results = RunBatch({{Wav, Dir.File("v.lip"), ""}}, Settings, nullptr);
    ASSERT_EQ(Results.size(), 1u);
    EXPECT_FALSE(Results[0].Success);
    EXPECT_THAT(Results[0].ErrorMessage, ::testing::HasSubstr("v.debug.txt"));
}

// Every output of every item, with or without ACM files: a later item that
// writes what an earlier one writes, or what another reads, fails without
// running, whatever the worker count.
TEST(BatchRunTest, ItemsThatWouldWriteTheSameFileOrAnotherItemsInputFailWithoutRunning) {
    TTempDir Dir;
    const std::string A = Dir.Write("a.wav", test::SpeechWav(0.25, 22050, 1));
    const std::string B = Dir.Write("b.wav", test::SpeechWav(0.25, 22050, 2));
    // c.wav is the file that a refused item would overwrite. It is generated again from the same
    // arguments at the end, to compare the bytes.
    const std::string C = Dir.Write("c.wav", test::SpeechWav(0.25, 22050, 3));
    const std::string Text = WriteText(Dir, "a.txt", "Sss");
    const std::string Out = Dir.File("out.lip");
    // A case pairs a batch with the messages expected from it. In the cases about outputs the
    // first item to claim a name keeps it, and the later one is refused with a message that names
    // both the file and the first item's recording.
    struct TCase {
        std::string Name;
        // The first case writes "./out.lip" the second time: the two texts differ but mean one
        // file, so comparing plain strings would miss the clash. In the second case the item that
        // would overwrite c.wav comes before the item that reads it. The writer is still the one
        // refused, and the reader succeeds.
        std::vector<TBatchItem> Items;
        // Game names are cut to 8 characters and put in upper case, so longname_a and longname_b
        // both lead to LONGNAME.ACM although their LIP files differ.
        bool Acm;
        // With reports on, x.lip brings x.debug.txt along, which is the very name the first item
        // gave its LIP file.
        bool Debug;
        std::vector<std::string> Messages;  // per item; empty: succeeds
    } const Cases[] = {
        {"two lines writing one file",
         {{A, Out, ""}, {B, (Dir.Path() / "." / "out.lip").string(), ""}},
         false,
         false,
         {"", (Dir.Path() / "." / "out.lip").string() + " is also written for " + A +
                  "; give the outputs different names"}},
        {"a LIP file over another item's recording",
         {{A, Dir.File("a.lip"), ""}, {B, C, ""}, {C, Dir.File("c.lip"), ""}},
         false,
         false,
         {"", C + " is a recording of the batch; choose another output file", ""}},
        {"a LIP file over another item's text",
         {{A, Dir.File("a.lip"), Text}, {B, Text, ""}},
         false,
         false,
         {"", Text + " is the text of " + A + "; choose another output file"}},
        {"a debug report over another's LIP file",
         {{A, Dir.File("x.debug.txt"), ""}, {B, Dir.File("x.lip"), ""}},
         false,
         true,
         {"", Dir.File("x.debug.txt") + " is also written for " + A + "; give the outputs different names"}},
        {"game names of two recordings",
         {{A, Dir.File("longname_a.lip"), ""}, {B, Dir.File("longname_b.lip"), ""}},
         true,
         false,
         {"", Dir.File("LONGNAME.ACM") + " is also written for " + A +
                  "; give the recordings different names (the game's names have at most 8 characters and ignore "
                  "case)"}},
    };
    for (const TCase& Case : Cases) {
        const std::vector<std::string>& Messages = Case.Messages;
        // The clashes must be settled the same way with two workers, where the later item could
        // otherwise start before the earlier one is done.
        for (const int32_t Workers : {1, 2}) {
            // Clears what the previous round wrote, so the batch starts from the inputs alone. The
            // recordings and a.txt do not match these endings and stay.
            for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path()))
                if (Entry.path().extension() == ".lip" || Entry.path().extension() == ".ACM" ||
                    Entry.path().filename().string().ends_with(".debug.txt"))
                    std::filesystem::remove_all(Entry.path());
            TBatchSettings Settings;
            Settings.Workers = Workers;
            Settings.Options.WriteAcm = Case.Acm;
            Settings.DebugReport = Case.Debug;
            const std::vector<TLipGenResult> Results = RunBatch(Case.Items, Settings, nullptr);
            ASSERT_EQ(Results.size(), Messages.size()) << Case.Name;
            for (size_t I = 0; I < Results.size(); ++I) {
                // An empty message stands for success, so the same table gives both expectations.
                EXPECT_EQ(Results[I].Success, Messages[I].empty()) << Case.Name << " " << I << " " << Workers;
                EXPECT_EQ(Results[I].ErrorMessage, Messages[I]) << Case.Name << " " << I << " " << Workers;
            }
        }
    }
    // c.wav and a.txt were named as outputs by refused items; unchanged bytes show that the
    // refusal came before anything was written.
    EXPECT_EQ(test::ReadBytes(C), test::SpeechWav(0.25, 22050, 3));
    EXPECT_EQ(test::ReadText(Text), "Sss");
}

// voice.wav and voice.WAV in one folder: on a folder that tells case apart
// they are two recordings with two LIP files; where case is ignored the
// second is refused (see FileIdentityTest for the folder's case).
TEST(BatchRunTest, AFolderWithOneNameInTwoCasesKeepsBothResultsApart) {
    TTempDir Dir;
    const std::string Lower = Dir.Write("voice.wav", test::SpeechWav(0.25, 22050, 1));
    const std::string Upper = Dir.Write("voice.WAV", test::SpeechWav(0.25, 22050, 2));
    // Where case is ignored the second write replaced the first, so voice.wav returns the other
    // recording's bytes. There is then just one file, and the test has nothing to compare.
    if (test::ReadBytes(Lower) != test::SpeechWav(0.25, 22050, 1)) GTEST_SKIP() << "the folder ignores case";
    const std::vector<TBatchItem> Items = ScanBatchFolder(Dir.Path().string(), false);
    // Both recordings are found, but replacing the extension gives voice.lip for the two of them.
    ASSERT_EQ(Items.size(), 2u);
    const std::vector<TLipGenResult> Results = RunBatch(Items, TBatchSettings{}, nullptr);
    // The outputs voice.lip: the same name from both.
    EXPECT_TRUE(Results[0].Success) << Results[0].ErrorMessage;
    // Distinct inputs do not help when the derived output is one file: the second item is refused,
    // just as if a list had named voice.lip twice.
    EXPECT_FALSE(Results[1].Success);
    EXPECT_EQ(Results[1].ErrorMessage,
              Items[1].Output + " is also written for " + Items[0].Input + "; give the outputs different names");
}

TEST(BatchRunTest, AfterACancelNoItemStartsAndEachItemIsWholeOrUntouched) {
    TTempDir Dir;
    std::vector<TBatchItem> Items;
    for (int I = 0; I < 4; ++I)
        Items.push_back({Dir.Write("v" + std::to_string(I) + ".wav", test::SpeechWav(0.25, 22050, I)),
                         Dir.File("v" + std::to_string(I) + ".lip"), ""});
    // The worker count is left at its default. The checks below need item 0 to finish, and its
    // callback to ask for the cancel, before another item starts.
    TBatchSettings Settings;
    Settings.Options.WriteAcm = true;
    Settings.DebugReport = true;
    // A cancel while the first item finishes.
    const std::vector<TLipGenResult> Results =
        RunBatch(Items, Settings, [](size_t, const TLipGenResult&) { RequestCancel(); });
    // The request is read and then cleared before the first assertion. A failed ASSERT leaves the
    // test at once, and a request left standing would stop the batches of later tests.
    const bool StillSet = CancelRequested();
    ClearCancel();
    // RunBatch leaves the request standing, so clearing it is up to the caller.
    EXPECT_TRUE(StillSet);
    ASSERT_EQ(Results.size(), 4u);
    EXPECT_TRUE(Results[0].Success) << Results[0].ErrorMessage;
    for (size_t I = 1; I < Results.size(); ++I) {
        EXPECT_FALSE(Results[I].Success);
        // An item that did not start is marked as interrupted, which keeps it out of the failures
        // in the summary. It still carries its input name, so a report can list it.
        EXPECT_TRUE(Results[I].Interrupted);
        EXPECT_EQ(Results[I].ErrorMessage, NotRunMessage);
        EXPECT_EQ(Results[I].InputFile, Items[I].Input);
    }
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path()))
        Names.push_back(Entry.path().filename().string());
    // The order of a directory listing is not specified, so the names are sorted; upper case sorts
    // first, which puts V0.ACM at the front.
    std::sort(Names.begin(), Names.end());
    // The complete listing is compared: three outputs for item 0, none for the others, and no
    // temporary file left over.
    EXPECT_THAT(Names, ElementsAre("V0.ACM", "v0.debug.txt", "v0.lip", "v0.wav", "v1.wav", "v2.wav", "v3.wav"));
    const TBatchSummary Summary = SummarizeBatch(Results, 1);
    EXPECT_EQ(Summary.Done, 1);
    EXPECT_EQ(Summary.Failed, 0);
    EXPECT_EQ(Summary.Interrupted, 3);
    // The total of 4 is made up of 1 done, 0 failed and 3 interrupted.
    EXPECT_EQ(BatchInterruptedLine(Summary), "Interrupted: 1 of 4 items done; no other file was written");
}

TEST(BatchTextTest, SummaryLineReportAndProgressTexts) {
    const TFormatSettings Saved = DefaultFormatSettings();
    // A comma is set so that the expected texts do not depend on the system. The setting is shared
    // with other tests, hence the copy in Saved.
    DefaultFormatSettings().DecimalSeparator = ',';
    TLipGenResult Ok;
    Ok.Success = true;
    Ok.InputFile = "in/a.wav";
    Ok.OutputFile = "out/a.lip";
    Ok.FrameCount = 30;
    Ok.Duration = 2.5;
    Ok.Warnings = {"w1", "w\"2"};
    TLipGenResult Bad;
    Bad.InputFile = "b.wav";
    Bad.OutputFile = "b.lip";
    Bad.ErrorMessage = "File not found: b.wav";
    // Bad keeps its default duration, so the audio total is the 2.5 seconds of the one success.
    // The wall time is passed in, which keeps the summary line predictable.
    const TBatchSummary Summary = SummarizeBatch({Ok, Bad}, 1.25);

    EXPECT_EQ(BatchSummaryLine(Summary),
              "Batch complete: 1 done, 1 failed, 2,500 seconds of audio, 1,250 seconds wall time");
    EXPECT_EQ(FormatItemLine(1, 2, Ok), "[1/2] OK in/a.wav -> out/a.lip (30 frames, 2,500 seconds)");
    EXPECT_EQ(FormatItemLine(2, 2, Bad), "[2/2] FAILED b.wav: File not found: b.wav");
    // The edges matter most here. Nothing finished leaves no rate to divide by, so the time left
    // is dashes. Everything finished fills 30 marks and leaves 0:00. In between, 100 of 200 gives
    // 30 * 100 / 200 = 15 marks, and a rate of 0.025 per second is shown as 0,0 while the
    // remaining time is still worked out as 4000 seconds.
    struct TBarCase {
        size_t Finished, Total;
        double Elapsed;
        const char* Text;
    } const Bars[] = {
        {0, 200, 0, "[..............................] 0/200 0,0/s --:-- left"},
        {50, 200, 10, "[#######.......................] 50/200 5,0/s 0:30 left"},
        {100, 200, 4000, "[###############...............] 100/200 0,0/s 1:06:40 left"},
        {200, 200, 20, "[##############################] 200/200 10,0/s 0:00 left"},
    };
    for (const TBarCase& B : Bars) EXPECT_EQ(FormatProgressBar(B.Finished, B.Total, B.Elapsed), B.Text);
    DefaultFormatSettings() = Saved;

    // Parsing the report also checks its syntax: an unescaped quote in the warning w"2 or a
    // decimal comma in a number would make the parser throw.
    const nlohmann::json Report = nlohmann::json::parse(BatchReportJson({Ok, Bad}, Summary));
    EXPECT_EQ(Report["done"], 1);
    EXPECT_EQ(Report["failed"], 1);
    EXPECT_EQ(Report["audioSeconds"], 2.5);
    EXPECT_EQ(Report["wallTime"], 1.25);
    // Parsed objects are compared, so key order and spacing do not matter, but a missing or
    // additional key fails.
    EXPECT_EQ(Report["items"][0],
              nlohmann::json::parse(R"({"input": "in/a.wav", "output": "out/a.lip", "success": true, "message": "",
                                        "frames": 30, "duration": 2.5, "warnings": ["w1", "w\"2"]})"));
    EXPECT_EQ(Report["items"][1]["success"], false);
    EXPECT_EQ(Report["items"][1]["message"], "File not found: b.wav");
}

TEST(BatchTextTest, LinesPerItemWhenNotATerminal) {
    std::ostringstream Err;
    // The second argument says whether the stream is a terminal, the third how many items to
    // expect. Without a terminal there are no control sequences, just whole lines that suit a log
    // file.
    TBatchProgress Progress(Err, false, 2);
    TLipGenResult Ok;
    Ok.Success = true;
    Ok.InputFile = "a.wav";
    Ok.OutputFile = "a.lip";
    Ok.FrameCount = 6;
    Ok.Duration = 0.5;
    Ok.Warnings = {"Look out."};
    Progress.ItemFinished(Ok);
    TLipGenResult Bad;
    Bad.InputFile = "b.wav";
    Bad.ErrorMessage = "Broken";
    Progress.ItemFinished(Bad);
    Progress.Finish();
    // Warnings follow their item's line, indented. The duration is formatted with the settings in
    // force, so the test need not fix a separator.
    EXPECT_EQ(Err.str(), Format("[1/2] OK a.wav -> a.lip (6 frames, %.3f seconds)\n", {0.5}) +
                             "  warning: Look out.\n[2/2] FAILED b.wav: Broken\n");
}

TEST(BatchTextTest, ABarOnATerminalWithFailuresKeptAboveIt) {
    const TFormatSettings Saved = DefaultFormatSettings();
    DefaultFormatSettings().DecimalSeparator = '.';
    std::ostringstream Err;
    // On a terminal a single line is redrawn in place, so lasting text has to be written between
    // wiping the bar and drawing it again.
    TBatchProgress Progress(Err, true, 2);
    TLipGenResult Bad;
    Bad.InputFile = "b.wav";
    Bad.ErrorMessage = "Broken";
    Progress.ItemFinished(Bad);
    TLipGenResult Ok;
    Ok.Success = true;
    Ok.InputFile = "a.wav";
    Progress.ItemFinished(Ok);
    Progress.Finish();
    DefaultFormatSettings() = Saved;
    const std::string Text = Err.str();
    // The stream starts with an empty bar at 0/2. The failure wipes it, takes a line that ends in
    // a line feed, and the bar returns with 30 * 1 / 2 = 15 marks. What follows "1/2 " depends on
    // the clock and is left open.
    EXPECT_THAT(Text, ::testing::StartsWith("\r[" + std::string(30, '.') +
                                            "] 0/2 0.0/s --:-- left\r\x1b[K"
                                            "[1/2] FAILED b.wav: Broken\n\r\x1b[K[" +
                                            std::string(15, '#') + std::string(15, '.') + "] 1/2 "));
    EXPECT_THAT(Text, ::testing::HasSubstr(" left\r\x1b[K[" + std::string(30, '#') + "] 2/2 "));
    // The bar is drawn without a line feed; the one at the very end keeps the next output from
    // landing on the bar's line.
    EXPECT_THAT(Text, ::testing::EndsWith(" left\n"));
    EXPECT_THAT(Text, ::testing::Not(::testing::HasSubstr("OK")));
}

TEST(FrameExportTest, WritesFullPrecisionTsvAndJson) {
    // One twelfth and 0.55 have no exact binary form, so too few digits in the export would show
    // up as a changed text.
    const TLipFrameArray Frames = {{0.0, msClosed, 0.0, 1.0 / 12}, {1.0 / 12, msWideOpen, 0.55, 1.0 / 12}};
    EXPECT_EQ(FramesToTsv(Frames),
              "time\tmouthState\tintensity\tduration\n"
              "0\tClosed\t0\t0.083333333333333329\n"
              "0.083333333333333329\tWideOpen\t0.55000000000000004\t0.083333333333333329\n");
    EXPECT_EQ(FramesToJson(Frames),
              "[\n"
              "  {\"time\": 0, \"mouthState\": \"Closed\", \"intensity\": 0, \"duration\": 0.083333333333333329},\n"
              "  {\"time\": 0.083333333333333329, \"mouthState\": \"WideOpen\", \"intensity\": 0.55000000000000004, "
              "\"duration\": 0.083333333333333329}\n"
              "]\n");
    // An empty array still gives valid JSON, with the brackets on lines of their own and no stray
    // comma.
    EXPECT_EQ(FramesToJson({}), "[\n]\n");
    const nlohmann::json Odd = nlohmann::json::parse(FramesToJson({{0.0, msClosed, std::nan(""), 0.1}}));
    EXPECT_TRUE(Odd[0]["intensity"].is_null());
}

}  // namespace
}  // namespace quorvane
