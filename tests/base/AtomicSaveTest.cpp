/*
 * Checks that saving a file either puts the complete new contents in place or leaves the old file
 * as it was, with no temporary files beside it. Most tests work in a temporary folder: they save,
 * then read the file back and list the folder, so a stray temporary file fails the test as surely
 * as wrong contents. Sets of files go through adding and then Commit or Discard, while single
 * files go through the Save helper. Later tests check when two names mean the same file, which
 * recording belongs to a LIP file, and the cancel flag. Some tests change process-wide state, such
 * as the current folder, and put it back at the end for those that follow.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

#include "base/AtomicSave.h"
#include "base/FileIdentity.h"
#include "base/Platform.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/Throws.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#endif

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using test::TBytes;
using test::ThrowsExactly;
using test::TTempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TBytes Bytes(const std::string& Text) { return TBytes(Text.begin(), Text.end()); }

// What the folder holds besides the files a test made: left-over temporary files.
std::vector<std::string> Names(const fs::path& Folder) {
    std::vector<std::string> Found;
    for (const auto& Entry : fs::directory_iterator(Folder)) Found.push_back(Entry.path().filename().string());
    std::sort(Found.begin(), Found.end());
    return Found;
}

// The length is passed explicitly, so no terminating zero reaches the file. Whatever the save
// throws passes through to the caller, which the tests of failing saves depend on.
void Save(const std::string& FileName, const std::string& Text) {
    SaveFileAtomically(FileName, [&](TStream& S) { S.Write(Text.data(), static_cast<int64_t>(Text.size())); });
}

TEST(AtomicSaveSetTest, CommitPutsEveryFileInPlaceAndDiscardLeavesTheOldOnes) {
    TTempDir Dir;
    const std::string A = Dir.Write("a.lip", Bytes("old a"));
    const std::string B = Dir.File("B.ACM");
    {
        // This set goes out of scope without Commit or Discard, so its destructor has to drop the
        // written files. The checks after the block see the folder once that has happened.
        TAtomicSaveSet Set;
        Set.AddBytes(A, Bytes("new a"));
        Set.AddBytes(B, Bytes("new b"));
        EXPECT_EQ(Set.Count(), 2u);
        EXPECT_EQ(test::ReadText(A), "old a");  // nothing in place before Commit
        EXPECT_FALSE(fs::exists(B));
    }
    EXPECT_EQ(test::ReadText(A), "old a");
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("a.lip"));

    TAtomicSaveSet Set;
    Set.AddBytes(A, Bytes("new a"));
    Set.AddBytes(B, Bytes("new b"));
    Set.Commit();
    EXPECT_EQ(test::ReadText(A), "new a");
    EXPECT_EQ(test::ReadText(B), "new b");
    // The sort compares character codes, so capitals come before small letters: "B.ACM" precedes
    // "a.lip".
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("B.ACM", "a.lip"));
}

// The second rename fails (a folder took the file's place after it was written):
// the first file gets its old contents back.
TEST(AtomicSaveSetTest, ARenameThatFailsMidwayPutsTheReplacedFilesBack) {
    TTempDir Dir;
    const std::string Lip = Dir.Write("v.lip", Bytes("old lip"));
    // This name has no old file, so undoing its rename means removing it, whereas v.lip must get
    // its old contents back. It stands between the other two so that both kinds of undo are needed
    // when the third rename fails.
    const std::string Fresh = Dir.File("fresh.txt");
    const std::string Acm = Dir.File("V.ACM");
    TAtomicSaveSet Set;
    Set.AddBytes(Lip, Bytes("new lip"));
    Set.AddBytes(Fresh, Bytes("new text"));
    Set.AddBytes(Acm, Bytes("new acm"));
    // Made only after AddBytes has accepted the name, so that the failure arises in Commit. The
    // folder inside keeps V.ACM from being empty, so it cannot be removed as an empty folder.
    fs::create_directories(Dir.Path() / "V.ACM" / "inside");
    // Only the start of the message is compared, which leaves the system's reason open.
    EXPECT_THAT([&] { Set.Commit(); },
                ::testing::ThrowsMessage<EFCreateError>(::testing::StartsWith("Cannot create file \"" + Acm + "\". ")));
    EXPECT_EQ(test::ReadText(Lip), "old lip");
    EXPECT_FALSE(fs::exists(Fresh));
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("V.ACM", "v.lip"));
}

TEST(AtomicSaveSetTest, AWriterThatFailsLeavesNothingBehind) {
    TTempDir Dir;
    const std::string A = Dir.Write("a.lip", Bytes("old"));
    TAtomicSaveSet Set;
    Set.AddBytes(Dir.File("b.lip"), Bytes("b"));
    EXPECT_THAT(
        [&] {
            // The writer fails after 7 bytes are already written, so an unfinished file has to be
            // cleaned up. Its exception must come out of Add with its type and text unchanged.
            Set.Add(A, [](TStream& S) {
                S.Write("partial", 7);
                throw Exception("boom");
            });
        },
        ThrowsExactly<Exception>("boom"));
    // The set is still alive here and holds b.lip from the earlier AddBytes. Discard drops that
    // file before the folder is listed.
    Set.Discard();
    EXPECT_EQ(test::ReadText(A), "old");
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("a.lip"));
}

// Names up to the system's 255 characters: the temporary name beside them is short.
TEST(AtomicSaveTest, LongNamesAreSaved) {
    TTempDir Dir;
    // The length counts the extension: 255 means 251 times 'x' plus the 4 characters of ".lip".
    // The first save creates the file and the second replaces it.
    for (const size_t Length : {241u, 250u, 255u}) {
        const std::string Name = Dir.File(std::string(Length - 4, 'x') + ".lip");
        Save(Name, "first");
        Save(Name, "second");
        EXPECT_EQ(test::ReadText(Name), "second") << Length;
        fs::remove(Name);
    }
    EXPECT_THAT(Names(Dir.Path()), IsEmpty());
}

TEST(AtomicSaveTest, AFolderIsRefused) {
    TTempDir Dir;
    fs::create_directories(Dir.Path() / "out.lip");
    EXPECT_THAT([&] { Save(Dir.File("out.lip"), "x"); },
                ThrowsExactly<EFCreateError>("Cannot create file \"" + Dir.File("out.lip") + "\". " +
                                             std::make_error_code(std::errc::is_a_directory).message()));
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("out.lip"));
}

#ifndef _WIN32

TEST(AtomicSaveTest, AWriteTheSystemRefusesNamesTheFileAndTheReasonAndKeepsTheOldFile) {
    TTempDir Dir;
    // The old file is written before the limit applies, since its 3000 bytes would exceed it too.
    const TBytes Old(3000, 0x5A);
    const std::string Name = Dir.Write("OUT.ACM", Old);
    const std::string Text(2000, 'n');
    {
        // A limit of 1000 bytes makes the 2000-byte save fail with EFBIG. The message must give
        // the name the caller asked for, not that of a temporary file. The block ends the limit
        // before the checks.
        const test::TFileSizeLimit Limit(1000);
        EXPECT_THAT([&] { Save(Name, Text); },
                    ThrowsExactly<EFWriteError>("Cannot write file \"" + Name + "\". " + std::strerror(EFBIG)));
    }
    EXPECT_EQ(test::ReadBytes(Name), Old);
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("OUT.ACM"));
}

// Root may replace the system's own nodes: a saving fault must not break
// /dev/null for the whole machine, so root writes into nodes of its own.
std::string DeviceNode(const TTempDir& Dir, const std::string& Name, unsigned Major, unsigned Minor) {
    if (geteuid() != 0) return "/dev/" + Name;
    const std::string Node = Dir.File(Name);
    // Creating a device node needs privileges, so only the root branch gets here. EXPECT is used
    // because the ASSERT macros return without a value and so cannot stand in a function that
    // returns a string.
    EXPECT_EQ(::mknod(Node.c_str(), S_IFCHR | 0666, makedev(Major, Minor)), 0) << Node;
    return Node;
}

TEST(AtomicSaveTest, DevicesAreWrittenIntoNotReplaced) {
    TTempDir Dir;
    const std::string Null = DeviceNode(Dir, "null", 1, 3);
    Save(Null, "gone");
    struct stat St {};
    ASSERT_EQ(::stat(Null.c_str(), &St), 0);
    EXPECT_TRUE(S_ISCHR(St.st_mode));
    const std::string Full = DeviceNode(Dir, "full", 1, 7);
    // The null device has been checked by now, so skipping loses only the second half.
    if (::access(Full.c_str(), W_OK) != 0) GTEST_SKIP() << "no " << Full;
    // Writes to this device fail with ENOSPC, which shows that an error from the device itself is
    // reported under its own name.
    EXPECT_THAT([&] { Save(Full, "x"); },
                ThrowsExactly<EFWriteError>("Cannot write file \"" + Full + "\". " + std::strerror(ENOSPC)));
    ASSERT_EQ(::stat(Full.c_str(), &St), 0);
    EXPECT_TRUE(S_ISCHR(St.st_mode));
}

TEST(AtomicSaveTest, APipeIsWrittenIntoAndStaysAPipe) {
    TTempDir Dir;
    const std::string Fifo = Dir.File("pipe");
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    std::string Read;
    // Opening a pipe for writing waits until someone opens it for reading, so the reader needs its
    // own thread, or Save would block forever. It reads until the writing end is closed, and the
    // join must come before Read is looked at.
    std::thread Reader([&] { Read = test::ReadText(Fifo); });
    Save(Fifo, "through the pipe");
    Reader.join();
    EXPECT_EQ(Read, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(Fifo));
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("pipe"));
}

TEST(AtomicSaveTest, ALinkIsWrittenThroughToItsTarget) {
    TTempDir Dir;
    fs::create_directories(Dir.Path() / "real");
    const std::string Target = Dir.Write("real/voice.json", Bytes("old"));
    // A relative link target is resolved from the folder holding the link, not from the current
    // folder. Saving to chain.json therefore goes through link.json to real/voice.json.
    fs::create_symlink("real/voice.json", Dir.Path() / "link.json");
    fs::create_symlink(Dir.Path() / "link.json", Dir.Path() / "chain.json");
    // The target does not exist yet, so saving through this link must create real/new.json and
    // leave the link in place.
    fs::create_symlink("real/new.json", Dir.Path() / "dangling.json");

    Save(Dir.File("chain.json"), "new");
    EXPECT_EQ(test::ReadText(Target), "new");
    EXPECT_TRUE(fs::is_symlink(Dir.Path() / "link.json"));
    EXPECT_TRUE(fs::is_symlink(Dir.Path() / "chain.json"));

    Save(Dir.File("dangling.json"), "created");
    EXPECT_TRUE(fs::is_symlink(Dir.Path() / "dangling.json"));
    EXPECT_EQ(test::ReadText(Dir.Path() / "real" / "new.json"), "created");
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("chain.json", "dangling.json", "link.json", "real"));
    EXPECT_THAT(Names(Dir.Path() / "real"), ElementsAre("new.json", "voice.json"));
}

TEST(AtomicSaveTest, TheReplacedFilesPermissionsCarryOver) {
    TTempDir Dir;
    const std::string Name = Dir.Write("script.txt", Bytes("old"));
    // This is mode 0740. The owner's execute bit is one a newly created file does not normally
    // get, so it survives only if the save carries the permissions over.
    fs::permissions(Name, fs::perms::owner_all | fs::perms::group_read);
    Save(Name, "new");
    EXPECT_EQ(fs::status(Name).permissions(), fs::perms::owner_all | fs::perms::group_read);
}

TEST(FileIdentityTest, OneFileWhateverItsSpelling) {
    TTempDir Dir;
    fs::create_directories(Dir.Path() / "sub");
    const std::string Wav = Dir.Write("voice.wav", Bytes("RIFF"));
    fs::create_symlink(Wav, Dir.Path() / "link.wav");
    fs::create_hard_link(Wav, Dir.Path() / "hard.wav");
    const std::string Here = fs::current_path().string();
    // The relative names in the table are resolved from here. No new.lip is ever created, so those
    // rows must be decided from the names alone, while link.wav and hard.wav need the file itself
    // to be compared.
    fs::current_path(Dir.Path());
    struct TCase {
        std::string A, B;
        bool Same;
    } const Cases[] = {
        {"voice.wav", "./voice.wav", true},
        {"voice.wav", Wav, true},
        {"voice.wav", "sub/../voice.wav", true},
        {"voice.wav", "link.wav", true},
        {"voice.wav", "hard.wav", true},
        {"new.lip", "./sub/../new.lip", true},
        {"new.lip", Dir.File("new.lip"), true},
        {"voice.wav", "voice.lip", false},
        {"new.lip", "sub/new.lip", false},
        // This folder tells case apart.
        {"voice.wav", "VOICE.wav", false},
        {"new.lip", "NEW.lip", false},
    };
    // The last two rows hold only where case tells names apart, so that is established first.
    ASSERT_FALSE(FolderIgnoresCase(Dir.Path()));
    for (const TCase& C : Cases) EXPECT_EQ(SameFile(C.A, C.B), C.Same) << C.A << " / " << C.B;
    fs::current_path(Here);
}

// Where a folder that ignores case can be found (a FAT or casefolded file system).
TEST(FileIdentityTest, CaseIsIgnoredWhereTheFolderIgnoresIt) {
    const char* Folder = std::getenv("QUORVANE_CASE_BLIND_DIR");
    if (!Folder) GTEST_SKIP() << "set QUORVANE_CASE_BLIND_DIR to a folder that ignores case";
    ASSERT_TRUE(FolderIgnoresCase(Folder));
    const std::string Wav = (fs::path(Folder) / "voice.wav").string();
    test::WriteBytes(Wav, Bytes("RIFF"));
    EXPECT_TRUE(SameFile(Wav, (fs::path(Folder) / "VOICE.WAV").string()));
    EXPECT_TRUE(SameFile((fs::path(Folder) / "new.lip").string(), (fs::path(Folder) / "NEW.LIP").string()));
    // The folder comes from the environment and outlives the test, so the file is removed by hand.
    fs::remove(Wav);
}

#else

TEST(FileIdentityTest, CaseIsIgnoredOnWindows) {
    TTempDir Dir;
    const std::string Wav = Dir.Write("voice.wav", Bytes("RIFF"));
    EXPECT_TRUE(SameFile(Wav, Dir.File("VOICE.WAV")));
    EXPECT_TRUE(SameFile(Dir.File("new.lip"), Dir.File("NEW.LIP")));
    EXPECT_FALSE(SameFile(Wav, Dir.File("voice.lip")));
}

#endif

// The main window knows the files it wrote by name: each save replaces the file.
TEST(FileIdentityTest, ANameKeepsItsKeyWhenItsFileIsReplaced) {
    TTempDir Dir;
    const std::string Wav = Dir.Write("voice.wav", Bytes("RIFF"));
    const std::string Name = FileNameKey(Wav);
    const std::string Identity = FileIdentityKey(Wav);
    EXPECT_EQ(FileNameKey(test::Utf8Text(Dir.Path() / "." / "voice.wav")), Name);
    // Both files exist until the rename, so they cannot share an identity. Deleting and recreating
    // the file could have reused the old one.
    fs::rename(Dir.Write("new.wav", Bytes("RIFF new")), Wav);
    EXPECT_EQ(FileNameKey(Wav), Name);
    EXPECT_NE(FileIdentityKey(Wav), Identity);
    EXPECT_NE(FileNameKey(Dir.File("new.wav")), Name);
}

// The main window and the editor open a LIP file with the recording of its name beside it.
TEST(FileIdentityTest, TheRecordingBesideALipFile) {
    TTempDir Dir;
    // An entry of Files ending in '/' becomes a folder, and an empty Found means that no recording
    // is expected. A WAV file wins over an ACM file, but a folder named voice.wav does not count,
    // so voice.acm is found. In "stem", voice.WAV beats VOICE.wav because its stem matches
    // voice.lip exactly.
    struct TCase {
        const char* Folder;
        std::vector<std::string> Files;
        std::string Found;
    } const Cases[] = {
        {"both", {"voice.acm", "voice.wav"}, "voice.wav"},
        {"upper", {"VOICE.ACM"}, "VOICE.ACM"},
        {"mixed", {"Voice.Wav", "voice.acm"}, "Voice.Wav"},
        {"none", {"voice.txt", "voices.wav", "voice.lip.wav", "voice"}, ""},
        {"folder", {"voice.wav/", "voice.acm"}, "voice.acm"},
#ifndef _WIN32
        // Where case tells names apart: the spelling closest to the LIP file's.
        {"spellings", {"VOICE.wav", "voice.WAV", "voice.wav"}, "voice.wav"},
        {"stem", {"VOICE.wav", "voice.WAV"}, "voice.WAV"},
#endif
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Folder);
        const fs::path Folder = Dir.Path() / C.Folder;
        fs::create_directories(Folder);
        for (const std::string& F : C.Files)
            if (F.back() == '/')
                fs::create_directories(Folder / F);
            else
                test::WriteBytes(Folder / F, Bytes("RIFF"));
        // The LIP file is never created, so the search works from its name alone. The result must
        // carry the spelling found on disk.
        const std::string Lip = test::Utf8Text(Folder / "voice.lip");
        EXPECT_EQ(RecordingBesideLip(Lip), C.Found.empty() ? "" : test::Utf8Text(Folder / C.Found));
    }
    // A LIP file named without a folder: the recording named so too.
    const fs::path Here = fs::current_path();
    // Uses the folder the loop made for the "upper" case. The result has no folder part, just like
    // the name passed in.
    fs::current_path(Dir.Path() / "upper");
    EXPECT_EQ(RecordingBesideLip("voice.lip"), "VOICE.ACM");
    fs::current_path(Here);
}

TEST(CancelTest, AFlagThatStaysUntilCleared) {
    // Clearing first makes the test independent of earlier ones. Two requests followed by one
    // clear show that this is a flag and not a counter, and the last clear leaves no request
    // pending.
    ClearCancel();
    EXPECT_FALSE(CancelRequested());
    RequestCancel();
    RequestCancel();
    EXPECT_TRUE(CancelRequested());
    ClearCancel();
    EXPECT_FALSE(CancelRequested());
}

}  // namespace
}  // namespace quorvane
