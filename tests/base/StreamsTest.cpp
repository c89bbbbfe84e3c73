/*
 * Exercises memory and file streams, whole-file reading and atomic saving against real files.
 * Tests that need the disk share a fixture which makes a folder before the body and deletes it
 * afterwards. The atomic-save tests first plant an old file, run the save through a callback that
 * receives a stream, then check both the target's content and the number of entries in the folder.
 * That count shows whether a temporary file was left behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/AtomicSave.h"
#include "base/Exceptions.h"
#include "base/Streams.h"
#include "support/Throws.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

using namespace quorvane;

namespace {

class TempDir : public ::testing::Test {
protected:
    // The test's name is part of the path, so tests of this fixture get different folders and can
    // rely on exact entry counts.
    void SetUp() override {
        Dir = std::filesystem::temp_directory_path() /
              ("quorvane-streams-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
    }
    // Runs after the locals of the test body are destroyed, so their streams are closed by then.
    // Windows would otherwise refuse to delete files still open.
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::string PathOf(const std::string& Name) const { return (Dir / Name).string(); }
    std::filesystem::path Dir;
};

TEST(MemoryStream, ReadWriteAnswerTransferredCounts) {
    TMemoryStream S;
    EXPECT_EQ(S.Write("abcdef", 6), 6);
    EXPECT_EQ(S.Size(), 6);
    S.SetPosition(4);
    char Buf[8] = {};
    // A short read is no error: two bytes remain from position 4 of 6, so 2 is returned. At the
    // end the next read returns 0.
    EXPECT_EQ(S.Read(Buf, 8), 2);
    EXPECT_EQ(std::string(Buf, 2), "ef");
    EXPECT_EQ(S.Read(Buf, 8), 0);
    // The position may go past the end. Writing one byte at 10 makes the size 11, and the gap from
    // 6 to 9 is filled with zeros.
    S.SetPosition(10);
    EXPECT_EQ(S.Write("x", 1), 1);
    EXPECT_EQ(S.Size(), 11);
    EXPECT_EQ(S.Bytes()[8], 0);
}

TEST_F(TempDir, FileStreamCreateWriteRead) {
    const std::string Name = PathOf("f.bin");
    {
        // The inner block closes the writer before the reader opens the file. The reader denies
        // other writers, so an open one could get in its way.
        TFileStream W(Name, TFileMode::fmCreate);
        EXPECT_EQ(W.Write("hello", 5), 5);
    }
    TFileStream R(Name, TFileMode::fmOpenReadShareDenyWrite);
    EXPECT_EQ(R.Size(), 5);
    char Buf[16];
    EXPECT_EQ(R.Read(Buf, 16), 5);
    EXPECT_EQ(R.Position(), 5);
}

TEST_F(TempDir, OpenMissingFileRaisesOpenError) {
    const std::string Name = PathOf("missing.bin");
    // Only the start of the message is compared, since the text after it depends on the reason and
    // the platform.
    EXPECT_THAT([&] { TFileStream R(Name, TFileMode::fmOpenRead); },
                ::testing::ThrowsMessage<EFOpenError>(::testing::StartsWith("Cannot open file \"" + Name + "\". ")));
}

TEST_F(TempDir, OpeningAFolderForReadingFails) {
    // On POSIX systems a folder can be opened read-only without an error, so the stream has to
    // refuse it by itself.
    EXPECT_THAT(
        [&] { TFileStream R(Dir.string(), TFileMode::fmOpenRead); },
        ::testing::ThrowsMessage<EFOpenError>(::testing::StartsWith("Cannot open file \"" + Dir.string() + "\". ")));
}

TEST_F(TempDir, ReadFileBytesReadsAllOrSaysWhyNot) {
    const std::string Name = PathOf("f.bin");
    {
        TFileStream W(Name, TFileMode::fmCreate);
        EXPECT_EQ(W.Write("hello", 5), 5);
    }
    EXPECT_EQ(ReadFileBytes(Name), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    // The limit is inclusive: five bytes pass with a limit of 5 and fail with 4.
    EXPECT_EQ(ReadFileBytes(Name, 5).size(), 5u);
    // Too large is told before anything is read, with the size for the caller's own message.
    EXPECT_THAT([&] { (void)ReadFileBytes(Name, 4); },
                test::ThrowsExactly<EFTooLargeError>("Cannot read file \"" + Name +
                                                     "\". It holds 5 bytes; at most 4 are read"));
    // Catches the exception a second time to reach its Size value, which the message matcher above
    // cannot look at. If nothing is thrown, that matcher has already failed.
    try {
        (void)ReadFileBytes(Name, 4);
    } catch (const EFTooLargeError& E) {
        EXPECT_EQ(E.Size(), 5);
    }
    // An empty file is a valid result and gives an empty vector, so callers can tell it from a
    // missing file, which raises.
    const std::string Empty = PathOf("empty.bin");
    { TFileStream W(Empty, TFileMode::fmCreate); }
    EXPECT_TRUE(ReadFileBytes(Empty).empty());
    EXPECT_THAT([&] { (void)ReadFileBytes(PathOf("missing.bin")); },
                ::testing::ThrowsMessage<EFOpenError>(::testing::StartsWith("Cannot open file \"")));
}

TEST_F(TempDir, AtomicSaveReplacesOnSuccess) {
    const std::string Name = PathOf("out.txt");
    // The unnamed stream is destroyed at the end of the statement, so the old content is written
    // and the file closed before the save begins.
    std::ofstream(Name) << "old";
    SaveFileAtomically(Name, [](TStream& S) { (void)S.Write("new", 3); });
    std::ifstream In(Name);
    std::string Text;
    In >> Text;
    EXPECT_EQ(Text, "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(TempDir, AtomicSaveFailureKeepsOldFileAndLeavesNoTemporary) {
    const std::string Name = PathOf("out.txt");
    std::ofstream(Name) << "old";
    EXPECT_THAT(
        [&] {
            SaveFileAtomically(Name, [](TStream& S) {
                (void)S.Write("partial", 7);
                // Thrown after part of the data is written. The exception must reach the caller
                // unchanged, and those seven bytes must never appear in the target.
                throw Exception("boom");
            });
        },
        test::ThrowsExactly<Exception>("boom"));
    std::ifstream In(Name);
    std::string Text;
    In >> Text;
    EXPECT_EQ(Text, "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(TempDir, AtomicSaveIntoMissingFolderNamesTheTarget) {
    const std::string Name = PathOf("no-such-dir/out.txt");
    EXPECT_THAT(
        [&] { SaveFileAtomically(Name, [](TStream&) {}); },
        ::testing::ThrowsMessage<EFCreateError>(::testing::StartsWith("Cannot create file \"" + Name + "\". ")));
}

TEST_F(TempDir, AtomicSaveLeavesAReadOnlyFileAlone) {
    const std::string Name = PathOf("locked.lip");
    std::ofstream(Name) << "old";
#ifdef _WIN32
    SetFileAttributesW(std::filesystem::path(Name).wstring().c_str(), FILE_ATTRIBUTE_READONLY);
#else
    // Permission bits do not stop root, so the refusal expected below would not happen and the
    // test is skipped.
    if (geteuid() == 0) GTEST_SKIP() << "running as root, which may write any file";
    std::filesystem::permissions(Name, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
#endif
    // On POSIX a rename needs write access to the folder, not to the file it replaces, so a
    // read-only target must be checked for explicitly. The size condition asks for some reason
    // after the fixed prefix.
    EXPECT_THAT([&] { SaveFileAtomically(Name, [](TStream& S) { (void)S.Write("new", 3); }); },
                ::testing::ThrowsMessage<EFCreateError>(::testing::AllOf(
                    ::testing::StartsWith("Cannot create file \"" + Name + "\". "),
                    ::testing::SizeIs(::testing::Gt(("Cannot create file \"" + Name + "\". ").size())))))
        << "a read-only file was replaced";
    std::ifstream In(Name);
    std::string Text;
    In >> Text;
    EXPECT_EQ(Text, "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), std::filesystem::directory_iterator()), 1);
#ifdef _WIN32
    // The reader is closed and the read-only attribute cleared so that TearDown can delete the
    // file, which Windows refuses for read-only files.
    In.close();
    SetFileAttributesW(std::filesystem::path(Name).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

TEST_F(TempDir, FileExistsIsFalseForFolders) {
    std::ofstream(PathOf("a")) << "x";
    EXPECT_TRUE(FileExists(PathOf("a")));
    EXPECT_FALSE(FileExists(PathOf("b")));
    EXPECT_FALSE(FileExists(Dir.string()));
}

}  // namespace
