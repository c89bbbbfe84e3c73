#pragma once

// LIP files as bytes, for the tests, the fuzz seeds and the benchmarks: V1
// (little-endian frame table) and V2 (either byte order) with any field
// changed, the game's own 97-byte file and a one-second file of our own.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/WavBytes.h"

namespace quorvane::test {

inline void PutBE(TBytes& B, uint64_t V, int Width) {
    for (int I = Width - 1; I >= 0; --I) B.push_back(static_cast<uint8_t>(V >> (8 * I)));
}

// ---- V1 ----

// One entry of the frame table, as on disk.
struct TLipV1Entry {
    uint16_t TimeOffset = 0;  // milliseconds
    uint8_t MouthState = 0;
    uint8_t Intensity = 0;
    uint8_t Reserved = 0;
};

struct TLipV1Fields {
    std::string Signature = std::string("LIP\0", 4);
    uint16_t Version = 1;
    int64_t FrameCount = -1;  // the header's count; -1: that of Frames
    uint16_t FPS = 12;
    uint32_t Duration = 0;  // milliseconds
    TBytes Reserved = TBytes(8, 0);
    std::vector<TLipV1Entry> Frames{};
    TBytes Tail{};  // an extended table or anything else behind the frames
};

inline TBytes LipV1Bytes(const TLipV1Fields& F) {
    TBytes B(F.Signature.begin(), F.Signature.end());
    PutLE(B, F.Version, 2);
    PutLE(B, static_cast<uint64_t>(F.FrameCount >= 0 ? F.FrameCount : static_cast<int64_t>(F.Frames.size())), 2);
    PutLE(B, F.FPS, 2);
    PutLE(B, F.Duration, 4);
    B.insert(B.end(), F.Reserved.begin(), F.Reserved.end());
    for (const TLipV1Entry& E : F.Frames) {
        PutLE(B, E.TimeOffset, 2);
        B.push_back(E.MouthState);
        B.push_back(E.Intensity);
        B.push_back(E.Reserved);
    }
    B.insert(B.end(), F.Tail.begin(), F.Tail.end());
    return B;
}

// ---- V2 ----

struct TLipMarker {
    uint32_t Type = 1;
    uint32_t Offset = 0;
};

struct TLipV2Fields {
    bool BigEndian = true;  // the game's order
    uint32_t Version = 2;
    uint32_t Magic = 0x5800;
    uint32_t Unknown1 = 0;
    uint32_t Unknown2 = 0;
    int64_t AcmLength = -1;  // -1: the last marker's offset (0 without markers)
    uint32_t Unknown3 = 0;
    std::string Name = std::string(8, '\0');  // the ACM name: its first 8 bytes, NUL-filled
    std::string Voc = std::string("VOC\0", 4);
    std::vector<uint8_t> Phonemes{};
    std::vector<TLipMarker> Markers{};
    // The header's counts; -1: those of the tables.
    int64_t NumPhonemes = -1;
    int64_t NumMarkers = -1;
};

inline TBytes LipV2Bytes(const TLipV2Fields& F) {
    TBytes B;
    auto Put = [&](uint64_t V) { F.BigEndian ? PutBE(B, V, 4) : PutLE(B, V, 4); };
    const uint32_t Last = F.Markers.empty() ? 0 : F.Markers.back().Offset;
    Put(F.Version);
    Put(F.Magic);
    Put(F.Unknown1);
    Put(F.Unknown2);
    Put(F.AcmLength >= 0 ? static_cast<uint64_t>(F.AcmLength) : Last);
    Put(static_cast<uint64_t>(F.NumPhonemes >= 0 ? F.NumPhonemes : static_cast<int64_t>(F.Phonemes.size())));
    Put(F.Unknown3);
    Put(static_cast<uint64_t>(F.NumMarkers >= 0 ? F.NumMarkers : static_cast<int64_t>(F.Markers.size())));
    for (size_t I = 0; I < 8; ++I) B.push_back(I < F.Name.size() ? static_cast<uint8_t>(F.Name[I]) : 0);
    B.insert(B.end(), F.Voc.begin(), F.Voc.end());
    B.insert(B.end(), F.Phonemes.begin(), F.Phonemes.end());
    for (const TLipMarker& M : F.Markers) {
        Put(M.Type);
        Put(M.Offset);
    }
    return B;
}

// A file in the game's form from its phoneme codes and marker positions.
inline TBytes GameLipV2Bytes(const std::vector<uint8_t>& Codes, const std::vector<uint32_t>& Positions,
                             const std::string& Name = "MCS6A") {
    TLipV2Fields F;
    F.Name = Name;
    F.Phonemes = Codes;
    for (const uint32_t P : Positions) F.Markers.push_back({1, P});
    return LipV2Bytes(F);
}

// ---- The game's own file ----

// The real 97-byte file of a game mod: audio MCS6A, phonemes 0, 22, 10, 20, 0,
// six markers, 24366 positions long.
inline TLipV2Fields RealGameLipFields() {
    TLipV2Fields F;
    F.Name = "MCS6A";
    F.Phonemes = {0x00, 0x16, 0x0A, 0x14, 0x00};
    F.Markers = {{1, 0}, {1, 211}, {1, 2722}, {1, 12583}, {1, 23444}, {1, 24366}};
    return F;
}

inline TBytes RealGameLip() { return LipV2Bytes(RealGameLipFields()); }

// A valid LIP V2 file of one second at 22050 positions a second: five
// phonemes between six markers, audio VOICE.
inline TLipV2Fields VoiceLip() {
    TLipV2Fields F;
    F.Name = "VOICE";
    F.Phonemes = {0, 19, 8, 0, 1};
    F.Markers = {{1, 0}, {1, 4410}, {1, 8820}, {1, 13230}, {1, 17640}, {1, 22050}};
    return F;
}

}  // namespace quorvane::test
