// Throughput of the audio-to-frames path on a 10-minute 22050 Hz mono
// recording, reported as seconds of audio per second of CPU ("audio_s/s").

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/uAlignedLipSync.h"
#include "analysis/uSignalAnalysis.h"
#include "audio/uAudioBuffer.h"
#include "audio/uWavReader.h"
#include "base/Streams.h"

using namespace quorvane;

namespace {

// Times the steps from a recording to mouth frames: loading and normalising a WAV file, the energy
// envelope, frames from the sound alone, frames guided by text, and aligned segments. They share
// one synthetic recording, which passes from RecordingBytes through Pcm to Recording, and the text
// from Dialogue. These are function-local statics built on the first call, so a benchmark calls
// what it needs once before its loop to keep the building out of the measured time.
constexpr int32_t SampleRate = 22050;
constexpr int32_t Seconds = 600;

// Speech-like 16-bit PCM: voiced tones shaped into syllables of about 200 ms
// with pauses between phrases, so every mouth state occurs.
std::vector<uint8_t> RecordingBytes() {
    // 22050 * 600 is 13,230,000 samples, or 26,460,000 bytes. The byte count must stay within
    // int32_t, because Recording casts it to that type.
    const int32_t Count = SampleRate * Seconds;
    std::vector<uint8_t> Bytes(static_cast<size_t>(Count) * 2);
    uint32_t Noise = 12345;
    for (int32_t I = 0; I < Count; ++I) {
        const double T = static_cast<double>(I) / SampleRate;
        // The sine has a period of 0.4 s; squaring it makes it non-negative and halves the period
        // to 0.2 s, one syllable.
        const double Syllable = std::pow(std::sin(T * 3.1415926 * 5.0), 2.0);
        const double Phrase = std::fmod(T, 4.0) < 3.2 ? 1.0 : 0.02;
        // Swings between 0.1 and 0.6 about every 9 seconds, so the phrases differ in level.
        const double Loudness = 0.1 + 0.5 * (0.5 + 0.5 * std::sin(T * 0.7));
        Noise = Noise * 1664525u + 1013904223u;
        const double Voice = 0.7 * std::sin(T * 2 * 3.1415926 * 140) + 0.2 * std::sin(T * 2 * 3.1415926 * 610) +
                             0.1 * (static_cast<double>(Noise >> 8) / (1 << 24) - 0.5);
        // The voice peaks below 0.7 + 0.2 + 0.05 = 0.95, and 0.95 * 0.6 * 32767 is about 18,700,
        // so the cast to int16_t cannot overflow.
        const auto V = static_cast<int16_t>(std::lround(Voice * Syllable * Phrase * Loudness * 32767));
        // Low byte first, as WAV stores 16-bit samples: 0x0102 becomes 02 01. The file benchmark
        // writes these bytes out unchanged.
        Bytes[2 * I] = static_cast<uint8_t>(V & 0xFF);
        Bytes[2 * I + 1] = static_cast<uint8_t>((V >> 8) & 0xFF);
    }
    return Bytes;
}

const std::vector<uint8_t>& Pcm() {
    static const std::vector<uint8_t> Bytes = RecordingBytes();
    return Bytes;
}

const TAudioBuffer& Recording() {
    // Normalised here once and then handed out as const, so each benchmark reads the same samples
    // whatever ran before it.
    static const std::unique_ptr<TAudioBuffer> Buffer = [] {
        auto B = std::make_unique<TAudioBuffer>();
        B->LoadFromPCM(Pcm().data(), static_cast<int32_t>(Pcm().size()), SampleRate, 16, 1);
        B->Normalize();
        return B;
    }();
    return *Buffer;
}

// About 150 words a minute for ten minutes.
const std::string& Dialogue() {
    static const std::string Text = [] {
        const std::string Line =
            "War never changes. The end of the world occurred pretty much as we had predicted: too many humans, "
            "not enough space or resources to go around. Where's the water chip? I'll think about it, stranger. ";
        // Both halves of the text end in a space, so each word is followed by exactly one and the
        // count of spaces is the count of words: 35.
        const auto WordsPerLine = std::count(Line.begin(), Line.end(), ' ');
        std::string T;
        // The target is 150 * 600 / 60 = 1500 words. Whole lines are added until it is reached,
        // which takes 43 copies, or 1505 words.
        for (int64_t Words = 0; Words < 150 * Seconds / 60; Words += WordsPerLine) T += Line;
        return T;
    }();
    return Text;
}

void ReportAudioRate(benchmark::State& State) {
    // Ten iterations stand for 6000 seconds of audio; done in 2 seconds, they report 3000.
    State.counters["audio_s/s"] =
        benchmark::Counter(static_cast<double>(State.iterations()) * Seconds, benchmark::Counter::kIsRate);
}

// Reading the file (from the page cache), converting and normalising.
void BM_WavLoadAndNormalize(benchmark::State& State) {
    const auto DataSize = static_cast<uint32_t>(Pcm().size());
    // A 44-byte header with little-endian fields: 22 56 is 22050 and 44 AC is 44100, the bytes per
    // second of 16-bit mono. These are literals, so a change to SampleRate has to be made here
    // too.
    std::vector<uint8_t> Header = {'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                                   ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x22, 0x56, 0,   0,   0x44, 0xAC,
                                   0,   0,   2,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
    // Fills the data chunk's size, the last four header bytes: 26,460,000 is 0x0193BF60, stored as
    // 60 BF 93 01.
    for (int I = 0; I < 4; ++I) Header[40 + I] = static_cast<uint8_t>(DataSize >> (8 * I));
    // The process id keeps two runs at the same time from writing to one file.
    const std::string Path =
        (std::filesystem::temp_directory_path() / ("quorvane-bench-" + std::to_string(::getpid()) + ".wav")).string();
    {
        // The enclosing block ends the stream's life before the first timed read opens the path.
        TFileStream File(Path, TFileMode::fmCreate);
        File.Write(Header.data(), static_cast<int64_t>(Header.size()));
        File.Write(Pcm().data(), static_cast<int64_t>(Pcm().size()));
    }
    for (auto _ : State) {
        auto Buffer = TWavReader(Path).LoadToBuffer();
        Buffer->Normalize();
        benchmark::DoNotOptimize(Buffer->GetDataPointer());
    }
    std::filesystem::remove(Path);
    ReportAudioRate(State);
}
BENCHMARK(BM_WavLoadAndNormalize)->Unit(benchmark::kMillisecond);

void BM_Envelope(benchmark::State& State) {
    // Made once outside the loop, so only the envelope is timed; BM_GenerateLipFrames builds its
    // analyzer in every pass and counts that too.
    const TAudioAnalyzer Analyzer(SampleRate);
    (void)Recording();  // built once, outside the timing
    for (auto _ : State) benchmark::DoNotOptimize(Analyzer.CalculateEnergyEnvelope(Recording()));
    ReportAudioRate(State);
}
BENCHMARK(BM_Envelope)->Unit(benchmark::kMillisecond);

void BM_GenerateLipFrames(benchmark::State& State) {
    const auto Fps = static_cast<int32_t>(State.range(0));
    (void)Recording();
    for (auto _ : State) benchmark::DoNotOptimize(TAudioAnalyzer(SampleRate).GenerateLipFrames(Recording(), Fps));
    ReportAudioRate(State);
}
BENCHMARK(BM_GenerateLipFrames)->Arg(10)->Arg(12)->Arg(15)->Unit(benchmark::kMillisecond);

void BM_GenerateTextGuidedFrames(benchmark::State& State) {
    const auto Fps = static_cast<int32_t>(State.range(0));
    (void)Recording();
    (void)Dialogue();
    for (auto _ : State) benchmark::DoNotOptimize(GenerateTextGuidedFrames(Dialogue(), Recording(), Fps));
    ReportAudioRate(State);
}
BENCHMARK(BM_GenerateTextGuidedFrames)->Arg(10)->Arg(15)->Unit(benchmark::kMillisecond);

// The aligned generation, with and without the text, against the standard one above.
void BM_GenerateAligned(benchmark::State& State) {
    const bool WithText = State.range(0) != 0;
    (void)Recording();
    (void)Dialogue();
    // The two branches have different types, so the conditional yields a new string; with text,
    // each pass also pays for copying the dialogue.
    for (auto _ : State) benchmark::DoNotOptimize(GenerateAlignedSegments(Recording(), WithText ? Dialogue() : ""));
    ReportAudioRate(State);
}
BENCHMARK(BM_GenerateAligned)->ArgName("text")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
