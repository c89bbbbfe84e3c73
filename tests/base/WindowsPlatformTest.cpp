// What only Windows does: share modes, the debug channel, the ANSI code page,
// the user's regional settings and its path forms. Built for Windows only.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/AtomicSave.h"
#include "base/Exceptions.h"
#include "base/PathRules.h"
#include "base/Platform.h"
#include "base/Streams.h"
#include "base/TextFile.h"

#ifndef DBG_PRINTEXCEPTION_WIDE_C
// Fallback for SDK headers that lack this status code; CatchDebugStrings compares raised exception
// codes with it.
#define DBG_PRINTEXCEPTION_WIDE_C 0x4001000AL
#endif

namespace quorvane {
namespace {

// Gives a test its own folder under the system's temporary path and removes it afterwards. The
// random number in the name keeps test processes that run at the same time out of each other's
// files.
class WindowsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = std::filesystem::temp_directory_path() / ("quorvane-win-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure instead of throwing, so a file that is
        // still held open cannot turn the clean-up into a test error of its own.
        std::error_code Ec;
        std::filesystem::remove_all(Dir, Ec);
    }
    // Takes and returns UTF-8. The unnamed stream is destroyed at the end of its statement, which
    // closes the file before the path is returned; a handle left open here would disturb the
    // share-mode checks. Binary mode keeps the bytes as given.
    std::string Write(const std::string& Name, const std::string& Bytes) const {
        const std::string Path = PathToUtf8(Dir / PathFromUtf8(Name));
        std::ofstream(PathFromUtf8(Path), std::ios::binary) << Bytes;
        return Path;
    }
    static std::string Read(const std::string& Path) {
        std::ifstream In(PathFromUtf8(Path), std::ios::binary);
        return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    }
    // Tries to open an existing file for writing and returns the system's error code, or
    // ERROR_SUCCESS. The call itself shares reading and writing, so a sharing violation comes from
    // what the other handle denies and not from this one. OPEN_EXISTING means the probe creates
    // nothing, and the handle is closed at once.
    static DWORD OpenForWritingError(const std::string& Path) {
        HANDLE H = CreateFileW(Utf8ToWide(Path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (H == INVALID_HANDLE_VALUE) return GetLastError();
        CloseHandle(H);
        return ERROR_SUCCESS;
    }
    std::filesystem::path Dir;
};

// The inner block sets how long the readers live: the refusals are checked while they hold the
// file, and the content, the folder and renewed writing once they are closed.
TEST_F(WindowsFiles, AReaderDeniesOthersWritingButLetsThemRead) {
    const std::string Path = Write("held.lip", "original");
    {
        TFileStream Reader(Path, TFileMode::fmOpenReadShareDenyWrite);
        EXPECT_EQ(OpenForWritingError(Path), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        // Only the start of the message is compared, so the reason that follows the path may
        // differ from system to system.
        EXPECT_THAT(
            [&] { TFileStream Writer(Path, TFileMode::fmCreate); },
            ::testing::ThrowsMessage<EFCreateError>(::testing::StartsWith("Cannot create file \"" + Path + "\". ")))
            << "a second open for writing";
        // Replacing it through a temporary file fails too, and leaves no temporary behind.
        EXPECT_THAT(
            [&] { SaveFileAtomically(Path, [](TStream& S) { (void)S.Write("new", 3); }); },
            ::testing::ThrowsMessage<EFCreateError>(::testing::StartsWith("Cannot create file \"" + Path + "\". ")));
        // A second reader that denies writing gets in, because the first one shares reading and
        // neither asks for write access.
        TFileStream SecondReader(Path, TFileMode::fmOpenReadShareDenyWrite);
        char Buf[8];
        // "original" has 8 bytes and fills the buffer exactly, with no terminator, so Buf must not
        // be used as a C string.
        EXPECT_EQ(SecondReader.Read(Buf, 8), 8);
    }
    EXPECT_EQ(Read(Path), "original");
    // Counts the folder's entries: held.lip alone gives 1, and a temporary left by the failed save
    // would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), std::filesystem::directory_iterator()), 1);
    // Once the reader is gone, writing works again.
    EXPECT_EQ(OpenForWritingError(Path), static_cast<DWORD>(ERROR_SUCCESS));
}

// The reader is still open during the probe, so success shows that fmOpenRead denies others
// nothing.
TEST_F(WindowsFiles, AnUnrestrictedReaderLetsOthersWrite) {
    const std::string Path = Write("open.lip", "original");
    TFileStream Reader(Path, TFileMode::fmOpenRead);
    EXPECT_EQ(OpenForWritingError(Path), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(WindowsFiles, PathsTakeBackslashesForwardSlashesAndUnicodeNames) {
    std::filesystem::create_directories(Dir / "sub");
    // Mixes both separators in one path and spells the u-umlaut as its UTF-8 bytes C3 BC. The
    // lookup through the wide name U+00FC further down fails if those bytes are taken for ANSI
    // text, since the file would then have another name.
    const std::string Mixed = PathToUtf8(Dir) + "/sub\\stimme-\xc3\xbc.wav";
    SaveFileAtomically(Mixed, [](TStream& S) { (void)S.Write("RIFF", 4); });
    EXPECT_TRUE(FileExists(Mixed));
    EXPECT_TRUE(std::filesystem::exists(Dir / "sub" / L"stimme-\u00fc.wav"));
    EXPECT_EQ(TFileStream(Mixed, TFileMode::fmOpenReadShareDenyWrite).Size(), 4);
    EXPECT_EQ(ExtractFileName(Mixed), "stimme-\xc3\xbc.wav");
    // The folder exists, yet FileExists answers false: it counts files only.
    EXPECT_FALSE(FileExists(PathToUtf8(Dir) + "\\sub"));

    // A colon ends the folder part just as a slash does, so "C:voice.wav" has the name
    // "voice.wav". A dot before the last separator belongs to a folder: "take.1\voice" has no
    // extension and gains ".lip", where a plain search for the last dot would cut it to
    // "take.lip".
    struct {
        const char* Path;
        const char* Name;
        const char* Changed;
    } const Cases[] = {
        {"C:voice.wav", "voice.wav", "C:voice.lip"},
        {"C:\\speech/take.1\\voice", "voice", "C:\\speech/take.1\\voice.lip"},
        {"D:take.1:voice", "voice", "D:take.1:voice.lip"},
        {"\\\\server\\share\\voice.wav", "voice.wav", "\\\\server\\share\\voice.lip"},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(ExtractFileName(C.Path), C.Name) << C.Path;
        EXPECT_EQ(ChangeFileExt(C.Path, ".lip"), C.Changed) << C.Path;
    }
}

// ---- Debug channel ----

std::vector<std::wstring>* GCaught = nullptr;

// Vectored handler that copies debug strings into GCaught while a test has set it. Text that
// arrives in the ANSI form is marked with "ansi:", so the test can tell which way it came.
LONG CALLBACK CatchDebugStrings(EXCEPTION_POINTERS* Info) {
    const EXCEPTION_RECORD& R = *Info->ExceptionRecord;
    // The second parameter holds the pointer to the text, hence the check for at least two before
    // it is read.
    if (GCaught && R.NumberParameters >= 2) {
        if (R.ExceptionCode == static_cast<DWORD>(DBG_PRINTEXCEPTION_WIDE_C))
            GCaught->emplace_back(reinterpret_cast<const wchar_t*>(R.ExceptionInformation[1]));
        else if (R.ExceptionCode == static_cast<DWORD>(DBG_PRINTEXCEPTION_C))
            GCaught->push_back(L"ansi:" +
                               Utf8ToWide(AnsiBytesToUtf8(reinterpret_cast<const char*>(R.ExceptionInformation[1]))));
    }
    // The exception is only observed; passing it on lets the system finish its own handling of the
    // debug string.
    return EXCEPTION_CONTINUE_SEARCH;
}

TEST(WindowsDebugOutput, LinesGoToOutputDebugStringW) {
    std::vector<std::wstring> Caught;
    GCaught = &Caught;
    // A nonzero first argument puts this handler ahead of those already registered.
    void* Handler = AddVectoredExceptionHandler(1, CatchDebugStrings);
    ASSERT_NE(Handler, nullptr);
    // An empty sink sends DebugOutput to the system's debug channel. The previous sink comes back
    // right after the one call, and the handler is removed before GCaught is cleared and Caught
    // goes out of scope.
    const TDebugSink Previous = SetDebugSink({});
    DebugOutput("LipGen Debug: Starting generation from file: C:\\stimme-\xc3\xbc.wav");
    SetDebugSink(Previous);
    RemoveVectoredExceptionHandler(Handler);
    GCaught = nullptr;
    // Without a debugger attached the system raises the wide text first; older
    // systems pass it on converted to the ANSI code page.
    ASSERT_FALSE(Caught.empty());
    const std::wstring Expected = L"LipGen Debug: Starting generation from file: C:\\stimme-\u00fc.wav";
    EXPECT_TRUE(Caught.front() == Expected || Caught.front() == L"ansi:" + Expected) << Caught.size();
}

// ---- Code page and regional settings ----

TEST(WindowsCodePage, TextFilesAndNameFieldsUseTheAnsiCodePage) {
    // The byte values below hold for code page 1252 only, so other systems skip the test.
    if (GetACP() != 1252) GTEST_SKIP() << "the expected bytes are those of Windows-1252; this system uses " << GetACP();
    // The euro sign takes three bytes in UTF-8 (E2 82 AC) and one in the code page (80); the
    // accented e goes from C3 A9 to E9.
    EXPECT_EQ(Utf8ToAnsi("\xe2\x82\xac caf\xc3\xa9"), "\x80 caf\xe9");
    EXPECT_EQ(AnsiBytesToUtf8("\x80\x9c\xe9"), "\xe2\x82\xac\xc5\x93\xc3\xa9");
    const auto Path =
        std::filesystem::temp_directory_path() / ("quorvane-ansi-" + std::to_string(GetCurrentProcessId()));
    SaveTextFile(PathToUtf8(Path), "\xe2\x82\xac 5\nok");
    std::ifstream In(Path, std::ios::binary);
    const std::string Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    // Windows refuses to delete a file that this stream still holds open, so it is closed before
    // the removal.
    In.close();
    std::filesystem::remove(Path);
    // The single line feed became CR LF, and the last line, which had no line break, received one.
    EXPECT_EQ(Bytes, "\x80 5\r\nok\r\n");
}

// Sets the user's decimal separator for the test and puts the old one back.
class TUserDecimalSeparator {
public:
    explicit TUserDecimalSeparator(const wchar_t* Value) {
        // The old value has to be read before the new one is set, because the destructor writes
        // FSaved back.
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, FSaved, 8);
        FSet = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Value) != 0;
    }
    // Runs also when a failed assertion leaves the test early, so the user's own setting is put
    // back then too.
    ~TUserDecimalSeparator() { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, FSaved); }
    // A copy would restore the setting a second time, at the end of its own life, so copying is
    // ruled out.
    TUserDecimalSeparator(const TUserDecimalSeparator&) = delete;
    TUserDecimalSeparator& operator=(const TUserDecimalSeparator&) = delete;
    [[nodiscard]] bool Set() const { return FSet; }

private:
    wchar_t FSaved[8] = {};
    bool FSet = false;
};

TEST(WindowsRegionalSettings, TheDecimalSeparatorIsTheUsersChoice) {
    // The two rounds ask for different separators, so a value remembered from the first would fail
    // the second.
    for (const auto& [Wide, Narrow] : {std::pair{L",", ','}, std::pair{L".", '.'}}) {
        const TUserDecimalSeparator Setting(Wide);
        ASSERT_TRUE(Setting.Set());
        EXPECT_EQ(UserDecimalSeparator(), Narrow);
    }
}

}  // namespace
}  // namespace quorvane
