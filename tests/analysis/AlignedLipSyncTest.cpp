#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "AnalysisFixtures.h"
#include "analysis/uAlignedLipSync.h"
#include "analysis/uLanguageRules.h"

using namespace quorvane;
using quorvane::testing::BufferOf;

namespace {

std::vector<int> CodesOf(const std::vector<TSpeechSound>& Sounds) {
    std::vector<int> Out;
    for (const auto& S : Sounds) Out.push_back(S.Code);
    return Out;
}

struct WordCase {
    const char* Word;
    std::vector<int> Codes;
};

TEST(WordToSounds, LettersBecomeWhatTheMouthDoes) {
    const WordCase Cases[] = {
        {"map", {32, 5, 17}},                 // lips shut, open, lips shut
        {"five", {23, 14, 24}},               // teeth on lip around a glide; the final e is silent
        {"made", {32, 3, 20}},                // the vowel says its name before consonant + e
        {"ship", {29, 2, 17}},                // digraph sh
        {"boot", {18, 9, 19}},                // oo rounds
        {"thin", {25, 2, 33}},                // th of a content word
        {"this", {26, 2, 27}},                // th of a function word
        {"the", {26, 12}},                    // unstressed
        {"knock", {33, 6, 21}},               // silent k, ck once
        {"bell", {18, 4, 35}},                // doubled consonant sounds once
        {"dogs", {20, 6, 22, 28}},            // voiced plural s
        {"cats", {21, 5, 19, 27}},            // voiceless plural s
        {"city", {27, 2, 19, 1}},             // soft c; final y
        {"garden", {22, 6, 38, 20, 12, 33}},  // second vowel reduced
    };
    for (const auto& C : Cases) EXPECT_EQ(CodesOf(WordToSounds(C.Word)), C.Codes) << C.Word;
}

TEST(WordToSounds, SoundClassesAndWeights) {
    const auto Map = WordToSounds("map");
    ASSERT_EQ(Map.size(), 3u);
    EXPECT_EQ(Map[0].SoundClass, scNasalLabial);
    EXPECT_EQ(Map[1].SoundClass, scVowel);
    EXPECT_EQ(Map[2].SoundClass, scLabialStop);
    EXPECT_GT(Map[1].Weight, Map[2].Weight);  // vowels last longer than stops
}

TEST(TextToSpokenWords, WordsPunctuationAndCase) {
    const auto Words = TextToSpokenWords("Don't go, Chosen! 42 times...\r\nGo");
    ASSERT_EQ(Words.size(), 7u);
    EXPECT_EQ(Words[0].Text, "dont");
    EXPECT_FALSE(Words[0].PauseAfter);
    EXPECT_EQ(Words[1].Text, "go");
    EXPECT_TRUE(Words[1].PauseAfter);
    EXPECT_TRUE(Words[2].PauseAfter);
    EXPECT_EQ(Words[3].Text, "forty");  // numbers are read as words
    EXPECT_EQ(Words[4].Text, "two");
    EXPECT_FALSE(Words[4].PauseAfter);
    EXPECT_EQ(Words[5].Text, "times");
    EXPECT_TRUE(Words[5].PauseAfter);
    EXPECT_FALSE(Words[6].PauseAfter);
    EXPECT_TRUE(TextToSpokenWords(" -- ?").empty());
}

// The words as the line writes them, for showing; numbers as their words.
TEST(TextToSpokenWords, WordsKeepTheirWrittenForm) {
    std::vector<std::string> Written;
    for (const TSpokenWord& W :
         ReadDialogText("\xE2\x80\x9C'Don't go, \xC3\x84RGER!' 42 dogs' well-known", lgEnglish).Words)
        Written.push_back(W.Written);
    EXPECT_EQ(Written,
              (std::vector<std::string>{"Don't", "go", "\xC3\x84RGER", "forty", "two", "dogs", "well", "known"}));
}

std::vector<double> Loudness(std::initializer_list<std::pair<double, int>> Runs) {
    std::vector<double> L;
    for (const auto& [Db, Frames] : Runs) L.insert(L.end(), static_cast<size_t>(Frames), Db);
    return L;
}

TEST(DetectSpeechStretches, PausesBlipsAndFaintNoise) {
    struct Case {
        const char* Name;
        std::vector<double> Loudness;
        std::vector<std::pair<double, double>> Expected;
    } Cases[] = {
        {"two phrases", Loudness({{-90, 20}, {-20, 100}, {-90, 50}, {-20, 100}}), {{0.2, 1.2}, {1.7, 2.7}}},
        {"short gap is a closure", Loudness({{-20, 100}, {-90, 10}, {-20, 100}}), {{0.0, 2.1}}},
        {"blip is dropped", Loudness({{-90, 50}, {-20, 100}, {-90, 50}, {-20, 2}, {-90, 50}}), {{0.5, 1.5}}},
        {"faint stretch is breath", Loudness({{-20, 100}, {-90, 50}, {-38, 100}, {-90, 50}}), {{0.0, 1.0}}},
        {"hysteresis keeps a dip", Loudness({{-20, 50}, {-45, 30}, {-20, 50}, {-90, 60}}), {{0.0, 1.3}}},
        {"quiet file is no voice", Loudness({{-70, 100}, {-100, 100}}), {}},
        {"silence only", Loudness({{-120, 100}}), {}},
    };
    for (const auto& C : Cases) {
        const auto Got = DetectSpeechStretches(C.Loudness);
        ASSERT_EQ(Got.size(), C.Expected.size()) << C.Name;
        for (size_t K = 0; K < Got.size(); ++K) {
            EXPECT_NEAR(Got[K].Start, C.Expected[K].first, 1e-9) << C.Name;
            EXPECT_NEAR(Got[K].End, C.Expected[K].second, 1e-9) << C.Name;
        }
    }
}

// Voiced bursts of a 140 Hz tone between silences.
std::unique_ptr<TAudioBuffer> Bursts(std::initializer_list<std::pair<double, double>> Voiced, double Total) {
    constexpr int32_t Rate = 22050;
    std::vector<double> S(static_cast<size_t>(Total * Rate), 0.0);
    for (const auto& [A, B] : Voiced)
        for (auto K = static_cast<size_t>(A * Rate); K < static_cast<size_t>(B * Rate) && K < S.size(); ++K)
            S[K] = 0.5 * std::sin(2 * std::numbers::pi * 140 * static_cast<double>(K) / Rate);
    return BufferOf(S, Rate);
}

const TPhonemeSegment* CodeAt(const TPhonemeSegmentArray& Segs, double T) {
    const TPhonemeSegment* Found = nullptr;
    for (const auto& S : Segs)
        if (S.Start <= T) Found = &S;
    return Found;
}

TEST(GenerateAlignedSegments, WordsLandOnTheirStretchesWithRestBetween) {
    const auto Buffer = Bursts({{0.3, 0.8}, {1.3, 1.8}}, 2.1);
    const auto Segs = GenerateAlignedSegments(*Buffer, "Mama. Papa.");
    ASSERT_FALSE(Segs.empty());
    EXPECT_EQ(Segs.front().Start, 0.0);
    EXPECT_EQ(Segs.front().Code, 0);
    for (size_t K = 1; K < Segs.size(); ++K) {
        EXPECT_GE(Segs[K].Start, Segs[K - 1].Start);
        EXPECT_NE(Segs[K].Code, Segs[K - 1].Code);
    }
    EXPECT_EQ(CodeAt(Segs, 0.15)->Code, 0);   // before the voice
    EXPECT_EQ(CodeAt(Segs, 0.31)->Code, 32);  // "m" as the voice begins
    EXPECT_EQ(CodeAt(Segs, 1.05)->Code, 0);   // the pause between the words
    EXPECT_EQ(CodeAt(Segs, 1.31)->Code, 17);  // "p" of the second word
    EXPECT_EQ(CodeAt(Segs, 2.0)->Code, 0);    // rest after the voice
    EXPECT_NEAR(CodeAt(Segs, 1.05)->Start, 0.8, 0.02);
}

// A stop that begins a stretch of voice closed in the silence before it: the
// mouth opens for the vowel as soon as the voice is heard.
TEST(GenerateAlignedSegments, AStopOpeningTheVoiceIsOnlyItsRelease) {
    const auto Segs = GenerateAlignedSegments(*Bursts({{0.3, 0.8}}, 1.0), "Pa, ta.");
    EXPECT_EQ(CodeAt(Segs, 0.31)->Code, 17);  // p
    EXPECT_EQ(CodeAt(Segs, 0.345)->Code, 6);  // a, within 45 ms of the voice
}

// A silence of 100 ms is too short to part stretches of voice (a stop's
// closure is as long), but at a comma it is a pause and the mouth rests.
TEST(GenerateAlignedSegments, AShortSilenceAtPunctuationRests) {
    const auto Buffer = Bursts({{0.3, 0.8}, {0.9, 1.4}}, 1.7);
    const auto WithComma = GenerateAlignedSegments(*Buffer, "Mama, papa.");
    const TPhonemeSegment* Rest = CodeAt(WithComma, 0.85);
    EXPECT_EQ(Rest->Code, 0);
    EXPECT_NEAR(Rest->Start, 0.8, 0.02);
    ASSERT_LT(Rest + 1, WithComma.data() + WithComma.size());
    EXPECT_EQ(Rest[1].Code, 17);  // p as the voice returns
    EXPECT_NEAR(Rest[1].Start, 0.9, 0.015);
    EXPECT_NE(CodeAt(WithComma, 0.7)->Code, 0);
    const auto Without = GenerateAlignedSegments(*Buffer, "Mama papa");
    for (const auto& G : Without) {
        if (G.Start > 0.1 && G.Start < 1.3) {
            EXPECT_NE(G.Code, 0) << G.Start;
        }
    }
}

// Words read elsewhere may come without sounds (a symbol the language has no
// word for); they take no time.
TEST(GenerateAlignedSegments, WordsWithoutSoundsTakeNoTime) {
    std::vector<TSpokenWord> Words = ReadDialogText("Mama, papa.", lgEnglish).Words;
    ASSERT_EQ(Words.size(), 2u);
    Words.insert(Words.begin(), TSpokenWord{"", {}, false, ""});
    const auto Buffer = Bursts({{0.3, 0.8}, {0.9, 1.4}}, 1.7);
    const auto Segs = GenerateAlignedSegments(*Buffer, Words);
    const auto Plain = GenerateAlignedSegments(*Buffer, "Mama, papa.");
    ASSERT_EQ(Segs.size(), Plain.size());
    for (size_t K = 0; K < Segs.size(); ++K) {
        EXPECT_EQ(Segs[K].Code, Plain[K].Code) << K;
        EXPECT_EQ(Segs[K].Start, Plain[K].Start) << K;
    }
}

TEST(GenerateAlignedSegments, WithoutTextTheMouthFollowsTheVoice) {
    const auto Buffer = Bursts({{0.2, 0.7}}, 1.0);
    const auto Segs = GenerateAlignedSegments(*Buffer, "  ");
    EXPECT_EQ(CodeAt(Segs, 0.1)->Code, 0);
    EXPECT_NE(CodeAt(Segs, 0.45)->Code, 0);
    EXPECT_EQ(CodeAt(Segs, 0.85)->Code, 0);
}

TEST(GenerateAlignedSegments, FarMoreTextThanVoiceStillFitsTheVoice) {
    const auto Buffer = Bursts({{0.2, 0.5}, {0.7, 0.9}}, 1.0);
    std::string Text;
    for (int I = 0; I < 200; ++I) Text += "remember the water chip, ";
    const auto Segs = GenerateAlignedSegments(*Buffer, Text);
    ASSERT_GT(Segs.size(), 2u);
    EXPECT_EQ(CodeAt(Segs, 0.1)->Code, 0);
    EXPECT_EQ(CodeAt(Segs, 0.6)->Code, 0);
    EXPECT_EQ(Segs.back().Code, 0);
    EXPECT_NEAR(Segs.back().Start, 0.9, 0.02);
    for (size_t K = 1; K < Segs.size(); ++K) EXPECT_GE(Segs[K].Start, Segs[K - 1].Start);
}

// The same word spoken twice, the second time Drop dB below the first.
std::unique_ptr<TAudioBuffer> LoudThenQuiet(double DropDb) {
    constexpr int32_t Rate = 22050;
    std::vector<double> S(static_cast<size_t>(2.0 * Rate), 0.0);
    const double Quiet = 0.5 * std::pow(10.0, -DropDb / 20.0);
    for (size_t K = 0; K < S.size(); ++K) {
        const double T = static_cast<double>(K) / Rate;
        const double Amplitude = T >= 0.2 && T < 0.8 ? 0.5 : T >= 1.2 && T < 1.8 ? Quiet : 0.0;
        S[K] = Amplitude * std::sin(2 * std::numbers::pi * 140 * T);
    }
    return BufferOf(S, Rate);
}

TEST(GenerateAlignedSegments, QuietVowelsOpenLessThanLoudOnes) {
    struct Case {
        TLanguage Language;
        const char* Word;
        double DropDb;
        int Loud, Quiet;  // the vowel's code each time
    } Cases[] = {
        {lgEnglish, "go", 10, 8, 7},  // oh, then the short u: wide to slight
        {lgEnglish, "me", 10, 1, 2},  // ee, then i: open to slight
        {lgEnglish, "go", 2, 8, 8},   // a little quieter is still stressed
        {lgEnglish, "me", 2, 1, 1},
        // Spanish vowels keep their quality unstressed: only a fading one opens less
        {lgSpanish, "no", 10, 8, 8},
        {lgSpanish, "mi", 10, 1, 1},
        {lgSpanish, "no", 13, 8, 7},
        {lgRussian, "но", 10, 10, 6},  // aw, then ah
    };
    for (const Case& C : Cases) {
        const std::string Text = std::string(C.Word) + ". " + C.Word + ".";
        const auto Segs = GenerateAlignedSegments(*LoudThenQuiet(C.DropDb), ReadDialogText(Text, C.Language).Words);
        // The vowel ends the word: it holds the end of each stretch.
        EXPECT_EQ(CodeAt(Segs, 0.75)->Code, C.Loud) << C.Word << ' ' << C.DropDb;
        EXPECT_EQ(CodeAt(Segs, 1.75)->Code, C.Quiet) << C.Word << ' ' << C.DropDb;
    }
}

// A loud word, then a longer stretch of voice 8 dB quieter (a sigh, a grunt):
// the word belongs to the loud stretch although the quiet one comes nearer
// the length the text asks for.
TEST(GenerateAlignedSegments, AQuietStretchIsTheOneLeftWithoutWords) {
    constexpr int32_t Rate = 22050;
    std::vector<double> S(static_cast<size_t>(2.2 * Rate), 0.0);
    for (size_t K = 0; K < S.size(); ++K) {
        const double T = static_cast<double>(K) / Rate;
        const double Amplitude = T >= 0.2 && T < 0.7   ? 0.5
                                 : T >= 1.2 && T < 1.9 ? 0.5 * std::pow(10.0, -8.0 / 20)
                                                       : 0.0;
        S[K] = Amplitude * std::sin(2 * std::numbers::pi * 140 * T);
    }
    const auto Segs = GenerateAlignedSegments(*BufferOf(S, Rate), "Go");
    EXPECT_EQ(CodeAt(Segs, 0.22)->Code, 22);  // g
    EXPECT_EQ(CodeAt(Segs, 0.65)->Code, 8);   // oh
    for (const double T : {1.3, 1.5, 1.8}) {
        EXPECT_NE(CodeAt(Segs, T)->Code, 22) << T;
        EXPECT_NE(CodeAt(Segs, T)->Code, 8) << T;
    }
}

// "ama" as loud vowels around an equally loud hum that has nothing above
// the voice's fundamental, as a nasal sounds through closed lips. The first
// vowel is short and the second long, so the sounds' shares of the stretch
// alone would put the "m" later.
TEST(GenerateAlignedSegments, ALowHumBetweenVowelsIsTheNasal) {
    constexpr int32_t Rate = 22050;
    std::vector<double> S(static_cast<size_t>(1.1 * Rate), 0.0);
    for (size_t K = 0; K < S.size(); ++K) {
        const double T = static_cast<double>(K) / Rate;
        const double W = 2 * std::numbers::pi * T;
        if ((T >= 0.2 && T < 0.3) || (T >= 0.5 && T < 0.95))
            S[K] = 0.25 * std::sin(W * 700) + 0.25 * std::sin(W * 1200);
        else if (T >= 0.3 && T < 0.5)
            S[K] = 0.35 * std::sin(W * 140);
    }
    const auto Segs = GenerateAlignedSegments(*BufferOf(S, Rate), "ama");
    const TPhonemeSegment* M = CodeAt(Segs, 0.4);
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->Code, 32);
    EXPECT_NEAR(M->Start, 0.3, 0.03);
    EXPECT_NE(CodeAt(Segs, 0.25)->Code, 32);
    EXPECT_NE(CodeAt(Segs, 0.6)->Code, 32);
    // The lips close just after the hum begins and part just after it ends.
    const TPhonemeSegment* After = CodeAt(Segs, 0.6);
    EXPECT_GT(M->Start, 0.3);
    EXPECT_GT(After->Start, 0.5);
    EXPECT_LE(After->Start, 0.52);
}

// A slow "ama", a pause, then a quick "sa sa": by their lengths alone the
// first "sa" would go before the pause, where nothing hisses.
TEST(GenerateAlignedSegments, AWordCrossesThePauseWhereItsSoundsAre) {
    constexpr int32_t Rate = 22050;
    std::vector<double> S(static_cast<size_t>(2.4 * Rate), 0.0);
    uint32_t Seed = 12345;
    auto Hiss = [&] {
        Seed = Seed * 1664525u + 1013904223u;
        return 0.3 * (static_cast<double>(Seed >> 8) / (1u << 24) - 0.5);
    };
    for (size_t K = 0; K < S.size(); ++K) {
        const double T = static_cast<double>(K) / Rate;
        const double W = 2 * std::numbers::pi * T;
        const double Vowel = 0.25 * std::sin(W * 700) + 0.25 * std::sin(W * 1200);
        if ((T >= 0.2 && T < 0.5) || (T >= 0.7 && T < 1.2) || (T >= 1.65 && T < 1.8) || (T >= 1.95 && T < 2.1))
            S[K] = Vowel;
        else if (T >= 0.5 && T < 0.7)
            S[K] = 0.35 * std::sin(W * 140);
        else if ((T >= 1.5 && T < 1.65) || (T >= 1.8 && T < 1.95))
            S[K] = Hiss();
    }
    const auto Segs = GenerateAlignedSegments(*BufferOf(S, Rate), "ama sa sa");
    for (const double T : {1.0, 1.1, 1.15}) EXPECT_NE(CodeAt(Segs, T)->Code, 27) << T;
    EXPECT_EQ(CodeAt(Segs, 1.35)->Code, 0);
    EXPECT_EQ(CodeAt(Segs, 1.55)->Code, 27);  // s
    EXPECT_EQ(CodeAt(Segs, 1.85)->Code, 27);
}

// The placement of each word: from its first sound until the next sound, a
// rest at punctuation or the end of its stretch of voice.
TEST(GenerateAligned, EachWordIsPlacedWhereItsSoundsAre) {
    struct TCase {
        const char* Name;
        std::unique_ptr<TAudioBuffer> Buffer;
        const char* Text;
        std::vector<std::pair<double, double>> Spans;  // seconds
    } const Cases[] = {
        {"a word on each stretch", Bursts({{0.3, 0.8}, {1.3, 1.8}}, 2.1), "Mama. Papa.", {{0.3, 0.8}, {1.3, 1.8}}},
        {"a rest at the comma parts them",
         Bursts({{0.3, 0.8}, {0.9, 1.4}}, 1.7),
         "Mama, papa.",
         {{0.3, 0.8}, {0.9, 1.4}}},
    };
    for (const TCase& C : Cases) {
        const std::vector<TSpokenWord> Words = ReadDialogText(C.Text, lgEnglish).Words;
        const TAlignedLipSync A = GenerateAligned(*C.Buffer, Words);
        EXPECT_EQ(A.Segments, GenerateAlignedSegments(*C.Buffer, Words)) << C.Name;
        ASSERT_EQ(A.Words.size(), C.Spans.size()) << C.Name;
        for (size_t K = 0; K < C.Spans.size(); ++K) {
            const TWordSpan& W = A.Words[K];
            EXPECT_EQ(W.Text, Words[K].Written) << C.Name;
            EXPECT_TRUE(W.Placed) << C.Name << " " << K;
            EXPECT_NEAR(W.StartSeconds, C.Spans[K].first, 0.03) << C.Name << " " << K;
            EXPECT_NEAR(W.EndSeconds, C.Spans[K].second, 0.02) << C.Name << " " << K;
            EXPECT_EQ(W.Start, std::llround(W.StartSeconds * 22050)) << C.Name << " " << K;
            EXPECT_EQ(W.End, std::llround(W.EndSeconds * 22050)) << C.Name << " " << K;
            // Where a word starts, a phoneme of the file starts.
            EXPECT_TRUE(std::any_of(A.Segments.begin(), A.Segments.end(),
                                    [&](const TPhonemeSegment& S) { return S.Start == W.StartSeconds; }))
                << C.Name << " " << K;
        }
        EXPECT_LE(A.Words[0].EndSeconds, A.Words[1].StartSeconds) << C.Name;
    }
}

// A part of the recording alone: over the whole of it the same as the
// generation; over a part, only that part's voice and the words given.
TEST(GenerateAlignedIn, OnlyThePartsVoiceWithTheWordsGiven) {
    const auto Buffer = Bursts({{0.3, 0.8}, {1.3, 1.8}}, 2.1);
    const std::vector<TSpokenWord> Words = ReadDialogText("Mama. Papa.", lgEnglish).Words;
    const TAlignedLipSync Whole = GenerateAligned(*Buffer, Words);
    const TAlignedLipSync All = GenerateAlignedIn(*Buffer, Words, 0, 2.1);
    EXPECT_EQ(All.Segments, Whole.Segments);
    EXPECT_EQ(All.Words, Whole.Words);

    const std::vector<TSpokenWord> Second(Words.begin() + 1, Words.end());
    const TAlignedLipSync Part = GenerateAlignedIn(*Buffer, Second, 1.0, 2.1);
    ASSERT_FALSE(Part.Segments.empty());
    EXPECT_EQ(Part.Segments.front(), (TPhonemeSegment{1.0, 0}));
    for (const TPhonemeSegment& S : Part.Segments) EXPECT_GE(S.Start, 1.0);
    EXPECT_EQ(CodeAt(Part.Segments, 1.31)->Code, 17);  // "p"
    ASSERT_EQ(Part.Words.size(), 1u);
    EXPECT_TRUE(Part.Words[0].Placed);
    EXPECT_NEAR(Part.Words[0].StartSeconds, 1.3, 0.03);
    EXPECT_NEAR(Part.Words[0].EndSeconds, 1.8, 0.02);
    // The same words on the part the generation gave them.
    EXPECT_NEAR(Part.Words[0].StartSeconds, Whole.Words[1].StartSeconds, 0.011);

    // A part without voice places nothing.
    const TAlignedLipSync Quiet = GenerateAlignedIn(*Buffer, Second, 0.85, 1.25);
    EXPECT_EQ(Quiet.Segments, (TPhonemeSegmentArray{{0.85, 0}}));
    EXPECT_FALSE(Quiet.Words[0].Placed);
}

// A span the user gave a word: its sounds where the voice fits them, not an
// even split ("ama" of the hum test: an even split puts the "m" at 0.45 s).
TEST(PlaceWordsInSpan, SoundsWhereTheVoiceFitsThem) {
    constexpr int32_t Rate = 22050;
    std::vector<double> S(static_cast<size_t>(1.1 * Rate), 0.0);
    for (size_t K = 0; K < S.size(); ++K) {
        const double T = static_cast<double>(K) / Rate;
        const double W = 2 * std::numbers::pi * T;
        if ((T >= 0.2 && T < 0.3) || (T >= 0.5 && T < 0.95))
            S[K] = 0.25 * std::sin(W * 700) + 0.25 * std::sin(W * 1200);
        else if (T >= 0.3 && T < 0.5)
            S[K] = 0.35 * std::sin(W * 140);
    }
    const TAlignedLipSync Placed =
        PlaceWordsInSpan(*BufferOf(S, Rate), ReadDialogText("ama", lgEnglish).Words, 0.2, 0.95);
    const TPhonemeSegment* M = CodeAt(Placed.Segments, 0.4);
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->Code, 32);
    // The lips close a frame or two into the hum; an even split would close them at 0.45 s.
    EXPECT_NEAR(M->Start, 0.3, 0.04);
    EXPECT_GT(CodeAt(Placed.Segments, 0.6)->Start, 0.49);
    EXPECT_NE(CodeAt(Placed.Segments, 0.25)->Code, 32);
    // Nothing before or after the span; the word fills it.
    EXPECT_EQ(Placed.Segments.front().Start, 0.2);
    EXPECT_EQ(Placed.Segments.back(), (TPhonemeSegment{0.95, 0}));
    ASSERT_EQ(Placed.Words.size(), 1u);
    EXPECT_DOUBLE_EQ(Placed.Words[0].StartSeconds, 0.2);
    EXPECT_DOUBLE_EQ(Placed.Words[0].EndSeconds, 0.95);
}

TEST(GenerateAligned, WordsWithoutVoiceOrSoundsAreNotPlaced) {
    std::vector<TSpokenWord> Words = ReadDialogText("Hello there", lgEnglish).Words;
    Words.insert(Words.begin() + 1, TSpokenWord{"", {}, false, "&"});
    const auto Silent = BufferOf(std::vector<double>(22050, 0.0), 22050);
    for (const TWordSpan& W : GenerateAligned(*Silent, Words).Words) EXPECT_EQ(W, TWordSpan{W.Text}) << W.Text;
    const TAlignedLipSync Voiced = GenerateAligned(*Bursts({{0.2, 0.9}}, 1.0), Words);
    ASSERT_EQ(Voiced.Words.size(), 3u);
    EXPECT_TRUE(Voiced.Words[0].Placed);
    EXPECT_EQ(Voiced.Words[1], TWordSpan{"&"});
    EXPECT_TRUE(Voiced.Words[2].Placed);
    EXPECT_EQ(Voiced.Words[0].EndSeconds, Voiced.Words[2].StartSeconds);
}

TEST(GenerateAlignedSegments, SilenceAndEmptyBuffersRest) {
    const auto Silent = BufferOf(std::vector<double>(22050, 0.0), 22050);
    const auto Empty = BufferOf({}, 22050);
    for (const TAudioBuffer* B : {Silent.get(), Empty.get()}) {
        const auto Segs = GenerateAlignedSegments(*B, "Hello");
        ASSERT_EQ(Segs.size(), 1u);
        EXPECT_EQ(Segs[0].Code, 0);
    }
}

}  // namespace
