/*
 * Checks that the words of a text are placed in time on the phoneme track of a LIP file. Tracks
 * are written by hand in milliseconds, turned into samples by TrackOf and given to FindWords;
 * ExpectWords then compares the spans in text order, using the same conversion. Further tests
 * cover how PhonemeTrackOf builds such a track from a file's markers, and the placements that the
 * aligned generator reports. The last test joins both ends: it generates a file, loads it back,
 * finds the words on it and compares them with that report.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/uWavReader.h"
#include "engine/uLipGenerator.h"
#include "engine/uWordFinder.h"
#include "support/LipBytes.h"
#include "support/Samples.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

namespace quorvane {
namespace {

using test::TTempDir;
using ::testing::IsEmpty;

// A track in the game's units (44100 a second) from codes and lengths in milliseconds.
TPhonemeTrack TrackOf(std::initializer_list<std::pair<uint8_t, int64_t>> CodesMs) {
    // Phonemes are laid end to end from 0. Each length is cut to whole samples on its own: 50 ms
    // gives 2205 and 80 ms gives 3528. Keep lengths to multiples of 10 ms, or the cut fractions
    // add up and the sums no longer match the times that ExpectWords converts in one go.
    TPhonemeTrack Track;
    int64_t At = 0;
    for (const auto& [Code, Ms] : CodesMs) {
        Track.Phonemes.push_back({Code, At, At + Ms * 441 / 10});
        At += Ms * 441 / 10;
    }
    return Track;
}

// Times are in milliseconds from the start of the track. A word given only its text is expected to
// stay unplaced.
struct TExpectedWord {
    const char* Text;
    int64_t StartMs = -1;  // -1: not placed
    int64_t EndMs = -1;
};

void ExpectWords(const std::vector<TWordSpan>& Got, const std::vector<TExpectedWord>& Expected,
                 const std::string& Name) {
    // An ASSERT leaves only this helper, not the test that called it; here it keeps the loop from
    // indexing past the shorter list.
    ASSERT_EQ(Got.size(), Expected.size()) << Name;
    for (size_t K = 0; K < Got.size(); ++K) {
        const TExpectedWord& E = Expected[K];
        EXPECT_EQ(Got[K].Text, E.Text) << Name;
        if (E.StartMs < 0) {
            // The span is compared as a whole with one built from the text alone, so stray times
            // left in an unplaced word fail here.
            EXPECT_EQ(Got[K], TWordSpan{E.Text}) << Name << ": " << E.Text << " is not placed";
            continue;
        }
        EXPECT_TRUE(Got[K].Placed) << Name << ": " << E.Text;
        EXPECT_EQ(Got[K].Start, E.StartMs * 441 / 10) << Name << ": " << E.Text;
        EXPECT_EQ(Got[K].End, E.EndMs * 441 / 10) << Name << ": " << E.Text;
        // The seconds must come from the whole sample number, so the milliseconds go through the
        // same integer division before the division by 44100.
        EXPECT_DOUBLE_EQ(Got[K].StartSeconds, static_cast<double>(E.StartMs * 441 / 10) / 44100) << Name;
        EXPECT_DOUBLE_EQ(Got[K].EndSeconds, static_cast<double>(E.EndMs * 441 / 10) / 44100) << Name;
    }
}

TEST(FindWords, EachWordFromItsFirstToItsLastAlignedPhoneme) {
    // The English codes the tracks are made of.
    const std::pair<const char*, std::vector<uint8_t>> Readings[] = {
        {"map", {32, 5, 17}}, {"ship", {29, 2, 17}}, {"boot", {18, 9, 19}}, {"pie", {17, 1}}, {"a", {12}}};
    // The cases below are built from these codes. If a word is read in another way the test stops
    // here, before the cases fail for a reason that has nothing to do with alignment.
    for (const auto& [Word, Codes] : Readings) {
        std::vector<uint8_t> Read;
        for (const TSpeechSound& S : WordToSounds(Word, lgEnglish)) Read.push_back(S.Code);
        ASSERT_EQ(Read, Codes) << Word;
    }
    // Spans can be checked by adding up the lengths. With rest inside a word, ship starts at 100 +
    // 50 + 100 + 50 + 200 = 500 and ends at 730, the 40 ms rest before its last sound included.
    // With a shared phoneme, code 17 runs from 240 to 340 and is cut in the middle, so ship ends
    // and pie starts at 290.
    struct TCase {
        const char* Name;
        const char* Text;
        TPhonemeTrack Track;
        std::vector<TExpectedWord> Words;
    } const Cases[] = {
        {"every sound there",
         "Map, ship!",
         TrackOf({{0, 100}, {32, 50}, {5, 100}, {17, 50}, {29, 80}, {2, 60}, {17, 50}, {0, 100}}),
         {{"Map", 100, 300}, {"ship", 300, 490}}},
        {"rest between words and inside one",
         "map ship",
         TrackOf({{0, 100}, {32, 50}, {5, 100}, {17, 50}, {0, 200}, {29, 80}, {2, 60}, {0, 40}, {17, 50}, {0, 100}}),
         {{"map", 100, 300}, {"ship", 500, 730}}},
        {"a word missing from the file",
         "map boot ship",
         TrackOf({{0, 100}, {32, 50}, {5, 100}, {17, 50}, {29, 80}, {2, 60}, {17, 50}, {0, 100}}),
         {{"map", 100, 300}, {"boot"}, {"ship", 300, 490}}},
        {"extra phonemes before, between and after the words",
         "map ship",
         TrackOf({{0, 100},
                  {31, 40},
                  {32, 50},
                  {5, 100},
                  {17, 50},
                  {11, 70},
                  {38, 30},
                  {29, 80},
                  {2, 60},
                  {17, 50},
                  {35, 40},
                  {0, 100}}),
         {{"map", 140, 340}, {"ship", 440, 630}}},
        {"codes of the same mouth frame or kind stand in",
         "boot map",
         TrackOf({{0, 100}, {18, 50}, {7, 100}, {19, 50}, {18, 50}, {6, 100}, {17, 50}, {0, 100}}),
         {{"boot", 100, 300}, {"map", 300, 500}}},
        {"one phoneme for the last sound of a word and the first of the next",
         "ship pie",
         TrackOf({{0, 100}, {29, 80}, {2, 60}, {17, 100}, {1, 100}, {0, 100}}),
         {{"ship", 100, 290}, {"pie", 290, 440}}},
        {"a vowel never stands for a consonant", "a", TrackOf({{0, 100}, {27, 100}, {29, 100}, {0, 100}}), {{"a"}}},
        {"nothing but rest", "map ship", TrackOf({{0, 1000}}), {{"map"}, {"ship"}}},
        {"an empty track", "map", {}, {{"map"}}},
        {"no text", " ... ", TrackOf({{0, 100}, {32, 50}}), {}},
    };
    for (const TCase& C : Cases) {
        const TFoundWords Found = FindWords(C.Text, lgEnglish, C.Track);
        EXPECT_EQ(Found.Language, lgEnglish) << C.Name;
        EXPECT_THAT(Found.Warnings, IsEmpty()) << C.Name;
        ExpectWords(Found.Words, C.Words, C.Name);
    }
}

// Long lines align within a band around the diagonal; that band must still
// hold the way through.
TEST(FindWords, ALongLineOnItsOwnTrack) {
    std::string Text;
    // The leading rest gives the loop a last phoneme to continue from; back() on an empty track
    // would be undefined.
    TPhonemeTrack Track = TrackOf({{0, 100}});
    for (int I = 0; I < 400; ++I) {
        Text += "map ship ";
        for (const auto& [Code, Ms] : std::initializer_list<std::pair<uint8_t, int64_t>>{
                 {32, 50}, {5, 100}, {17, 50}, {0, 30}, {29, 80}, {2, 60}, {17, 50}, {0, 30}}) {
            const int64_t At = Track.Phonemes.back().End;
            Track.Phonemes.push_back({Code, At, At + Ms * 441 / 10});
        }
    }
    const std::vector<TWordSpan> Words = FindWords(Text, lgEnglish, Track).Words;
    ASSERT_EQ(Words.size(), 800u);
    for (size_t K = 0; K < Words.size(); ++K) {
        // One round of eight phonemes lasts 450 ms, and ship starts 230 ms into it, after map's
        // 200 ms and a 30 ms rest. Word 3 is the ship of the second round: 100 + 450 + 230 = 780
        // ms, or sample 34398.
        const int64_t Start = (100 + static_cast<int64_t>(K / 2) * 450 + (K % 2 == 0 ? 0 : 230)) * 441 / 10;
        EXPECT_EQ(Words[K].Start, Start) << K;
        EXPECT_EQ(Words[K].End, Start + (K % 2 == 0 ? 200 : 190) * 441 / 10) << K;
    }
}

// The track holds the sounds of map and not of the German line, so for that line only the language
// and the number of words are checked.
TEST(FindWords, TheTextIsReadAsTheAlignedModeReadsIt) {
    const TPhonemeTrack Track = TrackOf({{0, 100}, {32, 50}, {5, 100}, {17, 50}, {0, 100}});
    const TFoundWords German = FindWords("Der Krieg \xC3\xA4ndert sich nie.", lgAuto, Track);
    EXPECT_EQ(German.Language, lgGerman);
    EXPECT_EQ(German.Words.size(), 5u);
    const TFoundWords Accented = FindWords("M\xC3\xB8p", lgEnglish, Track);
    // The warnings must be those of the text reader itself. The check that there are some keeps
    // two empty lists from passing as equal.
    EXPECT_EQ(Accented.Warnings, ReadDialogText("M\xC3\xB8p", lgEnglish).Warnings);
    EXPECT_THAT(Accented.Warnings, ::testing::Not(IsEmpty()));
    ExpectWords(Accented.Words, {{"M\xC3\xB8p", 100, 300}}, "accented");
}

// Six markers bound five phonemes: phoneme K runs from marker K to marker K + 1. The byte order
// changes the rate and not the positions, so the same markers give the same spans at 44100 and at
// 88200. The marker 3000 after 4410 is raised to 4410, which leaves phoneme 1 with no length and
// lets phoneme 2 start there.
TEST(PhonemeTrackOf, PhonemesFromMarkerToMarkerOnTheFilesTimeBase) {
    struct TCase {
        const char* Name;
        bool BigEndian;
        std::vector<uint32_t> Markers;
        int32_t Rate;
        std::vector<std::pair<int64_t, int64_t>> Spans;
    } const Cases[] = {
        {"game order",
         true,
         {0, 4410, 6615, 11025, 13230, 17640},
         44100,
         {{0, 4410}, {4410, 6615}, {6615, 11025}, {11025, 13230}, {13230, 17640}}},
        {"little-endian",
         false,
         {0, 4410, 6615, 11025, 13230, 17640},
         88200,
         {{0, 4410}, {4410, 6615}, {6615, 11025}, {11025, 13230}, {13230, 17640}}},
        {"a falling marker is held level",
         true,
         {0, 4410, 3000, 11025, 13230, 17640},
         44100,
         {{0, 4410}, {4410, 4410}, {4410, 11025}, {11025, 13230}, {13230, 17640}}},
    };
    for (const TCase& C : Cases) {
        TTempDir Dir;
        test::TLipV2Fields F;
        F.BigEndian = C.BigEndian;
        F.Phonemes = {0, 32, 5, 17, 0};
        for (const uint32_t M : C.Markers) F.Markers.push_back({1, M});
        TFalloutLipFileV2 Lip;
        Lip.LoadFromFile(Dir.Write("a.lip", test::LipV2Bytes(F)));
        const TPhonemeTrack Track = PhonemeTrackOf(Lip);
        EXPECT_EQ(Track.SampleRate, C.Rate) << C.Name;
        ASSERT_EQ(Track.Phonemes.size(), C.Spans.size()) << C.Name;
        for (size_t K = 0; K < C.Spans.size(); ++K) {
            EXPECT_EQ(Track.Phonemes[K].Code, F.Phonemes[K]) << C.Name;
            EXPECT_EQ(Track.Phonemes[K].Start, C.Spans[K].first) << C.Name << " " << K;
            EXPECT_EQ(Track.Phonemes[K].End, C.Spans[K].second) << C.Name << " " << K;
        }
    }
}

// ---- the aligned mode's own placement ----

TEST(AlignedPlacement, TheGenerationReturnsWhereItPutTheWords) {
    TTempDir Dir;
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.5));
    TLipGenerator Engine;
    const TLipGenResult Standard = Engine.GenerateFromFileWithText(Wav, Dir.File("a.lip"), "Many more maps.");
    ASSERT_TRUE(Standard.Success) << Standard.ErrorMessage;
    EXPECT_THAT(Standard.Words, IsEmpty());

    TLipGenOptions Options = Engine.Options();
    Options.Mode = gmAligned;
    Engine.SetOptions(Options);
    const TLipGenResult R = Engine.GenerateFromFileWithText(Wav, Dir.File("b.lip"), "Many more maps.");
    ASSERT_TRUE(R.Success) << R.ErrorMessage;
    TWavReader Reader(Wav);
    const auto Buffer = Reader.LoadToBuffer();
    // The direct call gets its input prepared by hand: normalised samples and words read with
    // lgAuto. The spans are compared for exact equality, so a change in how the generator prepares
    // either one shows up here.
    Buffer->Normalize();
    EXPECT_EQ(R.Words, GenerateAligned(*Buffer, ReadDialogText("Many more maps.", lgAuto).Words).Words);
    ASSERT_EQ(R.Words.size(), 3u);
    EXPECT_EQ(R.Words[0].Text, "Many");
    for (const TWordSpan& W : R.Words) EXPECT_TRUE(W.Placed) << W.Text;
}

// The finder agrees with the generator on the generator's own file: on a
// shipped line, each word found on the aligned mode's LIP file is where the
// aligned mode put it (within the file's grid, 1/44100 s). The line has a
// phoneme that two words share, split where the generator split it.
TEST(AlignedPlacement, WordsFoundOnTheAlignedModesOwnFileAreWhereItPutThem) {
    const std::filesystem::path Samples = QUORVANE_SAMPLES_DIR;
    QUORVANE_NEED_SAMPLES(Samples / "hak107.acm");
    TTempDir Dir;
    TLipGenerator Engine;
    TLipGenOptions Options = Engine.Options();
    Options.Mode = gmAligned;
    Engine.SetOptions(Options);
    const std::string Text = test::ReadText(Samples / "hak107.txt");
    const TLipGenResult R = Engine.GenerateFromFileWithText((Samples / "hak107.acm").string(), Dir.File("H.lip"), Text);
    ASSERT_TRUE(R.Success) << R.ErrorMessage;
    TFalloutLipFileV2 Lip;
    Lip.LoadFromFile(Dir.File("H.lip"));
    const std::vector<TWordSpan> Found = FindWords(Text, lgAuto, PhonemeTrackOf(Lip)).Words;
    ASSERT_EQ(Found.size(), R.Words.size());
    ASSERT_GE(Found.size(), 10u);
    for (size_t K = 0; K < Found.size(); ++K) {
        EXPECT_EQ(Found[K].Text, R.Words[K].Text);
        EXPECT_TRUE(Found[K].Placed) << Found[K].Text;
        EXPECT_TRUE(R.Words[K].Placed) << Found[K].Text;
        // Half a sample is allowed for rounding to the file's grid; an error of one full sample
        // fails.
        EXPECT_NEAR(Found[K].StartSeconds, R.Words[K].StartSeconds, 0.5 / 44100) << K << " " << Found[K].Text;
        EXPECT_NEAR(Found[K].EndSeconds, R.Words[K].EndSeconds, 0.5 / 44100) << K << " " << Found[K].Text;
    }
}

}  // namespace
}  // namespace quorvane
