/*
 * Turns the bytes of a big-endian FRM file into frames held in memory. The header is checked and
 * read first, then the frames are walked one behind the other, each measured against the bytes
 * that remain before its pixels are copied. A failed check raises EGameDataError, so the caller
 * gets a complete object or none.
 */
#include "gamedata/uFrmFile.h"

#include "base/ByteOrder.h"
#include "base/DelphiFormat.h"
#include "gamedata/uDatArchive.h"

namespace quorvane {

TFrmFile TFrmFile::FromBytes(const std::vector<uint8_t>& Bytes, const std::string& Name) {
    const auto Fail = [&](const std::string& What) { throw EGameDataError(Name + ": " + What); };
    if (Bytes.size() < FrmHeaderSize)
        Fail(Format("%d bytes, shorter than the %d-byte FRM header", {Bytes.size(), FrmHeaderSize}));
    const uint8_t* B = Bytes.data();
    TFrmFile F;
    const uint16_t Fps = GetU16(B + 4, boBigEndian);
    F.FFramesPerSecond = Fps == 0 ? 10 : Fps;
    const uint16_t Count = GetU16(B + 8, boBigEndian);
    if (Count > FrmMaxFrames) Fail(Format("claims %d frames (at most %d)", {Count, FrmMaxFrames}));
    F.FShiftX = static_cast<int16_t>(GetU16(B + 0x0A, boBigEndian));
    F.FShiftY = static_cast<int16_t>(GetU16(B + 0x16, boBigEndian));
    const uint64_t First = GetU32(B + 0x22, boBigEndian);
    // Kept in 64 bits: a stored offset near 2^32 then fails the check in the loop instead of
    // wrapping round to a small position.
    uint64_t P = FrmHeaderSize + First;
    F.FFrames.reserve(Count);
    for (int32_t I = 0; I < Count; ++I) {
        // P is compared first because the subtraction is unsigned and would wrap if P lay beyond
        // the end.
        if (P > Bytes.size() || Bytes.size() - P < 12) Fail(Format("frame %d starts past the end of the file", {I}));
        TFrmFrame Frame;
        Frame.Width = GetU16(B + P, boBigEndian);
        Frame.Height = GetU16(B + P + 2, boBigEndian);
        const uint32_t PixelBytes = GetU32(B + P + 4, boBigEndian);
        Frame.OffsetX = static_cast<int16_t>(GetU16(B + P + 8, boBigEndian));
        Frame.OffsetY = static_cast<int16_t>(GetU16(B + P + 10, boBigEndian));
        if (Frame.Width > FrmMaxWidth || Frame.Height > FrmMaxHeight)
            Fail(Format("frame %d is %d x %d pixels (at most %d x %d)",
                        {I, Frame.Width, Frame.Height, FrmMaxWidth, FrmMaxHeight}));
        const uint64_t Area = uint64_t(Frame.Width) * uint64_t(Frame.Height);
        // Extra bytes are allowed: a 10 x 4 frame that claims 48 keeps the first 40 as pixels, and
        // P still moves on by 48 to reach the next frame.
        if (PixelBytes < Area)
            Fail(
                Format("frame %d holds %d pixel bytes for %d x %d pixels", {I, PixelBytes, Frame.Width, Frame.Height}));
        P += 12;
        if (Bytes.size() - P < PixelBytes) Fail(Format("frame %d runs past the end of the file", {I}));
        Frame.Pixels.assign(Bytes.begin() + static_cast<ptrdiff_t>(P),
                            Bytes.begin() + static_cast<ptrdiff_t>(P + Area));
        P += PixelBytes;
        F.FFrames.push_back(std::move(Frame));
    }
    return F;
}

}  // namespace quorvane
