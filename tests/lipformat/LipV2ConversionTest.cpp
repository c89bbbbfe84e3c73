#include <gtest/gtest.h>

#include <functional>

#include "LipTestSupport.h"
#include "lipformat/uFalloutLipFormatV2.h"

namespace quorvane {
namespace {

using test::TBytes;
using test::ThrowsExactly;
using test::TLipV2Fields;

// A fatal gtest assertion needs a function that returns void, so the object comes in by reference.
// A failure leaves this helper only; the calling test runs on.
void Load(TFalloutLipFileV2& Lip, const TBytes& Bytes) {
    TMemoryStream Stream(Bytes);
    ASSERT_TRUE(Lip.LoadFromStream(Stream));
}

std::vector<int> Codes(const TFalloutLipFileV2& Lip) {
    std::vector<int> Result;
    for (int32_t I = 0; I < Lip.PhonemeCount(); ++I) Result.push_back(Lip.GetPhoneme(I).Code);
    return Result;
}

// Checks each marker's type on the way, so a comparison of positions also proves that type 1 was
// written. The check is an EXPECT because a function that returns a value cannot hold an ASSERT.
std::vector<uint32_t> Positions(const TFalloutLipFileV2& Lip) {
    std::vector<uint32_t> Result;
    for (int32_t I = 0; I < Lip.MarkerCount(); ++I) {
        EXPECT_EQ(Lip.GetMarker(I).MarkerType, 1u);
        Result.push_back(Lip.GetMarker(I).SampleOffset);
    }
    return Result;
}

std::vector<TMouthState> States(const TLipFrameArray& Frames) {
    std::vector<TMouthState> Result;
    for (const TLipFrame& F : Frames) Result.push_back(F.MouthState);
    return Result;
}

// Step reaches the first frame alone, through Frames.empty(): two states with Step 0.1 get the
// durations 0.1 and 7.0. A writer that used a later Duration, or a Time, would miss the expected
// positions.
TLipFrameArray FramesOf(const std::vector<TMouthState>& States, double Step) {
    TLipFrameArray Frames;
    // Times and intensities are deliberately odd: only the first frame's Duration counts.
    for (const TMouthState S : States) Frames.push_back(TLipFrame{99.0, S, 0.3, Frames.empty() ? Step : 7.0});
    return Frames;
}

// No two neighbouring states are equal, so four segments of 4410 samples result (0.1 s at 44100).
// A written file has at least five phonemes and six markers, so the last segment, 13230 to 17640,
// is cut at its middle, 15435, and its code 8 is written twice.
TEST(LipV2Conversion, FourFrameExampleInGameOrder) {
    const TLipFrameArray Frames{{0.0, msClosed, 0.1, 0.1},
                                {0.1, msSmallOpen, 0.5, 0.1},
                                {0.2, msClosed, 0.1, 0.1},
                                {0.3, msWideOpen, 0.9, 0.1}};
    TFalloutLipFileV2 Lip;
    Lip.FromLipFrames(Frames, "VOICE", 0.4);
    EXPECT_EQ(Lip.ByteOrder(), boBigEndian);
    EXPECT_EQ(Codes(Lip), (std::vector<int>{0, 19, 0, 8, 8}));
    EXPECT_EQ(Positions(Lip), (std::vector<uint32_t>{0, 4410, 8820, 13230, 15435, 17640}));
    EXPECT_EQ(Lip.Header().ACMFileLength, 17640u);
    EXPECT_EQ(Lip.Header().NumPhonemes, 5u);
    EXPECT_EQ(Lip.Header().NumMarkers, 6u);
    EXPECT_EQ(Lip.GetDuration(), 0.4);
    EXPECT_TRUE(Lip.IsValid());
    EXPECT_TRUE(Lip.GameCheck().empty());

    const TLipFrameArray Back = Lip.ToLipFrames();
    // Four frames went in and five come back: reading does not join the two halves of the split
    // segment.
    EXPECT_EQ(States(Back), (std::vector<TMouthState>{msClosed, msSmallOpen, msClosed, msWideOpen, msWideOpen}));
    const double Times[] = {0.0, 0.1, 0.2, 0.3, 0.35};
    const double Durations[] = {0.1, 0.1, 0.1, 0.05, 0.05};
    for (size_t I = 0; I < Back.size(); ++I) {
        SCOPED_TRACE(I);
        // A time is one quotient and must match exactly; a duration is the difference of two times
        // and may carry rounding, hence the tolerance.
        EXPECT_EQ(Back[I].Time, Times[I]);
        EXPECT_NEAR(Back[I].Duration, Durations[I], 1e-15);
        // The file has no place for intensity: 0.1, 0.5 and 0.9 were passed in, and reading gives
        // 0.8 throughout.
        EXPECT_EQ(Back[I].Intensity, 0.8);
    }
}

// Equal neighbours merge first; then the last segment is cut into as many equal parts as it takes
// to reach five phonemes. W, C, S over 1.0 s leaves S from 8820 to 44100; three parts of 35280 / 3
// = 11760 put the cuts at 20580 and 32340.
TEST(LipV2Conversion, SegmentsAndTheSixMarkerMinimum) {
    struct TCase {
        const char* Name;
        std::vector<TMouthState> States;
        double Step;
        // In seconds. Zero or less means the frames' own span, Step times their number; the
        // positive values here set where the last segment ends. With 17643 / 44100.0 the middle of
        // 13230 and 17643 is 15436.5, written as the even 15436.
        double AudioDuration;
        std::vector<int> Codes;
        std::vector<uint32_t> Positions;
    };
    const auto C = msClosed, S = msSmallOpen, M = msMediumOpen, W = msWideOpen;
    const TCase Cases[] = {
        {"recording length omitted: the frames' span",
         {C, S, C, W},
         0.1,
         0,
         {0, 19, 0, 8, 8},
         {0, 4410, 8820, 13230, 15435, 17640}},
        {"negative length: the frames' span",
         {C, S, C, W},
         0.1,
         -1,
         {0, 19, 0, 8, 8},
         {0, 4410, 8820, 13230, 15435, 17640}},
        {"a longer recording stretches the last segment",
         {C, S, C, W},
         0.1,
         0.5,
         {0, 19, 0, 8, 8},
         {0, 4410, 8820, 13230, 17640, 22050}},
        {"a split part halfway rounds to even",
         {C, S, C, W},
         0.1,
         17643 / 44100.0,
         {0, 19, 0, 8, 8},
         {0, 4410, 8820, 13230, 15436, 17643}},
        {"runs of equal states merge",
         {C, C, W, W, W, S, C, C},
         0.1,
         0,
         {0, 8, 19, 0, 0},
         {0, 8820, 22050, 26460, 30870, 35280}},
        {"three segments: the last in three parts",
         {W, C, S},
         0.1,
         1.0,
         {8, 0, 19, 19, 19},
         {0, 4410, 8820, 20580, 32340, 44100}},
        {"one frame: five parts", {M}, 1 / 12.0, 0, {1, 1, 1, 1, 1}, {0, 735, 1470, 2205, 2940, 3675}},
        {"six segments need no split",
         {C, S, M, W, C, S},
         0.1,
         0.65,
         {0, 19, 1, 8, 0, 19},
         {0, 4410, 8820, 13230, 17640, 22050, 28665}},
        {"no frames: rest to the end of the recording",
         {},
         0,
         1.0,
         {0, 0, 0, 0, 0},
         {0, 8820, 17640, 26460, 35280, 44100}},
        {"no frames and no recording", {}, 0, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    };
    for (const TCase& T : Cases) {
        SCOPED_TRACE(T.Name);
        TFalloutLipFileV2 Lip;
        Lip.FromLipFrames(FramesOf(T.States, T.Step), "A", T.AudioDuration);
        EXPECT_EQ(Codes(Lip), T.Codes);
        EXPECT_EQ(Positions(Lip), T.Positions);
        // The header's length and the last marker name the same end, in samples, so they must
        // agree after each fill.
        EXPECT_EQ(Lip.Header().ACMFileLength, T.Positions.back());
    }
}

TEST(LipV2Conversion, EveryMouthStateReadsBackAsItself) {
    const std::pair<TMouthState, TMouthState> Cases[] = {
        {msClosed, msClosed},
        {msSmallOpen, msSmallOpen},
        {msMediumOpen, msMediumOpen},
        {msWideOpen, msWideOpen},
        {static_cast<TMouthState>(9), msMediumOpen},  // a foreign value writes code 1
    };
    for (const auto& [Written, Read] : Cases) {
        SCOPED_TRACE(static_cast<int>(Written));
        TFalloutLipFileV2 Lip;
        // A single frame is a single segment, so it is written as five equal phonemes and five
        // equal states are read back.
        Lip.FromLipFrames({{0, Written, 1, 0.1}}, "A", 1.0);
        EXPECT_EQ(States(Lip.ToLipFrames()), std::vector<TMouthState>(5, Read));
    }
}

TEST(LipV2Conversion, PhonemesReadAsTheGameDrawsThem) {
    // The talking head's nine mouth frames, by phoneme code.
    const std::pair<std::vector<uint8_t>, TMouthState> Groups[] = {
        {{0}, msClosed},                                                              // rest
        {{17, 18, 32}, msClosed},                                                     // lips pressed shut
        {{2, 3, 5, 6, 7, 12, 14}, msSmallOpen},                                       // frame 1
        {{19, 20, 21, 22, 27, 28, 29, 30, 31, 33, 34, 37, 38, 39, 40}, msSmallOpen},  // frame 2
        {{1, 4, 11, 23, 24, 25, 26, 35}, msMediumOpen},                               // frames 3, 4, 5
        {{8, 10, 15, 16, 9, 13, 36, 41}, msWideOpen},                                 // frames 7, 8
        {{42, 100, 255}, msClosed},                                                   // unknown codes
    };
    TLipV2Fields F;
    F.AcmLength = 0;
    std::vector<TMouthState> Expected;
    for (const auto& [Codes, State] : Groups)
        for (const uint8_t Code : Codes) {
            // The marker goes in before its phoneme, while the phoneme count is still the index of
            // the one to come: phoneme 3 starts at 3 * 441 = 1323, which is 0.03 s.
            F.Markers.push_back({1, static_cast<uint32_t>(F.Phonemes.size() * 441)});
            F.Phonemes.push_back(Code);
            Expected.push_back(State);
        }
    // The closing marker gives the last phoneme its end.
    F.Markers.push_back({1, static_cast<uint32_t>(F.Phonemes.size() * 441)});
    // Codes 0 to 41 once each and three unknown codes make 45; a code left out of the groups
    // changes the sum.
    ASSERT_EQ(F.Phonemes.size(), 45u);
    TFalloutLipFileV2 Lip;
    Load(Lip, LipV2Bytes(F));
    const TLipFrameArray Back = Lip.ToLipFrames();
    EXPECT_EQ(States(Back), Expected);
    EXPECT_EQ(Back.at(3).Time, 3 * 441 / 44100.0);
    EXPECT_NEAR(Back.at(3).Duration, 0.01, 1e-15);
}

TEST(LipV2Conversion, GameOrderZeroLengthPhonemesShowForATwelfth) {
    TLipV2Fields F;
    F.AcmLength = 0;
    F.Phonemes = {8, 8, 8};
    // Each phoneme's time is the step between two neighbouring markers: 0 to 0 is none, 0 to 4410
    // is 0.1 s, and 4410 to 2205 goes backwards.
    F.Markers = {{1, 0}, {1, 0}, {1, 4410}, {1, 2205}};
    TFalloutLipFileV2 Lip;
    Load(Lip, LipV2Bytes(F));
    const TLipFrameArray Back = Lip.ToLipFrames();
    ASSERT_EQ(Back.size(), 3u);
    EXPECT_EQ(Back[0].Duration, 1 / 12.0);
    EXPECT_EQ(Back[1].Duration, 0.1);
    EXPECT_EQ(Back[2].Duration, 1 / 12.0);  // a falling position counts as no time
    // With AcmLength zero the file's length comes from its last marker, 2205 / 44100, even though
    // an earlier marker lies further on.
    EXPECT_EQ(Lip.GetDuration(), 0.05);
}

// Both writers set every header field as the game's files have it, whatever
// odd file the object held before: the new file never inherits its header.
TEST(LipV2Conversion, HeaderAndNameAfterFilling) {
    // Every field changed here differs from what the writers must produce, so a value left in
    // place shows up in the checks below.
    TLipV2Fields F = test::RealGameLipFields();
    F.BigEndian = false;
    F.Unknown1 = 5;
    F.Unknown2 = 6;
    F.Unknown3 = 7;
    F.Voc = "XYZ!";
    const struct {
        const char* Name;
        std::function<void(TFalloutLipFileV2&)> Fill;
    } Writers[] = {
        {"frames", [](TFalloutLipFileV2& L) { L.FromLipFrames(FramesOf({msWideOpen}, 0.1), "ABCDEFGHIJ"); }},
        {"no frames", [](TFalloutLipFileV2& L) { L.FromLipFrames({}, "ABCDEFGHIJ"); }},
        {"phonemes",
         [](TFalloutLipFileV2& L) {
             L.FromPhonemeSegments({{0.0, 8}, {0.2, 0}}, "ABCDEFGHIJ", 0.5);
         }},
    };
    for (const auto& W : Writers) {
        SCOPED_TRACE(W.Name);
        TFalloutLipFileV2 Lip;
        Load(Lip, LipV2Bytes(F));
        // These two checks are fatal because the rest proves nothing unless the object really held
        // the odd header before the fill.
        ASSERT_EQ(Lip.ByteOrder(), boLittleEndian);
        ASSERT_EQ(Lip.Header().Unknown3, 7u);
        W.Fill(Lip);
        EXPECT_EQ(Lip.ByteOrder(), boBigEndian);
        EXPECT_EQ(Lip.Header().Version, 2u);
        EXPECT_EQ(Lip.Header().Magic, 0x5800u);
        EXPECT_EQ(Lip.Header().Unknown1, 0u);
        EXPECT_EQ(Lip.Header().Unknown2, 0u);
        EXPECT_EQ(Lip.Header().Unknown3, 0u);
        // The length 4 keeps the zero byte in the comparison; built from the bare literal, the
        // string would end after VOC.
        EXPECT_EQ(std::string(Lip.Header().VocMarker.data(), 4), std::string("VOC\0", 4));
        // The name field holds eight bytes. A ten-letter name fills it with no closing zero, so
        // the string must be built with a length.
        EXPECT_EQ(std::string(Lip.Header().ACMFileName.data(), 8), "ABCDEFGH");
        EXPECT_TRUE(Lip.IsValid());
    }

    TFalloutLipFileV2 Lip;
    // The sign's three UTF-8 bytes shrink to the single byte 0xAC, so the name takes four bytes
    // and zeros fill the other four.
    Lip.FromLipFrames({},
                      "\xE2\x82\xAC"
                      "uro");  // U+20AC keeps its low byte
    EXPECT_EQ(std::string(Lip.Header().ACMFileName.data(), 8), std::string("\xAC"
                                                                           "uro\0\0\0\0",
                                                                           8));
}

TEST(LipV2Conversion, PositionsThatDoNotFitAreRangeErrors) {
    struct TCase {
        const char* Name;
        TLipFrameArray Frames;
        double AudioDuration;
    };
    // A position must fit an unsigned 32-bit field, at most 4294967295. The negative length would
    // start the second segment at -4410; 100000 s gives 4410000000, and 1e6 s gives far more. The
    // first and last rows use two different states so that the frame length places a segment start
    // and is not merged away.
    const TCase Cases[] = {
        {"negative frame length", {{0, msClosed, 0, -0.1}, {0, msWideOpen, 0, -0.1}}, 1.0},
        {"recording too long", {{0, msClosed, 0, 0.1}}, 100000.0},
        {"frames too long", {{0, msClosed, 0, 1e6}, {0, msWideOpen, 0, 1e6}}, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TFalloutLipFileV2 Lip;
        EXPECT_THAT([&] { Lip.FromLipFrames(C.Frames, "A", C.AudioDuration); },
                    ThrowsExactly<ERangeError>("Range check error"));
    }
}

// ---- Files in the older little-endian description keep reading as they were made ----

TEST(LipV2Conversion, LittleEndianFourFrameExample) {
    TLipV2Fields F;
    F.BigEndian = false;
    F.AcmLength = 26460;
    F.Phonemes = {17, 8};
    F.Markers = {{1, 0}, {1, 8820}, {1, 26460}};
    TFalloutLipFileV2 Lip;
    Load(Lip, LipV2Bytes(F));
    EXPECT_EQ(Lip.GetDuration(), 0.3);
    const TLipFrameArray Back = Lip.ToLipFrames();
    ASSERT_EQ(Back.size(), 2u);
    EXPECT_EQ(Back[0].Time, 0.1);
    EXPECT_EQ(Back[0].MouthState, msWideOpen);
    // This is what 0.3 - 0.1 gives in doubles; the exact comparison holds the reader to
    // subtracting the two rounded times.
    EXPECT_EQ(Back[0].Duration, 0.19999999999999998);
    EXPECT_EQ(Back[0].Intensity, 0.8);
    EXPECT_EQ(Back[1].Time, 0.3);
    EXPECT_EQ(Back[1].MouthState, msWideOpen);
    EXPECT_EQ(Back[1].Duration, 1 / 12.0);  // the last phoneme starts where the file ends
    EXPECT_EQ(Back[1].Intensity, 0.8);
}

// The grouping differs from the big-endian one for codes 17 and 32, which are closed there but
// wide open and small open here.
TEST(LipV2Conversion, LittleEndianPhonemesReadThroughTheMouthGroups) {
    const std::pair<uint8_t, TMouthState> Cases[] = {
        {0, msClosed},      {2, msSmallOpen}, {19, msSmallOpen}, {32, msSmallOpen}, {1, msMediumOpen},
        {25, msMediumOpen}, {17, msWideOpen}, {8, msWideOpen},   {41, msWideOpen},  {42, msClosed},
    };
    TLipV2Fields F;
    F.BigEndian = false;
    F.AcmLength = 0;
    F.Markers.push_back({1, 0});
    std::vector<TMouthState> Expected;
    for (const auto& [Code, State] : Cases) {
        F.Phonemes.push_back(Code);
        // The count is taken before the new marker is added and already includes the start marker,
        // so the first phoneme gets 1 * 882, or 0.01 s.
        F.Markers.push_back({1, static_cast<uint32_t>(F.Markers.size() * 882)});
        Expected.push_back(State);
    }
    TFalloutLipFileV2 Lip;
    Load(Lip, LipV2Bytes(F));
    const TLipFrameArray Back = Lip.ToLipFrames();
    EXPECT_EQ(States(Back), Expected);
    EXPECT_EQ(Back.at(0).Time, 0.01);
    EXPECT_EQ(Back.at(0).Duration, 0.01);
    EXPECT_EQ(Lip.GetDuration(), 0.1);
}

TEST(LipV2Conversion, PositionsBecomeSecondsInExtendedPrecision) {
    // 1527 / 44100 and 3054 / 88200 lie almost halfway between two doubles: the
    // extended quotient rounds up where a double division would round down.
    for (const bool Big : {true, false}) {
        SCOPED_TRACE(Big);
        TLipV2Fields F;
        F.BigEndian = Big;
        F.AcmLength = 0;
        F.Phonemes = {0, 0};
        F.Markers = {{1, 0}, {1, Big ? 1527u : 3054u}, {1, Big ? 3054u : 6108u}};
        TFalloutLipFileV2 Lip;
        Load(Lip, LipV2Bytes(F));
        // Both orders reach the same quotient, but from different phonemes: marker 1 starts
        // phoneme 1 in a big-endian file and phoneme 0 in a little-endian one.
        EXPECT_EQ(Lip.ToLipFrames().at(Big ? 1 : 0).Time, 0.034625850340136058);
        EXPECT_EQ(Lip.GetDuration(), 0.069251700680272116);
    }
}

// A lone marker bounds no span, so a file that holds just the start marker reads like a new
// object: length zero and no frames, in either byte order.
TEST(LipV2Conversion, NothingToShowWithoutTwoMarkers) {
    TFalloutLipFileV2 Lip;
    EXPECT_EQ(Lip.GetDuration(), 0.0);
    EXPECT_TRUE(Lip.ToLipFrames().empty());
    for (const bool Big : {true, false}) {
        SCOPED_TRACE(Big);
        TLipV2Fields F;
        F.BigEndian = Big;
        F.Markers = {{1, 0}};
        Load(Lip, LipV2Bytes(F));
        EXPECT_EQ(Lip.GetDuration(), 0.0);
        EXPECT_TRUE(Lip.ToLipFrames().empty());
    }
}

}  // namespace
// A segment gives only its start and code; it ends where the next one starts, or at Duration. In
// the second case the two 19s join, and the segments at 0.5 and 0.9 go because they do not start
// before the end at 0.5. The last rest, 13230 to 22050, is then cut into three parts of 2940. In
// the third case the opening rest has no length and vanishes, so code 37 comes first.
TEST(LipV2Conversion, PhonemeSegmentsInGameForm) {
    struct Case {
        const char* Name;
        TPhonemeSegmentArray Segments;
        double Duration;
        std::vector<int> Codes;
        std::vector<uint32_t> Positions;
    } Cases[] = {
        {"rest, word, rest",
         {{0.0, 0}, {0.1, 32}, {0.2, 5}, {0.3, 17}, {0.4, 0}, {0.5, 8}, {0.6, 0}},
         0.7,
         {0, 32, 5, 17, 0, 8, 0},
         {0, 4410, 8820, 13230, 17640, 22050, 26460, 30870}},
        {"equal neighbours merge, late ones are dropped",
         {{0.0, 0}, {0.1, 19}, {0.2, 19}, {0.3, 0}, {0.5, 11}, {0.9, 8}},
         0.5,
         {0, 19, 0, 0, 0},
         {0, 4410, 13230, 16170, 19110, 22050}},
        {"voice from the first instant",
         {{0.0, 0}, {0.0, 37}, {0.05, 9}, {0.1, 0}, {0.2, 33}, {0.25, 0}, {0.3, 21}},
         0.35,
         {37, 9, 0, 33, 0, 21},
         {0, 2205, 4410, 8820, 11025, 13230, 15435}},
        {"no segments", {}, 0.5, {0, 0, 0, 0, 0}, {0, 4410, 8820, 13230, 17640, 22050}},
    };
    for (const auto& C : Cases) {
        TFalloutLipFileV2 Lip;
        Lip.FromPhonemeSegments(C.Segments, "HAK101", C.Duration);
        EXPECT_EQ(Codes(Lip), C.Codes) << C.Name;
        EXPECT_EQ(Positions(Lip), C.Positions) << C.Name;
        EXPECT_EQ(Lip.Header().ACMFileLength, C.Positions.back()) << C.Name;
        EXPECT_EQ(Lip.ByteOrder(), boBigEndian) << C.Name;
        EXPECT_TRUE(Lip.GameCheck().empty()) << C.Name;
    }
}

}  // namespace quorvane
