/*
 * Collects batch items from list files, folders and single recordings, then runs them on one or
 * more workers and sums up the results. The collecting tests check how paths, texts and languages
 * are resolved and which faults stop the reading or only give a warning. The running tests
 * generate real files from synthetic recordings and check that results keep the order of the
 * items, that callbacks arrive on the calling thread and that conflicting outputs are refused.
 * Cancelling uses one flag shared by the whole process, so a test that sets it must clear it
 * again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "base/DelphiFormat.h"
#include "base/Platform.h"
#include "engine/uBatch.h"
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

// Returns the path of the written file, ready to be passed on.
std::string WriteText(const TTempDir& Dir, const std::string& Name, const std::string& Text) {
    return Dir.Write(Name, test::TBytes(Text.begin(), Text.end()));
}

TEST(BatchListTest, ReadsItemsRelativeToTheListsFolder) {
    TTempDir Dir;
    const std::string Abs = (Dir.Path() / "abs").string();
    // One list with the variations a reader must cope with: a byte-order mark, a comment, a blank
    // line, both kinds of line ends, spaces around a field, an empty middle field and a trailing
    // tab.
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
    // An empty output field puts the LIP file beside its recording, in "sub", and not in the
    // folder of the list.
    EXPECT_EQ(P(Items[1].Output), P(Dir.File("sub/b.lip")));
    EXPECT_EQ(P(Items[1].TextFile), P(Dir.File("texts/b.txt")));
    // Compared as plain strings, because absolute paths must come through unchanged.
    EXPECT_EQ(Items[2].Input, Abs + "/c.wav");
    EXPECT_EQ(Items[2].Output, Abs + "/c.lip");
    EXPECT_EQ(Items[2].TextFile, "");
}

TEST(BatchListTest, TakesALanguagePerLine) {
    TTempDir Dir;
    // The fourth field is filled, set to "auto" and left empty; the second line also has an empty
    // text field in the middle, which must not shift the language.
    const std::string List =
        WriteText(Dir, "list.tsv", "a.wav\ta.lip\ta.txt\tde\nb.wav\tb.lip\t\tauto\nc.wav\tc.lip\tc.txt\t\n");
    const std::vector<TBatchItem> Items = ReadBatchList(List);
    ASSERT_EQ(Items.size(), 3u);
    EXPECT_EQ(Items[0].Language, lgGerman);
    EXPECT_EQ(Items[1].Language, lgAuto);
    EXPECT_EQ(Items[1].TextFile, "");
    // No language and "auto" are different answers: an empty field leaves the value unset, so that
    // something else can decide.
    EXPECT_FALSE(Items[2].Language.has_value());
    const std::string Bad = WriteText(Dir, "bad.tsv", "a.wav\ta.lip\ta.txt\tklingon\n");
    try {
        (void)ReadBatchList(Bad);
        // Reached only when the bad list was accepted, which would otherwise let the test pass
        // without checking the message.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), Bad + ", line 1: unknown language \"klingon\"");
    }
}

TEST(BatchListTest, RefusesLinesThatAreNotTwoToFourFields) {
    TTempDir Dir;
    // One field, five fields, and two fields with an empty input.
    for (const char* Bad : {"only-input", "a\tb\tc\td\te", "\tout.lip"}) {
        // A good line goes first, so the message has to count lines rather than name the first
        // one.
        const std::string List = WriteText(Dir, "bad.tsv", std::string("x.wav\tx.lip\n") + Bad + "\n");
        EXPECT_THAT(
            [&] { (void)ReadBatchList(List); },
            test::ThrowsExactly<Exception>(List + ", line 2: expected input<TAB>output[<TAB>textfile[<TAB>language]]"))
            << Bad;
    }
    // A missing list is reported by its path, not read as an empty batch.
    EXPECT_THAT([&] { (void)ReadBatchList(Dir.File("none.tsv")); },
                test::ThrowsExactly<Exception>("File not found: " + Dir.File("none.tsv")));
}

TEST(BatchFolderTest, TakesWavFilesInPathOrderWithTheirTexts) {
    TTempDir Dir;
    std::filesystem::create_directories(Dir.Path() / "deep");
    // Only b.wav and A.WAV count in the top folder: the case of the extension is ignored, while
    // "c.wave" and a file called just "wav" are not recordings.
    for (const char* Name : {"b.wav", "A.WAV", "c.wave", "d.txt", "deep/e.wav", "wav"}) Dir.Write(Name, {1});
    Dir.Write("b.txt", {'h', 'i'});
    const std::vector<TBatchItem> Flat = ScanBatchFolder(Dir.Path().string(), false);
    ASSERT_EQ(Flat.size(), 2u);
    EXPECT_EQ(Flat[0].Input, Dir.File("A.WAV"));
    EXPECT_EQ(Flat[0].Output, Dir.File("A.lip"));
    // A text file is filled in only if one exists under the recording's name: b.wav has b.txt,
    // A.WAV has none.
    EXPECT_EQ(Flat[0].TextFile, "");
    EXPECT_EQ(Flat[1].Input, Dir.File("b.wav"));
    EXPECT_EQ(Flat[1].TextFile, Dir.File("b.txt"));
    const std::vector<TBatchItem> Deep = ScanBatchFolder(Dir.Path().string(), true);
    ASSERT_EQ(Deep.size(), 3u);
    EXPECT_EQ(P(Deep[2].Input), P(Dir.File("deep/e.wav")));

    WriteText(Dir, "list.tsv", "x.wav\ty.lip\n");
    // The three kinds of input in one call, kept in the order given: list lines are relative to
    // the list's folder, the named folder is scanned, and a plain recording is taken without being
    // looked up on disk.
    const std::vector<TBatchItem> Mixed =
        CollectBatchItems({Dir.File("list.tsv"), Dir.File("deep"), "loose.wav"}, false);
    ASSERT_EQ(Mixed.size(), 3u);
    EXPECT_EQ(P(Mixed[0].Output), P(Dir.File("y.lip")));
    EXPECT_EQ(P(Mixed[1].Input), P(Dir.File("deep/e.wav")));
    // The output stays relative, as the input was.
    EXPECT_EQ(Mixed[2].Output, "loose.lip");
}

// A list saved as Notepad's "Unicode" (UTF-16 with a byte-order mark, either
// order) gives the items of its UTF-8 form, names beyond ASCII included.
TEST(BatchListTest, ReadsUtf16ListsWithAByteOrderMark) {
    TTempDir Dir;
    const std::u16string Lines = u"# Sprecher\r\nstraße.wav\tgrüße.lip\tstraße.txt\tde\r\nпривет.wav\t\n";
    // Writes the byte-order mark and then each 16-bit unit, high or low byte first. The characters
    // used here each fit in one unit.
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
        // Names the byte order in a failure message, as both rounds run the same checks.
        SCOPED_TRACE(BigEndian);
        const std::vector<TBatchItem> Items = ReadBatchList(Dir.Write("list.tsv", Utf16(BigEndian)));
        ASSERT_EQ(Items.size(), 2u);
        EXPECT_EQ(P(Items[0].Input), P(Dir.File("straße.wav")));
        EXPECT_EQ(P(Items[0].Output), P(Dir.File("grüße.lip")));
        EXPECT_EQ(P(Items[0].TextFile), P(Dir.File("straße.txt")));
        EXPECT_EQ(Items[0].Language, lgGerman);
        // The second line has an empty output field, so the Cyrillic name also has to survive the
        // change of extension.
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
    const test::TTooDeepFolder Deep(Dir.Path() / "a");
    std::vector<std::string> Warnings;
    const std::vector<TBatchItem> Items = ScanBatchFolder(Dir.Path().string(), true, false, &Warnings);
    // The recordings on both sides of the unreadable folder are found, so the scan went on after
    // it. In path order they are a/one.wav, top.wav and z/two.wav.
    ASSERT_EQ(Items.size(), 3u);
    EXPECT_EQ(P(Items[0].Input), P(Dir.File("a/one.wav")));
    EXPECT_EQ(P(Items[2].Input), P(Dir.File("z/two.wav")));
    // One warning for the whole chain, naming the first folder that could not be opened; those
    // below it are never reached.
    EXPECT_THAT(Warnings, ElementsAre("Cannot read the folder " + Deep.FirstUnreadable() +
                                      " (File name too long); its recordings are skipped"));
#endif
}

// Mode 000 keeps everyone but root out.
TEST(BatchFolderTest, SkipsALockedSubfolderWithAWarning) {
#ifdef _WIN32
    GTEST_SKIP() << "locks the folder with POSIX permissions";
#else
    // The permission check does not apply to root, who would read the folder and get no warning.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads folders of mode 000 (the too deep folder covers root)";
    TTempDir Dir;
    std::filesystem::create_directories(Dir.Path() / "a" / "locked");
    for (const char* Name : {"top.wav", "a/one.wav", "a/locked/hidden.wav"}) Dir.Write(Name, {1});
    const std::string Locked = Dir.File("a/locked");
    std::filesystem::permissions(Locked, std::filesystem::perms::none);
    std::vector<std::string> Warnings;
    const std::vector<TBatchItem> Items = ScanBatchFolder(Dir.Path().string(), true, false, &Warnings);
    // hidden.wav is missing from the items, and the warning is what tells the user so.
    ASSERT_EQ(Items.size(), 2u);
    EXPECT_EQ(P(Items[0].Input), P(Dir.File("a/one.wav")));
    EXPECT_THAT(Warnings,
                ElementsAre("Cannot read the folder " + Locked + " (Permission denied); its recordings are skipped"));
    // The folder given itself must be readable.
    EXPECT_THAT([&] { (void)ScanBatchFolder(Locked, true); },
                test::ThrowsExactly<Exception>("Cannot read the folder " + Locked + " (Permission denied)"));
    // The permissions have to come back before the test ends, or the temporary folder could not be
    // emptied.
    std::filesystem::permissions(Locked, std::filesystem::perms::owner_all);
#endif
}

TEST(BatchRunTest, EveryItemRunsOnceWhateverTheWorkerCount) {
    TTempDir Dir;
    std::vector<TBatchItem> Items;
    for (int I = 0; I < 7; ++I) {
        // Item 3 points to a file that does not exist, so that one failure sits in the middle of
        // the batch.
        const std::string Wav = I == 3 ? Dir.File("missing.wav")
                                       : Dir.Write("v" + std::to_string(I) + ".wav", test::SpeechWav(0.5, 22050, I));
        Items.push_back({Wav, Dir.File("v" + std::to_string(I) + ".lip"), ""});
    }
    // One worker, fewer workers than the seven items, and more workers than items.
    for (const int32_t Workers : {1, 3, 16}) {
        TBatchSettings Settings;
        Settings.Workers = Workers;
        std::vector<size_t> Finished;
        const std::vector<TLipGenResult> Results =
            RunBatch(Items, Settings, [&](size_t Index, const TLipGenResult&) { Finished.push_back(Index); });
        ASSERT_EQ(Results.size(), Items.size());
        // With several workers the items finish in varying order. Sorting leaves the question of
        // whether each index was reported exactly once.
        std::sort(Finished.begin(), Finished.end());
        EXPECT_THAT(Finished, ElementsAre(0, 1, 2, 3, 4, 5, 6)) << Workers;
        for (size_t I = 0; I < Items.size(); ++I) {
            // The results stand at the index of their item, whatever order they finished in.
            EXPECT_EQ(Results[I].InputFile, Items[I].Input);
            EXPECT_EQ(Results[I].Success, I != 3) << Results[I].ErrorMessage;
        }
        const TBatchSummary Summary = SummarizeBatch(Results, 2.5);
        EXPECT_EQ(Summary.Done, 6);
        EXPECT_EQ(Summary.Failed, 1);
        // Only the six items that succeeded count, each half a second long: 3.0 seconds.
        EXPECT_EQ(Summary.AudioSeconds, 6 * 0.5);
        // The wall time is passed in by the caller and returned as it is; the summary measures
        // nothing itself.
        EXPECT_EQ(Summary.WallTime, 2.5);
    }
}

// A text given with the item is its text, whatever its text file says; the
// finished items are reported on the thread that runs the batch, which is
// also called while it waits and can stop the batch from there.
TEST(BatchRunTest, InlineTextsAndReportsOnTheCallingThread) {
    TTempDir Dir;
    const std::string Wav = Dir.Write("v.wav", test::SpeechWav(1.0, 22050, 4));
    const std::string FileText = WriteText(Dir, "v.txt", "Zzz zzz.");
    TLipGenOptions Options;
    Options.Mode = gmAligned;
    // Made alone, with the names the batch gives (a LIP file names its recording).
    std::filesystem::create_directories(Dir.Path() / "expected");
    // Makes the same file with a single generator, without the batch, and returns its bytes for
    // comparison. The folder differs but the file name is the same.
    auto Expected = [&](size_t I) {
        TLipGenerator Engine;
        Engine.SetOptions(Options);
        const std::string Path = Dir.File("expected/out" + std::to_string(I) + ".lip");
        EXPECT_TRUE(Engine.Generate(Wav, Path, "Many maps.").Success);
        return test::ReadBytes(Path);
    };
    std::vector<TBatchItem> Items;
    for (int I = 0; I < 4; ++I) {
        TBatchItem Item;
        Item.Input = Wav;
        Item.Output = Dir.File("out" + std::to_string(I) + ".lip");
        // Even items have a text file with other words, odd ones a text file that does not exist.
        // Neither may matter once HasText is set: reading the first would change the output, and
        // reading the second would fail the item.
        Item.TextFile = I % 2 == 0 ? FileText : Dir.File("missing.txt");
        Item.HasText = true;
        Item.Text = "Many maps.";
        Items.push_back(Item);
    }
    const std::thread::id Caller = std::this_thread::get_id();
    for (const int32_t Workers : {1, 3}) {
        TBatchSettings Settings;
        Settings.Options = Options;
        Settings.Workers = Workers;
        int32_t Waits = 0;
        // Called by RunBatch between reports. The counter needs no lock, because the call comes on
        // the thread that started the batch, which the check confirms.
        Settings.WhileWaiting = [&] {
            EXPECT_EQ(std::this_thread::get_id(), Caller);
            ++Waits;
        };
        size_t Reported = 0;
        const std::vector<TLipGenResult> Results = RunBatch(Items, Settings, [&](size_t, const TLipGenResult&) {
            EXPECT_EQ(std::this_thread::get_id(), Caller);
            ++Reported;
        });
        EXPECT_EQ(Reported, Items.size());
        // Holds for one worker too, so a caller can count on being called even when nothing runs
        // in parallel.
        EXPECT_GT(Waits, 0);
        for (size_t I = 0; I < Items.size(); ++I) {
            ASSERT_TRUE(Results[I].Success) << Results[I].ErrorMessage;
            // Equal byte for byte to the file made alone, so neither the worker count nor the
            // neighbouring items leave a trace in the output.
            EXPECT_EQ(test::ReadBytes(Items[I].Output), Expected(I)) << I;
        }
    }
    // Stopped while waiting: what had not started is not run.
    TBatchSettings Settings;
    // The cancel comes at the first wait. How many items have started by then depends on timing,
    // so only the last one is checked below.
    Settings.WhileWaiting = [] { RequestCancel(); };
    const std::vector<TLipGenResult> Results = RunBatch(Items, Settings, nullptr);
    // The flag belongs to the process: left set, it would cancel the batches of later tests too.
    ClearCancel();
    ASSERT_EQ(Results.size(), Items.size());
    EXPECT_TRUE(Results.back().Interrupted);
    EXPECT_EQ(Results.back().ErrorMessage, NotRunMessage);
}

TEST(BatchRunTest, ADebugReportThatCannotBeWrittenFailsTheItem) {
    TTempDir Dir;
    const std::string Wav = Dir.Write("v.wav", test::SpeechWav(0.25));
    std::filesystem::create_directories(Dir.Path() / "v.debug.txt");  // a folder where the report should go
    TBatchSettings Settings;
    Settings.DebugReport = true;
    // The report takes the name of the LIP file with the extension replaced, and here a folder
    // already occupies that name.
    const std::vector<TLipGenResult> Results = RunBatch({{Wav, Dir.File("v.lip"), ""}}, Settings, nullptr);
    ASSERT_EQ(Results.size(), 1u);
    // The recording itself is fine, so the failure can only come from the report; it must not be
    // passed over silently.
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
    const std::string C = Dir.Write("c.wav", test::SpeechWav(0.25, 22050, 3));
    const std::string Text = WriteText(Dir, "a.txt", "Sss");
    const std::string Out = Dir.File("out.lip");
    // One batch with its settings. The cases cover an output equal to another output, to a
    // recording and to a text, and then the files written besides the LIP file: the debug report,
    // and the ACM file with its shortened name.
    struct TCase {
        std::string Name;
        std::vector<TBatchItem> Items;
        bool Acm;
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
        // With two workers the clash must be found before the items start, or the result would
        // depend on which of them wrote first.
        for (const int32_t Workers : {1, 2}) {
            // Removes what the previous round wrote, so that each round starts from the recordings
            // and the text alone.
            for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path()))
                if (Entry.path().extension() == ".lip" || Entry.path().extension() == ".ACM" ||
                    Entry.path().filename().string().ends_with(".debug.txt"))
                    std::filesystem::remove_all(Entry.path());
            TBatchSettings Settings;
            Settings.Workers = Workers;
            // Decides whether there is an ACM file to clash: "longname_a" and "longname_b" differ
            // as LIP files, but both shorten to LONGNAME.ACM.
            Settings.Options.WriteAcm = Case.Acm;
            Settings.DebugReport = Case.Debug;
            const std::vector<TLipGenResult> Results = RunBatch(Case.Items, Settings, nullptr);
            ASSERT_EQ(Results.size(), Messages.size()) << Case.Name;
            for (size_t I = 0; I < Results.size(); ++I) {
                EXPECT_EQ(Results[I].Success, Messages[I].empty()) << Case.Name << " " << I << " " << Workers;
                // The earlier item keeps its file and succeeds; the message goes to the later one
                // and names the item it collides with. An item that succeeds has an empty message.
                EXPECT_EQ(Results[I].ErrorMessage, Messages[I]) << Case.Name << " " << I << " " << Workers;
            }
        }
    }
    // The files that served as inputs are unchanged, so a refused item wrote nothing over them,
    // not even in part.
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
    // Where case is ignored, the second write replaced the first file, so reading the first name
    // gives the other sound and there is only one recording to test.
    if (test::ReadBytes(Lower) != test::SpeechWav(0.25, 22050, 1)) GTEST_SKIP() << "the folder ignores case";
    const std::vector<TBatchItem> Items = ScanBatchFolder(Dir.Path().string(), false);
    ASSERT_EQ(Items.size(), 2u);
    // Both recordings lead to voice.lip, since only the extension differs. The one that comes
    // first in the scan gets the name.
    const std::vector<TLipGenResult> Results = RunBatch(Items, TBatchSettings{}, nullptr);
    // The outputs voice.lip: the same name from both.
    EXPECT_TRUE(Results[0].Success) << Results[0].ErrorMessage;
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
    // Turns on the two additional outputs, so that a finished item has three files that must be
    // complete.
    TBatchSettings Settings;
    Settings.Options.WriteAcm = true;
    Settings.DebugReport = true;
    // A cancel while the first item finishes.
    const std::vector<TLipGenResult> Results =
        RunBatch(Items, Settings, [](size_t, const TLipGenResult&) { RequestCancel(); });
    // Read before clearing, to show that RunBatch leaves the flag set for its caller. It goes into
    // a variable so that the flag is cleared before a failing ASSERT can leave the test.
    const bool StillSet = CancelRequested();
    ClearCancel();
    EXPECT_TRUE(StillSet);
    ASSERT_EQ(Results.size(), 4u);
    // The cancel came from this item's own report, when it was already finished, so it keeps its
    // success.
    EXPECT_TRUE(Results[0].Success) << Results[0].ErrorMessage;
    for (size_t I = 1; I < Results.size(); ++I) {
        EXPECT_FALSE(Results[I].Success);
        EXPECT_TRUE(Results[I].Interrupted);
        EXPECT_EQ(Results[I].ErrorMessage, NotRunMessage);
        // Items that did not run still name their input, so a report can list them.
        EXPECT_EQ(Results[I].InputFile, Items[I].Input);
    }
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path()))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    // The whole folder is compared, so a leftover temporary file or a half-made output of a later
    // item would show. Capital letters sort before small ones, which puts V0.ACM first.
    EXPECT_THAT(Names, ElementsAre("V0.ACM", "v0.debug.txt", "v0.lip", "v0.wav", "v1.wav", "v2.wav", "v3.wav"));
    const TBatchSummary Summary = SummarizeBatch(Results, 1);
    EXPECT_EQ(Summary.Done, 1);
    // Interrupted items are counted separately from failed ones: 1 done, 0 failed and 3
    // interrupted make up the four.
    EXPECT_EQ(Summary.Failed, 0);
    EXPECT_EQ(Summary.Interrupted, 3);
    EXPECT_EQ(BatchInterruptedLine(Summary), "Interrupted: 1 of 4 items done; no other file was written");
}

TEST(BatchTextTest, SummaryLineAndReport) {
    // The format settings are shared by the whole program, so they are saved here and put back
    // further down.
    const TFormatSettings Saved = DefaultFormatSettings();
    // A comma shows that the summary line follows the user's number format: 2.5 becomes "2,500".
    DefaultFormatSettings().DecimalSeparator = ',';
    TLipGenResult Ok;
    Ok.Success = true;
    Ok.InputFile = "in/a.wav";
    Ok.OutputFile = "out/a.lip";
    Ok.FrameCount = 30;
    Ok.Duration = 2.5;
    // The quotation mark in the second warning has to be escaped in the JSON report, or parsing it
    // below would fail.
    Ok.Warnings = {"w1", "w\"2"};
    TLipGenResult Bad;
    Bad.InputFile = "b.wav";
    Bad.OutputFile = "b.lip";
    Bad.ErrorMessage = "File not found: b.wav";
    // The failed item has neither frames nor a duration set, so the audio time is that of the
    // first alone.
    const TBatchSummary Summary = SummarizeBatch({Ok, Bad}, 1.25);

    EXPECT_EQ(BatchSummaryLine(Summary),
              "Batch complete: 1 done, 1 failed, 2,500 seconds of audio, 1,250 seconds wall time");
    DefaultFormatSettings() = Saved;

    // Parsed before comparing, so spacing and the order of the keys do not matter, and text that
    // is not valid JSON throws here.
    const nlohmann::json Report = nlohmann::json::parse(BatchReportJson({Ok, Bad}, Summary));
    EXPECT_EQ(Report["done"], 1);
    EXPECT_EQ(Report["failed"], 1);
    EXPECT_EQ(Report["audioSeconds"], 2.5);
    EXPECT_EQ(Report["wallTime"], 1.25);
    EXPECT_EQ(Report["items"][0],
              nlohmann::json::parse(R"({"input": "in/a.wav", "output": "out/a.lip", "success": true, "message": "",
                                        "frames": 30, "duration": 2.5, "warnings": ["w1", "w\"2"]})"));
    EXPECT_EQ(Report["items"][1]["success"], false);
    // The error text of a failed item goes into the same field that is empty for a successful one.
    EXPECT_EQ(Report["items"][1]["message"], "File not found: b.wav");
}

}  // namespace
}  // namespace quorvane
