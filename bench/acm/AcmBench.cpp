// ACM decoding and encoding speed on one minute of 22050 Hz speech-like sound,
// reported as seconds of audio per second of CPU ("audio_s/s"): decoding
// should reach 1000 and encoding 200.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/uAcmDecoder.h"
#include "audio/uAcmEncoder.h"

using namespace quorvane;

namespace {

// Times the ACM codec in both directions on one synthetic signal, which Speech builds on its first
// call and then shares. Decoding runs on bytes the encoder made from that signal before the timing
// starts, while the two encoding benchmarks differ in their quality setting. Each benchmark ends
// in Report, which turns its iteration count into the audio rate.
constexpr int32_t SampleRate = 22050;
constexpr int32_t Seconds = 60;

// Voiced tones in syllables with pauses, plus a little noise, quiet at the start.
const std::vector<int16_t>& Speech() {
    static const std::vector<int16_t> Samples = [] {
        std::vector<int16_t> S(static_cast<size_t>(SampleRate) * Seconds);
        // The fixed seed gives the same samples in every run, so timings can be compared.
        uint32_t Noise = 12345;
        for (size_t I = 0; I < S.size(); ++I) {
            const double T = static_cast<double>(I) / SampleRate;
            const double Syllable = std::pow(std::sin(T * 3.1415926 * 5.0), 2.0);
            const double Phrase = std::fmod(T, 4.0) < 3.2 ? 1.0 : 0.02;
            Noise = Noise * 1664525u + 1013904223u;
            // The shift leaves 24 bits, so the quotient lies in 0 to 1 and the noise in -0.5 to
            // 0.5. At most 0.6 + 0.25 + 0.075 = 0.925, times 12000, is 11100, which fits int16_t.
            const double Voice = 0.6 * std::sin(T * 2 * 3.1415926 * 140) + 0.25 * std::sin(T * 2 * 3.1415926 * 610) +
                                 0.15 * (static_cast<double>(Noise >> 8) / (1 << 24) - 0.5);
            // T * 10 reaches 1 after 0.1 s, which makes the fade-in.
            S[I] = static_cast<int16_t>(std::lround(Voice * Syllable * Phrase * 12000 * std::min(1.0, T * 10)));
        }
        return S;
    }();
    return Samples;
}

void Report(benchmark::State& State) {
    State.counters["audio_s/s"] = benchmark::Counter(
        static_cast<double>(Seconds) * static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_AcmDecode(benchmark::State& State) {
    // Encoded ahead of the loop, so that only decoding is timed.
    const std::vector<uint8_t> Bytes = TAcmEncoder().Encode(Speech()).Bytes;
    for (auto _ : State) {
        std::vector<int16_t> Out = TAcmDecoder(Bytes, "bench.acm").Decode();
        benchmark::DoNotOptimize(Out.data());
    }
    Report(State);
}
BENCHMARK(BM_AcmDecode)->Unit(benchmark::kMillisecond);

void BM_AcmEncodeDefault(benchmark::State& State) {
    for (auto _ : State) {
        TAcmEncodeResult R = TAcmEncoder().Encode(Speech());
        benchmark::DoNotOptimize(R.Bytes.data());
    }
    Report(State);
}
BENCHMARK(BM_AcmEncodeDefault)->Unit(benchmark::kMillisecond);

void BM_AcmEncodeConstantStep(benchmark::State& State) {
    const TAcmEncoder Encoder({TAcmQualityKind::qkStep, 16});
    for (auto _ : State) {
        TAcmEncodeResult R = Encoder.Encode(Speech());
        benchmark::DoNotOptimize(R.Bytes.data());
    }
    Report(State);
}
BENCHMARK(BM_AcmEncodeConstantStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
