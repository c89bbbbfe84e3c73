#pragma once

// LIP V1: this tool's own frame-based lip-sync format (little-endian), and the
// exception classes shared by both LIP formats.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "base/Streams.h"
#include "model/uLipFrame.h"

namespace quorvane {

// Every failure while loading a LIP file of either format, a missing file included.
class ELipReadError : public Exception {
public:
    using Exception::Exception;
};

// Every failure while saving a LIP file of either format.
class ELipWriteError : public Exception {
public:
    using Exception::Exception;
};

// An index out of range on a LIP object.
class ELipFormatError : public Exception {
public:
    using Exception::Exception;
};

// On disk: 22 bytes, packed, little-endian, in this field order.
struct TLipFileHeader {
    std::array<char, 4> Signature{};
    uint16_t Version = 0;
    uint16_t FrameCount = 0;
    uint16_t FPS = 0;
    uint32_t Duration = 0;  // milliseconds
    std::array<uint8_t, 8> Reserved{};
};

// On disk: 5 bytes.
struct TLipFrameEntry {
    uint16_t TimeOffset = 0;  // milliseconds
    uint8_t MouthState = 0;   // ordinal of a TMouthState
    uint8_t Intensity = 0;    // 0..255 for 0.0..1.0
    uint8_t Reserved = 0;
};

// On disk: 4 bytes; carried through load and save, never interpreted.
struct TLipFrameExtended {
    uint8_t PhonemeCode = 0;
    uint8_t Confidence = 0;
    uint16_t Reserved2 = 0;
};

// A text from a file made fit for a terminal: control characters (C0, DEL
// and C1) written as \xHH, so a report never moves the cursor or recolours
// the screen. Everything else, backslashes included, stays as it is.
[[nodiscard]] std::string EscapeControlCharacters(const std::string& Text);

inline constexpr int32_t LipFileHeaderSize = 22;
inline constexpr int32_t LipFrameEntrySize = 5;
inline constexpr int32_t LipFrameExtendedSize = 4;
inline constexpr uint32_t LipMaxFrameCount = 10000;

class TFalloutLipFile {
public:
    TFalloutLipFile();
    ~TFalloutLipFile();

    // Empties both tables and resets the header; FileName stays.
    void Clear();

    // Reads the file once, then decodes it as LoadFromBytes does.
    bool LoadFromFile(const std::string& FileName);
    // Name, when given, is what the messages call the data (the file's name).
    bool LoadFromBytes(std::span<const uint8_t> Bytes, const std::string& Name = {});
    // Name, when given, is what the messages call the data (the file's name).
    bool LoadFromStream(TStream& Stream, const std::string& Name = {});
    bool SaveToFile(const std::string& FileName);
    bool SaveToStream(TStream& Stream);

    void AddFrame(uint16_t TimeOffset, uint8_t MouthState, uint8_t Intensity);
    [[nodiscard]] TLipFrameEntry GetFrame(int32_t Index) const;
    void SetFrame(int32_t Index, const TLipFrameEntry& Value);

    [[nodiscard]] bool IsValid() const;

    [[nodiscard]] TLipFrameArray ToLipFrames() const;
    void FromLipFrames(const TLipFrameArray& LipFrames, int32_t FPS);

    [[nodiscard]] std::string ExportDebugInfo() const;
    [[nodiscard]] std::string ExportToJSON() const;

    [[nodiscard]] const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& Value) { FFileName = Value; }
    [[nodiscard]] const TLipFileHeader& Header() const { return FHeader; }
    [[nodiscard]] int32_t FrameCount() const { return static_cast<int32_t>(FFrames.size()); }
    // Seconds, from the header's milliseconds.
    [[nodiscard]] double Duration() const;
    [[nodiscard]] bool HasExtendedData() const { return FHasExtendedData; }
    void SetHasExtendedData(bool Value) { FHasExtendedData = Value; }

private:
    TLipFileHeader FHeader;
    std::vector<TLipFrameEntry> FFrames;
    std::vector<TLipFrameExtended> FExtendedFrames;
    bool FHasExtendedData = false;
    std::string FFileName;
};

}  // namespace quorvane
