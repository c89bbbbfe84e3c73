#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Exceptions.h"

namespace quorvane {

// Every failure that the ACM reader reports; the message names the file.
class EAcmError : public Exception {
public:
    using Exception::Exception;
};

// The 14-byte header of a plain (Interplay, Fallout) ACM file.
struct TAcmHeader {
    uint32_t SampleCount = 0;  // decoded 16-bit values in total
    uint16_t Channels = 0;     // as written; the game ignores it and plays speech mono
    uint16_t SampleRate = 0;
    int32_t Levels = 0;  // depth of the subband tree: 2^Levels columns
    int32_t Rows = 0;    // values per column in one block
};

inline constexpr size_t AcmHeaderSize = 14;
inline constexpr uint8_t AcmSignature[4] = {0x97, 0x28, 0x03, 0x01};

// An ACM file's bytes, read once. EAcmError when it is missing, cannot be
// read or is larger than any recording (then it is not read at all).
[[nodiscard]] std::vector<uint8_t> ReadAcmFileBytes(const std::string& FileName);

// Decodes a plain ACM file exactly as the game does, as one mono channel.
// Streams the game cannot play, or that its decoders disagree on, are refused
// with EAcmError rather than guessed at.
class TAcmDecoder {
public:
    // Checks the header against the file's size; decodes nothing yet.
    TAcmDecoder(std::vector<uint8_t> Bytes, std::string Name);
    // Raises EAcmError "File not found: %s"; open failures propagate.
    [[nodiscard]] static TAcmDecoder FromFile(const std::string& FileName);

    [[nodiscard]] const TAcmHeader& Header() const { return FHeader; }
    [[nodiscard]] const std::string& Name() const { return FName; }
    [[nodiscard]] const std::vector<uint8_t>& Bytes() const { return FBytes; }
    // Exactly Header().SampleCount samples. CodedBits, when given, receives the
    // number of bits the blocks took after the header.
    [[nodiscard]] std::vector<int16_t> Decode(uint64_t* CodedBits = nullptr) const;

private:
    [[noreturn]] void Fail(const std::string& Reason) const;
    void ReadHeader();

    std::vector<uint8_t> FBytes;
    std::string FName;
    TAcmHeader FHeader;
};

}  // namespace quorvane
