#pragma once

// The game's DAT archives: Fallout 1's (big-endian directory tree, LZSS
// blocks) and Fallout 2's (index at the end, zlib entries). Opening reads the
// index only; an entry's bytes are read when asked for.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Exceptions.h"
#include "base/Streams.h"

namespace quorvane {

// A game file that cannot be read as what it should be: the message names the
// file and what is wrong with it.
class EGameDataError : public Exception {
public:
    using Exception::Exception;
};

enum class TDatFormat : uint8_t { dfFallout1, dfFallout2 };

enum class TDatPacking : uint8_t {
    dpStored,      // the bytes as they are
    dpLzssBlocks,  // Fallout 1, flag 0x40: blocks of LZSS or stored bytes
    dpLzssStream,  // Fallout 1, flag 0x10 or 0: one LZSS stream of PackedSize bytes
    dpZlib,        // Fallout 2: a zlib stream
};

struct TDatEntry {
    std::string Path;  // as the archive names it, '\' between folders
    TDatPacking Packing = TDatPacking::dpStored;
    uint64_t Offset = 0;  // absolute
    uint32_t UnpackedSize = 0;
    uint32_t PackedSize = 0;
};

// Larger entries are refused before anything is allocated for them.
inline constexpr uint32_t DatMaxEntrySize = 64u << 20;
// The size the engine streams Fallout 1 blocks through.
inline constexpr uint32_t DatEngineBlockSize = 16384;

// The lookup key of a game path: '/' made '\', a leading ".\" or "\" removed,
// ASCII letters lower-cased.
[[nodiscard]] std::string GamePathKey(std::string_view Path);

// Decodes Fallout 1's LZSS (4096-byte ring of spaces, writing from 4078, flags
// least significant bit first, absolute 12-bit positions). Raises
// EGameDataError with What ahead of the reason on a cut-off back-reference or
// when the output would pass Limit.
void DecodeLzss(const uint8_t* Input, size_t Count, std::vector<uint8_t>& Output, size_t Limit,
                const std::string& What);

class TDatArchive {
public:
    // Name is what the messages call the archive.
    TDatArchive(std::unique_ptr<TStream> Source, std::string Name);
    [[nodiscard]] static std::unique_ptr<TDatArchive> Open(const std::string& FileName);
    [[nodiscard]] static std::unique_ptr<TDatArchive> FromBytes(std::vector<uint8_t> Bytes, std::string Name);

    [[nodiscard]] TDatFormat ArchiveFormat() const { return FFormat; }
    [[nodiscard]] const std::string& Name() const { return FName; }
    [[nodiscard]] const std::vector<TDatEntry>& Entries() const { return FEntries; }
    // Index-read notes that do not stop the archive from being used (duplicates, odd sizes).
    [[nodiscard]] const std::vector<std::string>& Warnings() const { return FWarnings; }

    // The entry for a game path (any case, either separator), or nullptr.
    [[nodiscard]] const TDatEntry* Find(std::string_view Path) const;
    // The entry's bytes, unpacked; EGameDataError when they are damaged.
    [[nodiscard]] std::vector<uint8_t> Read(const TDatEntry& Entry);

private:
    void ReadIndex();
    void ReadIndexFallout2();
    void ReadIndexFallout1();
    [[nodiscard]] bool LooksLikeFallout2();
    [[nodiscard]] std::vector<uint8_t> ReadRaw(uint64_t Offset, uint64_t Count, const std::string& What);
    void AddEntry(TDatEntry Entry);
    [[noreturn]] void Fail(const std::string& What) const;

    std::unique_ptr<TStream> FSource;
    std::string FName;
    uint64_t FSize = 0;
    TDatFormat FFormat = TDatFormat::dfFallout2;
    std::vector<TDatEntry> FEntries;
    std::unordered_map<std::string, size_t> FByKey;
    std::vector<std::string> FWarnings;
};

}  // namespace quorvane
