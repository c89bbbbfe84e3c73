/*
 * Turns a DAT archive into a searchable list of entries and unpacks single entries on request. The
 * constructor measures the stream and runs ReadIndex, which picks the format from a few bytes and
 * hands over to one of two index readers. Both check names, sizes and offsets before AddEntry
 * files an entry in FEntries and its key in FByKey. Find then leads from a path to an entry, and
 * Read from an entry to its bytes, by way of ReadRaw and the unpacker its Packing asks for. All of
 * them share the one stream FSource and its position, so each sets the position before it reads.
 * What the checks refuse is raised as EGameDataError; oddities that leave the archive usable go to
 * FWarnings.
 */
#include "gamedata/uDatArchive.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "base/ByteOrder.h"
#include "base/DelphiFormat.h"
#include "base/StringUtils.h"

namespace quorvane {

namespace {

// Must stay a power of two: positions wrap by masking with LzssRingSize - 1.
constexpr size_t LzssRingSize = 4096;
// 4096 less 18, the length of the longest back-reference (15 + 3).
constexpr size_t LzssRingStart = 4078;
constexpr uint64_t IndexWindow = uint64_t{256} * 1024;
// Eight 18-byte references behind one flag byte: 144 bytes from 17.
constexpr size_t LzssMostPerByte = 9;

// A name the archive may hold: no NUL or line break, no '/', no ".." part and
// (for full paths) no drive or root in front.
bool SafeName(std::string_view Name, bool FullPath) {
    if (Name.empty()) return false;
    for (const char C : Name)
        if (C == '\0' || C == '\n' || C == '/') return false;
    // Refuses "\data\a.txt" and "C:a.txt". File names from a Fallout 1 list skip this test, as a
    // folder may still come before them.
    if (FullPath && (Name.front() == '\\' || (Name.size() >= 2 && Name[1] == ':'))) return false;
    size_t Start = 0;
    // With <= a trailing '\' yields one last empty part; the loop still ends, because Start then
    // becomes Name.size() + 1.
    while (Start <= Name.size()) {
        const size_t End = std::min(Name.find('\\', Start), Name.size());
        // Compares whole parts, so "a\..\b" is refused while "a..b" passes.
        if (Name.substr(Start, End - Start) == "..") return false;
        Start = End + 1;
    }
    return true;
}

// Reads the index forwards through a window, so a Fallout 1 directory at the
// front of a large archive is read in a few large reads.
class TIndexCursor {
public:
    TIndexCursor(TStream& Source, uint64_t Size, uint64_t Start) : FSource(Source), FSize(Size), FPos(Start) {}

    // False when fewer than Count bytes remain in the file.
    bool Need(uint64_t Count) {
        // Count is compared first so that FSize - Count cannot wrap below zero.
        if (Count > FSize || FPos > FSize - Count) return false;
        if (FPos >= FStart && FPos + Count <= FStart + FBuffer.size()) return true;
        FStart = FPos;
        // At least Count bytes and normally a whole window, but never past the end of the file.
        // The test above makes sure that Count bytes are left.
        FBuffer.resize(static_cast<size_t>(std::min(FSize - FPos, std::max(Count, IndexWindow))));
        FSource.SetPosition(static_cast<int64_t>(FPos));
        return FSource.Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size())) ==
               static_cast<int64_t>(FBuffer.size());
    }
    // The next Count bytes, after Need(Count).
    const uint8_t* Take(uint64_t Count) {
        // Points into FBuffer, so it holds until a later Need refills the window; callers copy
        // what they want before they ask again.
        const uint8_t* P = FBuffer.data() + (FPos - FStart);
        FPos += Count;
        return P;
    }
    [[nodiscard]] uint64_t Position() const { return FPos; }

private:
    // Not owned: the stream must outlive the cursor.
    TStream& FSource;
    uint64_t FSize;
    uint64_t FPos;
    // The file position of FBuffer's first byte. The buffer starts empty, so the first Need fills
    // it.
    uint64_t FStart = 0;
    std::vector<uint8_t> FBuffer;
};

}  // namespace

// AddEntry and Find both go through this, so the two sides of a lookup agree: "./Data/A.TXT" and
// "\data\a.txt" both become "data\a.txt".
std::string GamePathKey(std::string_view Path) {
    std::string Key = LowerCaseAscii(Path);
    std::replace(Key.begin(), Key.end(), '/', '\\');
    // Comes after the '/' replacement so that "./" is caught as well.
    if (Key.starts_with(".\\")) Key.erase(0, 2);
    while (Key.starts_with("\\")) Key.erase(0, 1);
    return Key;
}

// Appends to Output, and Limit bounds its whole size, not just what this call adds. That lets Read
// unpack block after block into one buffer with the entry's size as the limit. The ring is new in
// each call, so a block cannot refer back to an earlier one.
void DecodeLzss(const uint8_t* Input, size_t Count, std::vector<uint8_t>& Output, size_t Limit,
                const std::string& What) {
    std::array<uint8_t, LzssRingSize> Ring{};
    // A reference to a position not yet written yields spaces, so the fill is part of the format.
    Ring.fill(' ');
    size_t R = LzssRingStart;
    size_t In = 0;
    // Literals and copied bytes both pass through here, which keeps the ring in step with the
    // output and applies the limit to each byte.
    const auto Emit = [&](uint8_t B) {
        if (Output.size() >= Limit)
            throw EGameDataError(Format("%s: the LZSS data unpacks to more than %d bytes", {What, Limit}));
        Output.push_back(B);
        Ring[R] = B;
        R = (R + 1) & (LzssRingSize - 1);
    };
    while (In < Count) {
        const uint8_t Flags = Input[In++];
        // The data may end before all eight flags are used; the flags left over are ignored.
        for (int Bit = 0; Bit < 8 && In < Count; ++Bit) {
            if ((Flags & (1u << Bit)) != 0) {
                Emit(Input[In++]);
                continue;
            }
            if (Count - In < 2) throw EGameDataError(What + ": the LZSS data ends in the middle of a back-reference");
            const uint8_t Lo = Input[In], Hi = Input[In + 1];
            In += 2;
            // The high four bits of the second byte are the top of the position, its low four the
            // length less 3. Bytes 0xEE 0xF0 give 0x0EE | 0xF00 = 4078 and length 3: the first
            // three bytes a stream wrote.
            size_t Pos = Lo | ((Hi & 0xF0u) << 4);
            const int Length = (Hi & 0x0F) + 3;
            // Copies one byte at a time because a reference may run into bytes it has just
            // written: one that starts at the last byte written repeats that byte Length times.
            for (int I = 0; I < Length; ++I) {
                Emit(Ring[Pos]);
                Pos = (Pos + 1) & (LzssRingSize - 1);
            }
        }
    }
}

TDatArchive::TDatArchive(std::unique_ptr<TStream> Source, std::string Name)
    : FSource(std::move(Source)), FName(std::move(Name)) {
    // Must be set before ReadIndex, whose bounds checks all rest on it.
    FSize = static_cast<uint64_t>(FSource->Size());
    ReadIndex();
}

std::unique_ptr<TDatArchive> TDatArchive::Open(const std::string& FileName) {
    return std::make_unique<TDatArchive>(std::make_unique<TFileStream>(FileName, TFileMode::fmOpenRead), FileName);
}

std::unique_ptr<TDatArchive> TDatArchive::FromBytes(std::vector<uint8_t> Bytes, std::string Name) {
    return std::make_unique<TDatArchive>(std::make_unique<TMemoryStream>(std::move(Bytes)), std::move(Name));
}

void TDatArchive::Fail(const std::string& What) const { throw EGameDataError(FName + ": " + What); }

// Entries whose paths differ just in case or separator count as duplicates, since the key decides.
void TDatArchive::AddEntry(TDatEntry Entry) {
    std::string Key = GamePathKey(Entry.Path);
    if (FByKey.contains(Key)) {
        FWarnings.push_back(FName + ": " + Entry.Path + " is in the index twice; the first is used");
        return;
    }
    // Keeps an index rather than a pointer, because FEntries may move its elements as it grows.
    // The size before the push is the new entry's index.
    FByKey.emplace(std::move(Key), FEntries.size());
    FEntries.push_back(std::move(Entry));
}

// The pointer leads into FEntries, which is filled during construction and belongs to the archive,
// so it must not outlive the archive.
const TDatEntry* TDatArchive::Find(std::string_view Path) const {
    const auto It = FByKey.find(GamePathKey(Path));
    return It == FByKey.end() ? nullptr : &FEntries[It->second];
}

std::vector<uint8_t> TDatArchive::ReadRaw(uint64_t Offset, uint64_t Count, const std::string& What) {
    // Written as a subtraction so that a huge Offset or Count cannot overflow, and placed before
    // the buffer so that its size stays within the file's.
    if (Offset > FSize || Count > FSize - Offset) Fail(What + ": its data runs past the end of the file");
    std::vector<uint8_t> Bytes(static_cast<size_t>(Count));
    FSource->SetPosition(static_cast<int64_t>(Offset));
    if (FSource->Read(Bytes.data(), static_cast<int64_t>(Count)) != static_cast<int64_t>(Count))
        Fail(What + ": its data cannot be read");
    return Bytes;
}

bool TDatArchive::LooksLikeFallout2() {
    // The smallest index is a 4-byte file count, followed by the 8-byte footer.
    if (FSize < 12) return false;
    std::array<uint8_t, 8> Footer{};
    FSource->SetPosition(static_cast<int64_t>(FSize - 8));
    if (FSource->Read(Footer.data(), 8) != 8) return false;
    const uint32_t TreeSize = GetU32(Footer.data(), boLittleEndian);
    const uint32_t DatSize = GetU32(Footer.data() + 4, boLittleEndian);
    // A stated size below the file's is accepted here, as the archive may have other bytes in
    // front. ReadIndexFallout2 relies on both tests for its subtractions. TreeSize is widened so
    // that adding 8 cannot wrap.
    return DatSize <= FSize && uint64_t{TreeSize} + 8 <= FSize;
}

void TDatArchive::ReadIndex() {
    // Fallout 1's directory starts with the root "." at byte 16, which a
    // Fallout 2 archive has only by chance; its footer test is weaker.
    bool Fallout1Root = false;
    if (FSize >= 18) {
        std::array<uint8_t, 2> Root{};
        FSource->SetPosition(16);
        // A name is a length byte and its characters, so the root reads as 1 and '.'. The 16 bytes
        // before it are the header.
        Fallout1Root = FSource->Read(Root.data(), 2) == 2 && Root[0] == 1 && Root[1] == '.';
    }
    if (LooksLikeFallout2()) {
        try {
            FFormat = TDatFormat::dfFallout2;
            ReadIndexFallout2();
            return;
        } catch (const EGameDataError&) {
            // Without a Fallout 1 root there is nothing else to try, so the exact reason from the
            // Fallout 2 reader is passed on.
            if (!Fallout1Root) throw;
        }
        // The failed attempt may have filed entries and warnings already; left in place, they
        // would mix with those of the Fallout 1 directory.
        FEntries.clear();
        FByKey.clear();
        FWarnings.clear();
    }
    if (!Fallout1Root) Fail("not a Fallout 1 or Fallout 2 DAT archive");
    FFormat = TDatFormat::dfFallout1;
    ReadIndexFallout1();
}

void TDatArchive::ReadIndexFallout2() {
    std::array<uint8_t, 8> Footer{};
    FSource->SetPosition(static_cast<int64_t>(FSize - 8));
    (void)FSource->Read(Footer.data(), 8);
    const uint32_t TreeSize = GetU32(Footer.data(), boLittleEndian);
    const uint32_t DatSize = GetU32(Footer.data() + 4, boLittleEndian);
    if (TreeSize < 4) Fail(Format("the index size %d is too small", {TreeSize}));
    if (DatSize != FSize)
        FWarnings.push_back(
            Format("%s: the archive says it is %d bytes long, the file is %d", {FName, DatSize, FSize}));
    // Entry offsets count from the archive's own start. In a file of 1000 bytes that states 900,
    // Base is 100 and offset 0 means byte 100.
    const uint64_t Base = FSize - DatSize;
    const uint64_t IndexStart = FSize - 8 - TreeSize;
    const std::vector<uint8_t> Index = ReadRaw(IndexStart, TreeSize, "the index");
    const uint32_t Count = GetU32(Index.data(), boLittleEndian);
    // An entry takes at least 17 bytes besides its name: 4 for the name length, 13 after the name.
    // Testing this first keeps a false count from reserving vast memory.
    if (uint64_t{Count} * 17 > TreeSize - 4)
        Fail(Format("the index claims %d files, more than its %d bytes can hold", {Count, TreeSize}));
    FEntries.reserve(Count);
    FByKey.reserve(Count);
    size_t P = 4;
    for (uint32_t I = 0; I < Count; ++I) {
        if (Index.size() - P < 4) Fail(Format("the index ends inside entry %d", {I}));
        const uint32_t NameLength = GetU32(Index.data() + P, boLittleEndian);
        P += 4;
        // Covers the name and the 13 bytes after it, so the reads down to P += 13 need no tests of
        // their own.
        if (NameLength < 1 || NameLength > 4096 || Index.size() - P < uint64_t{NameLength} + 13)
            Fail(Format("entry %d has a name length of %d, which the index cannot hold", {I, NameLength}));
        TDatEntry E;
        E.Path.assign(reinterpret_cast<const char*>(Index.data() + P), NameLength);
        P += NameLength;
        if (!SafeName(E.Path, true)) Fail(Format("entry %d has the unusable name \"%s\"", {I, E.Path}));
        // The 13 bytes are the packing flag at 0, the unpacked size at 1, the packed size at 5 and
        // the offset at 9.
        const uint8_t Compressed = Index[P];
        E.UnpackedSize = GetU32(Index.data() + P + 1, boLittleEndian);
        E.PackedSize = GetU32(Index.data() + P + 5, boLittleEndian);
        const uint32_t Offset = GetU32(Index.data() + P + 9, boLittleEndian);
        P += 13;
        if (Compressed > 1) Fail(Format("%s has the packing flag %d (0 stored, 1 zlib)", {E.Path, Compressed}));
        E.Packing = Compressed == 1 ? TDatPacking::dpZlib : TDatPacking::dpStored;
        E.Offset = Base + Offset;
        if (E.Offset + E.PackedSize > IndexStart) Fail(E.Path + ": its data runs into the index");
        if (E.UnpackedSize > DatMaxEntrySize)
            Fail(Format("%s claims %d bytes, more than the %d a game file may have",
                        {E.Path, E.UnpackedSize, DatMaxEntrySize}));
        if (Compressed == 0 && E.PackedSize != E.UnpackedSize)
            Fail(Format("%s is stored but its sizes differ (%d and %d bytes)", {E.Path, E.UnpackedSize, E.PackedSize}));
        AddEntry(std::move(E));
    }
    // Catches a file count lower than what the index really holds.
    if (P != Index.size()) Fail("the index has bytes after its last entry");
}

// Walks the directory in file order: the header, all the folder names, then one file list per
// folder in the order of the names. Numbers are big-endian.
void TDatArchive::ReadIndexFallout1() {
    TIndexCursor C(*FSource, FSize, 0);
    // Reads four 32-bit words and returns the first three; the fourth is passed over.
    const auto Words = [&](const std::string& Where) {
        if (!C.Need(16)) Fail(Where + " runs past the end of the file");
        const uint8_t* P = C.Take(16);
        return std::array<uint32_t, 3>{GetU32(P, boBigEndian), GetU32(P + 4, boBigEndian), GetU32(P + 8, boBigEndian)};
    };
    const auto Name = [&](const std::string& Where) {
        if (!C.Need(1)) Fail(Where + " runs past the end of the file");
        const uint8_t Length = *C.Take(1);
        if (Length == 0) Fail(Where + " has an empty name");
        if (!C.Need(Length)) Fail(Where + " runs past the end of the file");
        const uint8_t* P = C.Take(Length);
        return std::string(reinterpret_cast<const char*>(P), Length);
    };
    const auto [DirCount, DirCapacity, DirValueSize] = Words("the header");
    if (DirCount < 1) Fail("the archive has no folders");
    // A folder needs at least 18 bytes: a 2-byte name and the 16-byte head of its file list.
    if (uint64_t{DirCount} * 18 > FSize - 16)
        Fail(Format("the header claims %d folders, more than the file can hold", {DirCount}));
    if (DirCapacity < DirCount)
        Fail(Format("the header makes room for %d folders but claims %d", {DirCapacity, DirCount}));
    if (DirValueSize != 0) Fail(Format("the folder list has the value size %d (it must be 0)", {DirValueSize}));
    std::vector<std::string> Dirs;
    Dirs.reserve(DirCount);
    for (uint32_t D = 0; D < DirCount; ++D) {
        std::string Dir = Name(Format("folder name %d", {D}));
        if (D == 0 && Dir != ".") Fail("the first folder is not the root \".\"");
        if (D > 0 && !SafeName(Dir, true)) Fail(Format("folder %d has the unusable name \"%s\"", {D, Dir}));
        Dirs.push_back(std::move(Dir));
    }
    // The lowest offset at which file data starts; it stays at the file's end when no entry has
    // data.
    uint64_t FirstData = FSize;
    for (uint32_t D = 0; D < DirCount; ++D) {
        const std::string Where = "the file list of " + Dirs[D];
        const auto [Count, Capacity, ValueSize] = Words(Where);
        // Again 18 at least: a 2-byte name and 16 bytes of values.
        if (uint64_t{Count} * 18 > FSize - C.Position())
            Fail(Format("%s claims %d files, more than the file can hold", {Where, Count}));
        if (Capacity < Count) Fail(Format("%s makes room for %d files but claims %d", {Where, Capacity, Count}));
        if (ValueSize != 16) Fail(Format("%s has the value size %d (it must be 16)", {Where, ValueSize}));
        FEntries.reserve(FEntries.size() + Count);
        for (uint32_t F = 0; F < Count; ++F) {
            const std::string File = Name(Format("file %d of %s", {F, Dirs[D]}));
            TDatEntry E;
            // Files of the root folder get no ".\" in front.
            E.Path = D == 0 ? File : Dirs[D] + "\\" + File;
            if (!SafeName(File, false) || File.find('\\') != std::string::npos)
                Fail(Format("%s has a file with the unusable name \"%s\"", {Dirs[D], File}));
            if (!C.Need(16)) Fail(E.Path + ": its entry runs past the end of the file");
            const uint8_t* P = C.Take(16);
            const uint32_t Flags = GetU32(P, boBigEndian);
            E.Offset = GetU32(P + 4, boBigEndian);
            E.UnpackedSize = GetU32(P + 8, boBigEndian);
            E.PackedSize = GetU32(P + 12, boBigEndian);
            // Flags of 0 count as 0x10; otherwise bits 4 to 7 decide, so 0x41 is read as 0x40.
            switch (Flags == 0 ? 0x10 : Flags & 0xF0) {
                case 0x20:
                    E.Packing = TDatPacking::dpStored;
                    break;
                case 0x40:
                    E.Packing = TDatPacking::dpLzssBlocks;
                    break;
                case 0x10:
                    E.Packing = TDatPacking::dpLzssStream;
                    break;
                default:
                    Fail(Format("%s has the unknown packing flags 0x%x", {E.Path, Flags}));
            }
            if (E.UnpackedSize > DatMaxEntrySize)
                Fail(Format("%s claims %d bytes, more than the %d a game file may have",
                            {E.Path, E.UnpackedSize, DatMaxEntrySize}));
            // A stored entry is read by its unpacked size, so its packed size is not looked at.
            // For LZSS blocks the packed size may be 0, which Read handles.
            const uint64_t Stored = E.Packing == TDatPacking::dpStored ? E.UnpackedSize : E.PackedSize;
            if (E.Offset > FSize || Stored > FSize - E.Offset)
                Fail(E.Path + ": its data runs past the end of the file");
            if (E.UnpackedSize > 0) FirstData = std::min(FirstData, E.Offset);
            AddEntry(std::move(E));
        }
    }
    // The cursor now stands just after the last list, so data starting earlier would overlap the
    // directory.
    if (C.Position() > FirstData) Fail("the folder lists run into the data of the files");
}

std::vector<uint8_t> TDatArchive::Read(const TDatEntry& Entry) {
    const std::string What = FName + ": " + Entry.Path;
    std::vector<uint8_t> Out;
    switch (Entry.Packing) {
        case TDatPacking::dpStored:
            return ReadRaw(Entry.Offset, Entry.UnpackedSize, Entry.Path);
        case TDatPacking::dpZlib: {
            std::vector<uint8_t> In = ReadRaw(Entry.Offset, Entry.PackedSize, Entry.Path);
            // Deflate packs at most 1032 to 1; a larger claim is refused before its buffer is made.
            if (Entry.UnpackedSize > uint64_t{Entry.PackedSize} * 1032 + 64)
                throw EGameDataError(Format("%s: %d bytes of zlib data cannot unpack to %d bytes",
                                            {What, Entry.PackedSize, Entry.UnpackedSize}));
            // The low four bits name the method (8 is deflate), and the two bytes read as one
            // big-endian number must divide by 31: 0x78 0x9C is 30876, or 31 * 996.
            if (In.size() < 2 || (In[0] & 0x0F) != 8 || GetU16(In.data(), boBigEndian) % 31 != 0)
                throw EGameDataError(What + ": the data does not start with a zlib header");
            // One byte more than the entry may have, so too long a stream shows.
            Out.resize(size_t{Entry.UnpackedSize} + 1);
            z_stream Z{};
            if (inflateInit(&Z) != Z_OK) throw EGameDataError(What + ": zlib cannot be started");
            Z.next_in = In.data();
            Z.avail_in = static_cast<uInt>(In.size());
            Z.next_out = Out.data();
            Z.avail_out = static_cast<uInt>(Out.size());
            // One call is enough, as the whole input and the whole output buffer are there. A
            // stream that is too long either does not reach its end or produces the extra byte,
            // and both fail the test below.
            const int Result = inflate(&Z, Z_FINISH);
            const uLong Produced = Z.total_out;
            // Comes before the test so that zlib's state is freed on failure too.
            inflateEnd(&Z);
            if (Result != Z_STREAM_END || Produced != Entry.UnpackedSize)
                throw EGameDataError(
                    Format("%s: the zlib data is damaged or does not unpack to %d bytes", {What, Entry.UnpackedSize}));
            Out.resize(Entry.UnpackedSize);
            return Out;
        }
        case TDatPacking::dpLzssStream: {
            const std::vector<uint8_t> In = ReadRaw(Entry.Offset, Entry.PackedSize, Entry.Path);
            // Reserves no more than the packed bytes could yield: 100 bytes reserve at most 900,
            // whatever size the entry claims.
            Out.reserve(std::min<size_t>(Entry.UnpackedSize, In.size() * LzssMostPerByte));
            DecodeLzss(In.data(), In.size(), Out, Entry.UnpackedSize, What);
            break;
        }
        case TDatPacking::dpLzssBlocks: {
            // Real archives state the packed size; without it, no more than the
            // worst a packer can make of the entry is read.
            const uint64_t Room = FSize - Entry.Offset;
            // Nine eighths allows one flag byte per eight literals, and the rest leaves room for
            // block headers: 1024 bytes give 1152 + 2 + 64 = 1218.
            const uint64_t Span =
                Entry.PackedSize != 0
                    ? Entry.PackedSize
                    : std::min<uint64_t>(Room, uint64_t{Entry.UnpackedSize} * 9 / 8 + Entry.UnpackedSize / 512 + 64);
            const std::vector<uint8_t> In = ReadRaw(Entry.Offset, Span, Entry.Path);
            Out.reserve(std::min<size_t>(Entry.UnpackedSize, In.size() * LzssMostPerByte));
            size_t P = 0;
            bool Oversized = false;
            // Stops as soon as the entry is full, so bytes after the last needed block are ignored
            // and an empty entry reads no block.
            while (Out.size() < Entry.UnpackedSize) {
                if (In.size() - P < 2)
                    throw EGameDataError(Format("%s: the data ends after %d of %d bytes, where a block should start",
                                                {What, Out.size(), Entry.UnpackedSize}));
                // The top bit marks a stored block and the other 15 give its length in the
                // archive: 0x8400 is 1024 stored bytes, 0x0400 is 1024 bytes of LZSS.
                const uint16_t Header = GetU16(In.data() + P, boBigEndian);
                P += 2;
                const size_t Length = Header & 0x7FFFu;
                if (Length == 0)
                    throw EGameDataError(
                        Format("%s: an empty block after %d of %d bytes", {What, Out.size(), Entry.UnpackedSize}));
                if (In.size() - P < Length) throw EGameDataError(What + ": a block runs past the end of the data");
                const size_t Before = Out.size();
                if ((Header & 0x8000u) != 0) {
                    // Stored bytes bypass DecodeLzss and its limit, so the limit is tested here.
                    if (Length > Entry.UnpackedSize - Before)
                        throw EGameDataError(
                            Format("%s: the blocks unpack to more than %d bytes", {What, Entry.UnpackedSize}));
                    Out.insert(Out.end(), In.begin() + static_cast<ptrdiff_t>(P),
                               In.begin() + static_cast<ptrdiff_t>(P + Length));
                } else {
                    DecodeLzss(In.data() + P, Length, Out, Entry.UnpackedSize, What);
                }
                P += Length;
                // Measures the block after unpacking, not its length in the archive. The flag
                // gathers over the loop so that one read adds a single warning.
                Oversized = Oversized || Out.size() - Before > DatEngineBlockSize;
            }
            if (Oversized)
                FWarnings.push_back(Format("%s: a block unpacks to more than the %d bytes the game reads at once",
                                           {What, DatEngineBlockSize}));
            break;
        }
    }
    // Reached by the two LZSS kinds. DecodeLzss stops output that is too long, so what shows up
    // here is a stream that ended early.
    if (Out.size() != Entry.UnpackedSize)
        throw EGameDataError(Format("%s: unpacks to %d bytes instead of %d", {What, Out.size(), Entry.UnpackedSize}));
    return Out;
}

}  // namespace quorvane
