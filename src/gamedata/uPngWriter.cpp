/*
 * Builds a complete PNG in memory from an RGB picture and writes it out. The rows are laid behind
 * one another, compressed in one go and wrapped, like the header, in chunks added in the order the
 * format demands. Saving begins only once the bytes are built, so a failure in building leaves an
 * existing file as it was.
 */
#include "gamedata/uPngWriter.h"

#include <zlib.h>

#include <string_view>

#include "base/AtomicSave.h"
#include "base/ByteOrder.h"
#include "base/Exceptions.h"

namespace quorvane {

namespace {

void AddChunk(std::vector<uint8_t>& Png, std::string_view Type, const std::vector<uint8_t>& Data) {
    const size_t At = Png.size();
    Png.resize(At + 8);
    // The length counts the data alone, without type and check sum, so IEND stores 0.
    PutU32(Png.data() + At, static_cast<uint32_t>(Data.size()), boBigEndian);
    for (size_t I = 0; I < 4; ++I) Png[At + 4 + I] = static_cast<uint8_t>(Type[I]);
    Png.insert(Png.end(), Data.begin(), Data.end());
    // The check sum covers the type and the data.
    const auto Crc = crc32(crc32(0, nullptr, 0), Png.data() + At + 4, static_cast<uInt>(Data.size() + 4));
    const size_t End = Png.size();
    Png.resize(End + 4);
    PutU32(Png.data() + End, static_cast<uint32_t>(Crc), boBigEndian);
}

}  // namespace

std::vector<uint8_t> PngBytes(const TRgbImage& Image) {
    if (Image.Width <= 0 || Image.Height <= 0 ||
        Image.Pixels.size() != static_cast<size_t>(Image.Width) * static_cast<size_t>(Image.Height) * 3)
        throw ERangeError();
    std::vector<uint8_t> Png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The last three bytes stay 0: deflate compression, the standard filter set and no
    // interlacing.
    std::vector<uint8_t> Header(13);
    PutU32(Header.data(), static_cast<uint32_t>(Image.Width), boBigEndian);
    PutU32(Header.data() + 4, static_cast<uint32_t>(Image.Height), boBigEndian);
    Header[8] = 8;  // bits per channel
    Header[9] = 2;  // RGB
    AddChunk(Png, "IHDR", Header);
    // Each row behind filter type 0 (none).
    const size_t Row = static_cast<size_t>(Image.Width) * 3;
    std::vector<uint8_t> Raw;
    // One more byte per row for the filter type: a 2 x 2 picture takes (6 + 1) x 2 = 14 bytes.
    Raw.reserve((Row + 1) * static_cast<size_t>(Image.Height));
    for (int32_t Y = 0; Y < Image.Height; ++Y) {
        Raw.push_back(0);
        const auto From = Image.Pixels.begin() + static_cast<ptrdiff_t>(Row * static_cast<size_t>(Y));
        Raw.insert(Raw.end(), From, From + static_cast<ptrdiff_t>(Row));
    }
    // Size goes in as the room available, here the worst case, and comes back as the length used,
    // so Packed is cut to it below.
    uLongf Size = compressBound(static_cast<uLong>(Raw.size()));
    std::vector<uint8_t> Packed(Size);
    if (compress2(Packed.data(), &Size, Raw.data(), static_cast<uLong>(Raw.size()), 6) != Z_OK)
        throw Exception("The picture cannot be compressed");
    Packed.resize(Size);
    AddChunk(Png, "IDAT", Packed);
    AddChunk(Png, "IEND", {});
    return Png;
}

void SavePng(const std::string& FileName, const TRgbImage& Image) { SaveBytesAtomically(FileName, PngBytes(Image)); }

}  // namespace quorvane
