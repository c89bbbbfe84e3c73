/*
 * Checks TAcmDecoder from four sides: recorded speech files against their WAV samples, single
 * columns built for chosen packing modes, small streams for synthesis and data edges, and streams
 * that must be refused. The built streams are lists of TField entries, each a value with a bit
 * width, which AcmStream packs behind a 14-byte header. DecodeBytes turns them into samples under
 * the name t.acm, which the expected error messages carry. A block holds Rows << Levels samples;
 * its fields are power and step, then a mode and payload for each of its 1 << Levels columns.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AcmTestSupport.h"
#include "audio/uAcmDecoder.h"
#include "support/Samples.h"
#include "support/Throws.h"

using namespace quorvane;
using namespace quorvane::acmtest;

namespace {

std::vector<int16_t> DecodeBytes(const std::vector<uint8_t>& Bytes) { return TAcmDecoder(Bytes, "t.acm").Decode(); }

// ---- The game's own files ----

TEST(AcmDecoder, RealSpeechFilesDecodeToTheirWavSamplesExactly) {
    QUORVANE_NEED_SAMPLES(SamplesDir() / "hak101.acm");
    int Exact = 0;
    for (const std::string& Name : RealLines()) {
        SCOPED_TRACE(Name);
        const TAcmDecoder Decoder = TAcmDecoder::FromFile((SamplesDir() / (Name + ".acm")).string());
        EXPECT_EQ(Decoder.Header().Channels, 2);  // what they say; they are mono
        EXPECT_EQ(Decoder.Header().SampleRate, 22050);
        const std::vector<int16_t> Samples = Decoder.Decode();
        const std::vector<int16_t> Expected = CanonicalWavSamples(SamplesDir() / (Name + ".wav"));
        ASSERT_EQ(Samples.size(), Decoder.Header().SampleCount);
        EXPECT_EQ(Samples, Expected);
        Exact += Samples == Expected ? 1 : 0;
    }
    // A differing line does not stop the loop, so the others are still compared. The total must be
    // 21, the length of RealLines: 20 hak names and mcs43alt.
    EXPECT_EQ(Exact, 21);
}

// The samples the ACM format note gives for hak101.acm (its worked example,
// ../shared/acm-format.md, section 9.1), decoded there by hand from the bits.
TEST(AcmDecoder, WorkedExampleOfHak101) {
    const auto Path = SamplesDir() / "hak101.acm";
    QUORVANE_NEED_SAMPLES(Path);
    const TAcmDecoder Decoder = TAcmDecoder::FromFile(Path.string());
    EXPECT_EQ(Decoder.Header().SampleCount, 108848u);
    EXPECT_EQ(Decoder.Header().Levels, 7);
    EXPECT_EQ(Decoder.Header().Rows, 16);
    const std::vector<int16_t> S = Decoder.Decode();
    const std::vector<int16_t> First = {-7, -14, -20, -24, -46, -55, -57, -50, -95, -72, -20, -44, -34, -89, -56, -67};
    // A block is 16 << 7 = 2048 samples here, so this window takes eight samples from the end of
    // block 0 and eight from the start of block 1, where the synthesis depends on carried state.
    const std::vector<int16_t> At2040 = {-99, -688, -325, 148, -321, -486, -584, -723,
                                         -84, 3,    250,  473, 2,    507,  -175, -644};
    // 108848 = 53 x 2048 + 304, so the stream stops inside its last block and the rest of that
    // block must be cut off.
    const std::vector<int16_t> Last = {5, 15, 19, 26, 24, 11, -1, -1};
    EXPECT_EQ(std::vector<int16_t>(S.begin(), S.begin() + 16), First);
    EXPECT_EQ(std::vector<int16_t>(S.begin() + 2040, S.begin() + 2056), At2040);
    EXPECT_EQ(std::vector<int16_t>(S.end() - 8, S.end()), Last);
}

// ---- Packing modes, one built column each ----
// With 0 levels there is no transform: each sample is value x step, so the
// values a mode delivers show directly.

TField Bit(uint32_t B) { return {B, 1}; }
TField U2(uint32_t U) { return {U, 2}; }
TField U3(uint32_t U) { return {U, 3}; }

struct TModeCase {
    const char* Name;
    uint32_t Mode;
    std::vector<TField> Payload;
    // Unscaled values: the test multiplies them by Step, so -4 with step 3 must come out as -12.
    std::vector<int> Values;
    // Also the sample count of the stream, which makes it exactly one block.
    int Rows = 6;
    // Linear16 replaces this power and step with 15 and 1, because -32768 x 3 would not fit an
    // int16_t.
    uint32_t Power = 3;
    uint32_t Step = 3;
};

class AcmPackingModes : public testing::TestWithParam<TModeCase> {};

TEST_P(AcmPackingModes, DeliverTheirTableValues) {
    const TModeCase& C = GetParam();
    // Fields carry no tags, so their order and widths must match the format: 4 bits of power and
    // 16 of step for the block, then the 5-bit mode of its only column, then the payload.
    std::vector<TField> Fields = {{C.Power, 4}, {C.Step, 16}, {C.Mode, 5}};
    Fields.insert(Fields.end(), C.Payload.begin(), C.Payload.end());
    const auto Count = static_cast<uint32_t>(C.Rows);
    std::vector<int16_t> Expected;
    for (int V : C.Values) Expected.push_back(static_cast<int16_t>(V * static_cast<int>(C.Step)));
    EXPECT_EQ(DecodeBytes(AcmStream(Count, 0, C.Rows, Fields)), Expected);
}

// In the zero-pair modes a 0 bit gives two zeros and the bits 1, 0 give one; in the single-zero
// modes a 0 bit gives one. The 3-bit codes after them skip zero: 3 means -1 and 4 means 1. The
// base modes pack several digits into a code, lowest first: 21 = 0 + 1 x 3 + 2 x 9 holds 0, 1, 2,
// and subtracting 1 gives -1, 0, 1. Likewise 108 = 3 + 1 x 5 + 4 x 25 gives 1, -1, 2 in base 5,
// and 49 = 5 + 4 x 11 gives 0, -1 in base 11.
INSTANTIATE_TEST_SUITE_P(
    Families, AcmPackingModes,
    testing::Values(
        TModeCase{"Zero", 0, {}, {0, 0, 0, 0, 0, 0}},
        TModeCase{"Linear3", 3, {U3(0), U3(7), U3(4), U3(3), U3(1), U3(6)}, {-4, 3, 0, -1, -3, 2}},
        TModeCase{"Linear16",
                  16,
                  {{0, 16}, {65535, 16}, {32768, 16}, {32767, 16}, {32769, 16}, {1, 16}},
                  {-32768, 32767, 0, -1, 1, -32767},
                  6,
                  15,
                  1},
        // pair of zeros, lone zero, +1, -1, and a lone zero coded as a pair at the last row
        TModeCase{"ZeroPairsOne",
                  17,
                  {Bit(0), Bit(1), Bit(0), Bit(1), Bit(1), Bit(1), Bit(1), Bit(1), Bit(0), Bit(0)},
                  {0, 0, 0, 1, -1, 0}},
        TModeCase{"ZeroPairsTwo",
                  20,
                  {Bit(1), Bit(1), U2(0), Bit(1), Bit(1), U2(2), Bit(1), Bit(1), U2(3), Bit(1), Bit(1), U2(1), Bit(0)},
                  {-2, 1, 2, -1, 0, 0}},
        TModeCase{"ZeroPairsThree",
                  23,
                  {Bit(1), Bit(1), Bit(0), Bit(1), Bit(1), Bit(1), Bit(1), U2(0),  Bit(1), Bit(1), Bit(1),
                   U2(3),  Bit(1), Bit(0), Bit(1), Bit(1), Bit(1), U2(1),  Bit(1), Bit(1), Bit(0), Bit(0)},
                  {1, -3, 3, 0, -2, -1}},
        TModeCase{"ZeroPairsFour",
                  26,
                  {Bit(1), Bit(1), U3(0), Bit(1), Bit(1), U3(7), Bit(0), Bit(1), Bit(1), U3(3), Bit(1), Bit(1), U3(4)},
                  {-4, 4, 0, 0, -1, 1}},
        TModeCase{"SingleZerosOne",
                  18,
                  {Bit(0), Bit(1), Bit(1), Bit(1), Bit(0), Bit(0), Bit(0), Bit(1), Bit(1)},
                  {0, 1, -1, 0, 0, 1}},
        TModeCase{"SingleZerosTwo",
                  21,
                  {Bit(1), U2(0), Bit(1), U2(3), Bit(0), Bit(1), U2(1), Bit(1), U2(2), Bit(0)},
                  {-2, 2, 0, -1, 1, 0}},
        TModeCase{"SingleZerosThree",
                  24,
                  {Bit(1), Bit(0), Bit(0), Bit(1), Bit(1), U2(3), Bit(0), Bit(1), Bit(1), U2(0), Bit(1), Bit(0), Bit(1),
                   Bit(1), Bit(1), U2(2)},
                  {-1, 3, 0, -3, 1, 2}},
        TModeCase{"SingleZerosFour",
                  27,
                  {Bit(1), U3(0), Bit(1), U3(7), Bit(1), U3(3), Bit(0), Bit(1), U3(5), Bit(1), U3(2)},
                  {-4, 4, -1, 0, 2, -2}},
        TModeCase{"Base3", 19, {{21, 5}, {8, 5}}, {-1, 0, 1, 1, 1, -1}},
        // the last group's surplus digits are ignored
        TModeCase{"Base3PartialGroup", 19, {{5, 5}, {24, 5}}, {1, 0, -1, -1}, 4},
        TModeCase{"Base5", 22, {{70, 7}, {108, 7}}, {-2, 2, 0, 1, -1, 2}},
        TModeCase{"Base11", 29, {{110, 7}, {49, 7}, {19, 7}}, {-5, 5, 0, -1, 3, -4}}),
    [](const testing::TestParamInfo<TModeCase>& I) { return std::string(I.param.Name); });

// ---- Synthesis and stream edges ----

TEST(AcmDecoder, OneStageSynthesisCarriesItsStateIntoTheNextBlock) {
    // Block 1: column 0 = 10, -6; column 1 = 3, 5 (5-bit linear). Block 2: all zero.
    const std::vector<TField> Fields = {{4, 4},  {1, 16}, {5, 5}, {26, 5}, {10, 5}, {5, 5},
                                        {19, 5}, {21, 5}, {0, 4}, {0, 16}, {0, 5},  {0, 5}};
    // With a zero start state the first row 10, 3 gives (10 + 1) >> 1 = 5 and (2 x 10 - 3 + 1) >>
    // 1 = 9. The last row of block 1, -6 and 5, still sounds in the silent block 2: (2 x 5 - 6 +
    // 1) >> 1 = 2 and (-5 + 1) >> 1 = -2. A state cleared between blocks would give zeros there.
    EXPECT_EQ(DecodeBytes(AcmStream(8, 1, 2, Fields)), (std::vector<int16_t>{5, 9, 5, -10, 2, -2, 0, 0}));
}

TEST(AcmDecoder, MonoWhateverTheChannelFieldSaysAndExactlyTheCount) {
    // 7 samples in two 4-sample blocks, channel field 2: still 7 mono samples.
    const std::vector<TField> Fields = {{3, 4}, {2, 16}, {3, 5}, {5, 3}, {6, 3}, {7, 3}, {0, 3},
                                        {3, 4}, {1, 16}, {3, 5}, {1, 3}, {2, 3}, {3, 3}, {4, 3}};
    // Codes are offset by 4 and scaled by the step of their own block: 5 gives 1 x 2 = 2 in the
    // first, 1 gives -3 x 1 = -3 in the second. The eighth value, code 4, lies past the count and
    // must not appear.
    EXPECT_EQ(DecodeBytes(AcmStream(7, 0, 4, Fields, 2)), (std::vector<int16_t>{2, 4, 6, -8, -3, -2, -1}));
}

TEST(AcmDecoder, AMissingFinalPartialByteReadsAsZeroBitsAndTrailingBytesAreIgnored) {
    // 25 bits of a silent block: the shipped files leave out such a last byte.
    const std::vector<uint8_t> Whole = AcmStream(2, 0, 2, {{0, 4}, {0, 16}, {0, 5}});
    // 4 + 16 + 5 = 25 bits take four data bytes once flushed. Without the last byte 24 bits
    // remain, and the top bit of the column's mode has to read as 0.
    ASSERT_EQ(Whole.size(), 14u + 4u);
    std::vector<uint8_t> Bytes(Whole.begin(), Whole.end() - 1);
    EXPECT_EQ(DecodeBytes(Bytes), (std::vector<int16_t>{0, 0}));
    Bytes = Whole;
    // Set bits rather than zeros, which could not be told from padding if they were read.
    Bytes.insert(Bytes.end(), 100, 0xFF);
    EXPECT_EQ(DecodeBytes(Bytes), (std::vector<int16_t>{0, 0}));
}

// ---- Streams the game cannot play ----

struct TBadCase {
    // Used for the trace only. The cases added in the loop over modes share one name, and their
    // messages tell them apart.
    const char* Name;
    std::vector<uint8_t> Bytes;
    std::string Message;
};

// Works on its own copy, so calls can be nested to change two bytes. At must lie inside Bytes.
// Bytes 4 to 7 hold the count, lowest first; byte 12 holds the levels in its low four bits and the
// low bits of the rows above them.
std::vector<uint8_t> WithHeaderByte(std::vector<uint8_t> Bytes, size_t At, uint8_t Value) {
    Bytes[At] = Value;
    return Bytes;
}

// One block of four rows with 0 levels, so a single column. An empty payload makes 4 + 16 + 5 + 32
// = 57 bits, the 8 data bytes that the CountBeyondData message quotes.
std::vector<uint8_t> OneColumn(uint32_t Mode, std::vector<TField> Payload, uint32_t Power = 3, uint32_t Step = 1) {
    std::vector<TField> Fields = {{Power, 4}, {Step, 16}, {Mode, 5}};
    Fields.insert(Fields.end(), Payload.begin(), Payload.end());
    Fields.push_back({0, 32});  // room enough for any column
    return AcmStream(4, 0, 4, Fields);
}

std::vector<TBadCase> BadCases() {
    // Mode 0 needs no payload, so this is a valid stream of four zeros, and a refusal after
    // changing its header comes from the changed bytes.
    const std::vector<uint8_t> Good = OneColumn(0, {});
    std::vector<uint8_t> Wavc = {'W', 'A', 'V', 'C', 'V', '1', '.', '0'};
    Wavc.resize(28, 0);
    Wavc.insert(Wavc.end(), Good.begin(), Good.end());
    // The numbers in the messages follow from the bytes. 0x80 in byte 7 adds 2^31 to the count 4;
    // 0x4A in byte 12 means 10 levels and 4 rows. 16777220 samples make 4194305 blocks, at 25 bits
    // 104857625 bits or 13107203 whole bytes, the odd bit being allowed to go unwritten. In
    // EndsEarly the first block takes 25 + 64 = 89 of 96 bits, and the 7 left cannot hold the next
    // block's power and step.
    std::vector<TBadCase> Cases = {
        {"Wavc", Wavc, "Invalid ACM file t.acm: an ACM inside a WAVC wrapper, which the game does not play"},
        {"Short", {0x97, 0x28, 0x03, 0x01, 1}, "Invalid ACM file t.acm: shorter than the 14-byte header"},
        {"Signature", WithHeaderByte(Good, 3, 2), "Invalid ACM file t.acm: no ACM signature (97 28 03 01)"},
        {"CountZero", WithHeaderByte(Good, 4, 0), "Invalid ACM file t.acm: sample count 0"},
        {"CountNegative", WithHeaderByte(Good, 7, 0x80),
         "Invalid ACM file t.acm: sample count 2147483652 above 2147483647"},
        {"TenLevels", WithHeaderByte(Good, 12, 0x4A), "Invalid ACM file t.acm: 10 levels; the game plays 0 to 9"},
        {"ZeroRows", WithHeaderByte(WithHeaderByte(Good, 12, 0x07), 13, 0),
         "Invalid ACM file t.acm: 0 rows; the game plays an even number from 2 to 4094"},
        {"OddRows", WithHeaderByte(WithHeaderByte(Good, 12, 0xF7), 13, 0),
         "Invalid ACM file t.acm: 15 rows; the game plays an even number from 2 to 4094"},
        // 2^24 samples in 4-sample blocks need 25 bits each.
        {"CountBeyondData", WithHeaderByte(Good, 7, 0x01),
         "Invalid ACM file t.acm: sample count 16777220 needs at least 13107203 bytes of data, the file has 8"},
        {"ValueOutsideTable", OneColumn(5, {{0, 5}}, 2),
         "Invalid ACM file t.acm: value -16 outside the amplitude table (power 2) in block 0, column 0"},
        {"AmplitudeOutside16Bits", OneColumn(16, {{0, 16}}, 15, 2),
         "Invalid ACM file t.acm: amplitude -65536 (value -32768, step 2) outside 16 bits in block 0, column 0"},
        {"Base3CodeTooHigh", OneColumn(19, {{27, 5}}),
         "Invalid ACM file t.acm: code 27 above 26 in packing mode 19 in block 0, column 0"},
        {"Base5CodeTooHigh", OneColumn(22, {{125, 7}}),
         "Invalid ACM file t.acm: code 125 above 124 in packing mode 22 in block 0, column 0"},
        {"Base11CodeTooHigh", OneColumn(29, {{121, 7}}),
         "Invalid ACM file t.acm: code 121 above 120 in packing mode 29 in block 0, column 0"},
        // Two 4-sample blocks; the first one's 16-bit values use up the data.
        {"EndsEarly", AcmStream(8, 0, 4, {{15, 4}, {1, 16}, {16, 5}, {0, 32}, {0, 32}}),
         "Invalid ACM file t.acm: the data ends early, in block 1 of 2"},
    };
    // Six of the 32 codes that fit the 5-bit mode field. They need no payload, since the mode
    // itself is refused.
    for (uint32_t Mode : {1u, 2u, 25u, 28u, 30u, 31u})
        Cases.push_back(
            {"Mode", OneColumn(Mode, {}),
             "Invalid ACM file t.acm: illegal packing mode " + std::to_string(Mode) + " in block 0, column 0"});
    return Cases;
}

TEST(AcmDecoder, IllegalStreamsAreRefusedWithMessagesNamingTheFile) {
    for (const TBadCase& C : BadCases()) {
        SCOPED_TRACE(C.Name);
        // Construction and decoding both run inside the lambda, so a case holds whichever of the
        // two throws.
        EXPECT_THAT([&] { (void)DecodeBytes(C.Bytes); }, test::ThrowsExactly<EAcmError>(C.Message));
    }
}

TEST(AcmDecoder, MissingFileIsNamed) {
    // This message has no "Invalid ACM file" prefix, which the tests expect only for files whose
    // contents are refused.
    EXPECT_THAT([&] { (void)TAcmDecoder::FromFile("/nonexistent/x.acm"); },
                test::ThrowsExactly<EAcmError>("File not found: /nonexistent/x.acm"));
}

}  // namespace
