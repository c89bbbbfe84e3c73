#pragma once

// LIP V2: the phoneme-and-marker file the game plays beside a speech recording.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "base/Streams.h"
#include "lipformat/uFalloutLipFormat.h"
#include "model/uLipFrame.h"
#include "model/uPhonemeSegment.h"
#include "model/uPhonemeTable.h"

namespace quorvane {

// The game reads every integer high byte first; files written to the older
// little-endian description are still read (and written back) as they are.
using TLipByteOrder = TByteOrder;

// On disk: 44 bytes, no padding, every integer 32-bit in the file's byte order.
struct TLipFileHeaderV2 {
    uint32_t Version = 0;
    uint32_t Magic = 0;
    uint32_t Unknown1 = 0;  // the game reads it as flags: bit 0 loops the speech
    uint32_t Unknown2 = 0;
    uint32_t ACMFileLength = 0;
    uint32_t NumPhonemes = 0;
    uint32_t Unknown3 = 0;
    uint32_t NumMarkers = 0;
    std::array<char, 8> ACMFileName{};  // base name of the speech file, zero-filled, no terminator when full
    std::array<char, 4> VocMarker{};
};

struct TPhonemeEntry {
    uint8_t Code = 0;
};

struct TMarkerEntry {
    uint32_t MarkerType = 0;
    uint32_t SampleOffset = 0;
};

inline constexpr int32_t LipV2HeaderSize = 44;
inline constexpr int32_t LipV2MarkerSize = 8;
inline constexpr uint32_t LipV2Version = 2;
inline constexpr uint32_t LipV2Magic = 0x5800;
inline constexpr uint32_t LipV2MaxPhonemes = 10000;
inline constexpr int32_t LipV2MaxPhonemeCode = MaxPhonemeCode;
// Game order: positions are byte offsets into 16-bit mono speech at 22050 Hz.
inline constexpr int32_t LipGamePositionsPerSecond = 44100;
// Little-endian files: offsets count 22050 × 4 per second.
inline constexpr int32_t LipLegacyOffsetsPerSecond = 88200;
// With fewer markers the game complains on every tick of the last segment.
inline constexpr int32_t LipGameMinMarkers = 6;

// Phoneme code -> mouth group for little-endian files (-1 for code 0).
extern const std::array<int32_t, PhonemeCodeCount> PhonemeMouthGroups;
// Phoneme code -> the talking head's mouth frame (0..8) as the game draws it.
extern const std::array<int32_t, PhonemeCodeCount> PhonemeGameFrames;

// The characters up to the first zero byte, decoded from the ANSI code page
// (Windows-1252 elsewhere), without trailing blanks and control characters.
[[nodiscard]] std::string CharArrayToString(std::span<const char> Chars);

class TFalloutLipFileV2 {
public:
    TFalloutLipFileV2();
    ~TFalloutLipFileV2();

    // Reads the file once, then decodes it as LoadFromBytes does.
    bool LoadFromFile(const std::string& FileName);
    // Name, when given, is what the messages call the data (the file's name).
    bool LoadFromBytes(std::span<const uint8_t> Bytes, const std::string& Name = {});
    // Accepts both byte orders, told apart by the version field.
    // Name, when given, is what the messages call the data (the file's name).
    bool LoadFromStream(TStream& Stream, const std::string& Name = {});
    bool SaveToFile(const std::string& FileName);
    // Writes in ByteOrder().
    bool SaveToStream(TStream& Stream);

    // The structural checks.
    [[nodiscard]] bool IsValid() const;
    // What the game needs to play the file, as plain-word problems; empty when fine.
    [[nodiscard]] std::vector<std::string> GameCheck() const;

    [[nodiscard]] TPhonemeEntry GetPhoneme(int32_t Index) const;
    [[nodiscard]] TMarkerEntry GetMarker(int32_t Index) const;
    // Types other than 0 and 1 fail the structural checks.
    void SetMarkerType(int32_t Index, uint32_t Type);

    // Seconds up to the last marker.
    [[nodiscard]] double GetDuration() const;
    // Fills the object in game order, every header field as the game's files
    // have it. AudioDuration (seconds) places the last marker; when not above 0
    // the frames' span is used.
    void FromLipFrames(const TLipFrameArray& LipFrames, const std::string& ACMFileName, double AudioDuration = 0);
    // Game form straight from phonemes placed in time (the aligned generation):
    // equal neighbours merge, segments from AudioDuration on are dropped, and
    // the writer's rules hold (at least six markers, the last at the end).
    void FromPhonemeSegments(const TPhonemeSegmentArray& Segments, const std::string& ACMFileName,
                             double AudioDuration);
    // Game form from segments already on the position grid (44100 per
    // second), taken as they are: Starts ascending from 0, End not below the
    // last; no merging. The writer's rules hold as above.
    void FromGamePositions(const std::vector<TPhonemeEntry>& Codes, const std::vector<uint32_t>& Starts, uint32_t End,
                           const std::string& ACMFileName);
    [[nodiscard]] TLipFrameArray ToLipFrames() const;

    [[nodiscard]] std::string ExportDebugInfo() const;
    [[nodiscard]] std::string ExportToJSON() const;
    // The bytes saving would write; like every save it sets the header's counts.
    [[nodiscard]] std::string ExportHexDump();

    [[nodiscard]] const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& Value) { FFileName = Value; }
    [[nodiscard]] const TLipFileHeaderV2& Header() const { return FHeader; }
    [[nodiscard]] int32_t PhonemeCount() const { return static_cast<int32_t>(FPhonemes.size()); }
    [[nodiscard]] int32_t MarkerCount() const { return static_cast<int32_t>(FMarkers.size()); }
    // Decides how the object saves and how its positions read as time.
    [[nodiscard]] TLipByteOrder ByteOrder() const { return FByteOrder; }
    void SetByteOrder(TLipByteOrder Value) { FByteOrder = Value; }

private:
    struct TGameSegment {
        uint8_t Code;
        uint32_t Start;
    };
    void FillGameForm(std::vector<TGameSegment> Segments, uint32_t End, const std::string& ACMFileName);
    TLipFileHeaderV2 FHeader;
    std::vector<TPhonemeEntry> FPhonemes;
    std::vector<TMarkerEntry> FMarkers;
    std::string FFileName;
    TLipByteOrder FByteOrder = boBigEndian;

    [[nodiscard]] TLipFrameArray ToLipFramesLegacy() const;
    [[nodiscard]] TLipFrameArray ToLipFramesGame() const;
};

}  // namespace quorvane
