#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/uAudioBuffer.h"
#include "base/Exceptions.h"
#include "base/Streams.h"

namespace quorvane {

// Every failure that the WAV reader reports.
class EWavReadError : public Exception {
public:
    using Exception::Exception;
};

// The canonical 44-byte RIFF/WAVE header, little-endian, filled by one read.
struct TWavHeader {
    char RiffId[4];        // "RIFF"
    uint32_t FileSize;     // ignored
    char WaveId[4];        // "WAVE"
    char FmtId[4];         // "fmt "
    uint32_t FmtSize;      // ignored
    uint16_t AudioFormat;  // 1 = PCM
    uint16_t NumChannels;
    uint32_t SampleRate;
    uint32_t ByteRate;    // ignored
    uint16_t BlockAlign;  // ignored
    uint16_t BitsPerSample;
    char DataId[4];     // "data"
    uint32_t DataSize;  // bytes of sample data right after the header
};
static_assert(sizeof(TWavHeader) == 44, "the header is read as 44 raw bytes");
// The raw read relies on the host's byte order matching the file's.
static_assert(std::endian::native == std::endian::little);

// Reads the 44-byte header of a PCM WAV file and loads mono 8- or 16-bit data.
// The file is open only inside the constructor and LoadToBuffer.
class TWavReader {
public:
    // Reads the header. Raises EWavReadError "File not found: %s" or
    // "Invalid WAV file: cannot read header"; open failures propagate.
    explicit TWavReader(const std::string& AFileName);

    [[nodiscard]] bool IsValid() const { return FIsValid; }
    [[nodiscard]] bool IsFormatSupported() const;
    [[nodiscard]] std::unique_ptr<TAudioBuffer> LoadToBuffer();
    // Reads from the stream's current position; the stream stays the caller's.
    [[nodiscard]] std::unique_ptr<TAudioBuffer> LoadFromStream(TStream& Stream);

    [[nodiscard]] const std::string& FileName() const { return FFileName; }
    [[nodiscard]] const TWavHeader& Header() const { return FHeader; }
    [[nodiscard]] double Duration() const;
    [[nodiscard]] int32_t SampleRate() const;
    [[nodiscard]] int32_t BitsPerSample() const { return FHeader.BitsPerSample; }
    [[nodiscard]] int32_t Channels() const { return FHeader.NumChannels; }
    [[nodiscard]] uint32_t DataSize() const { return FHeader.DataSize; }

private:
    [[nodiscard]] bool ValidateHeader() const;
    void ReadHeader(TStream& Stream);

    std::string FFileName;
    TWavHeader FHeader{};
    bool FIsValid = false;
};

}  // namespace quorvane
