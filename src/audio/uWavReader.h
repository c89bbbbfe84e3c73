#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/uAudioBuffer.h"
#include "base/Exceptions.h"
#include "base/Streams.h"

namespace quorvane {

// Every failure that the WAV reader reports.
class EWavReadError : public Exception {
public:
    using Exception::Exception;
};

// The facts of a WAV file laid out as the canonical 44-byte header. For a
// RIFF/WAVE file they come from its chunks, wherever these stand; for any
// other file they are its first 44 bytes as they are.
struct TWavHeader {
    char RiffId[4];        // "RIFF" (or "RF64", "BW64")
    uint32_t FileSize;     // never trusted
    char WaveId[4];        // "WAVE"
    char FmtId[4];         // "fmt "
    uint32_t FmtSize;      // 16, 18 or 40
    uint16_t AudioFormat;  // the format chunk's own tag: 1 PCM, 3 float, 0xFFFE extensible, others compressed
    uint16_t NumChannels;
    uint32_t SampleRate;
    uint32_t ByteRate;    // ignored
    uint16_t BlockAlign;  // ignored: the frame size follows from channels and bits
    uint16_t BitsPerSample;
    char DataId[4];     // "data"
    uint32_t DataSize;  // the data chunk's own size field (0xFFFFFFFF in RF64 files)
};

// A WAV file's bytes, read once. EWavReadError when it is missing or larger
// than any recording (then it is not read at all); EFReadError when reading fails.
[[nodiscard]] std::vector<uint8_t> ReadWavFileBytes(const std::string& FileName);

// Walks the chunks of a RIFF/WAVE (or RF64/BW64) file and loads its first
// data chunk: integer PCM of 8 to 32 bits or float of 32 or 64 bits, any
// number of channels, mixed to one. A file is read once, whole; the header
// and the samples come from those bytes.
class TWavReader {
public:
    // Reads the file, then as the constructor from bytes. Raises
    // EWavReadError "File not found: %s"; open and read failures propagate.
    explicit TWavReader(const std::string& AFileName);
    // Reads the header of a file's bytes, kept for LoadToBuffer; AFileName is
    // what the messages call them. Raises EWavReadError "Invalid WAV file:
    // cannot read header: ...". Bytes that cannot be loaded still make a
    // reader (see CheckFormat), and so do those beyond the limits of
    // uRecordingLimits.h.
    TWavReader(std::vector<uint8_t> Bytes, std::string AFileName);

    // A well-formed RIFF/WAVE file whose samples are uncompressed PCM or float.
    [[nodiscard]] bool IsValid() const { return FIsValid; }
    // Channels, bits and sample format that the loader converts.
    [[nodiscard]] bool IsFormatSupported() const;
    // Raises the EWavReadError that loading would raise for the header read
    // last: the file is not a WAV file, is compressed, damaged or empty.
    void CheckFormat() const;
    [[nodiscard]] std::unique_ptr<TAudioBuffer> LoadToBuffer();
    // Reads from the stream's current position; the stream stays the caller's.
    // Documented interface: the readers in this tree load through LoadToBuffer.
    [[nodiscard]] std::unique_ptr<TAudioBuffer> LoadFromStream(TStream& Stream);

    [[nodiscard]] const std::string& FileName() const { return FFileName; }
    [[nodiscard]] const TWavHeader& Header() const { return FHeader; }
    // Seconds of the audio a load reads; 0 for a rate of 0. Never fails.
    [[nodiscard]] double Duration() const;
    [[nodiscard]] int32_t SampleRate() const;
    [[nodiscard]] int32_t BitsPerSample() const { return FHeader.BitsPerSample; }
    [[nodiscard]] int32_t Channels() const { return FHeader.NumChannels; }
    [[nodiscard]] uint32_t DataSize() const { return FHeader.DataSize; }
    // The samples' format tag: the sub-format's for WAVE_FORMAT_EXTENSIBLE.
    [[nodiscard]] uint16_t FormatTag() const { return FFormatTag; }
    // "PCM", "IEEE float", or what the tag names.
    [[nodiscard]] std::string FormatName() const;
    // Bytes of sample data a load reads.
    [[nodiscard]] int64_t AudioBytes() const { return FAudioBytes; }
    // What was odd but readable in the header read last, e.g. a data size
    // larger than the file.
    [[nodiscard]] const std::vector<std::string>& Warnings() const { return FWarnings; }

private:
    void ReadHeader(TStream& Stream);
    [[nodiscard]] std::string ShortData() const;
    // Finds the format and data chunks; Claimed and Present are the data's bytes.
    void WalkChunks(TStream& Stream, int64_t Start, int64_t End, uint64_t& Claimed, int64_t& Present);

    std::string FFileName;
    std::vector<uint8_t> FBytes;
    TWavHeader FHeader{};
    bool FIsValid = false;
    uint16_t FFormatTag = 0;
    int64_t FDataOffset = 0;  // from the start of the stream
    int64_t FAudioBytes = 0;
    std::string FProblem;  // why loading refuses the file; empty when it loads
    std::vector<std::string> FWarnings;
};

}  // namespace quorvane
