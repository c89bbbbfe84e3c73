#pragma once

// Small WAV and LIP files built in the test, and a temporary folder for them.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "support/LipBytes.h"
#include "support/TempDir.h"
#include "support/Throws.h"
#include "support/WavBytes.h"

namespace quorvane::testing {

using TBytes = std::vector<uint8_t>;

// WAV and LIP files come from the shared builders.
using TWavFields = test::TWavFields;
using test::LipV1Bytes;
using test::LipV2Bytes;
using test::Pcm16;
using test::RealGameLip;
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

// The older little-endian form: structurally valid, but not what the game reads.
inline TBytes LipV2LittleEndianBytes() {
    return LipV2Bytes({.BigEndian = false, .Phonemes = {17, 8}, .Markers = {{1, 0}, {1, 8820}, {1, 17640}}});
}

// The UI tests' temporary folder: Path(Name) is a file in it, and Write
// makes the folders a name needs.
class TTempFolder : public test::TTempDir {
public:
    [[nodiscard]] std::string Path(const std::string& Name) const { return File(Name); }
    std::string Write(const std::string& Name, const TBytes& Bytes) const {
        std::filesystem::create_directories(test::Utf8Path(File(Name)).parent_path());
        return TTempDir::Write(Name, Bytes);
    }
    [[nodiscard]] static std::string Read(const std::string& P) { return test::ReadText(P); }
};

}  // namespace quorvane::testing
