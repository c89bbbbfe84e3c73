/*
 * Runs dialog text and a made-up two-word recording through the whole generator, then reads the
 * phoneme codes back from the LIP file on disk. The parameterized test checks for each language
 * that the choice or detection, the debug output, the sounds and the report agree. The other tests
 * cover characters foreign to the language and text files in several encodings. The debug sink is
 * shared beyond a single engine, so a test that sets it has to put the old one back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/uLanguageRules.h"
#include "base/Platform.h"
#include "base/Streams.h"
#include "engine/uGenerateJob.h"
#include "engine/uLipGenerator.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

using namespace quorvane;

namespace {

// Two spoken words: voiced bursts with a pause between them.
test::TBytes TwoWordsWav() {
    constexpr int32_t Rate = 22050;
    // 1.8 s of silence to start with; the samples outside the two bursts stay zero and form the
    // pauses.
    std::vector<int16_t> S(static_cast<size_t>(1.8 * Rate), 0);
    // The bursts last half a second each, with 0.2 s of silence before, 0.4 s between and 0.2 s
    // after. The texts below have two words each to match.
    for (const auto& [A, B] : {std::pair{0.2, 0.7}, std::pair{1.1, 1.6}})
        for (auto K = static_cast<size_t>(A * Rate); K < static_cast<size_t>(B * Rate); ++K) {
            const double T = static_cast<double>(K) / Rate;
            const double Tone = 0.6 * std::sin(2 * std::numbers::pi * 150 * T) +
                                0.3 * std::sin(2 * std::numbers::pi * 450 * T) +
                                0.1 * std::sin(2 * std::numbers::pi * 3100 * T);
            // The weights add up to 1, so no sample goes beyond 20000 and the cast cannot
            // overflow.
            S[K] = static_cast<int16_t>(std::lround(Tone * 20000));
        }
    test::TWavFields F;
    F.Data = test::Pcm16(S);
    return test::WavBytes(F);
}

// The load is checked with EXPECT because ASSERT returns without a value and cannot be used in a
// function that returns one. A failed load marks the test as failed and the function carries on.
std::vector<uint8_t> CodesIn(const std::string& Lip) {
    TFalloutLipFileV2 File;
    EXPECT_TRUE(File.LoadFromFile(Lip));
    std::vector<uint8_t> Codes;
    for (int32_t I = 0; I < File.PhonemeCount(); ++I) Codes.push_back(File.GetPhoneme(I).Code);
    return Codes;
}

struct TLine {
    TLanguage Choice;  // as the user sets it
    const char* Text;
    // The language expected in the result. Where Choice is lgAuto, it is what detection has to
    // find.
    TLanguage ReadIn;
    std::vector<uint8_t> Codes;  // sounds only this language's reading gives, in order
};

class LanguageEndToEnd : public ::testing::TestWithParam<TLine> {};

TEST_P(LanguageEndToEnd, TheLineIsReadInItsLanguageAndPlacedOnTheVoice) {
    const TLine& L = GetParam();
    test::TTempDir Dir;
    const std::string Wav = Dir.Write("voice.wav", TwoWordsWav());
    const std::string Lip = Dir.File("voice.lip");
    TLipGenerator Engine;
    TLipGenOptions O = Engine.Options();
    // The mode matters here: the standard mode reads no language from the text, as a later test
    // shows.
    O.Mode = gmAligned;
    O.Language = L.Choice;
    // Needed for the line about the text's language that is looked for among the collected ones.
    O.DebugMode = true;
    Engine.SetOptions(O);
    std::vector<std::string> DebugLines;
    // The sink holds a reference to DebugLines, which lives only as long as this test body.
    const TDebugSink Previous = SetDebugSink([&](const std::string& Line) { DebugLines.push_back(Line); });
    const TLipGenResult R = Engine.Generate(Wav, Lip, L.Text);
    // Restored before the first ASSERT. A failing ASSERT leaves the function at once, and the sink
    // would then point to a vector that is gone.
    SetDebugSink(Previous);
    ASSERT_TRUE(R.Success) << R.ErrorMessage;
    EXPECT_NE(std::find(DebugLines.begin(), DebugLines.end(),
                        "LipGen Debug: Dialog text language: " + std::string(LanguageName(L.ReadIn))),
              DebugLines.end());
    // Names are compared instead of enum values so that a failure prints readable text.
    EXPECT_EQ(LanguageName(R.Language), LanguageName(L.ReadIn));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(R.Warnings.empty()) << R.Warnings.front();

    // The file holds the line's sounds in the language's reading, in order,
    // with rest before, between and after the words.
    const std::vector<uint8_t> Codes = CodesIn(Lip);
    auto From = Codes.begin();
    for (const uint8_t C : L.Codes) {
        // Searching on from the last match checks the order and lets other codes lie between: 29,
        // 2, 17 is found in 0, 29, 5, 2, 17. The match itself is searched again, so a row should
        // not list the same code twice running.
        From = std::find(From, Codes.end(), C);
        ASSERT_NE(From, Codes.end()) << "code " << int(C);
    }
    EXPECT_GE(std::count(Codes.begin(), Codes.end(), 0), 2);

    // The debug report names the language.
    const std::string Report = DebugReportText(Engine, R);
    EXPECT_NE(Report.find("Dialog text language: " + std::string(LanguageName(L.ReadIn))), std::string::npos);

    // Read as English, the same line makes another file.
    if (L.ReadIn != lgEnglish) {
        // Only the language changes; recording, text and mode stay the same, so different codes
        // can come only from the reading.
        O.Language = lgEnglish;
        Engine.SetOptions(O);
        const std::string EnglishLip = Dir.File("english.lip");
        ASSERT_TRUE(Engine.Generate(Wav, EnglishLip, L.Text).Success);
        EXPECT_NE(CodesIn(EnglishLip), Codes);
    }
}

// The lgAuto rows test detection as well as reading; the others set the language themselves. The
// last argument names each test after ReadIn, and GoogleTest needs those names to be unique, so a
// second row for one language needs another naming scheme.
INSTANTIATE_TEST_SUITE_P(
    EachLanguage, LanguageEndToEnd,
    ::testing::Values(TLine{lgAuto, "Ship. Zoo.", lgEnglish, {29, 2, 17, 28, 9}},
                      TLine{lgAuto, "Schön. Straße.", lgGerman, {29, 11, 33, 29, 19, 38, 6, 27, 12}},
                      TLine{lgFrench, "Chat. Jour.", lgFrench, {29, 6, 30, 9, 38}},
                      TLine{lgSpanish, "Chico. Llama.", lgSpanish, {39, 1, 21, 8, 37, 6, 32, 6}},
                      TLine{lgItalian, "Ciao. Gnocchi.", lgItalian, {39, 6, 8, 33, 37, 8, 21, 1}},
                      TLine{lgAuto, "Szkoła. Żaba.", lgPolish, {29, 21, 10, 36, 6, 30, 6, 18, 6}},
                      TLine{lgAuto, "Řeka. Čaj.", lgCzech, {38, 30, 4, 21, 6, 39, 6, 37}},
                      TLine{lgAuto, "Щука. Жук.", lgRussian, {29, 9, 21, 6, 30, 9, 21}}),
    [](const ::testing::TestParamInfo<TLine>& Info) { return std::string(LanguageName(Info.param.ReadIn)); });

TEST(LanguageEndToEndWarnings, UnknownCharactersReachTheResult) {
    test::TTempDir Dir;
    const std::string Wav = Dir.Write("voice.wav", TwoWordsWav());
    TLipGenerator Engine;
    TLipGenOptions O = Engine.Options();
    O.Mode = gmAligned;
    O.Language = lgEnglish;
    Engine.SetOptions(O);
    const TLipGenResult R = Engine.Generate(Wav, Dir.File("voice.lip"), "Smørrebrød. Yes.");
    ASSERT_TRUE(R.Success) << R.ErrorMessage;
    EXPECT_EQ(R.Language, lgEnglish);
    // Has to be an ASSERT, since back() on an empty list is undefined.
    ASSERT_FALSE(R.Warnings.empty());
    // The letter occurs twice in the text but is named once in the warning.
    EXPECT_EQ(R.Warnings.back(), "Unknown characters in the dialog text for English: \"ø\" (read as \"o\").");

    // The standard mode reads no language.
    O.Mode = gmStandard;
    // O.Language is still lgEnglish here, yet the result must say lgAuto and the report must not
    // mention a language.
    Engine.SetOptions(O);
    const TLipGenResult Standard = Engine.Generate(Wav, Dir.File("standard.lip"), "Smørrebrød. Yes.");
    ASSERT_TRUE(Standard.Success);
    EXPECT_EQ(Standard.Language, lgAuto);
    EXPECT_EQ(DebugReportText(Engine, Standard).find("Dialog text language"), std::string::npos);
}

// UTF-16 with a byte-order mark (Notepad's "Unicode"), in either byte order,
// and UTF-8 with a mark give the language and the file of the plain UTF-8 text.
TEST(LanguageEndToEndEncodings, TextFilesInUtf16AndUtf8ReadAlike) {
    // Writes the mark and then each 16-bit unit in the chosen byte order: U+0429 becomes 04 29 in
    // big-endian order and 29 04 in little-endian.
    auto Utf16 = [](const std::u16string& Text, bool BigEndian) {
        test::TBytes B = BigEndian ? test::TBytes{0xFE, 0xFF} : test::TBytes{0xFF, 0xFE};
        for (const char16_t U : Text) {
            const auto Hi = static_cast<uint8_t>(U >> 8), Lo = static_cast<uint8_t>(U & 0xFF);
            B.insert(B.end(),
                     BigEndian ? std::initializer_list<uint8_t>{Hi, Lo} : std::initializer_list<uint8_t>{Lo, Hi});
        }
        return B;
    };
    auto Bytes = [](const std::string& Text) { return test::TBytes(Text.begin(), Text.end()); };
    // Utf8 and Utf16 must spell the same text, or the comparison of the files means nothing.
    struct TCase {
        std::string Utf8;
        std::u16string Utf16;
        TLanguage ReadIn;
    } const Cases[] = {
        {"Schön. Straße.", u"Schön. Straße.", lgGerman},
        {"Щука. Жук.", u"Щука. Жук.", lgRussian},
    };
    test::TTempDir Dir;
    const std::string Wav = Dir.Write("voice.wav", TwoWordsWav());
    TLipGenerator Engine;
    TLipGenOptions O = Engine.Options();
    // The language is left at the engine's default, and the two cases must still come out as
    // German and Russian.
    O.Mode = gmAligned;
    Engine.SetOptions(O);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(LanguageName(C.ReadIn));
        TGenerateJob Plain;
        Plain.Input = Wav;
        Plain.Output = Dir.File("plain.lip");
        Plain.TextFile = Dir.Write("plain.txt", Bytes(C.Utf8));
        const TLipGenResult Expected = RunGenerateJob(Engine, Plain);
        ASSERT_TRUE(Expected.Success) << Expected.ErrorMessage;
        // The plain run is the yardstick, so it has to be right itself; otherwise the variants
        // could agree with a wrong reading.
        ASSERT_EQ(Expected.Language, C.ReadIn);
        const std::pair<const char*, test::TBytes> Files[] = {
            {"le.txt", Utf16(C.Utf16, false)},
            {"be.txt", Utf16(C.Utf16, true)},
            {"bom8.txt", Bytes("\xEF\xBB\xBF" + C.Utf8)},
        };
        for (const auto& [Name, Content] : Files) {
            TGenerateJob Job;
            Job.Input = Wav;
            // Each variant overwrites this file. The ASSERT on success below stops the test before
            // an earlier variant's codes could be compared by mistake.
            Job.Output = Dir.File("other.lip");
            Job.TextFile = Dir.Write(Name, Content);
            const TLipGenResult R = RunGenerateJob(Engine, Job);
            ASSERT_TRUE(R.Success) << Name << ": " << R.ErrorMessage;
            EXPECT_EQ(LanguageName(R.Language), LanguageName(C.ReadIn)) << Name;
            // A byte-order mark taken for text could show up as a warning about an unknown
            // character, so the warnings must match too.
            EXPECT_EQ(R.Warnings, Expected.Warnings) << Name;
            EXPECT_EQ(CodesIn(Dir.File("other.lip")), CodesIn(Dir.File("plain.lip"))) << Name;
        }
    }
}

}  // namespace
