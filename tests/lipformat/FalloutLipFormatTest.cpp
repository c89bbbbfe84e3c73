/*
 * Pins down the V1 LIP format through TFalloutLipFile: its byte layout, its limits, the conversion
 * to and from timed mouth frames, and the text and JSON reports. Most tests build a file image
 * from TLipV1Fields with LipV1Bytes, load it from a memory stream, and then check the object, its
 * reports or the bytes it saves. Loading is lenient about version, rate, mouth states and order,
 * which IsValid judges separately. Saving is not a plain copy: it recomputes the duration in the
 * header, so expected values must follow from the frame count and the rate.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LipTestSupport.h"
#include "base/StringUtils.h"
#include "lipformat/uFalloutLipFormat.h"

namespace quorvane {
namespace {

using test::TBytes;
using test::ThrowsExactly;

using test::LipV1Bytes;
using test::TLipV1Entry;
using test::TLipV1Fields;

// Gives every field its own pattern so that swapped or shifted bytes show: offsets rise by 10 ms,
// states cycle from 0 to 3, intensities count up. The casts wrap in long tables; frame 9999 would
// be at 99990 ms and is stored as 34454.
std::vector<TLipV1Entry> CountedFrames(int N) {
    std::vector<TLipV1Entry> Frames;
    for (int I = 0; I < N; ++I)
        Frames.push_back(TLipV1Entry{static_cast<uint16_t>(I * 10), static_cast<uint8_t>(I % 4),
                                     static_cast<uint8_t>(I), static_cast<uint8_t>(I % 3)});
    return Frames;
}

// Consecutive values, wrapping after 255, make a moved or lost byte visible where a constant fill
// would hide it.
TBytes SequenceBytes(size_t N, uint8_t First) {
    TBytes B(N);
    for (size_t I = 0; I < N; ++I) B[I] = static_cast<uint8_t>(First + I);
    return B;
}

// A failed ASSERT_TRUE leaves only this helper; the calling test goes on and may report further
// failures.
void Load(TFalloutLipFile& Lip, const TBytes& Bytes) {
    TMemoryStream Stream(Bytes);
    ASSERT_TRUE(Lip.LoadFromStream(Stream));
}

// Takes the object by non-const reference because saving updates the duration in its header.
TBytes Save(TFalloutLipFile& Lip) {
    TMemoryStream Stream;
    EXPECT_TRUE(Lip.SaveToStream(Stream));
    return Stream.Bytes();
}

TEST(LipV1File, NewObjectIsClearedAndSavesTheBareHeader) {
    TFalloutLipFile Lip;
    EXPECT_EQ(Lip.FileName(), "");
    EXPECT_EQ(Lip.FrameCount(), 0);
    EXPECT_EQ(Lip.Duration(), 0.0);
    EXPECT_FALSE(Lip.HasExtendedData());
    EXPECT_TRUE(Lip.IsValid());
    // The 22 bytes are little-endian: the signature with its zero byte, version 1, no frames, the
    // rate 12 in byte 8, the duration from byte 10, and zeros to the end.
    const TBytes Expected{0x4C, 0x49, 0x50, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x00, 0,
                          0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
    EXPECT_EQ(Save(Lip), Expected);
}

TEST(LipV1File, LoadsAndSavesBackByteForByte) {
    struct TCase {
        const char* Name;
        int Frames;
        size_t TailBytes;
        bool Extended;
        size_t SavedSize;  // the extended table survives only when it was whole
    };
    // A header takes 22 bytes, a frame 5, and the extended table 4 more per frame. Three frames
    // thus need a tail of 12 bytes: 11 are dropped as a whole, and of 15 the last 3 are lost.
    const TCase Cases[] = {
        {"empty", 0, 0, false, 22},
        {"frames only", 3, 0, false, 22 + 15},
        {"whole extended table", 3, 12, true, 22 + 27},
        {"short extended table is dropped", 3, 11, false, 22 + 15},
        {"bytes behind the extended table are ignored", 3, 15, true, 22 + 27},
        {"the largest frame count", 10000, 0, false, 22 + 50000},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TLipV1Fields F;
        F.Frames = CountedFrames(C.Frames);
        // Saving recomputes the duration, so the input must already hold the same value or the
        // byte comparison fails. Three frames at 12 per second make 250 ms.
        F.Duration = C.Frames == 0 ? 0 : static_cast<uint32_t>(std::nearbyint(C.Frames / 12.0 * 1000));
        F.Reserved = SequenceBytes(8, 0xA0);
        F.Tail = SequenceBytes(C.TailBytes, 0x10);
        TFalloutLipFile Lip;
        Load(Lip, LipV1Bytes(F));
        EXPECT_EQ(Lip.FrameCount(), C.Frames);
        EXPECT_EQ(Lip.Header().FrameCount, C.Frames);
        EXPECT_EQ(Lip.HasExtendedData(), C.Extended);
        const TBytes Expected = LipV1Bytes(F);
        // The saved bytes must be a prefix of the input, since the only permitted loss is at the
        // end.
        EXPECT_EQ(Save(Lip), TBytes(Expected.begin(), Expected.begin() + static_cast<ptrdiff_t>(C.SavedSize)));
    }
}

TEST(LipV1File, LoadFailuresSayWhatIsWrong) {
    TLipV1Fields Good;
    Good.Frames = CountedFrames(2);
    const TBytes GoodBytes = LipV1Bytes(Good);
    ASSERT_EQ(GoodBytes.size(), 32u);

    TLipV1Fields TooMany;
    // No frame data follows, so the message also shows that the count is checked before the length
    // of the table.
    TooMany.FrameCount = 10001;
    TLipV1Fields WrongSignature;
    // A space stands where the signature needs a zero byte, so comparing only the three letters
    // would not catch it.
    WrongSignature.Signature = std::string("LIP ", 4);
    // At 22 bytes it is long enough for a V1 header, so it fails on the signature and not on its
    // length.
    const TBytes V2File{0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x58, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

    struct TCase {
        const char* Name;
        TBytes Bytes;
        std::string Message;
    };
    const TCase Cases[] = {
        {"no bytes", {}, "Cannot read LIP file header: the LIP data ends after 0 bytes; the header takes 22"},
        {"21 bytes", TBytes(GoodBytes.begin(), GoodBytes.begin() + 21),
         "Cannot read LIP file header: the LIP data ends after 21 bytes; the header takes 22"},
        {"wrong signature", LipV1Bytes(WrongSignature), "Invalid LIP file signature"},
        {"a LIP V2 file", V2File, "Invalid LIP file signature"},
        {"too many frames", LipV1Bytes(TooMany),
         "Invalid frame count: 10001 in the LIP data; a LIP file has at most 10000"},
        {"short frame table", TBytes(GoodBytes.begin(), GoodBytes.end() - 1),
         "Cannot read LIP frame table: the LIP data ends after 31 bytes; its header calls for 2 frames, 32 bytes"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TFalloutLipFile Lip;
        TMemoryStream Stream(C.Bytes);
        EXPECT_THAT([&] { Lip.LoadFromStream(Stream); }, ThrowsExactly<ELipReadError>(C.Message));
    }
}

TEST(LipV1File, SaveFailuresSayWhichPartWasCut) {
    TLipV1Fields F;
    F.Frames = CountedFrames(2);
    // Eight bytes are a whole extended table for two frames, so saving has three parts to write.
    F.Tail = TBytes(8, 7);
    struct TCase {
        int64_t Limit;
        std::string Message;
    };
    // Apart from 0, each limit is one byte short of the end of a part: 21 of 22, 31 of 32 and 39
    // of 40. The message must name the part that did not fit.
    const TCase Cases[] = {
        {0, "Cannot write LIP file header"},
        {21, "Cannot write LIP file header"},
        {22 + 9, "Cannot write LIP frame table"},
        {22 + 10 + 7, "Cannot write LIP extended data"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Limit);
        TFalloutLipFile Lip;
        Load(Lip, LipV1Bytes(F));
        test::TLimitedStream Stream(C.Limit);
        EXPECT_THAT([&] { Lip.SaveToStream(Stream); }, ThrowsExactly<ELipWriteError>(C.Message));
    }
}

TEST(LipV1File, SaveRecountsFramesAndDuration) {
    struct TCase {
        int Frames;
        uint16_t FPS;
        uint32_t Duration;
    };
    // The duration is frames / FPS * 1000, so 30 frames at 12 give 2500. A rate of 0 gives 0
    // instead of a division by zero.
    const TCase Cases[] = {
        {30, 12, 2500}, {1, 16, 62},  // 62.5, half to even
        {3, 16, 188},                 // 187.5
        {5, 0, 0},      {0, 12, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Frames);
        TLipV1Fields F;
        F.FPS = C.FPS;
        // A value that fits no case, so a duration merely carried over from the input would be
        // noticed.
        F.Duration = 999999;
        F.Frames = CountedFrames(C.Frames);
        TFalloutLipFile Lip;
        Load(Lip, LipV1Bytes(F));
        const TBytes Saved = Save(Lip);
        EXPECT_EQ(Lip.Header().Duration, C.Duration);
        // Puts the little-endian field together from bytes 10 to 13, to check the file itself as
        // well as the header in memory.
        EXPECT_EQ(Saved[10] | (Saved[11] << 8) | (Saved[12] << 16) | (Saved[13] << 24), static_cast<int>(C.Duration));
        EXPECT_EQ(Lip.Duration(), C.Duration / 1000.0);
    }
}

TEST(LipV1File, EditsFramesWithinBounds) {
    TFalloutLipFile Lip;
    Lip.AddFrame(0, 1, 10);
    Lip.AddFrame(100, 3, 200);
    EXPECT_EQ(Lip.FrameCount(), 2);
    // The header count follows each AddFrame at once, without waiting for a save.
    EXPECT_EQ(Lip.Header().FrameCount, 2);
    const TLipFrameEntry Second = Lip.GetFrame(1);
    EXPECT_EQ(Second.TimeOffset, 100);
    EXPECT_EQ(Second.MouthState, 3);
    EXPECT_EQ(Second.Intensity, 200);
    EXPECT_EQ(Second.Reserved, 0);

    Lip.SetFrame(0, TLipFrameEntry{50, 2, 99, 7});
    const TLipFrameEntry First = Lip.GetFrame(0);
    EXPECT_EQ(First.TimeOffset, 50);
    EXPECT_EQ(First.MouthState, 2);
    EXPECT_EQ(First.Intensity, 99);
    EXPECT_EQ(First.Reserved, 7);

    // With two frames the valid indexes are 0 and 1. The list takes the neighbours on both sides
    // and the largest 32-bit value; reading and writing must refuse them with the same message.
    for (const int32_t Index : {-1, 2, 2147483647}) {
        const std::string Expected = "Frame index out of bounds: " + std::to_string(Index);
        EXPECT_THAT([&] { (void)Lip.GetFrame(Index); }, ThrowsExactly<ELipFormatError>(Expected));
        EXPECT_THAT([&] { Lip.SetFrame(Index, TLipFrameEntry{}); }, ThrowsExactly<ELipFormatError>(Expected));
    }
}

TEST(LipV1File, AddingAFrameDropsExtendedDataOnTheNextSave) {
    TLipV1Fields F;
    F.Frames = CountedFrames(2);
    F.Tail = TBytes(8, 7);
    TFalloutLipFile Lip;
    Load(Lip, LipV1Bytes(F));
    ASSERT_TRUE(Lip.HasExtendedData());
    Lip.AddFrame(500, 0, 0);
    // Three frames would need 12 extended bytes and only 8 were loaded. The save therefore writes
    // 22 + 15 = 37 bytes, with no extended part.
    EXPECT_EQ(Save(Lip).size(), 22u + 15u);
}

// The count is a 16-bit field, so 65535 is the last value it can hold. The refused call must leave
// both the frames and the header count unchanged. AddFrame does not apply the limit of 10000 that
// loading enforces; only IsValid reports it.
TEST(LipV1File, AddFrameRefusesTheFrameBeyond65535) {
    TFalloutLipFile Lip;
    for (int I = 0; I < 65535; ++I) Lip.AddFrame(0, 0, 0);
    EXPECT_THAT([&] { Lip.AddFrame(0, 0, 0); }, ThrowsExactly<ERangeError>("Range check error"));
    EXPECT_EQ(Lip.FrameCount(), 65535);
    EXPECT_EQ(Lip.Header().FrameCount, 65535);
    EXPECT_FALSE(Lip.IsValid());  // more than 10000 frames
}

TEST(LipV1File, ValidationChecksVersionRateStatesAndOrder) {
    struct TCase {
        const char* Name;
        uint16_t Version;
        uint16_t FPS;
        std::vector<std::pair<uint16_t, uint8_t>> Frames;  // time, state
        bool Valid;
    };
    // Every row loads, even the invalid ones. Only the rates 10, 12 and 15 pass, offsets may
    // repeat but not fall, and 3 is the highest mouth state.
    const TCase Cases[] = {
        {"10 fps", 1, 10, {}, true},
        {"12 fps", 1, 12, {}, true},
        {"15 fps", 1, 15, {}, true},
        {"25 fps", 1, 25, {}, false},
        {"version 2", 2, 12, {}, false},
        {"equal offsets pass", 1, 12, {{0, 0}, {100, 1}, {100, 2}, {200, 3}}, true},
        {"falling offsets fail", 1, 12, {{0, 0}, {200, 0}, {100, 0}}, false},
        {"state 4 fails", 1, 12, {{0, 4}}, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TLipV1Fields F;
        F.Version = C.Version;
        F.FPS = C.FPS;
        for (const auto& [Time, State] : C.Frames) F.Frames.push_back(TLipV1Entry{Time, State, 0, 0});
        TFalloutLipFile Lip;
        Load(Lip, LipV1Bytes(F));
        EXPECT_EQ(Lip.IsValid(), C.Valid);
    }
}

// Times go from milliseconds to seconds and intensities from 0..255 to 0..1, so 204 becomes 0.8. A
// frame's duration is not stored per entry; it is one period of the file's rate.
TEST(LipV1File, ToLipFramesReadsEntriesAtTheFileRate) {
    TLipV1Fields F;
    F.FPS = 15;
    F.Frames = {{100, 1, 204, 0}, {250, 9, 255, 0}};
    TFalloutLipFile Lip;
    Load(Lip, LipV1Bytes(F));
    const TLipFrameArray Frames = Lip.ToLipFrames();
    ASSERT_EQ(Frames.size(), 2u);
    EXPECT_EQ(Frames[0].Time, 0.1);
    EXPECT_EQ(Frames[0].MouthState, msSmallOpen);
    EXPECT_EQ(Frames[0].Intensity, 204 / 255.0);
    EXPECT_EQ(Frames[0].Duration, 1 / 15.0);
    EXPECT_EQ(Frames[1].Time, 0.25);
    EXPECT_EQ(Frames[1].MouthState, msClosed);  // a foreign state byte reads closed
    EXPECT_EQ(Frames[1].Intensity, 1.0);

    // A rate of 0 has no period, so the conversion falls back to 12 frames per second.
    F.FPS = 0;
    Load(Lip, LipV1Bytes(F));
    EXPECT_EQ(Lip.ToLipFrames().at(0).Duration, 1 / 12.0);
}

TEST(LipV1File, FromLipFramesRoundsHalvesToEven) {
    // 0.0625 s is 62.5 ms and rounds to 62, while 0.5 * 255 is 127.5 and rounds to 128. Both
    // values are exact in binary, so they really are ties.
    const TLipFrameArray Frames{{0.0625, msWideOpen, 0.5, 0.1}, {0.1, msMediumOpen, 1.0, 0.1}};
    TFalloutLipFile Lip;
    // Set beforehand to show that FromLipFrames clears it: the new frames bring no extended data.
    Lip.SetHasExtendedData(true);
    Lip.FromLipFrames(Frames, 10);
    EXPECT_FALSE(Lip.HasExtendedData());
    EXPECT_EQ(Lip.Header().FPS, 10);
    EXPECT_EQ(Lip.Header().FrameCount, 2);
    // Two frames at 10 per second; the durations given in the frames themselves do not count.
    EXPECT_EQ(Lip.Header().Duration, 200u);
    const TLipFrameEntry First = Lip.GetFrame(0);
    EXPECT_EQ(First.TimeOffset, 62);
    EXPECT_EQ(First.MouthState, 3);
    EXPECT_EQ(First.Intensity, 128);
    EXPECT_EQ(Lip.GetFrame(1).TimeOffset, 100);
    EXPECT_EQ(Lip.GetFrame(1).Intensity, 255);

    // A frame rate outside 10, 12, 15 is stored as 12, but the duration counts the argument.
    Lip.FromLipFrames(Frames, 30);
    EXPECT_EQ(Lip.Header().FPS, 12);
    // Two frames at the requested 30 per second take 66.7 ms, rounded to 67.
    EXPECT_EQ(Lip.Header().Duration, 67u);
    EXPECT_EQ(Save(Lip).size(), 32u);
    // The save above recounted with the stored rate of 12, which gives 166.7 ms. This check must
    // therefore come after Save, and the one for 67 before it.
    EXPECT_EQ(Lip.Header().Duration, 167u);
}

TEST(LipV1File, FromLipFramesRefusesValuesThatDoNotFit) {
    struct TCase {
        const char* Name;
        TLipFrameArray Frames;
        int32_t FPS;
    };
    // The range is checked after scaling and rounding: 65.5356 s becomes 65536, one more than 16
    // bits hold, and 1.01 becomes 258, above the 255 of a byte. A rate of 0 is refused even when
    // there are no frames to divide by it.
    const TCase Cases[] = {
        {"time above 65535 ms", {{65.5356, msClosed, 0, 0.1}}, 12},
        {"negative time", {{-0.001, msClosed, 0, 0.1}}, 12},
        {"intensity above 1", {{0, msClosed, 1.01, 0.1}}, 12},
        {"fps 0 with frames", {{0, msClosed, 0, 0.1}}, 0},
        {"fps 0 without frames", {}, 0},
        {"negative fps", {{0, msClosed, 0, 0.1}}, -5},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TFalloutLipFile Lip;
        EXPECT_THAT([&] { Lip.FromLipFrames(C.Frames, C.FPS); }, ThrowsExactly<ERangeError>("Range check error"));
    }
}

// Loading and saving by file name: LipFilesTest.cpp.

// ---- Reports ----

const char* const NewObjectListing =
    "=== Fallout LIP File Debug Information ===\r\n"
    "\r\n"
    "File: \r\n"
    "Signature: LIP\r\n"
    "Version: 1\r\n"
    "Frame Count: 0\r\n"
    "FPS: 12\r\n"
    "Duration: 0.000 seconds\r\n"
    "Has Extended Data: False\r\n"
    "\r\n"
    "--- Frame Table ---\r\n"
    "Index  Time (ms)    Time (s)     Mouth      Intensity \r\n";

TEST(LipV1Reports, NewObject) {
    // Fixes the decimal separator, since the listing would otherwise vary with the regional
    // settings of the machine.
    const test::TDecimalSeparator Dot('.');
    TFalloutLipFile Lip;
    EXPECT_EQ(Lip.ExportDebugInfo(), NewObjectListing);
    EXPECT_EQ(Lip.ExportToJSON(),
              "{\r\n"
              "  \"duration\": 0.000,\r\n"
              "  \"fps\": 12,\r\n"
              "  \"frameCount\": 0,\r\n"
              "  \"frames\": [\r\n"
              "  ]\r\n"
              "}\r\n");
}

// Mouth state 7 is outside the known range on purpose: the listing names it Closed, while the JSON
// shows the raw number. The eight tail bytes make a whole extended table, so the listing reports
// extended data.
TFalloutLipFile TwoFrameFile() {
    TLipV1Fields F;
    F.Duration = 1500;
    F.Frames = {{100, 1, 204, 0}, {250, 7, 3, 0}};
    F.Tail = TBytes(8, 0);
    TFalloutLipFile Lip;
    Load(Lip, LipV1Bytes(F));
    Lip.SetFileName("C:\\voice\\a.lip");
    return Lip;
}

TEST(LipV1Reports, ListingUsesTheRegionalSeparatorAndJsonAFullStop) {
    const char* const Json =
        "{\r\n"
        "  \"duration\": 1.500,\r\n"
        "  \"fps\": 12,\r\n"
        "  \"frameCount\": 2,\r\n"
        "  \"frames\": [\r\n"
        "    {\"time\": 0.100, \"mouth\": 1, \"intensity\": 204}\r\n"
        ",\r\n"
        "    {\"time\": 0.250, \"mouth\": 7, \"intensity\": 3}\r\n"
        "  ]\r\n"
        "}\r\n";
    for (const char Sep : {'.', ','}) {
        SCOPED_TRACE(Sep);
        const test::TDecimalSeparator Regional(Sep);
        const std::string S(1, Sep);
        const TFalloutLipFile Lip = TwoFrameFile();
        EXPECT_EQ(Lip.ExportDebugInfo(),
                  "=== Fallout LIP File Debug Information ===\r\n"
                  "\r\n"
                  "File: C:\\voice\\a.lip\r\n"
                  "Signature: LIP\r\n"
                  "Version: 1\r\n"
                  "Frame Count: 2\r\n"
                  "FPS: 12\r\n"
                  "Duration: 1" +
                      S +
                      "500 seconds\r\n"
                      "Has Extended Data: True\r\n"
                      "\r\n"
                      "--- Frame Table ---\r\n"
                      "Index  Time (ms)    Time (s)     Mouth      Intensity \r\n"
                      "0      100          0" +
                      S +
                      "100        SmallOpen    204       \r\n"
                      "1      250          0" +
                      S + "250        Closed       3         \r\n");
        // The same text is expected for both separators, because a decimal comma would break the
        // JSON.
        EXPECT_EQ(Lip.ExportToJSON(), Json);
    }
}

TEST(LipV1Reports, ListingStopsAfterAHundredFramesJsonListsAll) {
    struct TCase {
        int Frames;
        size_t ListingLines;
        const char* LastLine;
    };
    // Twelve lines come before the first frame. Exactly 100 frames need no closing note; 150 add
    // one line that counts the 50 left out. Frame 99 is at 990 ms with state 99 % 4 = 3, shown as
    // WideOpen.
    const TCase Cases[] = {
        {100, 12 + 100, "99     990          0.990        WideOpen     99        "},
        {150, 12 + 100 + 1, "... and 50 more frames"},
    };
    const test::TDecimalSeparator Dot('.');
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Frames);
        TLipV1Fields F;
        F.Frames = CountedFrames(C.Frames);
        TFalloutLipFile Lip;
        Load(Lip, LipV1Bytes(F));
        const std::vector<std::string> Listing = SplitLines(Lip.ExportDebugInfo());
        EXPECT_EQ(Listing.size(), C.ListingLines);
        EXPECT_EQ(Listing.back(), C.LastLine);

        const std::vector<std::string> Json = SplitLines(Lip.ExportToJSON());
        // Seven lines frame the list, and each separating comma has a line of its own: 100 frames
        // give 7 + 100 + 99 = 206.
        ASSERT_EQ(Json.size(), 7u + C.Frames + (C.Frames - 1));
        EXPECT_EQ(std::count(Json.begin(), Json.end(), ","), C.Frames - 1);
        // The last frame is third from the end, before the closing bracket and brace. Its time is
        // the index times 10 ms, so frame 149 is at 1.490.
        EXPECT_EQ(Json[Json.size() - 3],
                  "    {\"time\": " + Format("%.3f", {(C.Frames - 1) / 100.0}, InvariantFormatSettings()) +
                      ", \"mouth\": " + std::to_string((C.Frames - 1) % 4) +
                      ", \"intensity\": " + std::to_string(C.Frames - 1) + "}");
    }
}

// The one 32-bit field, the duration, shows as the unsigned milliseconds it
// holds; the file name in the listing shows no control character raw.
TEST(LipV1Reports, LargeDurationAndControlCharactersInTheName) {
    TLipV1Fields F;
    // The largest 32-bit value, 4294967295 ms; read as a signed number it would come out negative.
    F.Duration = 0xFFFFFFFFu;
    TFalloutLipFile Lip;
    Load(Lip, LipV1Bytes(F));
    // Escape and bell bytes could drive a terminal that prints the listing, so they must appear
    // there as visible text.
    Lip.SetFileName("a\x1B]0;b\x07.lip");
    const test::TDecimalSeparator Dot('.');
    const std::vector<std::string> Listing = SplitLines(Lip.ExportDebugInfo());
    EXPECT_EQ(Listing.at(2), "File: a\\x1B]0;b\\x07.lip");
    EXPECT_EQ(Listing.at(7), "Duration: 4294967.295 seconds");
    EXPECT_EQ(SplitLines(Lip.ExportToJSON()).at(1), "  \"duration\": 4294967.295,");
}

// C1 characters take two bytes in UTF-8 but are written as one code: C2 9B becomes \x9B. U+00A0
// comes directly after that range and marks its upper edge. The length given with the second input
// keeps its leading zero byte, and the third literal is split because the letter b would otherwise
// be read as part of the hex escape.
TEST(EscapeControlCharacters, WritesC0DelAndC1AsHexAndKeepsTheRest) {
    struct TCase {
        std::string In;
        std::string Out;
    } const Cases[] = {
        {"plain C:\\path\\caf\xC3\xA9", "plain C:\\path\\caf\xC3\xA9"},
        {std::string("\0\t\n\x1B\x7F", 5), "\\x00\\x09\\x0A\\x1B\\x7F"},
        {"a\xC2\x9B"
         "b\xC2\xA0",
         "a\\x9Bb\xC2\xA0"},  // CSI (U+009B) escaped, no-break space kept
    };
    for (const TCase& C : Cases) EXPECT_EQ(EscapeControlCharacters(C.In), C.Out) << C.Out;
}

}  // namespace
}  // namespace quorvane
