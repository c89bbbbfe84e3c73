/*
 * Checks TResampler in three ways: exact output counts, synthetic tones and sweeps measured after
 * conversion, and a comparison with the sox program. A typical path is Tone to make the input,
 * Process to convert it, Measure to find the level of one frequency, and Db to compare that level
 * with a reference. Sox takes the same input through temporary files, and the tests that need it
 * skip themselves when HaveSox finds no working program. The inputs are computed from formulas, so
 * the expected levels follow from the default level of 0.5.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "audio/uResampler.h"
#include "base/Exceptions.h"
#include "support/Throws.h"

using namespace quorvane;

namespace {

constexpr double Pi = 3.14159265358979323846;

// The sample count is Rate * Seconds cut to a whole number. Callers that use the default Level
// compare against 0.5 as a literal, so changing it here means changing those checks too.
std::vector<double> Tone(double Frequency, int32_t Rate, double Seconds, double Level = 0.5) {
    std::vector<double> S(static_cast<size_t>(Rate * Seconds));
    for (size_t I = 0; I < S.size(); ++I) S[I] = Level * std::sin(2 * Pi * Frequency * static_cast<double>(I) / Rate);
    return S;
}

// Amplitude of one frequency, and the RMS of everything, over the middle half
// (away from the edges, where the filter sees the silence outside).
struct TMeasure {
    // Peak value, not RMS: a lone sine of 0.5 gives Amplitude 0.5 and Rms 0.5 / sqrt(2), about
    // 0.354.
    double Amplitude;
    double Rms;
};

// Correlates the signal with a cosine and a sine of the wanted frequency. Joining both sums with
// hypot makes the result independent of phase, so a delay in the filter does not lower it. For
// 22050 samples the range is 5512 to 16537, or 11025 samples: half a second, which holds 500 whole
// cycles of 1000 Hz. Fewer than two samples leave an empty range and give NaN.
TMeasure Measure(const std::vector<double>& S, double Frequency, int32_t Rate) {
    const size_t From = S.size() / 4;
    const size_t To = 3 * S.size() / 4;
    double C = 0;
    double Q = 0;
    double P = 0;
    for (size_t I = From; I < To; ++I) {
        const double W = 2 * Pi * Frequency * static_cast<double>(I) / Rate;
        C += S[I] * std::cos(W);
        Q += S[I] * std::sin(W);
        P += S[I] * S[I];
    }
    const auto N = static_cast<double>(To - From);
    return {2 * std::hypot(C, Q) / N, std::sqrt(P / N)};
}

// For amplitudes. Ratios of power take 10 * log10 instead, as the sweep test does.
double Db(double Ratio) { return 20 * std::log10(Ratio); }

TEST(Resampler, EqualRatesGiveTheInputBack) {
    const std::vector<double> In = {0.1, -0.2, 0.3};
    // Exact equality: with equal rates the samples must come back bit for bit, not filtered.
    EXPECT_EQ(TResampler(22050, 22050).Process(In), In);
}

TEST(Resampler, OutputLengthFollowsTheRatio) {
    // 44101 * 22050 / 44100 is 22050.5, so the half sample left over must be counted as one more.
    EXPECT_EQ(TResampler(44100, 22050).OutputCount(44101), 22051);
    EXPECT_EQ(TResampler(16000, 22050).OutputCount(16000), 22050);
    EXPECT_EQ(TResampler(48000, 22050).Process(std::vector<double>(4800, 0.0)).size(), 2205u);
    EXPECT_TRUE(TResampler(8000, 22050).Process({}).empty());
}

TEST(Resampler, RefusesImpossibleRates) {
    EXPECT_THAT([&] { TResampler(0, 22050); }, test::ThrowsExactly<Exception>("Cannot resample from 0 Hz to 22050 Hz"));
}

struct TRateCase {
    int32_t From;
    std::vector<double> Pass;  // Hz, kept within 0.05 dB
    std::vector<double> Stop;  // Hz, at least 60 dB down in the output
};

class ResamplerTo22050 : public testing::TestWithParam<TRateCase> {};

TEST_P(ResamplerTo22050, FlatPassbandAndDeepStopband) {
    const TRateCase& C = GetParam();
    const TResampler R(C.From, 22050);
    for (double F : C.Pass) {
        SCOPED_TRACE(F);
        const TMeasure M = Measure(R.Process(Tone(F, C.From, 1.0)), F, 22050);
        // 0.05 dB is about 0.6 percent, so the tone must come out between roughly 0.497 and 0.503.
        EXPECT_NEAR(Db(M.Amplitude / 0.5), 0.0, 0.05);
    }
    for (double F : C.Stop) {
        SCOPED_TRACE(F);
        // Whatever comes out (the folded or imaged tone) counts against the stopband.
        const std::vector<double> Out = R.Process(Tone(F, C.From, 1.0));
        // The RMS counts energy wherever it lands. A 13000 Hz tone, for instance, would fold to
        // 22050 - 13000 = 9050 Hz.
        double Leak = Measure(Out, F, 22050).Rms;
        // Here the RMS would count the wanted tone as well, so one frequency is measured: for 7000
        // Hz at 16000 Hz, the image at 9000 Hz. That is why 7000 can stand in both Pass and Stop.
        // Dividing by sqrt(2) turns the peak into an RMS, to match the reference below.
        if (C.From < 22050) {
            // Upsampling: the tone itself passes; its image at From - F must not.
            Leak = Measure(Out, C.From - F, 22050).Amplitude / std::sqrt(2.0);
        }
        EXPECT_LT(Db(Leak / (0.5 / std::sqrt(2.0))), -60.0);
    }
}

// The input rate names the case, and gtest refuses duplicate names, so a second row for the same
// rate needs another naming rule.
INSTANTIATE_TEST_SUITE_P(Rates, ResamplerTo22050,
                         testing::Values(TRateCase{44100, {100, 1000, 5000, 9500}, {11100, 13000, 20000}},
                                         TRateCase{48000, {300, 4000, 9900}, {11025, 12000, 23000}},
                                         TRateCase{16000, {200, 3000, 7000}, {7000, 7100}},
                                         TRateCase{11025, {500, 4900}, {4900}}),
                         [](const testing::TestParamInfo<TRateCase>& I) { return std::to_string(I.param.From); });

// ---- Against sox ----

std::vector<double> Sox(const std::vector<double>& In, int32_t From) {
    // Random numbers in the names keep test processes that run at the same time out of each
    // other's files.
    const auto Dir = std::filesystem::temp_directory_path();
    const auto InPath = Dir / ("quorvane-rs-in-" + std::to_string(std::random_device{}()) + ".f32");
    const auto OutPath = Dir / ("quorvane-rs-out-" + std::to_string(std::random_device{}()) + ".f32");
    {
        std::vector<float> F(In.begin(), In.end());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before sox opens the file.
        std::ofstream(InPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(F.data()), static_cast<std::streamsize>(F.size() * sizeof(float)));
    }
    const std::string Command = "sox -t raw -r " + std::to_string(From) + " -e floating-point -b 32 -c 1 '" +
                                InPath.string() + "' -t raw -r 22050 -e floating-point -b 32 -c 1 '" +
                                OutPath.string() + "' 2>/dev/null";
    const int Status = std::system(Command.c_str());
    std::ifstream Out(OutPath, std::ios::binary);
    // The braces matter: with parentheses this line could be parsed as a function declaration.
    const std::vector<char> Bytes{std::istreambuf_iterator<char>(Out), std::istreambuf_iterator<char>()};
    // Both files go before the status is looked at, so a failed run leaves nothing behind. A
    // failure is returned as an empty vector, which the callers' checks then turn into a test
    // failure.
    std::filesystem::remove(InPath);
    std::filesystem::remove(OutPath);
    std::vector<double> Result;
    if (Status != 0) return Result;
    for (size_t I = 0; I + 4 <= Bytes.size(); I += 4) {
        float F;
        std::memcpy(&F, Bytes.data() + I, 4);
        Result.push_back(F);
    }
    return Result;
}

bool HaveSox() { return std::system("sox --version >/dev/null 2>&1") == 0; }

TEST(Resampler, SweepMatchesSoxInThePassbandAndRejectsMoreAboveIt) {
    if (!HaveSox()) GTEST_SKIP() << "no sox";
    for (int32_t From : {44100, 48000}) {
        SCOPED_TRACE(From);
        // A linear sweep from 0 to the input's Nyquist frequency over 4 seconds.
        const double Seconds = 4;
        std::vector<double> In(static_cast<size_t>(From * Seconds));
        // At 44100 Hz this is 22050 / 4 = 5512.5 Hz per second. The phase Pi * Rate * T * T grows
        // at a rate that makes the momentary frequency Rate * T.
        const double Rate = From / 2.0 / Seconds;  // Hz per second
        for (size_t I = 0; I < In.size(); ++I) {
            const double T = static_cast<double>(I) / From;
            In[I] = 0.5 * std::sin(Pi * Rate * T * T);
        }
        const std::vector<double> Ours = TResampler(From, 22050).Process(In);
        const std::vector<double> Theirs = Sox(In, From);
        // Must be an ASSERT: the loop below indexes both vectors by the length of Ours.
        ASSERT_EQ(Ours.size(), Theirs.size());
        // Where the sweep is below 9 kHz both keep it: they must agree closely.
        // Above 11.5 kHz both must remove it.
        double Diff = 0;
        double Power = 0;
        double OursStop = 0;
        double TheirsStop = 0;
        size_t StopCount = 0;
        // The 200 samples at either end are left out because of edge effects. The subtraction is
        // unsigned and needs at least 200 samples; here there are 88200.
        for (size_t N = 200; N < Ours.size() - 200; ++N) {
            // Output index back to time, then to frequency: at 44100 Hz, N = 36000 is the 9000 Hz
            // mark and N = 46000 the 11500 Hz mark. Between them the filters may differ, so
            // nothing is summed.
            const double F = Rate * static_cast<double>(N) / 22050;
            if (F < 9000) {
                Diff += (Ours[N] - Theirs[N]) * (Ours[N] - Theirs[N]);
                Power += Theirs[N] * Theirs[N];
            } else if (F > 11500) {
                OursStop += Ours[N] * Ours[N];
                TheirsStop += Theirs[N] * Theirs[N];
                ++StopCount;
            }
        }
        // The difference is taken sample by sample, so a shift in time fails this just as a wrong
        // level does.
        EXPECT_LT(10 * std::log10(Diff / Power), -50.0);
        // The mean power of a sine of peak 0.5, which is 0.125.
        const double Reference = 0.5 * 0.5 / 2;
        EXPECT_LT(10 * std::log10(OursStop / static_cast<double>(StopCount) / Reference), -60.0);
        EXPECT_LT(10 * std::log10(TheirsStop / static_cast<double>(StopCount) / Reference), -60.0);  // the yardstick
    }
}

TEST(Resampler, TonesKeepSoxsLevelWithinATenthOfADecibel) {
    if (!HaveSox()) GTEST_SKIP() << "no sox";
    for (int32_t From : {44100, 16000, 8000}) {
        for (double F : {250.0, 1000.0, 3000.0}) {
            SCOPED_TRACE(std::to_string(From) + " Hz, tone " + std::to_string(F));
            const std::vector<double> In = Tone(F, From, 1.0);
            const double Ours = Measure(TResampler(From, 22050).Process(In), F, 22050).Amplitude;
            const double Theirs = Measure(Sox(In, From), F, 22050).Amplitude;
            // Compares levels alone, so unlike the sweep it does not notice a delay. 0.1 dB is
            // about 1.2 percent.
            EXPECT_NEAR(Db(Ours / Theirs), 0.0, 0.1);
        }
    }
}

}  // namespace
