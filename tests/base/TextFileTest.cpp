/*
 * Checks saving text with uniform line ends, loading text in several encodings, and a few string
 * helpers. Cases are written as raw bytes to temporary files, so the loader sees exactly the
 * marks, NULs and broken sequences under test. Accepted input is compared as UTF-8 text or as
 * unchanged bytes. Refused input must raise an error that names the file and gives the precise
 * reason.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Exceptions.h"
#include "base/StringUtils.h"
#include "base/TextFile.h"
#include "support/Throws.h"

using namespace quorvane;

namespace {

std::string ReadAll(const std::filesystem::path& P) {
    // Binary mode keeps Windows from turning CR LF into LF, which would hide the very line ends
    // being tested.
    std::ifstream In(P, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

TEST(TextFile, LinesEndInCrLfWhateverTheInputBreaks) {
    const auto Dir = std::filesystem::temp_directory_path() / "quorvane-textfile";
    std::filesystem::create_directories(Dir);
    const auto P = Dir / "t.txt";
    // CR LF, a lone CR and a lone LF each count as one break, and a last line without a break gets
    // one. "a\r\n" gains nothing extra, and empty input stays empty rather than becoming one blank
    // line.
    struct Case {
        const char* In;
        const char* Out;
    } Cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\r\nb\rc\nd", "a\r\nb\r\nc\r\nd\r\n"},
        {"a\r\n", "a\r\n"},
        {"\n\n", "\r\n\r\n"},
#ifdef _WIN32
        {"caf\xc3\xa9", "caf\xe9\r\n"},  // the ANSI code page (Windows-1252 on Western systems)
#else
        {"caf\xc3\xa9", "caf\xc3\xa9\r\n"},  // UTF-8 is this system's 8-bit encoding off Windows
#endif
    };
    for (const auto& C : Cases) {
        // The same path is used for all cases, so each save must also replace the longer or
        // shorter content of the previous one.
        SaveTextFile(P.string(), C.In);
        EXPECT_EQ(ReadAll(P), C.Out) << "input: " << C.In;
    }
    std::filesystem::remove_all(Dir);
}

// A fresh folder removed afterwards.
struct TTextDir {
    std::filesystem::path Path = std::filesystem::temp_directory_path() / "quorvane-textfile-load";
    TTextDir() { std::filesystem::create_directories(Path); }
    ~TTextDir() {
        std::error_code Ec;
        // The error code overload reports a failed removal without throwing, which matters in a
        // destructor.
        std::filesystem::remove_all(Path, Ec);
    }
    [[nodiscard]] std::string Write(const std::string& Name, const std::string& Bytes) const {
        // The unnamed stream closes at the end of this statement, so the bytes are on disk before
        // the path is handed to the loader.
        std::ofstream(Path / Name, std::ios::binary) << Bytes;
        return (Path / Name).string();
    }
};

// UTF-16 code units of a text in one byte order, after its byte-order mark.
std::string Utf16Bytes(const std::u16string& Text, bool BigEndian) {
    std::string B = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Works on code units, so a surrogate pair is written as two units. U+1F600 is D83D DE00 and
    // becomes 3D D8 00 DE in little-endian order.
    for (const char16_t U : Text) {
        const char Hi = static_cast<char>(U >> 8), Lo = static_cast<char>(U & 0xFF);
        B += BigEndian ? std::string{Hi, Lo} : std::string{Lo, Hi};
    }
    return B;
}

TEST(LoadTextFile, ReadsUtf16WithEitherMarkAndUtf8WithOrWithoutOne) {
    const TTextDir Dir;
    const std::string German = "Grüße, schöne Straße!\r\nZweite Zeile";
    const std::string Russian = "Привет, мир! Ёжик.";
    // The literal in pair.txt is split before "b" because b is a hex digit and would be taken into
    // the escape. A file with just a mark is valid, empty text. In tabs.txt the escape is the one
    // counted control character among 14; counting the tab and form feed too would make three,
    // over the one-in-ten limit.
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::string Text;
    } const Cases[] = {
        {"utf8.txt", German, German},
        {"utf8-bom.txt", "\xEF\xBB\xBF" + Russian, Russian},
        {"utf16le.txt", Utf16Bytes(u"Grüße, schöne Straße!\r\nZweite Zeile", false), German},
        {"utf16be.txt", Utf16Bytes(u"Привет, мир! Ёжик.", true), Russian},
        {"pair.txt", Utf16Bytes(u"a\U0001F600b", false),
         "a\xF0\x9F\x98\x80"
         "b"},
        {"bom-only.txt", "\xFF\xFE", ""},
        {"empty.txt", "", ""},
        // Without a mark, bytes that are not UTF-8 go on as they stand (the
        // readers take them for the 8-bit code page).
        {"ansi.txt", "caf\xE9 \x81", "caf\xE9 \x81"},
        {"tabs.txt", "a\tb\fc\x1B[1m bold", "a\tb\fc\x1B[1m bold"},
    };
    for (const TCase& C : Cases) EXPECT_EQ(LoadTextFile(Dir.Write(C.Name, C.Bytes)), C.Text) << C.Name;
}

TEST(LoadTextFile, RefusesWhatIsNoTextAndNamesTheFile) {
    const TTextDir Dir;
    std::filesystem::create_directories(Dir.Path / "folder.txt");
    const std::string Folder = (Dir.Path / "folder.txt").string();
    const std::string Missing = (Dir.Path / "none.txt").string();
    // Strings with NULs inside are built with an explicit length, or they would end at the first
    // NUL. Surrogate positions are byte offsets in the file including the mark: two mark bytes
    // plus "ab" at two bytes each put the lone unit at byte 6. In controls.txt ten control
    // characters stand among eleven others, hence 10 of 21.
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::string Why;
    } const Cases[] = {
        {"voice.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16),
         "it holds NUL characters, as binary files and UTF-16 text without a byte-order mark do"},
        {"nobom16.txt", std::string("h\0i\0", 4),
         "it holds NUL characters, as binary files and UTF-16 text without a byte-order mark do"},
        {"nul16.txt", Utf16Bytes(std::u16string(u"a\0b", 3), false),
         "it holds NUL characters, as binary files and UTF-16 text without a byte-order mark do"},
        {"odd.txt",
         "\xFF\xFE"
         "a\0b",
         "it begins with a UTF-16 byte-order mark but holds an odd number of bytes"},
        {"lone.txt",
         Utf16Bytes(u"ab", false) + std::string("\x00\xD8"
                                                "c\0",
                                                4),
         "its UTF-16 text holds a lone surrogate at byte 6"},
        {"low.txt", Utf16Bytes(u"a", true) + std::string("\xDC\x00", 2),
         "its UTF-16 text holds a lone surrogate at byte 4"},
        {"bad8.txt",
         "\xEF\xBB\xBF"
         "caf\xE9",
         "it begins with a UTF-8 byte-order mark but is not valid UTF-8"},
        {"controls.txt", "ab\x01\x02\x03\x04\x05\x06\x07\x08\x0E\x0F cdefghij",
         "10 of its 21 characters are control characters"},
    };
    for (const TCase& C : Cases) {
        const std::string File = Dir.Write(C.Name, C.Bytes);
        try {
            (void)LoadTextFile(File);
            // Records a failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << C.Name << " was read";
        } catch (const ETextReadError& E) {
            EXPECT_EQ(E.Message(), File + " is not a text file: " + C.Why) << C.Name;
        }
    }
    // A missing file and a folder are told apart from bad content: their messages do not say "is
    // not a text file".
    struct TPathCase {
        std::string Path;
        std::string Message;
    } const Paths[] = {{Missing, "File not found: " + Missing}, {Folder, Folder + " is a folder, not a file"}};
    for (const TPathCase& C : Paths) {
        try {
            (void)LoadTextFile(C.Path);
            ADD_FAILURE() << C.Path << " was read";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
    }
}

// One control character in ten is still text (an escape in a subtitle line);
// more is not.
TEST(LoadTextFile, ControlCharactersUpToOneInTen) {
    const TTextDir Dir;
    // One of ten is exactly at the limit and passes with the control character kept in the text.
    // Two of ten is over it.
    EXPECT_EQ(LoadTextFile(Dir.Write("one.txt", "abcdefghi\x01")), "abcdefghi\x01");
    const std::string Two = Dir.Write("two.txt", "abcdefgh\x01\x02");
    EXPECT_THAT([&] { (void)LoadTextFile(Two); },
                test::ThrowsExactly<ETextReadError>(
                    Two + " is not a text file: 2 of its 10 characters are control characters"));
}

TEST(StringUtils, TrimAndCase) {
    // Trim removes control characters as well as blanks from both ends, but keeps the space
    // inside. The case functions change ASCII letters and leave the two UTF-8 bytes of the
    // accented letter alone.
    EXPECT_EQ(Trim(" \t\r\nab c\x01 "), "ab c");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(LowerCaseAscii("HeLLo \xc3\x89"), "hello \xc3\x89");
    EXPECT_EQ(UpperCaseAscii("gate3_x"), "GATE3_X");
    // The last line is ended too, and an empty item becomes an empty line instead of being
    // dropped.
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

}  // namespace
