#include <algorithm>
#include <cmath>

#include "analysis/uSignalAnalysis.h"

namespace quorvane {

namespace {

// One step of the follower with the two coefficients already known; every
// intermediate in extended, the envelope stored as a double.
inline double Advance(double Envelope, double Sample, double Attack, double Release) {
    const double A = std::fabs(Sample);
    if (A > Envelope) return static_cast<double>(static_cast<long double>(Attack) * Envelope + (1.0L - Attack) * A);
    // Release ignores the input: the envelope decays on its own until the input exceeds it.
    return static_cast<double>(static_cast<long double>(Release) * Envelope);
}

// The first Count samples in blocks of doubles, however the buffer keeps them.
template <typename TVisit>
void ForEachBlock(const TAudioBuffer& Buffer, int32_t Count, TVisit Visit) {
    constexpr int32_t BlockSize = 4096;
    double Block[BlockSize];
    for (int32_t Start = 0; Start < Count; Start += BlockSize) {
        const int32_t N = std::min(BlockSize, Count - Start);
        Buffer.ReadSamples(Start, N, Block);
        Visit(Block, N);
    }
}

}  // namespace

TEnvelopeDetector::TEnvelopeDetector(int32_t sampleRate) : FSampleRate(sampleRate) {}

double TEnvelopeDetector::ProcessSample(double sample) {
    // Only the coefficient of the path taken is computed, afresh each time,
    // so a property changed between calls counts from the next sample.
    const double A = std::fabs(sample);
    const double Attack = A > FCurrentEnvelope ? CalculateCoefficient(FAttackTime) : 0.0;
    const double Release = A > FCurrentEnvelope ? 0.0 : CalculateCoefficient(FReleaseTime);
    FCurrentEnvelope = Advance(FCurrentEnvelope, sample, Attack, Release);
    return FCurrentEnvelope;
}

TDoubleArray TEnvelopeDetector::ProcessBuffer(const TAudioBuffer& buffer) {
    const int32_t N = buffer.SampleCount();
    TDoubleArray Result;
    Result.reserve(static_cast<size_t>(N));  // filled once below; zeroing first would cost a pass
    Reset();
    // The properties cannot change during the pass: one exponential per coefficient, not per sample.
    const double Attack = CalculateCoefficient(FAttackTime);
    const double Release = CalculateCoefficient(FReleaseTime);
    double Envelope = FCurrentEnvelope;
    ForEachBlock(buffer, N, [&](const double* X, int32_t Count) {
        for (int32_t K = 0; K < Count; ++K) {
            Envelope = Advance(Envelope, X[K], Attack, Release);
            Result.push_back(Envelope);
        }
    });
    FCurrentEnvelope = Envelope;
    return Result;
}

TDoubleArray TEnvelopeDetector::ProcessBufferAt(const TAudioBuffer& buffer, const std::vector<int32_t>& Indices) {
    TDoubleArray Result;
    Result.reserve(Indices.size());
    Reset();
    const double Attack = CalculateCoefficient(FAttackTime);
    const double Release = CalculateCoefficient(FReleaseTime);
    double Envelope = FCurrentEnvelope;
    // From one read to the next: the samples up to and including the read
    // advance the envelope, which is then taken (twice for a repeated index).
    int32_t Done = 0;
    for (const int32_t Read : Indices) {
        double E = Envelope;  // a local the visitor updates: it stays in a register
        buffer.VisitSamples(Done, std::max(0, Read + 1 - Done),
                            [&E, Attack, Release](double X) { E = Advance(E, X, Attack, Release); });
        Envelope = E;
        Done = std::max(Done, Read + 1);
        Result.push_back(Envelope);
    }
    FCurrentEnvelope = Envelope;
    return Result;
}

double TEnvelopeDetector::CalculateCoefficient(double time) const {
    // Without a positive rate there is no time scale: follow the input at once, as with a time constant of 0.
    if (!(time > 0) || FSampleRate <= 0) return 0;
    return static_cast<double>(std::exp(-1.0L / (static_cast<long double>(time) * FSampleRate)));
}

}  // namespace quorvane
