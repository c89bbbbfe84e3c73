/*
 * Compares the code page decoder with the system's iconv program, then pins the accepted code page
 * names, the page picked for a language and the handling of broken UTF-8. The comparison writes
 * bytes to a temporary file and reads the converter's answer through a shell pipe, so it is built
 * only outside Windows and skips itself when a trial conversion of one letter fails. Bytes without
 * a character are put to iconv one by one; the defined ones are gathered and converted in a single
 * run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dialog/uCodePage.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

#ifndef _WIN32
// What iconv makes of the bytes; nullopt when it refuses them.
std::optional<std::string> Iconv(const std::string& Bytes, const char* From) {
    test::TTempDir Dir;
    const std::string In = Dir.Write("in", test::TBytes(Bytes.begin(), Bytes.end()));
    // The single quotes keep a path with spaces in one argument. Error output is dropped because a
    // refusal is an expected answer here, read from the exit status.
    const std::string Command = std::string("iconv -f ") + From + " -t UTF-8 '" + In + "' 2>/dev/null";
    std::FILE* Pipe = popen(Command.c_str(), "r");
    if (!Pipe) return std::nullopt;
    std::string Out;
    char Buffer[4096];
    for (size_t N; (N = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;) Out.append(Buffer, N);
    // Output of a failed run is thrown away, so a partial conversion cannot pass for a result.
    return pclose(Pipe) == 0 ? std::optional(Out) : std::nullopt;
}

// Every byte of the upper half, each against the system's own converter.
TEST(CodePageTest, TablesMatchIconv) {
    if (!Iconv("a", "CP1252")) GTEST_SKIP() << "iconv is not available";
    for (const auto& [CodePage, Name] :
         {std::pair{cpWindows1250, "CP1250"}, std::pair{cpWindows1251, "CP1251"}, std::pair{cpWindows1252, "CP1252"}}) {
        std::string Defined;
        for (int B = 0x80; B < 0x100; ++B) {
            const std::string Byte(1, static_cast<char>(B));
            const TDecodedText D = DecodeCodePage(Byte, CodePage);
            // 0xFFFF marks a byte without a character: iconv must refuse it, and the decoder must
            // put U+FFFD in its place and list the byte in Undefined.
            if (CodePageCharacter(CodePage, static_cast<uint8_t>(B)) == 0xFFFF) {
                EXPECT_EQ(Iconv(Byte, Name), std::nullopt) << Name << " byte " << B;
                EXPECT_EQ(D.Utf8, "\xEF\xBF\xBD");
                EXPECT_EQ(D.Undefined, std::vector<uint8_t>{static_cast<uint8_t>(B)});
            } else {
                Defined += Byte;
                EXPECT_TRUE(D.Undefined.empty());
            }
        }
        const auto Expected = Iconv(Defined, Name);
        ASSERT_TRUE(Expected) << Name;
        EXPECT_EQ(DecodeCodePage(Defined, CodePage).Utf8, *Expected) << Name;
    }
}
#endif

TEST(CodePageTest, NamesAndLanguages) {
    for (const auto& [Text, CodePage] : std::vector<std::pair<std::string, TCodePage>>{{"cp1250", cpWindows1250},
                                                                                       {"Windows-1251", cpWindows1251},
                                                                                       {"1252", cpWindows1252},
                                                                                       {"UTF-8", cpUtf8},
                                                                                       {"utf8", cpUtf8}})
        EXPECT_EQ(CodePageFromText(Text), CodePage) << Text;
    EXPECT_EQ(CodePageFromText("koi8-r"), std::nullopt);
    EXPECT_EQ(CodePageForLanguage(lgRussian), cpWindows1251);
    EXPECT_EQ(CodePageForLanguage(lgPolish), cpWindows1250);
    EXPECT_EQ(CodePageForLanguage(lgCzech), cpWindows1250);
    EXPECT_EQ(CodePageForLanguage(lgGerman), cpWindows1252);
    EXPECT_EQ(CodePageForLanguage(lgAuto), cpWindows1252);
    EXPECT_STREQ(CodePageName(cpWindows1251), "Windows-1251");
}

TEST(CodePageTest, Utf8KeepsValidSequencesAndMarksTheRest) {
    const TDecodedText D = DecodeCodePage(
        "a\xD0\x96"
        "b\xFF"
        "c\xE2\x82",
        cpUtf8);
    EXPECT_EQ(D.Utf8,
              "a\xD0\x96"
              "b\xEF\xBF\xBD"
              "c\xEF\xBF\xBD\xEF\xBF\xBD");
    // The replacement is per byte, not per broken sequence: the cut-off pair E2 82 gives two
    // U+FFFD and two entries, after the one for FF.
    EXPECT_EQ(D.Undefined, (std::vector<uint8_t>{0xFF, 0xE2, 0x82}));
}

}  // namespace
}  // namespace quorvane
