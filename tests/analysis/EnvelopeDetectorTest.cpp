/*
 * Checks TEnvelopeDetector, which follows the magnitude of a signal: a sample above the envelope
 * pulls it up at the attack rate, and a sample at or below it lets the envelope decay at the
 * release rate. ProcessSample carries the envelope from call to call, while ProcessBuffer starts
 * from zero and leaves its last value for ProcessSample to go on from. Comparisons between two
 * passes are exact, since each route must give the same doubles; tolerances are kept for values
 * worked out here with std::exp.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "AnalysisFixtures.h"
#include "analysis/uSignalAnalysis.h"

using namespace quorvane;
using quorvane::testing::BufferOf;

namespace {

TEST(EnvelopeDetector, Defaults) {
    const TEnvelopeDetector Detector(22050);
    EXPECT_EQ(Detector.AttackTime(), 0.01);
    EXPECT_EQ(Detector.ReleaseTime(), 0.1);
    EXPECT_EQ(Detector.Threshold(), 0.05);
}

TEST(EnvelopeDetector, SilenceAndEmptyBuffers) {
    TEnvelopeDetector Detector(22050);
    EXPECT_EQ(Detector.ProcessBuffer(*BufferOf({}, 22050, 50)), TDoubleArray(50, 0.0));
    (void)Detector.ProcessBuffer(*BufferOf({1.0}, 22050));
    // The pass over 1.0 left an envelope of about 0.00452. Release would only shrink that, so the
    // exact zero below needs a buffer without samples to reset the state as well.
    EXPECT_TRUE(Detector.ProcessBuffer(*BufferOf({}, 22050)).empty());
    EXPECT_EQ(Detector.ProcessSample(0.0), 0.0);  // the empty pass reset the envelope
}

TEST(EnvelopeDetector, AttacksFastAndReleasesSlowly) {
    const TDoubleArray Envelope = TEnvelopeDetector(22050).ProcessBuffer(*BufferOf({0, 0, 1.0, 0}, 22050));
    ASSERT_EQ(Envelope.size(), 4u);
    EXPECT_EQ(Envelope[1], 0.0);
    // An attack of 0.01 s at 22050 Hz is 220.5 samples, so one step from 0 towards 1.0 covers 1 -
    // exp(-1 / 220.5) of the way.
    EXPECT_NEAR(Envelope[2], 1 - std::exp(-1 / 220.5), 1e-15);
    EXPECT_NEAR(Envelope[2], 0.00452, 5e-6);
    // The release of 0.1 s is 2205 samples. The ratio of neighbours is tested, so the height
    // reached before does not matter.
    EXPECT_NEAR(Envelope[3] / Envelope[2], std::exp(-1 / 2205.0), 1e-15);
}

// Read at chosen samples only, the envelope is the whole one's, and a buffer
// kept in 16 bits with a normalisation gain follows the same values.
// Every way a buffer keeps its samples (16 bits with or without a gain, 8
// bits, doubles) reads at chosen samples the values of the whole envelope, and
// the whole envelope is the one of the same samples kept as doubles.
TEST(EnvelopeDetector, ReadAtSomeSamplesMatchesTheWholeEnvelopeForEveryStorage) {
    std::vector<uint8_t> Speech;  // 16-bit bursts and quiet stretches
    for (int I = 0; I < 20000; ++I) {
        const auto V = static_cast<int16_t>(std::lround(9000 * std::sin(I * 0.05) * (I % 3000 < 1500 ? 1 : 0.1)));
        Speech.push_back(static_cast<uint8_t>(V));
        // Low byte first, then high: -2 is 0xFFFE and goes in as FE, FF. The cast to uint16_t
        // keeps the shift free of the sign.
        Speech.push_back(static_cast<uint8_t>(static_cast<uint16_t>(V) >> 8));
    }
    std::vector<uint8_t> Pattern;  // every byte value, in 8 or 16 bits
    for (int I = 0; I < 9000; ++I) Pattern.push_back(static_cast<uint8_t>((I * 37 + I / 700) % 251));
    struct TCase {
        const char* Name;
        const std::vector<uint8_t>* Bytes;
        int32_t Bits;
        bool Normalise;
        bool AsDoubles;
    };
    const TCase Cases[] = {
        {"speech, 16 bits with a gain", &Speech, 16, true, false}, {"16 bits", &Pattern, 16, false, false},
        {"16 bits with a gain", &Pattern, 16, true, false},        {"8 bits", &Pattern, 8, false, false},
        {"8 bits with a gain", &Pattern, 8, true, false},          {"doubles with a gain", &Pattern, 16, true, true},
    };
    // The 9000 bytes of Pattern make 4500 samples at 16 bits, so 4499 is the last one there. The
    // list ascends, and 0 and 4400 stand in it twice, because a repeated index must give its value
    // again.
    const std::vector<int32_t> Indices = {0, 0, 1, 7, 4095, 4096, 4097, 4400, 4400, 4499};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto Load = [&](bool AsDoubles) {
            auto Loaded = std::make_unique<TAudioBuffer>();
            Loaded->LoadFromPCM(C.Bytes->data(), static_cast<int32_t>(C.Bytes->size()), 22050, C.Bits, 1);
            // Called for its effect on how the samples are kept, not for the pointer. It comes
            // before Normalize, so the gain meets a buffer already in doubles.
            if (AsDoubles) (void)Loaded->GetDataPointer();
            if (C.Normalise) Loaded->Normalize();
            return Loaded;
        };
        const std::unique_ptr<TAudioBuffer> Stored = Load(C.AsDoubles);
        const TAudioBuffer& Buffer = *Stored;
        const TDoubleArray Whole = TEnvelopeDetector(22050).ProcessBuffer(Buffer);
        EXPECT_EQ(Whole, TEnvelopeDetector(22050).ProcessBuffer(*Load(true)));
        TEnvelopeDetector Detector(22050);
        const TDoubleArray Some = Detector.ProcessBufferAt(Buffer, Indices);
        ASSERT_EQ(Some.size(), Indices.size());
        for (size_t K = 0; K < Indices.size(); ++K) EXPECT_EQ(Some[K], Whole[static_cast<size_t>(Indices[K])]) << K;
        // Guards against a match of nothing but zeros.
        EXPECT_GT(Some.back(), 0.0);
        EXPECT_TRUE(Detector.ProcessBufferAt(Buffer, {}).empty());
    }
}

TEST(EnvelopeDetector, FollowsMagnitude) {
    EXPECT_EQ(TEnvelopeDetector(22050).ProcessBuffer(*BufferOf({0.3, -0.5, 0.2}, 22050)),
              TEnvelopeDetector(22050).ProcessBuffer(*BufferOf({-0.3, 0.5, -0.2}, 22050)));
}

TEST(EnvelopeDetector, InputEqualToTheEnvelopeReleases) {
    TEnvelopeDetector Detector(22050);
    Detector.SetAttackTime(0);
    EXPECT_EQ(Detector.ProcessSample(0.5), 0.5);
    // The same input again is not above the envelope, so this step is a release: 0.5 falls to
    // about 0.49977 although the input still stands at 0.5.
    const double Next = Detector.ProcessSample(0.5);
    EXPECT_LT(Next, 0.5);
    EXPECT_NEAR(Next, 0.5 * std::exp(-1 / 2205.0), 1e-15);
}

TEST(EnvelopeDetector, ZeroAttackFollowsEveryRise) {
    TEnvelopeDetector Detector(22050);
    Detector.SetAttackTime(0);
    const TDoubleArray Envelope = Detector.ProcessBuffer(*BufferOf({0.1, 0.3, -0.6, 0.2, 0.9}, 22050));
    EXPECT_EQ(Envelope[0], 0.1);
    EXPECT_EQ(Envelope[1], 0.3);
    EXPECT_EQ(Envelope[2], 0.6);
    EXPECT_LT(Envelope[3], 0.6);  // release: the smaller input plays no part
    EXPECT_GT(Envelope[3], 0.59);
    EXPECT_EQ(Envelope[4], 0.9);
}

TEST(EnvelopeDetector, EachBufferStartsFromZero) {
    TEnvelopeDetector Detector(22050);
    const auto Buffer = BufferOf({0.4, 0.8, 0.1, 0.0, 0.7}, 22050);
    const TDoubleArray First = Detector.ProcessBuffer(*Buffer);
    EXPECT_EQ(Detector.ProcessBuffer(*Buffer), First);

    // The detector keeps the envelope after the last sample.
    EXPECT_NEAR(Detector.ProcessSample(0), First.back() * std::exp(-1 / 2205.0), 1e-15);
}

TEST(EnvelopeDetector, ResetBetweenSamples) {
    TEnvelopeDetector Detector(22050);
    const double First = Detector.ProcessSample(0.4);
    EXPECT_GT(Detector.ProcessSample(0.4), First);  // continues from the previous value
    Detector.Reset();
    EXPECT_EQ(Detector.ProcessSample(0.4), First);
}

// A whole-buffer pass computes its coefficients once; the result must be the
// one the sample-by-sample rule gives.
TEST(EnvelopeDetector, BufferPassMatchesSampleBySample) {
    std::vector<double> Samples;
    for (int32_t I = 0; I < 3000; ++I) Samples.push_back(std::sin(I * 0.05) * (I % 700 < 350 ? 0.9 : 0.05));
    const auto Buffer = BufferOf(Samples, 16000);
    for (const double Attack : {0.01, 0.0, 0.003}) {
        TEnvelopeDetector Whole(16000);
        TEnvelopeDetector Single(16000);
        Whole.SetAttackTime(Attack);
        Single.SetAttackTime(Attack);
        const TDoubleArray Envelope = Whole.ProcessBuffer(*Buffer);
        for (int32_t I = 0; I < Buffer->SampleCount(); ++I)
            ASSERT_EQ(Envelope[I], Single.ProcessSample(Buffer->Samples(I))) << "sample " << I;
    }
}

TEST(EnvelopeDetector, PropertyChangesTakeEffectAtTheNextSample) {
    TEnvelopeDetector Detector(22050);
    EXPECT_LT(Detector.ProcessSample(1.0), 0.01);
    Detector.SetAttackTime(0);
    EXPECT_EQ(Detector.ProcessSample(0.9), 0.9);
    Detector.SetReleaseTime(0);
    // 0.3 lies below the envelope of 0.9, so it releases; with a release time of 0 it drops to
    // zero, not to the input.
    EXPECT_EQ(Detector.ProcessSample(0.3), 0.0);
}

TEST(EnvelopeDetector, WithoutAPositiveRateTheInputIsFollowedAtOnce) {
    for (const int32_t Rate : {0, -22050}) {
        TEnvelopeDetector Detector(Rate);
        // Both coefficients act as if the times were 0: 0.5 is taken at once, 0.2 is lower and
        // releases to 0, 0.7 is taken, and the second 0.7 only equals the envelope, so it releases
        // to 0 again.
        EXPECT_EQ(Detector.ProcessBuffer(*BufferOf({0.5, 0.2, -0.7, 0.7}, 22050)), (TDoubleArray{0.5, 0.0, 0.7, 0.0}))
            << Rate;
    }
}

}  // namespace
