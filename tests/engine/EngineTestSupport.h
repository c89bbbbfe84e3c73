/*
 * Builds test input in memory and puts it on disk for code that works on real paths. A synthetic
 * voice goes from samples to WAV bytes, LIP files are laid out field by field from plain structs,
 * and the temporary folder writes such bytes out and hands back the path as a string. The noise
 * comes from a seed, so equal arguments give equal recordings within one build.
 */
#pragma once

// Fixtures for the engine and command-line tests: speech-like recordings and
// LIP files built as bytes, and a temporary folder per test.

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "support/WavBytes.h"

namespace quorvane::test {

// The most significant byte goes first, so 0x5800 becomes 00 00 58 00.
inline void PutBE(TBytes& B, uint32_t V) {
    for (int I = 3; I >= 0; --I) B.push_back(static_cast<uint8_t>(V >> (8 * I)));
}

// Something like speech: syllable-long tone bursts of changing loudness
// between short pauses, so the analysis sees every mouth state.
inline std::vector<int16_t> SpeechLike(int32_t SampleRate, double Seconds, uint32_t Seed = 1) {
    std::mt19937 Rng(Seed);
    std::uniform_real_distribution<double> Noise(-1.0, 1.0);
    const auto Count = static_cast<size_t>(std::llround(SampleRate * Seconds));
    std::vector<int16_t> Samples(Count);
    static constexpr double Levels[] = {0.0, 0.9, 0.3, 0.0, 0.6, 0.15, 1.0, 0.05};
    for (size_t I = 0; I < Count; ++I) {
        const double T = static_cast<double>(I) / SampleRate;
        // Each level lasts 0.18 s and the eight repeat every 1.44 s: T = 0.2 gives index 1, level
        // 0.9. The first level is 0, so a recording must run past 0.18 s to hold any sound.
        const double Level = Levels[static_cast<size_t>(T / 0.18) % std::size(Levels)];
        const double Tone = 0.7 * std::sin(2 * std::numbers::pi * 180 * T) +
                            0.2 * std::sin(2 * std::numbers::pi * 720 * T) + 0.1 * Noise(Rng);
        // The three weights add up to 1, so the value stays within 30000 either way and fits 16
        // bits.
        Samples[I] = static_cast<int16_t>(std::lround(Level * Tone * 30000));
    }
    return Samples;
}

inline TBytes SpeechWav(double Seconds, int32_t SampleRate = 22050, uint32_t Seed = 1) {
    TWavFields S;
    S.SampleRate = static_cast<uint32_t>(SampleRate);
    S.Data = Pcm16(SpeechLike(SampleRate, Seconds, Seed));
    return WavBytes(S);
}

struct TMarker {
    uint32_t Type;
    uint32_t Offset;
};

struct TLipV2Fields {
    bool BigEndian = true;
    uint32_t Version = 2;
    uint32_t Magic = 0x5800;
    std::string AcmName = "VOICE";
    std::vector<uint8_t> Codes = {0, 19, 8, 0, 1};
    std::vector<TMarker> Markers = {{1, 0}, {1, 4410}, {1, 8820}, {1, 13230}, {1, 17640}, {1, 22050}};
    int64_t AcmLength = -1;  // -1: the last marker's position
};

// Eight 32-bit numbers, 12 bytes of name and extension, one byte a code, then 8 bytes a marker:
// the defaults give 32 + 12 + 5 + 48 = 97 bytes. BigEndian turns only the numbers.
inline TBytes LipV2Bytes(const TLipV2Fields& S) {
    TBytes B;
    auto Put = [&](uint32_t V) {
        if (S.BigEndian)
            PutBE(B, V);
        else
            PutLE(B, V, 4);
    };
    const uint32_t Last = S.Markers.empty() ? 0 : S.Markers.back().Offset;
    Put(S.Version);
    Put(S.Magic);
    Put(0);
    Put(0);
    // Zero counts as a given length; only a negative one falls back to the last marker, 22050 by
    // default.
    Put(S.AcmLength >= 0 ? static_cast<uint32_t>(S.AcmLength) : Last);
    Put(static_cast<uint32_t>(S.Codes.size()));
    Put(0);
    Put(static_cast<uint32_t>(S.Markers.size()));
    // The name field is eight bytes wide: "VOICE" gets three zeros after it, and a longer name
    // loses its tail.
    for (size_t I = 0; I < 8; ++I) B.push_back(I < S.AcmName.size() ? static_cast<uint8_t>(S.AcmName[I]) : 0);
    B.insert(B.end(), {'V', 'O', 'C', 0});
    B.insert(B.end(), S.Codes.begin(), S.Codes.end());
    for (const TMarker& M : S.Markers) {
        Put(M.Type);
        Put(M.Offset);
    }
    return B;
}

// A LIP V1 file: 12 fps, frames of (milliseconds, state, intensity).
inline TBytes LipV1Bytes(const std::vector<std::array<uint16_t, 3>>& Frames, uint16_t Fps = 12) {
    TBytes B = {'L', 'I', 'P', 0};
    PutLE(B, 1, 2);
    PutLE(B, static_cast<uint32_t>(Frames.size()), 2);
    PutLE(B, Fps, 2);
    // Whole milliseconds, rounded down: 5 frames at 12 fps give 416. Fps must not be 0.
    PutLE(B, static_cast<uint32_t>(Frames.size() * 1000 / Fps), 4);
    for (int I = 0; I < 8; ++I) B.push_back(0);
    for (const auto& F : Frames) {
        PutLE(B, F[0], 2);
        // State and intensity keep only their low byte, so pass values up to 255.
        B.push_back(static_cast<uint8_t>(F[1]));
        B.push_back(static_cast<uint8_t>(F[2]));
        B.push_back(0);
    }
    return B;
}

inline void WriteBytes(const std::filesystem::path& Path, const TBytes& Bytes) {
    std::ofstream F(Path, std::ios::binary | std::ios::trunc);
    F.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

// A file that cannot be opened reads as no bytes.
inline TBytes ReadBytes(const std::filesystem::path& Path) {
    std::ifstream F(Path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::filesystem::path& Path) {
    const TBytes B = ReadBytes(Path);
    return std::string(B.begin(), B.end());
}

// A fresh folder for one test, removed with everything in it afterwards.
class TTempDir {
public:
    TTempDir() {
        std::random_device Rd;
        FPath =
            std::filesystem::temp_directory_path() / ("quorvane-test-" + std::to_string(Rd()) + std::to_string(Rd()));
        std::filesystem::create_directories(FPath);
    }
    // The error code overload reports a failed removal without throwing, since an exception
    // leaving a destructor would end the test program.
    ~TTempDir() {
        std::error_code Ec;
        std::filesystem::remove_all(FPath, Ec);
    }
    // A copy's destructor would remove the folder while the other object still uses it.
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return FPath; }
    [[nodiscard]] std::string File(const std::string& Name) const { return (FPath / Name).string(); }
    std::string Write(const std::string& Name, const TBytes& Bytes) const {
        WriteBytes(FPath / Name, Bytes);
        return File(Name);
    }

private:
    std::filesystem::path FPath;
};

}  // namespace quorvane::test
