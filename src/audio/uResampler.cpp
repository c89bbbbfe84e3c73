#include "audio/uResampler.h"

#include <algorithm>
#include <cmath>

#include "base/DelphiFormat.h"
#include "base/Exceptions.h"

namespace quorvane {

namespace {

constexpr int32_t Phases = 512;
constexpr double Pi = 3.14159265358979323846;
// Kaiser beta for about 75 dB of stopband attenuation, margin over the 60 dB aimed at.
constexpr double Beta = 7.5;
// Relative width of the transition band below the lower Nyquist frequency.
constexpr double Transition = 0.1;

double BesselI0(double X) {
    double Sum = 1;
    double Term = 1;
    for (int K = 1; K < 50; ++K) {
        Term *= (X / (2 * K)) * (X / (2 * K));
        Sum += Term;
        if (Term < Sum * 1e-17) break;
    }
    return Sum;
}

}  // namespace

TResampler::TResampler(int32_t FromRate, int32_t ToRate) : FFrom(FromRate), FTo(ToRate) {
    if (FromRate < 1 || FromRate > 1000000 || ToRate < 1 || ToRate > 1000000)
        throw Exception(Format("Cannot resample from %d Hz to %d Hz", {FromRate, ToRate}));
    // Band edge at the lower Nyquist frequency, in cycles per input sample; the
    // transition band ends there so nothing above it folds back.
    const double Nyquist = 0.5 * std::min(1.0, static_cast<double>(ToRate) / FromRate);
    const double Width = Transition * Nyquist;
    FCutoff = Nyquist - Width / 2;
    // Kaiser's estimate of the length for this attenuation and transition width.
    const double Attenuation = (Beta / 0.1102) + 8.7;
    const double Length = (Attenuation - 8) / (2.285 * 2 * Pi * Width);
    FHalfTaps = static_cast<int32_t>(std::ceil(Length / 2)) + 1;
    FTable.resize(static_cast<size_t>(FHalfTaps) * Phases + 2);
    const double Norm = BesselI0(Beta);
    for (size_t I = 0; I < FTable.size(); ++I) {
        const double X = static_cast<double>(I) / Phases;
        const double R = X / FHalfTaps;
        const double Window = R >= 1 ? 0 : BesselI0(Beta * std::sqrt(1 - R * R)) / Norm;
        const double Sinc = X == 0 ? 2 * FCutoff : std::sin(2 * Pi * FCutoff * X) / (Pi * X);
        FTable[I] = Sinc * Window;
    }
}

int64_t TResampler::OutputCount(int64_t Count) const { return (Count * FTo + FFrom - 1) / FFrom; }

std::vector<double> TResampler::Process(const std::vector<double>& Input) const {
    if (FFrom == FTo) return Input;
    const auto Count = static_cast<int64_t>(Input.size());
    std::vector<double> Out(static_cast<size_t>(OutputCount(Count)));
    for (size_t N = 0; N < Out.size(); ++N) {
        // Output sample N sits at input position N x From / To, kept exact as a fraction.
        const int64_t Scaled = static_cast<int64_t>(N) * FFrom;
        const int64_t Whole = Scaled / FTo;
        const double Fraction = static_cast<double>(Scaled % FTo) / FTo;
        // The kernel for every tap of this output shares one table phase and weight.
        const double Phase = Fraction * Phases;
        const auto P = static_cast<int64_t>(Phase);
        const double F = Phase - static_cast<double>(P);
        const double* T = FTable.data();
        double Sum = 0;
        // Taps at or before the position: offset (Whole - I) + Fraction.
        for (int64_t I = std::max<int64_t>(0, Whole - FHalfTaps + 1); I <= std::min(Whole, Count - 1); ++I) {
            const double* K = T + (Whole - I) * Phases + P;
            Sum += Input[static_cast<size_t>(I)] * (K[0] + F * (K[1] - K[0]));
        }
        // Taps after it: offset (I - Whole - 1) + (1 - Fraction).
        for (int64_t I = Whole + 1; I <= std::min(Whole + FHalfTaps, Count - 1); ++I) {
            const double* K = T + (I - Whole - 1) * Phases + (Phases - 1 - P);
            Sum += Input[static_cast<size_t>(I)] * (K[0] + (1 - F) * (K[1] - K[0]));
        }
        Out[N] = Sum;
    }
    return Out;
}

}  // namespace quorvane
