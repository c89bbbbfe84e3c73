#pragma once

// Shared by the ACM tests: the real speech files beside the repository and
// small streams built bit by bit.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/uAcmBits.h"
#include "support/WavBytes.h"

namespace quorvane::acmtest {

inline std::filesystem::path SamplesDir() { return QUORVANE_SAMPLES_DIR; }

// The 21 shipped speech lines that have both the .acm and its decoded .wav.
inline std::vector<std::string> RealLines() {
    std::vector<std::string> Names;
    for (int N = 101; N <= 122; ++N)
        if (N != 111 && N != 119) Names.push_back("hak" + std::to_string(N));
    Names.push_back("mcs43alt");
    return Names;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& P) {
    std::ifstream In(P, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& P, const std::vector<uint8_t>& Bytes) {
    std::ofstream Out(P, std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

// The samples of a canonical 44-byte-header mono 16-bit WAV (as the shipped ones are).
inline std::vector<int16_t> CanonicalWavSamples(const std::filesystem::path& P) {
    const std::vector<uint8_t> Bytes = ReadBytes(P);
    std::vector<int16_t> Samples;
    for (size_t I = 44; I + 1 < Bytes.size(); I += 2)
        Samples.push_back(static_cast<int16_t>(Bytes[I] | (Bytes[I + 1] << 8)));
    return Samples;
}

inline std::vector<uint8_t> CanonicalWavBytes(const std::vector<int16_t>& Samples, uint32_t Rate = 22050) {
    return test::WavBytes({.SampleRate = Rate}, test::Pcm16(Samples));
}

struct TField {
    uint32_t Value;
    int Width;
};

// A plain ACM header followed by the given fields, LSB-first, last byte flushed.
inline std::vector<uint8_t> AcmStream(uint32_t Count, int Levels, int Rows, const std::vector<TField>& Fields,
                                      uint16_t Channels = 1) {
    std::vector<uint8_t> Out = {0x97, 0x28, 0x03, 0x01};
    for (int I = 0; I < 4; ++I) Out.push_back(static_cast<uint8_t>(Count >> (8 * I)));
    Out.push_back(static_cast<uint8_t>(Channels));
    Out.push_back(static_cast<uint8_t>(Channels >> 8));
    Out.push_back(0x22);  // 22050
    Out.push_back(0x56);
    const auto Packing = static_cast<uint32_t>(Rows * 16 + Levels);
    Out.push_back(static_cast<uint8_t>(Packing));
    Out.push_back(static_cast<uint8_t>(Packing >> 8));
    TAcmBitWriter Bits(Out);
    for (const TField& F : Fields) Bits.Write(F.Value, F.Width);
    Bits.Flush();
    return Out;
}

}  // namespace quorvane::acmtest
