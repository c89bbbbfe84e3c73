// Quality and size of the ACM encoder on the game's own speech lines: each
// line's decoded samples are encoded again, decoded, and compared with them.
// Usage: acm_evaluate [samples folder] [--step V | --bits B]
// Prints one row per line and the averages; exit code 1 when the default
// setting misses 40 dB on average, 32 dB on a line, or 1.5x the game's size.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/uAcmDecoder.h"
#include "audio/uAcmEncoder.h"

using namespace quorvane;

namespace {

std::vector<int16_t> WavSamples(const std::filesystem::path& P) {
    std::ifstream In(P, std::ios::binary);
    const std::vector<uint8_t> B{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    std::vector<int16_t> S;
    for (size_t I = 44; I + 1 < B.size(); I += 2) S.push_back(static_cast<int16_t>(B[I] | (B[I + 1] << 8)));
    return S;
}

struct TRun {
    double Snr = 0;
    size_t Bytes = 0;
    int32_t Step = 0;
};

TRun Run(const std::vector<int16_t>& Input, const TAcmQuality& Quality) {
    const TAcmEncodeResult R = TAcmEncoder(Quality).Encode(Input);
    const std::vector<int16_t> Out = TAcmDecoder(R.Bytes, "eval.acm").Decode();
    double Signal = 0;
    double Noise = 0;
    for (size_t I = 0; I < Input.size(); ++I) {
        const double D = Out[I + static_cast<size_t>(R.LeadingSilence)] - static_cast<double>(Input[I]);
        Signal += static_cast<double>(Input[I]) * Input[I];
        Noise += D * D;
    }
    return {10 * std::log10(Signal / std::max(Noise, 1e-9)), R.Bytes.size(), R.Step};
}

// The finest constant step (the best whole-line SNR) whose file is no larger than Bytes.
TRun AtSize(const std::vector<int16_t>& Input, size_t Bytes) {
    int32_t Lo = 1;
    int32_t Hi = 32767;
    while (Lo < Hi) {
        const int32_t Mid = Lo + (Hi - Lo) / 2;
        if (TAcmEncoder({TAcmQualityKind::qkStep, static_cast<double>(Mid)}).Encode(Input).Bytes.size() <= Bytes)
            Hi = Mid;
        else
            Lo = Mid + 1;
    }
    return Run(Input, {TAcmQualityKind::qkStep, static_cast<double>(Lo)});
}

}  // namespace

int main(int Argc, char** Argv) {
    std::filesystem::path Dir = QUORVANE_SAMPLES_DIR;
    TAcmQuality Quality;
    for (int I = 1; I < Argc; ++I) {
        if (std::strcmp(Argv[I], "--step") == 0 && I + 1 < Argc)
            Quality = {TAcmQualityKind::qkStep, std::atof(Argv[++I])};
        else if (std::strcmp(Argv[I], "--bits") == 0 && I + 1 < Argc)
            Quality = {TAcmQualityKind::qkBitsPerSample, std::atof(Argv[++I])};
        else
            Dir = Argv[I];
    }
    std::printf("%-8s %8s %8s | %8s %6s %6s %5s | %10s\n", "line", "samples", "game B", "ours B", "x game", "SNR dB",
                "step", "SNR@game");
    double SumSnr = 0;
    double SumSnrAtGame = 0;
    double WorstSnr = 1e9;
    double WorstRatio = 0;
    int Lines = 0;
    for (int N = 101; N <= 122; ++N) {
        const std::string Name = "hak" + std::to_string(N);
        const auto Acm = Dir / (Name + ".acm");
        if (!std::filesystem::exists(Acm)) continue;
        const std::vector<int16_t> Input = WavSamples(Dir / (Name + ".wav"));
        const auto GameBytes = static_cast<size_t>(std::filesystem::file_size(Acm));
        const TRun Ours = Run(Input, Quality);
        const TRun AtGame = AtSize(Input, GameBytes);
        const double Ratio = static_cast<double>(Ours.Bytes) / static_cast<double>(GameBytes);
        std::printf("%-8s %8zu %8zu | %8zu %6.2f %6.1f %5d | %10.1f\n", Name.c_str(), Input.size(), GameBytes,
                    Ours.Bytes, Ratio, Ours.Snr, Ours.Step, AtGame.Snr);
        SumSnr += Ours.Snr;
        SumSnrAtGame += AtGame.Snr;
        WorstSnr = std::min(WorstSnr, Ours.Snr);
        WorstRatio = std::max(WorstRatio, Ratio);
        ++Lines;
    }
    if (Lines == 0) {
        std::printf("no speech lines in %s\n", Dir.string().c_str());
        return 2;
    }
    std::printf("average SNR %.1f dB, worst line %.1f dB, largest size %.2f x the game's; at the game's size %.1f dB\n",
                SumSnr / Lines, WorstSnr, WorstRatio, SumSnrAtGame / Lines);
    return SumSnr / Lines >= 40 && WorstSnr >= 32 && WorstRatio <= 1.5 ? 0 : 1;
}
