#pragma once

// Small WAV and LIP files built in the test, and a temporary folder for them.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "support/WavBytes.h"

namespace quorvane::testing {

using TBytes = std::vector<uint8_t>;

inline void PutLE(TBytes& B, uint32_t V, int Size) {
    for (int I = 0; I < Size; ++I) B.push_back(static_cast<uint8_t>(V >> (8 * I)));
}
inline void PutBE(TBytes& B, uint32_t V) {
    for (int I = 3; I >= 0; --I) B.push_back(static_cast<uint8_t>(V >> (8 * I)));
}
inline void PutText(TBytes& B, const char* Text, size_t Size) {
    for (size_t I = 0; I < Size; ++I) B.push_back(static_cast<uint8_t>(Text[I]));
}

// WAV files come from the shared builder.
using TWavFields = test::TWavFields;
using test::Pcm16;
using test::WavBytes;

// Sample i holds i modulo 30000, so every point names the sample it came from.
inline std::vector<int16_t> RampSamples(size_t Count) {
    std::vector<int16_t> S(Count);
    for (size_t I = 0; I < Count; ++I) S[I] = static_cast<int16_t>(I % 30000);
    return S;
}

// Silence, a loud voiced stretch, silence again: something to lip-sync.
inline std::vector<int16_t> SpeechLikeSamples(uint32_t SampleRate, double Seconds) {
    const size_t N = static_cast<size_t>(SampleRate * Seconds);
    std::vector<int16_t> S(N);
    std::mt19937 Noise(7);
    std::uniform_int_distribution<int> Jitter(-500, 500);
    for (size_t I = 0; I < N; ++I) {
        const double T = static_cast<double>(I) / SampleRate;
        const bool Voiced = T > Seconds * 0.2 && T < Seconds * 0.8;
        const double Envelope = Voiced ? 0.5 + 0.4 * std::sin(2 * std::numbers::pi * 3 * T) : 0.0;
        S[I] = static_cast<int16_t>(Envelope * 20000 * std::sin(2 * std::numbers::pi * 180 * T) +
                                    (Voiced ? Jitter(Noise) : 0));
    }
    return S;
}

// LIP V1: "LIP\0", version, count, fps, duration in ms, 8 reserved bytes, then 5-byte entries.
struct TV1Frame {
    uint16_t TimeOffset;
    uint8_t MouthState;
    uint8_t Intensity;
};
inline TBytes LipV1Bytes(uint16_t Version, uint16_t Fps, uint32_t DurationMs, std::initializer_list<TV1Frame> Frames) {
    TBytes B;
    PutText(B, "LIP\0", 4);
    PutLE(B, Version, 2);
    PutLE(B, static_cast<uint32_t>(Frames.size()), 2);
    PutLE(B, Fps, 2);
    PutLE(B, DurationMs, 4);
    PutLE(B, 0, 4);
    PutLE(B, 0, 4);
    for (const TV1Frame& F : Frames) {
        PutLE(B, F.TimeOffset, 2);
        B.push_back(F.MouthState);
        B.push_back(F.Intensity);
        B.push_back(0);
    }
    return B;
}

// LIP V2 in the game's (big-endian) order.
inline TBytes LipV2GameBytes(const std::vector<uint8_t>& Codes, const std::vector<uint32_t>& Positions,
                             const char* Name = "MCS6A", uint32_t Magic = 0x5800) {
    TBytes B;
    for (uint32_t V : {2u, Magic, 0u, 0u, Positions.empty() ? 0u : Positions.back(),
                       static_cast<uint32_t>(Codes.size()), 0u, static_cast<uint32_t>(Positions.size())})
        PutBE(B, V);
    char NameField[8] = {};
    for (size_t I = 0; I < 8 && Name[I]; ++I) NameField[I] = Name[I];
    PutText(B, NameField, 8);
    PutText(B, "VOC\0", 4);
    B.insert(B.end(), Codes.begin(), Codes.end());
    for (uint32_t P : Positions) {
        PutBE(B, 1);
        PutBE(B, P);
    }
    return B;
}

// The real 97-byte file of a game mod: phonemes 0, 22, 10, 20, 0.
inline TBytes RealGameLip() { return LipV2GameBytes({0, 0x16, 0x0A, 0x14, 0}, {0, 211, 2722, 12583, 23444, 24366}); }

// The older little-endian form: structurally valid, but not what the game reads.
inline TBytes LipV2LittleEndianBytes() {
    TBytes B;
    for (uint32_t V : {2u, 0x5800u, 0u, 0u, 17640u, 2u, 0u, 3u}) PutLE(B, V, 4);
    PutText(B, "\0\0\0\0\0\0\0\0", 8);
    PutText(B, "VOC\0", 4);
    B.push_back(17);
    B.push_back(8);
    for (uint32_t P : {0u, 8820u, 17640u}) {
        PutLE(B, 1, 4);
        PutLE(B, P, 4);
    }
    return B;
}

class TTempFolder {
public:
    TTempFolder() {
        std::random_device Rd;
        FPath = std::filesystem::temp_directory_path() / ("quorvane-ui-" + std::to_string(Rd()));
        std::filesystem::create_directories(FPath);
    }
    ~TTempFolder() {
        std::error_code Ec;
        std::filesystem::remove_all(FPath, Ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    [[nodiscard]] std::string Path(const std::string& Name) const { return (FPath / Name).string(); }
    std::string Write(const std::string& Name, const TBytes& Bytes) const {
        const std::string P = Path(Name);
        std::filesystem::create_directories(std::filesystem::path(P).parent_path());
        std::ofstream(P, std::ios::binary)
            .write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
        return P;
    }
    [[nodiscard]] static std::string Read(const std::string& P) {
        std::ifstream In(P, std::ios::binary);
        return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path FPath;
};

}  // namespace quorvane::testing
