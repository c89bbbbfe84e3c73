#include <algorithm>
#include <array>

#include "analysis/uSignalAnalysis.h"
#include "base/Rounding.h"

namespace quorvane {

namespace {

// Extended constants: they lie a little below 0.02 and 0.01, which decides
// the rounding of 22050 x 0.01 (HopSize 220, not 221).
constexpr long double WindowSeconds = 0.02L;
constexpr long double HopSeconds = 0.01L;

float SecondsOf(int32_t Index, int32_t SampleRate) {
    return static_cast<float>(static_cast<long double>(Index) / SampleRate);
}

// Maximal runs of envelope values that pass the test, as [start, end) in seconds.
template <typename TTest>
TPointFArray RunsOf(const TDoubleArray& Envelope, int32_t SampleRate, TTest InRun) {
    TPointFArray Runs;
    const auto N = static_cast<int32_t>(Envelope.size());
    int32_t Start = -1;
    for (int32_t I = 0; I < N; ++I) {
        if (InRun(Envelope[I])) {
            if (Start < 0) Start = I;
        } else if (Start >= 0) {
            Runs.push_back({SecondsOf(Start, SampleRate), SecondsOf(I, SampleRate)});
            Start = -1;
        }
    }
    if (Start >= 0) Runs.push_back({SecondsOf(Start, SampleRate), SecondsOf(N, SampleRate)});
    return Runs;
}

}  // namespace

TAudioAnalyzer::TAudioAnalyzer(int32_t sampleRate)
    : FSampleRate(sampleRate),
      FWindowSize(RoundToInt32(sampleRate * WindowSeconds)),
      FHopSize(RoundToInt32(sampleRate * HopSeconds)) {}

TDoubleArray TAudioAnalyzer::CalculateEnergyEnvelope(const TAudioBuffer& buffer) const {
    TEnvelopeDetector Detector(FSampleRate);
    Detector.SetAttackTime(0.01);
    Detector.SetReleaseTime(0.1);
    return Detector.ProcessBuffer(buffer);
}

TLipFrameArray TAudioAnalyzer::GenerateLipFrames(const TAudioBuffer& buffer, int32_t fps) const {
    const auto FrameLength = static_cast<double>(1.0L / fps);
    int32_t N = RoundToInt32(static_cast<long double>(fps) * buffer.Duration());
    if (N < 1) N = 1;
    // The stored 0.05 lies above 0.05: at 10 fps the product rounds to 1 frame, not 0.
    const int32_t HoldLength = RoundToInt32(static_cast<long double>(fps) * FMinPhonemeDuration);

    // The samples each frame reads the envelope at (those within the recording);
    // the envelope is followed up to the last of them and never stored whole.
    std::vector<int32_t> Reads;
    for (int32_t I = 0; I < N; ++I) {
        // The 32-bit product limits a recording to about 54 minutes at 44100 Hz and 15 fps.
        const int32_t S = CheckedMul(buffer.SampleRate(), I);
        const int32_t SampleIndex = RoundToInt32(static_cast<long double>(S) / fps);
        if (SampleIndex >= buffer.SampleCount()) continue;  // so are all later ones: the frames' tail is closed
        if (SampleIndex < 0) throw ERangeError();
        Reads.push_back(SampleIndex);
    }
    TEnvelopeDetector Detector(FSampleRate);
    Detector.SetAttackTime(0.01);
    Detector.SetReleaseTime(0.1);
    const TDoubleArray Envelope = Detector.ProcessBufferAt(buffer, Reads);

    TLipFrameArray Frames(static_cast<size_t>(N));
    double T = 0;
    TMouthState Previous = msClosed;
    int32_t LastChange = 0;
    for (int32_t I = 0; I < N; ++I) {
        double E = 0;
        TMouthState State = msClosed;
        if (static_cast<size_t>(I) < Envelope.size()) {
            E = Envelope[static_cast<size_t>(I)];
            State = EnergyToMouthState(E);
        }
        if (State != Previous && I - LastChange < HoldLength) State = Previous;
        Frames[I] = {T, State, EnergyToIntensity(E), FrameLength};
        T = static_cast<double>(static_cast<long double>(T) + FrameLength);  // a running sum, not I / fps
        if (State != Previous) {
            Previous = State;
            LastChange = I;
        }
    }
    SmoothMouthStates(Frames);
    return Frames;
}

TPointFArray TAudioAnalyzer::DetectPhonemeSegments(const TAudioBuffer& buffer) const {
    const long double Level = FThreshold;
    return RunsOf(CalculateEnergyEnvelope(buffer), FSampleRate, [Level](double E) { return E >= Level; });
}

TPointFArray TAudioAnalyzer::DetectSilence(const TAudioBuffer& buffer, double threshold) const {
    const long double Level = threshold;
    return RunsOf(CalculateEnergyEnvelope(buffer), FSampleRate, [Level](double E) { return E < Level; });
}

TDoubleArray TAudioAnalyzer::GetAmplitudeEnvelope(const TAudioBuffer& buffer, int32_t windowSize) const {
    if (windowSize < 1) windowSize = FWindowSize;
    const int32_t Count = buffer.SampleCount();
    const int32_t Windows = CheckedDiv(Count, windowSize) + (CheckedMod(Count, windowSize) != 0 ? 1 : 0);
    if (Windows < 0) throw ERangeError();
    TDoubleArray Result(static_cast<size_t>(Windows));
    for (int32_t K = 0; K < Windows; ++K) {
        const int32_t First = CheckedMul(K, windowSize);
        const int32_t Last = std::min(CheckedSub(CheckedMul(K + 1, windowSize), 1), Count - 1);
        Result[K] = buffer.GetRMS(First, Last);
    }
    return Result;
}

TMouthState TAudioAnalyzer::EnergyToMouthState(double energy) const {
    // Products in extended: 1.5 x 0.08 is exact there, not in a double.
    const long double T = FThreshold;
    if (energy < 0.5L * T) return msClosed;
    if (energy < 1.5L * T) return msSmallOpen;
    if (energy < 2.5L * T) return msMediumOpen;
    return msWideOpen;
}

double TAudioAnalyzer::EnergyToIntensity(double energy) const {
    const long double T = FThreshold;
    double Intensity;
    if (energy < 0.5L * T)
        Intensity = 0;
    else if (energy > 3.0L * T)
        Intensity = 1;
    else
        Intensity = static_cast<double>((energy - 0.5L * T) / (2.5L * T));
    return std::clamp(Intensity, 0.0, 1.0);
}

void TAudioAnalyzer::SmoothMouthStates(TLipFrameArray& frames) const {
    const auto N = static_cast<int32_t>(frames.size());
    if (N == 0) return;
    int32_t Radius =
        RoundToInt32(static_cast<long double>(FSampleRate) * FMinPhonemeDuration / CheckedMul(2, FHopSize));
    if (Radius < 1) Radius = 1;

    TMouthStateArray Smoothed(static_cast<size_t>(N));
    for (int32_t I = 0; I < N; ++I) {
        std::array<int32_t, 4> Counts{};
        const int32_t First = std::max(I - Radius, 0);
        const int32_t Last = static_cast<int32_t>(std::min<int64_t>(N - 1, static_cast<int64_t>(I) + Radius));
        for (int32_t J = First; J <= Last; ++J) ++Counts[frames[J].MouthState];
        // A later state wins only with a strictly higher count: ties go to the lower ordinal.
        int32_t Best = 0;
        for (int32_t S = 1; S < 4; ++S)
            if (Counts[S] > Counts[Best]) Best = S;
        Smoothed[I] = static_cast<TMouthState>(Best);
    }
    for (int32_t I = 0; I < N; ++I) frames[I].MouthState = Smoothed[I];
}

}  // namespace quorvane
