#pragma once

// WAV files as bytes, for the tests and the fuzz seeds: the canonical 44-byte
// layout with any field changed, and files put together chunk by chunk the way
// real producers write them.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::test {

using TBytes = std::vector<uint8_t>;

inline void PutLE(TBytes& B, uint64_t V, int Width) {
    for (int I = 0; I < Width; ++I) B.push_back(static_cast<uint8_t>(V >> (8 * I)));
}

// Four characters of a chunk id (shorter texts are filled with blanks).
inline void PutId(TBytes& B, std::string_view Id) {
    for (size_t I = 0; I < 4; ++I) B.push_back(static_cast<uint8_t>(I < Id.size() ? Id[I] : ' '));
}

inline TBytes Join(std::initializer_list<TBytes> Parts) {
    TBytes B;
    for (const TBytes& P : Parts) B.insert(B.end(), P.begin(), P.end());
    return B;
}

// ---- The canonical layout ----

// The fields of the canonical header; what is not set is mono 16-bit PCM at
// 22050 Hz. The header's sizes follow Data unless set.
struct TWavFields {
    uint16_t Channels = 1;
    uint32_t SampleRate = 22050;
    uint16_t Bits = 16;
    uint16_t AudioFormat = 1;
    std::string RiffId = "RIFF";
    std::string WaveId = "WAVE";
    std::string FmtId = "fmt ";
    uint32_t FmtSize = 16;
    TBytes BeforeData{};  // between the 16 bytes of the format chunk and the data chunk
    std::string DataId = "data";
    int64_t DataSize = -1;  // the data chunk's size field; -1: the size of Data
    TBytes Data{};
};

inline TBytes WavBytes(const TWavFields& S) {
    TBytes B;
    const auto DataSize = static_cast<uint32_t>(S.DataSize < 0 ? static_cast<int64_t>(S.Data.size()) : S.DataSize);
    PutId(B, S.RiffId);
    PutLE(B, 36 + S.BeforeData.size() + DataSize, 4);
    PutId(B, S.WaveId);
    PutId(B, S.FmtId);
    PutLE(B, S.FmtSize, 4);
    PutLE(B, S.AudioFormat, 2);
    PutLE(B, S.Channels, 2);
    PutLE(B, S.SampleRate, 4);
    PutLE(B, static_cast<uint64_t>(S.SampleRate) * S.Channels * (S.Bits / 8u), 4);
    PutLE(B, S.Channels * (S.Bits / 8u), 2);
    PutLE(B, S.Bits, 2);
    B.insert(B.end(), S.BeforeData.begin(), S.BeforeData.end());
    PutId(B, S.DataId);
    PutLE(B, DataSize, 4);
    B.insert(B.end(), S.Data.begin(), S.Data.end());
    return B;
}

// The same header with Data behind it.
inline TBytes WavBytes(TWavFields Fields, const TBytes& Data) {
    Fields.Data = Data;
    return WavBytes(Fields);
}

// ---- Samples ----

inline TBytes Pcm16(const std::vector<int16_t>& Samples) {
    TBytes B;
    for (const int16_t V : Samples) PutLE(B, static_cast<uint16_t>(V), 2);
    return B;
}

// Values in [-1, 1) as frames of Channels equal samples: integer PCM of 8
// (unsigned), 16, 24 or 32 bits, or float of 32 or 64 bits.
inline TBytes EncodeSamples(const std::vector<double>& Values, uint16_t Bits, bool IsFloat = false,
                            uint16_t Channels = 1) {
    TBytes B;
    for (const double V : Values) {
        for (uint16_t C = 0; C < Channels; ++C) {
            if (IsFloat && Bits == 32) {
                const auto F = static_cast<float>(V);
                uint32_t U;
                static_assert(sizeof F == sizeof U);
                std::memcpy(&U, &F, 4);
                PutLE(B, U, 4);
            } else if (IsFloat) {
                uint64_t U;
                std::memcpy(&U, &V, 8);
                PutLE(B, U, 8);
            } else if (Bits == 8) {
                B.push_back(static_cast<uint8_t>(std::lround(V * 128) + 128));
            } else {
                PutLE(B, static_cast<uint64_t>(std::llround(std::ldexp(V, Bits - 1))), Bits / 8);
            }
        }
    }
    return B;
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
        const double Level = Levels[static_cast<size_t>(T / 0.18) % std::size(Levels)];
        const double Tone = 0.7 * std::sin(2 * std::numbers::pi * 180 * T) +
                            0.2 * std::sin(2 * std::numbers::pi * 720 * T) + 0.1 * Noise(Rng);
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

// ---- Chunk by chunk ----

// A chunk with its id, size field (the body's size unless set) and, after an
// odd body, the pad byte (unless Pad is false).
inline TBytes Chunk(std::string_view Id, const TBytes& Body, int64_t Size = -1, bool Pad = true) {
    TBytes B;
    PutId(B, Id);
    PutLE(B, static_cast<uint64_t>(Size < 0 ? static_cast<int64_t>(Body.size()) : Size), 4);
    B.insert(B.end(), Body.begin(), Body.end());
    if (Pad && Body.size() % 2 == 1) B.push_back(0);
    return B;
}

// A format chunk of 16, 18 (cbSize 0) or 40 bytes (WAVE_FORMAT_EXTENSIBLE,
// whose sub-format carries Tag).
struct TFmtFields {
    uint16_t Tag = 1;
    uint16_t Channels = 1;
    uint32_t SampleRate = 22050;
    uint16_t Bits = 16;
    uint32_t Size = 16;
    uint16_t ValidBits = 0;  // extensible: 0 means Bits
    uint32_t ChannelMask = 0;
};

inline TBytes FmtChunk(const TFmtFields& F) {
    TBytes B;
    PutLE(B, F.Size == 40 ? 0xFFFEu : F.Tag, 2);
    PutLE(B, F.Channels, 2);
    PutLE(B, F.SampleRate, 4);
    PutLE(B, static_cast<uint64_t>(F.SampleRate) * F.Channels * (F.Bits / 8u), 4);
    PutLE(B, F.Channels * (F.Bits / 8u), 2);
    PutLE(B, F.Bits, 2);
    if (F.Size >= 18) PutLE(B, F.Size == 40 ? 22 : F.Size - 18, 2);
    if (F.Size == 40) {
        PutLE(B, F.ValidBits ? F.ValidBits : F.Bits, 2);
        PutLE(B, F.ChannelMask, 4);
        PutLE(B, F.Tag, 2);
        for (const uint8_t G : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
            B.push_back(G);
    }
    B.resize(F.Size, 0);
    return Chunk("fmt ", B);
}

// LIST/INFO with one text entry (ffmpeg writes ISFT, libsndfile INAM).
inline TBytes InfoList(std::string_view Key, std::string_view Text) {
    TBytes Value(Text.begin(), Text.end());
    Value.push_back(0);
    TBytes Body;
    PutId(Body, "INFO");
    const TBytes Entry = Chunk(Key, Value);
    Body.insert(Body.end(), Entry.begin(), Entry.end());
    return Chunk("LIST", Body);
}

// RIFF (or RF64, BW64) and WAVE in front of the chunks; the RIFF size
// follows the chunks unless set.
inline TBytes RiffFile(std::initializer_list<TBytes> Chunks, std::string_view RiffId = "RIFF", int64_t RiffSize = -1) {
    const TBytes Body = Join(Chunks);
    TBytes B;
    PutId(B, RiffId);
    PutLE(B, static_cast<uint64_t>(RiffSize < 0 ? static_cast<int64_t>(Body.size()) + 4 : RiffSize), 4);
    PutId(B, "WAVE");
    B.insert(B.end(), Body.begin(), Body.end());
    return B;
}

// The ds64 chunk of an RF64 file: RIFF size, data size, sample count, no table.
inline TBytes Ds64Chunk(uint64_t RiffSize, uint64_t DataSize, uint64_t SampleCount) {
    TBytes B;
    PutLE(B, RiffSize, 8);
    PutLE(B, DataSize, 8);
    PutLE(B, SampleCount, 8);
    PutLE(B, 0, 4);
    return Chunk("ds64", B);
}

}  // namespace quorvane::test
