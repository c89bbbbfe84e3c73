/*
 * Checks how TAudioBuffer loads raw PCM, keeps it, and measures or changes it as real samples from
 * -1 to 1. Pcm16, Buffer16 and Ramp build small inputs with known bytes, and SamplesOf reads a
 * buffer back for whole-vector comparison. Three ways of loading are covered: LoadFromPCM takes
 * the data as one channel, LoadFromFrames mixes channels to mono, and LoadFromPCMStream must equal
 * LoadFromPCM on the same bytes. Later tests load the same data twice and turn one copy into
 * doubles through GetDataPointer, to show that the storage does not change a result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "audio/uAudioBuffer.h"
#include "audio/uWavReader.h"
#include "base/Exceptions.h"
#include "base/Streams.h"
#include "support/Throws.h"
#include "support/WavBytes.h"

using namespace quorvane;

namespace {

// Low byte first: 16384 = 0x4000 becomes 00 40. The value is widened to int before the shift, and
// the mask keeps the two's complement bits of a negative one, so -32768 becomes 00 80.
std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> Values) {
    std::vector<uint8_t> Bytes;
    for (const int16_t V : Values) {
        Bytes.push_back(static_cast<uint8_t>(V & 0xFF));
        Bytes.push_back(static_cast<uint8_t>((V >> 8) & 0xFF));
    }
    return Bytes;
}

// A 16-bit buffer of the given raw values at 22050 Hz.
std::unique_ptr<TAudioBuffer> Buffer16(std::initializer_list<int16_t> Values) {
    auto Buffer = std::make_unique<TAudioBuffer>();
    const auto Bytes = Pcm16(Values);
    Buffer->LoadFromPCM(Bytes.data(), static_cast<int32_t>(Bytes.size()), 22050, 16, 1);
    return Buffer;
}

// 8-bit samples at 8000 Hz. 37 is odd, so the first 256 bytes are all different, and a segment
// copied from the wrong place shows up.
std::unique_ptr<TAudioBuffer> Ramp(int32_t Count) {
    std::vector<uint8_t> Bytes(static_cast<size_t>(Count));
    for (int32_t I = 0; I < Count; ++I) Bytes[I] = static_cast<uint8_t>(I * 37 % 256);
    auto Buffer = std::make_unique<TAudioBuffer>();
    Buffer->LoadFromPCM(Bytes.data(), Count, 8000, 8, 1);
    return Buffer;
}

std::vector<double> SamplesOf(const TAudioBuffer& Buffer) {
    std::vector<double> Result;
    for (int32_t I = 0; I < Buffer.SampleCount(); ++I) Result.push_back(Buffer.Samples(I));
    return Result;
}

TEST(AudioBuffer, StartsEmptyAt22050) {
    const TAudioBuffer Buffer;
    EXPECT_EQ(Buffer.SampleRate(), 22050);
    EXPECT_EQ(Buffer.SampleCount(), 0);
    EXPECT_EQ(Buffer.Duration(), 0.0);
    EXPECT_EQ(Buffer.Format(), pfUnknown);
    EXPECT_EQ(Buffer.BitsPerSample(), 0);
    EXPECT_EQ(Buffer.Channels(), 0);
    // Without samples there is no data to point to, so callers must check the count or the pointer
    // first.
    EXPECT_EQ(Buffer.GetDataPointer(), nullptr);
    EXPECT_EQ(Buffer.GetPeakAmplitude(), 0.0);
}

// One LoadFromPCM case: Bits and Channels are what the caller claims about Bytes, the other fields
// what the buffer must hold afterwards.
struct TPcmCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    int32_t Bits;
    int32_t Channels;
    std::vector<double> Samples;
    TPCMFormat Format;
};

// GoogleTest finds this by argument lookup and prints the name in failure messages instead of a
// dump of the bytes.
void PrintTo(const TPcmCase& C, std::ostream* Out) { *Out << C.Name; }

class PcmLoad : public ::testing::TestWithParam<TPcmCase> {};

TEST_P(PcmLoad, ConvertsToRealSamples) {
    const TPcmCase& C = GetParam();
    TAudioBuffer Buffer;
    Buffer.LoadFromPCM(C.Bytes.data(), static_cast<int32_t>(C.Bytes.size()), 11025, C.Bits, C.Channels);
    // Exact comparison works because the scaling divides by a power of two, which a double holds
    // without rounding.
    EXPECT_EQ(SamplesOf(Buffer), C.Samples);
    EXPECT_EQ(Buffer.Format(), C.Format);
    EXPECT_EQ(Buffer.BitsPerSample(), C.Bits);
    EXPECT_EQ(Buffer.Channels(), 1);  // the data are always taken as one channel
    EXPECT_EQ(Buffer.SampleRate(), 11025);
    // The count here is of single samples, so data claimed as stereo lasts twice as long as it
    // would as frames.
    EXPECT_DOUBLE_EQ(Buffer.Duration(), static_cast<double>(C.Samples.size()) / 11025);
    EXPECT_EQ(Buffer.GetDataPointer()[0], C.Samples[0]);
}

// 8-bit data is unsigned around 128: 255 gives 127 / 128 = 0.9921875. 16-bit data is signed: 32767
// / 32768 = 0.999969482421875, and the bytes 00 C0 give -16384 / 32768 = -0.5. Five bytes hold two
// 16-bit samples, and the fifth is dropped.
INSTANTIATE_TEST_SUITE_P(
    AudioBuffer, PcmLoad,
    ::testing::Values(
        TPcmCase{"EightBit", {0, 128, 255}, 8, 1, {-1.0, 0.0, 0.9921875}, pf8BitMono},
        TPcmCase{"SixteenBit", Pcm16({-32768, 0, 32767}), 16, 1, {-1.0, 0.0, 0.999969482421875}, pf16BitMono},
        TPcmCase{"OddTrailingByteIgnored", {0x00, 0x40, 0x00, 0xC0, 0x7F}, 16, 1, {0.5, -0.5}, pf16BitMono},
        TPcmCase{"StereoTakenAsMono", Pcm16({16384, -16384, 8192}), 16, 2, {0.5, -0.5, 0.25}, pf16BitMono}),
    [](const auto& Info) { return Info.param.Name; });

TEST(AudioBuffer, UnsupportedBitsKeepPreviousSamples) {
    auto Buffer = Buffer16({100, 200, 300});
    const std::vector<uint8_t> Bytes(12, 0);
    // The general class: the reader's own refusal is not the buffer's to raise.
    EXPECT_THAT([&] { Buffer->LoadFromPCM(Bytes.data(), 12, 44100, 24, 2); },
                ::testing::AllOf(test::ThrowsExactly<Exception>("Unsupported PCM format: 24 bits"),
                                 ::testing::Not(::testing::Throws<EWavReadError>())));
    // The refused load leaves a mixed state. Rate, bits and channels already describe the new data
    // and the format is unknown, while the samples are still the old ones.
    EXPECT_EQ(Buffer->Format(), pfUnknown);
    EXPECT_EQ(Buffer->SampleRate(), 44100);
    EXPECT_EQ(Buffer->BitsPerSample(), 24);
    EXPECT_EQ(Buffer->Channels(), 2);
    EXPECT_EQ(Buffer->SampleCount(), 3);
    // Still the old duration, 3 samples at 22050 Hz, although the rate now reads 44100.
    EXPECT_DOUBLE_EQ(Buffer->Duration(), 3.0 / 22050);
}

TEST(AudioBuffer, ZeroAndNegativeRatesRaiseNothing) {
    const std::vector<uint8_t> Bytes{128, 128, 128, 128};
    TAudioBuffer Buffer;
    Buffer.LoadFromPCM(Bytes.data(), 4, 0, 8, 1);
    // LoadFromPCM gives a duration of 0 for a rate that is not positive, instead of dividing by
    // it.
    EXPECT_EQ(Buffer.Duration(), 0.0);
    Buffer.LoadFromPCM(Bytes.data(), 4, -8000, 16, 1);
    EXPECT_EQ(Buffer.Duration(), 0.0);
    EXPECT_EQ(Buffer.SampleRate(), -8000);

    // The per-format loaders divide by any rate.
    Buffer.LoadFrom8BitPCM(Bytes.data(), 4, 0);
    // 4 samples / 0 is infinity in floating point, not an error.
    EXPECT_EQ(Buffer.Duration(), std::numeric_limits<double>::infinity());
    // No samples at a rate of 0 is 0 / 0, which gives NaN; isnan is needed because NaN equals
    // nothing, itself included.
    Buffer.LoadFrom16BitPCM(Bytes.data(), 0, 0);
    EXPECT_TRUE(std::isnan(Buffer.Duration()));
    Buffer.LoadFrom16BitPCM(Bytes.data(), 4, -4);
    // Four bytes are two 16-bit samples, and 2 / -4 = -0.5.
    EXPECT_EQ(Buffer.Duration(), -0.5);
}

TEST(AudioBuffer, NegativeBufferSizeIsARangeError) {
    const uint8_t Byte = 0;
    for (const int32_t Bits : {8, 16}) {
        TAudioBuffer Buffer;
        // -2 stays negative when halved for 16-bit samples, where -1 / 2 would truncate to 0. The
        // pointer refers to a single byte, so the size must be refused before reading.
        EXPECT_THAT([&] { Buffer.LoadFromPCM(&Byte, -2, 22050, Bits, 1); },
                    test::ThrowsExactly<ERangeError>("Range check error"));
    }
}

TEST(AudioBuffer, NormalizeScalesToPeakOne) {
    auto Buffer = Buffer16({8192, -16384, 4096});
    // The peak is a magnitude: -16384 / 32768 = -0.5 counts as 0.5. The gain is then 1 / 0.5 = 2,
    // which turns 0.25 into 0.5 and keeps the signs.
    EXPECT_EQ(Buffer->GetPeakAmplitude(), 0.5);
    Buffer->Normalize();
    EXPECT_EQ(SamplesOf(*Buffer), (std::vector<double>{0.5, -1.0, 0.25}));
    EXPECT_EQ(Buffer->GetPeakAmplitude(), 1.0);
}

TEST(AudioBuffer, NormalizeStoresTheGainAsDoubleAndMultipliesInExtended) {
    // Keeping the gain in extended, or multiplying in double, would give 0.87834902244750179268.
    auto Buffer = Buffer16({4143, 3639});
    Buffer->Normalize();
    EXPECT_EQ(Buffer->Samples(0), 1.0);
    // This is 3639 / 4143, about 0.878349. The hexadecimal literal names one exact double, so a
    // difference in the last bit fails the test.
    EXPECT_EQ(Buffer->Samples(1), 0x1.c1b6f68bc56c2p-1);
}

TEST(AudioBuffer, NormalizeLeavesSilenceAlone) {
    auto Silent = Buffer16({0, 0, 0});
    // A peak of 0 has no usable gain: 1 / 0 is infinite, and infinity times 0 would turn the
    // silence into NaN.
    Silent->Normalize();
    EXPECT_EQ(SamplesOf(*Silent), (std::vector<double>{0, 0, 0}));
    TAudioBuffer Empty;
    Empty.Normalize();
    EXPECT_EQ(Empty.SampleCount(), 0);
}

TEST(AudioBuffer, RmsClampsItsRange) {
    auto Buffer = Ramp(100);
    EXPECT_GT(Buffer->GetRMS(0, 99), 0.0);
    // Both ends are inclusive and clamped to the samples there are, so for 100 samples this is the
    // range 0 to 99.
    EXPECT_EQ(Buffer->GetRMS(-5, 1000000), Buffer->GetRMS(0, 99));
    // A range that ends before it starts gives 0, as does an empty buffer, instead of dividing by
    // a count of zero or less.
    EXPECT_EQ(Buffer->GetRMS(10, 5), 0.0);
    EXPECT_EQ(TAudioBuffer().GetRMS(0, 10), 0.0);

    auto Known = Buffer16({16384, -16384, 0, 0});  // squares 0.25, 0.25, 0, 0
    // The mean of the squares is (0.25 + 0.25 + 0 + 0) / 4 = 0.125.
    EXPECT_DOUBLE_EQ(Known->GetRMS(0, 3), std::sqrt(0.125));
    EXPECT_DOUBLE_EQ(Known->GetRMS(1, 1), 0.5);
}

TEST(AudioBuffer, ExtractSegmentCopiesAClampedRange) {
    auto Source = Ramp(100);
    // The end is inclusive and clamped to 99, so 90 to 200 yields the ten samples 90 to 99.
    const auto Segment = Source->ExtractSegment(90, 200);
    ASSERT_NE(Segment, nullptr);
    ASSERT_EQ(Segment->SampleCount(), 10);
    for (int32_t I = 0; I < 10; ++I) EXPECT_EQ(Segment->Samples(I), Source->Samples(90 + I));
    EXPECT_EQ(Segment->SampleRate(), 8000);
    EXPECT_EQ(Segment->BitsPerSample(), 8);
    EXPECT_EQ(Segment->Channels(), 1);
    EXPECT_EQ(Segment->Format(), pf8BitMono);
    EXPECT_DOUBLE_EQ(Segment->Duration(), 10.0 / 8000);

    // An empty range gives a null pointer rather than an empty buffer, so callers must check the
    // result. A negative start is only clamped: -3 to 1 leaves samples 0 and 1.
    EXPECT_EQ(Source->ExtractSegment(50, 40), nullptr);
    EXPECT_EQ(Source->ExtractSegment(-3, 1)->SampleCount(), 2);
    EXPECT_EQ(TAudioBuffer().ExtractSegment(0, 5), nullptr);

    Source->SetSampleRate(0);
    // The segment's duration is worked out anew from the source's current rate: 2 samples / 0 is
    // infinity.
    EXPECT_EQ(Source->ExtractSegment(0, 1)->Duration(), std::numeric_limits<double>::infinity());
}

TEST(AudioBuffer, SampleAccessIgnoresBadIndicesAndClamps) {
    auto Buffer = Buffer16({0, 0, 0});
    EXPECT_EQ(Buffer->Samples(-1), 0.0);
    EXPECT_EQ(Buffer->Samples(3), 0.0);
    // Writes are clamped to -1 to 1, so 1.5 is stored as 1.0 and -7 as -1.0. Writes outside the
    // buffer are dropped and do not make it grow.
    Buffer->SetSamples(0, 1.5);
    Buffer->SetSamples(1, -7);
    Buffer->SetSamples(2, 0.25);
    Buffer->SetSamples(3, 0.5);
    Buffer->SetSamples(-1, 0.5);
    EXPECT_EQ(SamplesOf(*Buffer), (std::vector<double>{1.0, -1.0, 0.25}));
    EXPECT_EQ(Buffer->SampleCount(), 3);
}

// Other layouts: the raw bytes, the samples expected after the mix to mono.
struct TFramesCase {
    const char* Name;
    int32_t Bits;
    int32_t Channels;
    // Needed beside Bits, because 32 bits can mean an integer or a float sample.
    bool IsFloat;
    std::vector<uint8_t> Bytes;
    std::vector<double> Samples;
    TPCMFormat Format;
};

void PrintTo(const TFramesCase& C, std::ostream* Out) { *Out << C.Name; }

class FramesLoad : public ::testing::TestWithParam<TFramesCase> {};

TEST_P(FramesLoad, MixesToMonoInRange) {
    const TFramesCase& C = GetParam();
    TAudioBuffer Buffer;
    Buffer.LoadFromFrames(C.Bytes.data(), static_cast<int32_t>(C.Bytes.size()), 8000, C.Bits, C.Channels, C.IsFloat);
    // Stops on a wrong count, since the loop indexes the expected samples by the buffer's count.
    ASSERT_EQ(Buffer.SampleCount(), static_cast<int32_t>(C.Samples.size()));
    for (int32_t I = 0; I < Buffer.SampleCount(); ++I) EXPECT_EQ(Buffer.Samples(I), C.Samples[I]) << I;
    EXPECT_EQ(Buffer.BitsPerSample(), C.Bits);
    // The channel count of the source is kept although the samples are mono after the mix, unlike
    // LoadFromPCM, which reports 1.
    EXPECT_EQ(Buffer.Channels(), C.Channels);
    EXPECT_EQ(Buffer.Format(), C.Format);
    // Counted in frames: one mixed sample stands for a sample of each channel.
    EXPECT_EQ(Buffer.Duration(), C.Samples.size() / 8000.0);
}

// Each frame becomes the mean of its channels. The 8-bit frame 0, 255 is (-1 + 0.9921875) / 2 =
// -0.00390625, and the fifth byte, half a frame, is dropped. In 24 bits, FF FF 7F is 8388607 and
// 00 01 00 is 256, low byte first. The three doubles 0.5, -0.5 and 1 average to 1 / 3.
INSTANTIATE_TEST_SUITE_P(
    AudioBuffer, FramesLoad,
    ::testing::Values(
        TFramesCase{"Stereo8Bit", 8, 2, false, {0, 255, 128, 128, 192}, {-0.00390625, 0.0}, pfPcm},
        TFramesCase{"Stereo16BitMean", 16, 2, false, Pcm16({-32768, 32767, 16384, 0, 1}), {-0.5 / 32768, 0.25}, pfPcm},
        TFramesCase{"Mono24BitExtremes",
                    24,
                    1,
                    false,
                    {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x01, 0x00},
                    {-1.0, 8388607.0 / 8388608, 256.0 / 8388608},
                    pfPcm},
        TFramesCase{"Mono32BitExtremes",
                    32,
                    1,
                    false,
                    {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F},
                    {-1.0, 2147483647.0 / 2147483648},
                    pfPcm},
        // 0.5, 1.5 (clipped), -2 (clipped), NaN (silence); then a trailing part of a frame.
        TFramesCase{"Float32ClippedNaNSilent",
                    32,
                    1,
                    true,
                    {0, 0, 0, 0x3F, 0, 0, 0xC0, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0xC0, 0x7F, 0, 0},
                    {0.5, 1.0, -1.0, 0.0},
                    pfFloat},
        TFramesCase{"Float64ThreeChannels",
                    64,
                    3,
                    true,
                    {0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0, 0, 0, 0, 0, 0, 0xE0, 0xBF, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
                    {1.0 / 3},
                    pfFloat}),
    [](const auto& Info) { return Info.param.Name; });

TEST(AudioBuffer, FramesOfUnknownLayoutsAreRefused) {
    const std::vector<uint8_t> Bytes(12, 0);
    // A width that is not offered, a float of only 16 bits, and a layout without channels, whose
    // mean would divide by zero.
    for (const auto& [Bits, Channels, IsFloat] :
         {std::tuple{12, 1, false}, std::tuple{16, 1, true}, std::tuple{16, 0, false}}) {
        TAudioBuffer Buffer;
        try {
            Buffer.LoadFromFrames(Bytes.data(), 12, 8000, Bits, Channels, IsFloat);
            // Reached only if the load did not throw.
            ADD_FAILURE() << Bits << " bits, " << Channels << " channels";
        } catch (const Exception& E) {
            // The message names just the bits, even when the float flag or the channel count is
            // the reason.
            EXPECT_EQ(E.Message(), "Unsupported PCM format: " + std::to_string(Bits) + " bits");
        }
        EXPECT_EQ(Buffer.Format(), pfUnknown);
    }
}

// 8- and 16-bit samples are kept in their own width and normalised as they
// are read; every measurement equals that of the same samples kept as doubles.
TEST(AudioBuffer, SamplesKeptInTheirOwnWidthMeasureAsDoubles) {
    for (const int32_t Bits : {8, 16}) {
        SCOPED_TRACE(Bits);
        std::vector<uint8_t> Bytes;
        // Bytes from 20 to 219, so the 8-bit peak is (128 - 20) / 128 = 0.84375 and normalising
        // has something to change. As 16-bit data the 3001 bytes make 1500 samples, with the last
        // byte dropped.
        for (int I = 0; I < 3001; ++I) Bytes.push_back(static_cast<uint8_t>((I * 37 + I / 100) % 200 + 20));
        TAudioBuffer Kept, Real;
        Kept.LoadFromPCM(Bytes.data(), static_cast<int32_t>(Bytes.size()), 8000, Bits, 1);
        Real.LoadFromPCM(Bytes.data(), static_cast<int32_t>(Bytes.size()), 8000, Bits, 1);
        (void)Real.GetDataPointer();  // turns them into doubles
        // The second pass normalises samples that already have been, so a gain kept beside the
        // narrow samples must combine with the next as it does for doubles.
        for (int Pass = 0; Pass < 2; ++Pass) {
            Kept.Normalize();
            Real.Normalize();
            ASSERT_EQ(Kept.SampleCount(), Real.SampleCount());
            for (int32_t I = 0; I < Kept.SampleCount(); ++I) ASSERT_EQ(Kept.Samples(I), Real.Samples(I)) << I;
            EXPECT_EQ(Kept.GetPeakAmplitude(), Real.GetPeakAmplitude());
            // With 16 bits there are only 1500 samples, so this range is clamped as well.
            EXPECT_EQ(Kept.GetRMS(10, 2000), Real.GetRMS(10, 2000));
            // The segment starts at 5, so its index 4 is sample 9 of the source.
            EXPECT_EQ(Kept.ExtractSegment(5, 9)->Samples(4), Real.Samples(9));
        }
        // A write to one normalised sample must clamp it and leave its neighbours as they were,
        // whether read one by one or through the pointer.
        Kept.SetSamples(3, 2.0);
        EXPECT_EQ(Kept.Samples(3), 1.0);
        EXPECT_EQ(Kept.Samples(4), Real.Samples(4));
        EXPECT_EQ(Kept.GetDataPointer()[5], Real.GetDataPointer()[5]);
    }
}

TEST(AudioBuffer, LoadingFromAStreamEqualsLoadingTheBytes) {
    std::vector<uint8_t> Bytes(200001);  // more than one block, and an odd byte at the end
    for (size_t I = 0; I < Bytes.size(); ++I) Bytes[I] = static_cast<uint8_t>(I * 7919 >> 3);
    for (const int32_t Bits : {8, 16}) {
        TAudioBuffer FromBytes, FromStream;
        FromBytes.LoadFromPCM(Bytes.data(), static_cast<int32_t>(Bytes.size()), 22050, Bits, 1);
        TMemoryStream Stream(Bytes);
        ASSERT_TRUE(FromStream.LoadFromPCMStream(Stream, static_cast<int32_t>(Bytes.size()), 22050, Bits, 1));
        // The stream ends after all 200001 bytes: with 16 bits the odd last byte is read past
        // although it makes no sample.
        EXPECT_EQ(Stream.Position(), static_cast<int64_t>(Bytes.size()));
        ASSERT_EQ(FromStream.SampleCount(), FromBytes.SampleCount());
        for (int32_t I = 0; I < FromStream.SampleCount(); ++I) ASSERT_EQ(FromStream.Samples(I), FromBytes.Samples(I));
        EXPECT_EQ(FromStream.Duration(), FromBytes.Duration());
        EXPECT_EQ(FromStream.Format(), FromBytes.Format());

        TMemoryStream Short(std::vector<uint8_t>(Bytes.begin(), Bytes.begin() + 70000));
        // With 70000 of the 200001 bytes there, the load reports failure by its return value, not
        // by an exception.
        EXPECT_FALSE(FromStream.LoadFromPCMStream(Short, static_cast<int32_t>(Bytes.size()), 22050, Bits, 1));
    }
}

// The peak is found block by block while a 16-bit stream is read: wherever the
// largest magnitude lies, and whatever its sign, it equals the peak of the
// same samples as doubles, and so does every normalised sample.
TEST(AudioBuffer, PeakFoundWhileStreamingIsTheLargestMagnitudeAnywhere) {
    // Near the start, in the middle, next to last, last, and one that is no peak. -32768 is the
    // special one: its magnitude 32768 does not fit 16 bits, so it must be widened before the sign
    // is dropped. With -1 at 65 the peak remains 1000, from the background.
    const std::pair<size_t, int16_t> Cases[] = {
        {3, 30000}, {40000, -31000}, {99998, -32768}, {99999, 32767}, {65, -1},
    };
    for (const auto& [At, Value] : Cases) {
        SCOPED_TRACE(At);
        std::vector<int16_t> Samples(100000);
        // The background stays within -1000 to 1000, so each large value above is the only peak.
        for (size_t I = 0; I < Samples.size(); ++I) Samples[I] = static_cast<int16_t>((I * 37) % 2001) - 1000;
        Samples[At] = Value;
        const std::vector<uint8_t> Bytes = test::Pcm16(Samples);
        TMemoryStream Stream(Bytes);
        TAudioBuffer FromStream, Real;
        ASSERT_TRUE(FromStream.LoadFromPCMStream(Stream, static_cast<int32_t>(Bytes.size()), 22050, 16, 1));
        Real.LoadFromPCM(Bytes.data(), static_cast<int32_t>(Bytes.size()), 22050, 16, 1);
        (void)Real.GetDataPointer();  // turns them into doubles
        EXPECT_EQ(FromStream.GetPeakAmplitude(), Real.GetPeakAmplitude());
        FromStream.Normalize();
        Real.Normalize();
        EXPECT_EQ(FromStream.Samples(static_cast<int32_t>(At)), Real.Samples(static_cast<int32_t>(At)));
        // An ordinary sample far from the peak: 1234 x 37 modulo 2001 is 1636, so it is 636. With
        // the peak 30000 it must become 636 / 30000, which shows that the gain reaches all blocks.
        EXPECT_EQ(FromStream.Samples(1234), Real.Samples(1234));
    }
}

TEST(AudioBuffer, SettingTheRateChangesNothingElse) {
    auto Buffer = Buffer16({100, 200});
    Buffer->SetSampleRate(8000);
    EXPECT_EQ(Buffer->SampleRate(), 8000);
    // The duration was fixed at loading and still counts 2 samples at 22050 Hz; a caller that
    // needs it at the new rate has to compute it.
    EXPECT_DOUBLE_EQ(Buffer->Duration(), 2.0 / 22050);
    EXPECT_EQ(Buffer->SampleCount(), 2);
}

}  // namespace
