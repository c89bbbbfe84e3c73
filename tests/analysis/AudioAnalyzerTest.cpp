/*
 * Checks how TAudioAnalyzer turns a recording into mouth frames: energy becomes a state and an
 * intensity, a hold delays changes of state, and a majority vote smooths the states. The probe
 * runs the single steps on chosen numbers, while the other tests go through GenerateLipFrames, the
 * amplitude windows and the loud and silent runs. Many expectations compare doubles exactly,
 * because the rounding of times, counts and limits is part of the tested behaviour. Setters must
 * be called before generation, since they change the hold, the smoothing radius and the levels.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "AnalysisFixtures.h"
#include "analysis/uSignalAnalysis.h"
#include "base/Exceptions.h"
#include "support/Throws.h"

namespace quorvane {

// Reaches the analyzer's private steps.
class TAudioAnalyzerProbe {
public:
    static TMouthState State(const TAudioAnalyzer& A, double Energy) { return A.EnergyToMouthState(Energy); }
    static double Intensity(const TAudioAnalyzer& A, double Energy) { return A.EnergyToIntensity(Energy); }
    static std::vector<int> Smooth(const TAudioAnalyzer& A, const std::vector<int>& Ordinals) {
        TLipFrameArray Frames;
        for (size_t I = 0; I < Ordinals.size(); ++I)
            Frames.push_back({static_cast<double>(I), static_cast<TMouthState>(Ordinals[I]), 0.5, 1.0});
        A.SmoothMouthStates(Frames);
        // Smoothing works on the frames in place and may change their states alone; a time or
        // intensity carried along with a state would show here.
        for (size_t I = 0; I < Frames.size(); ++I) {
            EXPECT_EQ(Frames[I].Time, static_cast<double>(I));
            EXPECT_EQ(Frames[I].Intensity, 0.5);
        }
        return testing::OrdinalsOf(Frames);
    }
};

}  // namespace quorvane

using namespace quorvane;
using quorvane::testing::BufferOf;
using quorvane::testing::ConstantBuffer;
using quorvane::testing::OrdinalsOf;

namespace {

TEST(AudioAnalyzer, Defaults) {
    const TAudioAnalyzer Analyzer(22050);
    EXPECT_EQ(Analyzer.Threshold(), 0.08);
    EXPECT_EQ(Analyzer.MinSilenceDuration(), 0.1);
    EXPECT_EQ(Analyzer.MinPhonemeDuration(), 0.05);
}

struct TRateCase {
    int32_t Rate;
    int32_t WindowSize;
    int32_t HopSize;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is shown by its rate and
// not as the bytes of the struct.
void PrintTo(const TRateCase& C, std::ostream* Out) { *Out << C.Rate; }

class AnalyzerRates : public ::testing::TestWithParam<TRateCase> {};

// The extended constants and the stored 0.05 decide these roundings: in
// doubles alone HopSize would be 221 at 22050 Hz and the radius 2 at most rates.
TEST_P(AnalyzerRates, WindowHopAndSmoothingRadius) {
    const TRateCase& C = GetParam();
    const TAudioAnalyzer Analyzer(C.Rate);
    EXPECT_EQ(Analyzer.WindowSize(), C.WindowSize);
    EXPECT_EQ(Analyzer.HopSize(), C.HopSize);
    // Radius 2 would give frame 2 the 3s, radius 4 would give frame 1 the 0s.
    EXPECT_EQ(TAudioAnalyzerProbe::Smooth(Analyzer, {0, 3, 3, 3, 0, 0, 0, 0}),
              (std::vector<int>{3, 3, 0, 0, 0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(AudioAnalyzer, AnalyzerRates,
                         ::testing::Values(TRateCase{8000, 160, 80}, TRateCase{11025, 220, 110},
                                           TRateCase{16000, 320, 160}, TRateCase{22050, 441, 220},
                                           TRateCase{32000, 640, 320}, TRateCase{44100, 882, 441},
                                           TRateCase{48000, 960, 480}));

TEST(AudioAnalyzer, WindowAndHopVanishAtLowRates) {
    // A hundredth of 50 is 0.5, which goes to the even 0, while 51 gives 0.51 and so 1. The window
    // does the same at a fiftieth of the rate: 25 gives 0.5 and 26 gives 0.52. A hop of 0 makes
    // GenerateLipFrames fail, as GenerationFailures shows.
    EXPECT_EQ(TAudioAnalyzer(50).HopSize(), 0);
    EXPECT_EQ(TAudioAnalyzer(51).HopSize(), 1);
    EXPECT_EQ(TAudioAnalyzer(25).WindowSize(), 0);
    EXPECT_EQ(TAudioAnalyzer(26).WindowSize(), 1);
    EXPECT_EQ(TAudioAnalyzer(0).WindowSize(), 0);
}

TEST(AudioAnalyzer, EnergyToStateAndIntensity) {
    const struct {
        double Energy;
        TMouthState State;
        double Intensity;
    } Cases[] = {
        {0.0, msClosed, 0.0},
        {0.0399, msClosed, 0.0},
        {0.04, msSmallOpen, 0.0},  // exactly 0.5 x the threshold: the louder state
        {0.1, msSmallOpen, 0.3},
        {0.12, msSmallOpen, 0.4},  // the double 0.12 lies below 1.5 x 0.08 formed in extended
        {std::nextafter(0.12, 1.0), msMediumOpen, 0.4},
        {0.15, msMediumOpen, 0.55},
        {0.2, msWideOpen, 0.8},
        {0.24, msWideOpen, 1.0},
        {0.25, msWideOpen, 1.0},
        {7.0, msWideOpen, 1.0},
    };
    // At the default threshold of 0.08 the intensity climbs in a straight line from 0 at 0.04 to 1
    // at 0.24, half and three times the threshold: 0.15 gives (0.15 - 0.04) / 0.2 = 0.55.
    const TAudioAnalyzer Analyzer(22050);
    for (const auto& C : Cases) {
        EXPECT_EQ(TAudioAnalyzerProbe::State(Analyzer, C.Energy), C.State) << C.Energy;
        // This comparison allows four units in the last place, so the 0.24 row passes with a value
        // just under 1; the strict checks after the loop tell the two apart.
        EXPECT_DOUBLE_EQ(TAudioAnalyzerProbe::Intensity(Analyzer, C.Energy), C.Intensity) << C.Energy;
    }
    // 0.24 lies on the ramp, a hair below its top; above 3 x the threshold the intensity is exactly 1.
    EXPECT_LT(TAudioAnalyzerProbe::Intensity(Analyzer, 0.24), 1.0);
    EXPECT_EQ(TAudioAnalyzerProbe::Intensity(Analyzer, 0.25), 1.0);
}

// The vote counts the states as they were before smoothing, in a window cut off at both ends. In
// RadiusOne, frame 2 sees {2, 0, 1}, a tie that goes to 0, and frame 4 sees {1, 3, 1} and becomes
// 1; had it read frame 3's new 0, it would see {0, 3, 1} and become 0.
TEST(AudioAnalyzer, MajorityFilterTiesGoToTheLowerState) {
    const struct {
        const char* Name;
        double MinPhonemeDuration;
        int32_t HopSize;
        std::vector<int> Before;
        std::vector<int> After;
    } Cases[] = {
        {"RadiusOne", 0.02, 220, {0, 2, 0, 1, 3, 1, 1}, {0, 0, 0, 0, 1, 1, 1}},
        {"RadiusThree", 0.05, 220, {0, 3, 3, 3, 0, 0, 0, 0}, {3, 3, 0, 0, 0, 0, 0, 0}},
        {"RadiusBelowOneBecomesOne", 0.05, 100000, {0, 2, 0, 1, 3, 1, 1}, {0, 0, 0, 0, 1, 1, 1}},
        {"SingleFrame", 0.05, 220, {2}, {2}},
        {"Empty", 0.05, 220, {}, {}},
    };
    for (const auto& C : Cases) {
        TAudioAnalyzer Analyzer(22050);
        Analyzer.SetMinPhonemeDuration(C.MinPhonemeDuration);
        // The radius depends on how many hops the minimum phoneme duration spans: at 22050 Hz,
        // 0.02 s is about two hops of 220 and gives 1, 0.05 s is about five and gives 3. A hop of
        // 100000 is longer than the duration itself, and the radius stays at 1.
        Analyzer.SetHopSize(C.HopSize);
        EXPECT_EQ(TAudioAnalyzerProbe::Smooth(Analyzer, C.Before), C.After) << C.Name;
    }
}

TEST(AudioAnalyzer, FrameGrid) {
    const struct {
        const char* Name;
        int32_t Rate;
        int32_t Samples;
        int32_t Fps;
        int32_t Frames;
    } Cases[] = {
        {"OneSecondAt12", 22050, 22050, 12, 12},
        {"HalfRoundsDownToEven", 8000, 10000, 10, 12},  // 1.25 s: 12.5 frames
        {"HalfRoundsUpToEven", 8000, 10800, 10, 14},    // 1.35 s: 13.5 frames
        {"ShortestIsOneFrame", 22050, 882, 10, 1},      // 0.4 frames
        {"Empty", 22050, 0, 15, 1},
    };
    for (const auto& C : Cases) {
        const auto Buffer = BufferOf({}, C.Rate, C.Samples);
        const TLipFrameArray Frames = TAudioAnalyzer(C.Rate).GenerateLipFrames(*Buffer, C.Fps);
        ASSERT_EQ(static_cast<int32_t>(Frames.size()), C.Frames) << C.Name;
        const double Length = 1.0 / C.Fps;
        // Summed in the same way as the analyzer's times, so exact equality holds; multiplying the
        // index by Length can differ in the last bit.
        double Time = 0;
        for (const TLipFrame& F : Frames) {
            EXPECT_EQ(F.Time, Time) << C.Name;
            EXPECT_EQ(F.Duration, Length) << C.Name;
            EXPECT_EQ(F.MouthState, msClosed) << C.Name;
            EXPECT_EQ(F.Intensity, 0.0) << C.Name;
            Time += Length;
        }
    }
}

TEST(AudioAnalyzer, FrameTimesAreARunningSum) {
    const TLipFrameArray Frames = TAudioAnalyzer(22050).GenerateLipFrames(*BufferOf({}, 22050, 22050), 12);
    ASSERT_EQ(Frames.size(), 12u);
    EXPECT_EQ(Frames[3].Time, 0.25);
    // Six additions of the rounded 1 / 12 end one step below 0.5, so times computed as index / 12
    // would pass at frame 3 and fail here.
    EXPECT_EQ(Frames[6].Time, 0.49999999999999994);  // 6 / 12 would be exactly 0.5
    EXPECT_EQ(Frames[11].Time, 0.91666666666666674);
}

// A loud recording with a low threshold: every frame but the first is wide open
// before smoothing; a large hop makes the smoothing radius 1.
TLipFrameArray LoudFrames(int32_t Fps, double MinPhonemeDuration) {
    TAudioAnalyzer Analyzer(22050);
    Analyzer.SetThreshold(0.001);
    // With radius 1, frame 0 sees {0, 3}, a tie that stays closed, and frame 1 sees {0, 3, 3} and
    // stays open. The default radius of 3 would let frames 1 to 3 outvote frame 0 and hide what
    // the hold did.
    Analyzer.SetHopSize(100000);
    Analyzer.SetMinPhonemeDuration(MinPhonemeDuration);
    return Analyzer.GenerateLipFrames(*ConstantBuffer(1.0, 22050, 22050), Fps);
}

TEST(AudioAnalyzer, HoldKeepsTheFirstFramesClosed) {
    // 10 x the stored 0.05 lies above one half: a hold of 1 frame, not 0.
    for (const int32_t Fps : {10, 12, 15}) {
        const TLipFrameArray Frames = LoudFrames(Fps, 0.05);
        // One second of sound gives Fps frames. At 12 and 15 fps the hold is 0.6 and 0.75 of a
        // frame, which rounds to 1 in any case; the 10 fps case is the one that rests on the exact
        // constant.
        std::vector<int> Expected(static_cast<size_t>(Fps), msWideOpen);
        Expected[0] = msClosed;
        EXPECT_EQ(OrdinalsOf(Frames), Expected) << Fps;
        EXPECT_EQ(Frames[0].Intensity, 1.0);  // from the energy, whatever the hold decided
    }
    // A hold of 3 frames refuses the change until frame 3.
    EXPECT_EQ(OrdinalsOf(LoudFrames(10, 0.3)), (std::vector<int>{0, 0, 0, 3, 3, 3, 3, 3, 3, 3}));
}

TEST(AudioAnalyzer, SteadyToneIsMediumOpen) {
    const TLipFrameArray Frames = TAudioAnalyzer(22050).GenerateLipFrames(*ConstantBuffer(0.15, 33075, 22050), 10);
    ASSERT_EQ(Frames.size(), 15u);
    // Frame 0 is closed before smoothing; frames 0 to 3 hold one closed and three medium.
    EXPECT_EQ(OrdinalsOf(Frames), std::vector<int>(15, msMediumOpen));
    // At the first sample the energy has not yet reached 0.04, where the ramp begins. By frame 1,
    // 0.1 s later, it has settled near 0.15, which the ramp maps to 0.55.
    EXPECT_EQ(Frames[0].Intensity, 0.0);
    for (size_t I = 1; I < Frames.size(); ++I) EXPECT_NEAR(Frames[I].Intensity, 0.55, 1e-3) << I;
}

TEST(AudioAnalyzer, FramesPastTheLastSampleAreClosed) {
    auto Buffer = ConstantBuffer(0.9, 22050, 22050);
    Buffer->SetSampleRate(44100);  // indexes run twice as fast; the duration stays 1 s
    const TLipFrameArray Frames = TAudioAnalyzer(22050).GenerateLipFrames(*Buffer, 10);
    ASSERT_EQ(Frames.size(), 10u);
    for (size_t I = 1; I < 5; ++I) EXPECT_EQ(Frames[I].Intensity, 1.0) << I;
    for (size_t I = 5; I < 10; ++I) EXPECT_EQ(Frames[I].Intensity, 0.0) << I;
    // Frame 5 reads sample 44100 x 5 / 10 = 22050, one past the last. Smoothing with radius 3
    // keeps the edge in place: frame 4 sees four wide and three closed frames, frame 5 three wide
    // and four closed.
    EXPECT_EQ(OrdinalsOf(Frames), (std::vector<int>{3, 3, 3, 3, 3, 0, 0, 0, 0, 0}));
}

TEST(AudioAnalyzer, SampleIndexProductIsLimitedTo32Bits) {
    // A buffer of 3246.4 s seen at 44100 Hz: 15 fps gives 48696 frames, the
    // last at sample product 44100 x 48695 = 2147449500, just within range.
    auto Within = BufferOf({}, 10, 32464);
    // Loading at 10 Hz and raising the rate afterwards keeps the long duration with few samples,
    // since the duration is not worked out again.
    Within->SetSampleRate(44100);
    EXPECT_EQ(TAudioAnalyzer(44100).GenerateLipFrames(*Within, 15).size(), 48696u);

    // 3246.5 s at 15 fps is 48697.5, rounded to the even 48698. Frame 48696 already needs 44100 x
    // 48696 = 2147493600, above the 32-bit limit of 2147483647.
    auto Beyond = BufferOf({}, 10, 32465);  // 48698 frames
    Beyond->SetSampleRate(44100);
    EXPECT_THAT([&] { (void)TAudioAnalyzer(44100).GenerateLipFrames(*Beyond, 15); },
                test::ThrowsExactly<EIntOverflow>("Integer overflow"));
}

TEST(AudioAnalyzer, GenerationFailures) {
    const auto Second = BufferOf({}, 22050, 22050);
    auto Fast = BufferOf({}, 22050, 22050);
    // At this rate the product for frame 2 is 2^31, one more than a signed 32-bit integer holds.
    Fast->SetSampleRate(1 << 30);
    auto Endless = std::make_unique<TAudioBuffer>();
    const uint8_t Bytes[4] = {};
    Endless->LoadFrom8BitPCM(Bytes, 4, 0);  // infinite duration
    auto Undefined = std::make_unique<TAudioBuffer>();
    Undefined->LoadFrom8BitPCM(Bytes, 0, 0);  // 0 / 0 seconds
    // With a usable hop an empty buffer gives one closed frame, so the failures that use it come
    // from the hop of 0 and not from the missing sound.
    const TAudioBuffer Empty;

    const struct {
        const char* Name;
        std::function<void()> Action;
        std::string Message;
    } Cases[] = {
        {"NoFrameRate", [&] { (void)TAudioAnalyzer(22050).GenerateLipFrames(*Second, 0); }, "Range check error"},
        {"NoHopAt50Hz", [&] { (void)TAudioAnalyzer(50).GenerateLipFrames(Empty, 10); }, "Range check error"},
        {"NoHopAtZeroRate", [&] { (void)TAudioAnalyzer(0).GenerateLipFrames(Empty, 10); }, "Range check error"},
        {"HopSetToZero",
         [&] {
             TAudioAnalyzer Analyzer(22050);
             Analyzer.SetHopSize(0);
             (void)Analyzer.GenerateLipFrames(*Second, 10);
         },
         "Range check error"},
        {"ProductOverflow", [&] { (void)TAudioAnalyzer(22050).GenerateLipFrames(*Fast, 10); }, "Integer overflow"},
        {"InfiniteDuration", [&] { (void)TAudioAnalyzer(22050).GenerateLipFrames(*Endless, 10); }, "Range check error"},
        {"UndefinedDuration", [&] { (void)TAudioAnalyzer(22050).GenerateLipFrames(*Undefined, 10); },
         "Range check error"},
        {"NoWindow",
         [&] {
             TAudioAnalyzer Analyzer(22050);
             // The call passes a window of 0, which stands for the analyzer's own size; with that
             // also 0, nothing is left to divide by.
             Analyzer.SetWindowSize(0);
             (void)Analyzer.GetAmplitudeEnvelope(*Second, 0);
         },
         "Division by zero"},
    };
    for (const auto& C : Cases) EXPECT_THAT(C.Action, test::ThrowsExactly<Exception>(C.Message)) << C.Name;
}

TEST(AudioAnalyzer, EmptyBufferGivesOneClosedFrame) {
    const TLipFrameArray Frames = TAudioAnalyzer(22050).GenerateLipFrames(TAudioBuffer(), 12);
    ASSERT_EQ(Frames.size(), 1u);
    EXPECT_EQ(Frames[0].Time, 0.0);
    EXPECT_EQ(Frames[0].MouthState, msClosed);
    EXPECT_EQ(Frames[0].Intensity, 0.0);
    // Zero seconds would round to no frames, but the count is at least one, and that frame has the
    // full length.
    EXPECT_EQ(Frames[0].Duration, 1.0 / 12);
}

TEST(AudioAnalyzer, AmplitudeEnvelopeWindows) {
    std::vector<double> Samples;
    // The values repeat every 13 samples from -0.3 to 0.3. As 441 is no multiple of 13, the
    // windows begin at different points of the pattern and a shifted bound changes the RMS.
    for (int32_t I = 0; I < 1000; ++I) Samples.push_back((I % 13) / 20.0 - 0.3);
    const auto Buffer = BufferOf(Samples, 22050);
    const TAudioAnalyzer Analyzer(22050);

    const TDoubleArray Windows = Analyzer.GetAmplitudeEnvelope(*Buffer, 441);
    ASSERT_EQ(Windows.size(), 3u);
    EXPECT_EQ(Windows[0], Buffer->GetRMS(0, 440));
    EXPECT_EQ(Windows[1], Buffer->GetRMS(441, 881));
    // GetRMS takes its last index as included. The final window holds the 118 samples left over
    // and is neither dropped nor padded.
    EXPECT_EQ(Windows[2], Buffer->GetRMS(882, 999));
    EXPECT_EQ(Analyzer.GetAmplitudeEnvelope(*Buffer, 0), Windows);  // the analyzer's 441
    EXPECT_EQ(Analyzer.GetAmplitudeEnvelope(*Buffer, -3), Windows);
    EXPECT_EQ(Analyzer.GetAmplitudeEnvelope(*Buffer, 500).size(), 2u);
    EXPECT_TRUE(Analyzer.GetAmplitudeEnvelope(TAudioBuffer(), 10).empty());
}

// The runs are taken on the analyzer's own envelope (attack 0.01 s, release 0.1 s).
TDoubleArray EnvelopeOf(const TAudioBuffer& Buffer) { return TEnvelopeDetector(22050).ProcessBuffer(Buffer); }

float At(int32_t Index) { return static_cast<float>(Index / 22050.0); }

// Expected holds sample indexes with the end excluded, so {10, 11} is sample 10 alone. In the
// result X is the start and Y the end, in seconds as floats.
void ExpectRuns(const TPointFArray& Actual, const std::vector<std::pair<int32_t, int32_t>>& Expected) {
    // A failed ASSERT leaves this helper but not the calling test; it keeps the loop from indexing
    // past a shorter result.
    ASSERT_EQ(Actual.size(), Expected.size());
    for (size_t I = 0; I < Expected.size(); ++I) {
        EXPECT_FLOAT_EQ(Actual[I].X, At(Expected[I].first)) << I;
        EXPECT_FLOAT_EQ(Actual[I].Y, At(Expected[I].second)) << I;
    }
}

TEST(AudioAnalyzer, LoudSegmentsAndSilentRanges) {
    // 50 silent samples, 100 at full scale, 50 silent: the envelope is still
    // above the level at the end, so the segment lasts to the last sample.
    std::vector<double> Samples(50, 0.0);
    Samples.resize(150, 1.0);
    const auto Buffer = BufferOf(Samples, 22050, 200);
    // The envelope climbs throughout the loud part, so it first reaches this value at sample 60.
    // Taking the level from an identical detector makes the equality exact, which tests the
    // boundary itself.
    const double Level = EnvelopeOf(*Buffer)[60];

    TAudioAnalyzer Analyzer(22050);
    Analyzer.SetThreshold(Level);
    ExpectRuns(Analyzer.DetectPhonemeSegments(*Buffer), {{60, 200}});  // at the level counts as loud
    // Silence is strictly below the level, so the two runs meet at 60 without overlapping. The run
    // counts although 60 samples last under 3 ms, far less than MinSilenceDuration.
    ExpectRuns(Analyzer.DetectSilence(*Buffer, Level), {{0, 60}});
    EXPECT_EQ(Analyzer.Threshold(), Level);
    // No envelope value lies below 0, so nothing is silent at that level.
    EXPECT_TRUE(Analyzer.DetectSilence(*Buffer, 0.0).empty());
    EXPECT_TRUE(TAudioAnalyzer(22050).DetectPhonemeSegments(TAudioBuffer()).empty());
}

TEST(AudioAnalyzer, OneSampleRunsCount) {
    std::vector<double> Samples(10, 0.0);
    Samples.push_back(1.0);
    const auto Buffer = BufferOf(Samples, 22050, 21);
    // The envelope peaks at the single loud sample and falls from the next one on, so with the
    // peak as level just sample 10 reaches it. The second silent run is still open when the
    // samples end and is closed at 21.
    const double Level = EnvelopeOf(*Buffer)[10];
    TAudioAnalyzer Analyzer(22050);
    Analyzer.SetThreshold(Level);
    ExpectRuns(Analyzer.DetectPhonemeSegments(*Buffer), {{10, 11}});
    ExpectRuns(Analyzer.DetectSilence(*Buffer, Level), {{0, 10}, {11, 21}});
}

}  // namespace
