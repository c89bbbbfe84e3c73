/*
 * Checks how text is turned into mouth states and laid over audio lip frames. Letters and digraphs
 * become phoneme codes, TextToLipFrames spreads the codes evenly over a duration and merges equal
 * neighbours, and GenerateTextGuidedFrames keeps the audio frames' times and intensities while
 * taking states from the text. Tests go from lookup tables up to whole recordings, so a wrong code
 * also shows up in later expectations. Times are mostly compared exactly, which makes the order
 * and precision of the arithmetic part of the contract.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "AnalysisFixtures.h"
#include "analysis/uSignalAnalysis.h"
#include "base/Exceptions.h"
#include "support/Throws.h"

using namespace quorvane;
using quorvane::testing::BufferOf;
using quorvane::testing::OrdinalsOf;

namespace {

constexpr TMouthState C = msClosed;
constexpr TMouthState S = msSmallOpen;
constexpr TMouthState M = msMediumOpen;
constexpr TMouthState W = msWideOpen;

TEST(PhonemeCodes, Letters) {
    const char* Letters = "abcdefghijklmnopqrstuvwxyz";
    const uint8_t Codes[26] = {10, 16, 17, 17, 6,  19, 17, 15, 8,  19, 17, 18, 16,
                               17, 4,  16, 17, 18, 19, 17, 5,  19, 18, 19, 18, 19};
    // State follows from the code: in this table 4 to 15 give closed, 16 and 17 small, 18 medium
    // and 19 wide. A change to one table usually needs the matching change in the other.
    const TMouthState States[26] = {C, S, S, S, C, W, S, C, C, W, S, M, S, S, C, S, S, M, W, S, C, W, M, W, M, W};
    for (int I = 0; I < 26; ++I) {
        const char Lower = Letters[I];
        const char Upper = static_cast<char>(Lower - 'a' + 'A');
        EXPECT_EQ(LetterToPhonemeCode(Lower), Codes[I]) << Lower;
        EXPECT_EQ(LetterToPhonemeCode(Upper), Codes[I]) << Upper;
        const TLipFrameArray Frames = TextToLipFrames(std::string(1, Upper), 1.0);
        ASSERT_EQ(Frames.size(), 1u) << Lower;
        EXPECT_EQ(Frames[0].MouthState, States[I]) << Lower;
    }
    // '@' and '[' sit directly before 'A' and after 'Z' in ASCII, so they catch an off-by-one in
    // the letter range. The accented pair shows that only plain a to z have codes of their own.
    for (const char32_t Other : {U' ', U'1', U'\'', U'-', U'\n', U'\u00E9', U'\u00C9', U'@', U'['})
        EXPECT_EQ(LetterToPhonemeCode(Other), 14) << static_cast<uint32_t>(Other);
}

// Zero means "not a digraph". The match is exact and lower case only, so "CH" and the longer "chh"
// both miss.
TEST(PhonemeCodes, Digraphs) {
    const struct {
        const char* Text;
        uint8_t Code;
    } Cases[] = {{"ch", 19}, {"dh", 19}, {"ng", 17}, {"ph", 19}, {"sh", 19}, {"th", 19}, {"wh", 18}, {"zh", 19},
                 {"CH", 0},  {"Th", 0},  {"nn", 0},  {"hc", 0},  {"c", 0},   {"chh", 0}, {"", 0}};
    for (const auto& Case : Cases) EXPECT_EQ(DigraphToPhonemeCode(Case.Text), Case.Code) << Case.Text;
}

struct TTextCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* Name;
    std::string Text;
    double Duration;
    // Counts codes before merging, so "mmmm" has 4 although it yields one frame. Cases without
    // letters use 1 merely to keep the division below defined.
    int32_t CodeCount;                                    // N: the text frames' slot is Duration / N
    std::vector<std::pair<int32_t, TMouthState>> Frames;  // code index and state of each text frame
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of raw
// bytes.
void PrintTo(const TTextCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TextFrames : public ::testing::TestWithParam<TTextCase> {};

TEST_P(TextFrames, SpreadCodesEvenly) {
    const TTextCase& Case = GetParam();
    const TLipFrameArray Frames = TextToLipFrames(Case.Text, Case.Duration);
    ASSERT_EQ(Frames.size(), Case.Frames.size());
    const double Slot = Case.Duration / Case.CodeCount;
    for (size_t I = 0; I < Frames.size(); ++I) {
        EXPECT_DOUBLE_EQ(Frames[I].Time, Case.Frames[I].first * Slot) << I;
        EXPECT_EQ(Frames[I].MouthState, Case.Frames[I].second) << I;
        // A merged frame still lasts a single slot. For "mmmm" over 2 s the frame covers 0 to 0.5
        // s and nothing covers the rest.
        EXPECT_EQ(Frames[I].Duration, Slot) << I;
        EXPECT_EQ(Frames[I].Intensity, 0.8) << I;
    }
}

// Pairing and merging work on codes, not on states or raw characters. "bat\r\nhat" reads as b 16,
// a 10, th 19, a 10, t 17, because the line break lets t and h meet, whereas the space in "c h"
// keeps them apart. "b d" has codes 16 and 17, so two small-open frames remain.
INSTANTIATE_TEST_SUITE_P(
    TextToLipFrames, TextFrames,
    ::testing::Values(
        TTextCase{
            "HelloWorld", "Hello world", 1.0, 10, {{0, C}, {1, C}, {2, M}, {4, C}, {5, M}, {6, C}, {7, M}, {9, S}}},
        TTextCase{
            "UpperCase", "HELLO WORLD", 1.0, 10, {{0, C}, {1, C}, {2, M}, {4, C}, {5, M}, {6, C}, {7, M}, {9, S}}},
        TTextCase{"LineBreakJoinsWords", "bat\r\nhat", 5.0, 5, {{0, S}, {1, C}, {2, W}, {3, C}, {4, S}}},
        TTextCase{"DigraphTakenFirst", "shh", 1.0, 2, {{0, W}, {1, C}}},
        TTextCase{"DigraphAfterSingle", "nng", 1.0, 2, {{0, S}}},  // n 17 then ng 17: merged
        TTextCase{"AccentDropped", "caf\xC3\xA9", 3.0, 3, {{0, S}, {1, C}, {2, W}}},
        TTextCase{"SpaceSplitsDigraph", "c h", 1.0, 2, {{0, S}, {1, C}}}, TTextCase{"Digraph", "ch", 1.0, 1, {{0, W}}},
        TTextCase{"AlternatingCodes", "mama", 2.0, 4, {{0, S}, {1, C}, {2, S}, {3, C}}},
        TTextCase{"RepeatedCodeMerges", "mmmm", 2.0, 4, {{0, S}}},
        TTextCase{"EqualStatesDoNotMerge", "b d", 1.0, 2, {{0, S}, {1, S}}},
        TTextCase{"HyphenJoinsWords", "well-known", 0.9, 9, {{0, M}, {1, C}, {2, M}, {4, S}, {6, C}, {7, M}, {8, S}}},
        TTextCase{"NoLetters", "1, 2... 3!\t?", 1.0, 1, {}}, TTextCase{"Empty", "", 1.0, 1, {}},
        TTextCase{"NoDuration", "bad", 0.0, 3, {{0, S}, {1, C}, {2, S}}}),
    [](const auto& Info) { return Info.param.Name; });

TEST(TextToLipFrames, TimesAreWholeSlots) {
    // One slot 1/10 is stored as a double and multiplied: 6 x 0.1 is not 6 / 10.
    const TLipFrameArray Frames = TextToLipFrames("Hello world", 1.0);
    // 0.3 and 0.8 are absent because codes 3 and 8 merge into the frames before them: l l, and r
    // l, which share code 18.
    const double Times[] = {0.0, 0.1, 0.2, 0.4, 0.5, 0.60000000000000009, 0.70000000000000007, 0.9};
    ASSERT_EQ(Frames.size(), 8u);
    for (size_t I = 0; I < 8; ++I) EXPECT_EQ(Frames[I].Time, Times[I]) << I;
}

TEST(TextGuidedFrames, TextFrameEndsAreSummedInExtended) {
    // 0.2 s at 10 fps: the audio frame at 0.1 meets the end of text frame 3,
    // 0.075 + 0.025, which lies above 0.1 in extended but rounds to it as a double.
    const TLipFrameArray Frames = GenerateTextGuidedFrames("mamamama", *BufferOf({}, 22050, 4410), 10);
    // Rounding the end to double would make 0.1 count as past text frame 3, and the second state
    // would be S from the next m.
    EXPECT_EQ(OrdinalsOf(Frames), (std::vector<int>{S, C}));
}

TEST(TextGuidedFrames, HelloWorldAt12Fps) {
    const auto Silence = BufferOf({}, 22050, 22050);
    const TLipFrameArray Audio = TAudioAnalyzer(22050).GenerateLipFrames(*Silence, 12);
    // The audio frame at 6/12 s stays closed: the text frame at 0.4 ends at 0.4 + 0.1, which is
    // slightly above 0.5 in extended precision. A sum rounded to double would give exactly 0.5 and
    // move on to the medium frame.
    const TLipFrameArray Frames = GenerateTextGuidedFrames("Hello world", *Silence, 12);
    // 0.25 s falls in the medium frame at 0.2; 1/3 s in the uncovered slot after
    // the merged l l, so the frame at 0.4 (closed); 5/6 s likewise goes to 0.9.
    EXPECT_EQ(OrdinalsOf(Frames), (std::vector<int>{C, C, C, M, C, C, C, M, C, M, S, S}));
    ASSERT_EQ(Frames.size(), Audio.size());
    for (size_t I = 0; I < Frames.size(); ++I) {
        EXPECT_EQ(Frames[I].Time, Audio[I].Time);
        EXPECT_EQ(Frames[I].Duration, Audio[I].Duration);
        EXPECT_EQ(Frames[I].Intensity, 0.0);  // silent, yet the text's states show
    }
}

// Repeatable test signal: a sine with a slow swell, cut into blocks of 5000 samples (about 0.23 s)
// of which every third, starting with the first, is quiet. The changing loudness gives the
// analysis varied frames to report.
std::unique_ptr<TAudioBuffer> Speech(int32_t Seconds) {
    std::vector<double> Samples(static_cast<size_t>(Seconds) * 22050);
    for (size_t I = 0; I < Samples.size(); ++I)
        Samples[I] = std::sin(I * 0.07) * (0.5 + 0.5 * std::sin(I * 0.0003)) * ((I / 5000) % 3 == 0 ? 0.1 : 0.8);
    return BufferOf(Samples, 22050);
}

void ExpectSameFrames(const TLipFrameArray& Actual, const TLipFrameArray& Expected) {
    // A size mismatch leaves only this helper; the calling test carries on.
    ASSERT_EQ(Actual.size(), Expected.size());
    for (size_t I = 0; I < Actual.size(); ++I) {
        EXPECT_EQ(Actual[I].Time, Expected[I].Time) << I;
        EXPECT_EQ(Actual[I].MouthState, Expected[I].MouthState) << I;
        EXPECT_EQ(Actual[I].Intensity, Expected[I].Intensity) << I;
        EXPECT_EQ(Actual[I].Duration, Expected[I].Duration) << I;
    }
}

TEST(TextGuidedFrames, TextWithoutLettersLeavesTheAudioFrames) {
    const auto Buffer = Speech(3);
    const TLipFrameArray Audio = TAudioAnalyzer(22050).GenerateLipFrames(*Buffer, 15);
    // Guards the comparison below: had the audio been closed throughout, a result forced to closed
    // would pass unnoticed.
    ASSERT_NE(OrdinalsOf(Audio), std::vector<int>(Audio.size(), C));
    ExpectSameFrames(GenerateTextGuidedFrames("42 -- ?!", *Buffer, 15), Audio);
}

TEST(TextGuidedFrames, TextDecidesEveryState) {
    const auto Buffer = Speech(2);
    const TLipFrameArray Audio = TAudioAnalyzer(22050).GenerateLipFrames(*Buffer, 10);
    // One text frame in the first quarter: every later frame goes to it, the last.
    const TLipFrameArray Frames = GenerateTextGuidedFrames("mmmm", *Buffer, 10);
    EXPECT_EQ(OrdinalsOf(Frames), std::vector<int>(Audio.size(), S));
    // Intensity stays that of the audio, not the fixed 0.8 that text frames carry.
    for (size_t I = 0; I < Frames.size(); ++I) EXPECT_EQ(Frames[I].Intensity, Audio[I].Intensity);
}

TEST(TextGuidedFrames, RecordingWithoutDurationTakesTheLastTextFrame) {
    // With zero duration every text frame starts and ends at 0, so time 0 is already past each one
    // and the search stops at the last. "bah" rules out taking the first letter, and "bad" rules
    // out the middle one.
    const TLipFrameArray Frames = GenerateTextGuidedFrames("bah", TAudioBuffer(), 12);
    ASSERT_EQ(Frames.size(), 1u);
    EXPECT_EQ(Frames[0].MouthState, C);  // h
    EXPECT_EQ(GenerateTextGuidedFrames("bad", TAudioBuffer(), 12)[0].MouthState, S);
}

TEST(TextGuidedFrames, SameAsSearchingFromTheFirstTextFrame) {
    const auto Buffer = Speech(20);
    const std::string Text =
        "The quick brown fox jumps over the lazy dog, while the shy zebra watches; "
        "nothing happens when which phone rings. Mmm, hmm, sshh! Then again, maybe it does.";
    for (const int32_t Fps : {10, 12, 15}) {
        const TLipFrameArray Frames = GenerateTextGuidedFrames(Text, *Buffer, Fps);
        const TLipFrameArray TextFrames = TextToLipFrames(Text, Buffer->Duration());
        TLipFrameArray Expected = TAudioAnalyzer(22050).GenerateLipFrames(*Buffer, Fps);
        // Rebuilds the expected result the slow way, restarting at text frame 0 for each audio
        // frame and replacing nothing but the state.
        for (TLipFrame& A : Expected) {
            size_t J = 0;
            // Only the end of a text frame is compared, so a time in the gap after a merged frame
            // goes to the following one. The bound keeps J on the last text frame for times beyond
            // its end.
            while (J + 1 < TextFrames.size() &&
                   A.Time >= static_cast<long double>(TextFrames[J].Time) + TextFrames[J].Duration)
                ++J;
            A.MouthState = TextFrames[J].MouthState;
        }
        ExpectSameFrames(Frames, Expected);
    }
}

TEST(TextGuidedFrames, AnalysisFailuresPassThrough) {
    const auto Buffer = BufferOf({}, 22050, 22050);
    EXPECT_THAT([&] { (void)GenerateTextGuidedFrames("hello", *Buffer, 0); },
                test::ThrowsExactly<ERangeError>("Range check error"));
    // 1 << 30 still fits a signed 32-bit integer, and the call stands outside the expectation, so
    // the overflow has to come from generating the frames.
    Buffer->SetSampleRate(1 << 30);
    EXPECT_THAT([&] { (void)GenerateTextGuidedFrames("hello", *Buffer, 10); },
                test::ThrowsExactly<EIntOverflow>("Integer overflow"));
}

}  // namespace
