/*
 * Converts the 256 stored colours to 8 bits per channel, after checking that the bytes for all of
 * them are there.
 */
#include "gamedata/uPalette.h"

#include "base/DelphiFormat.h"
#include "gamedata/uDatArchive.h"

namespace quorvane {

TPalette TPalette::FromBytes(const std::vector<uint8_t>& Bytes, const std::string& Name) {
    if (Bytes.size() < 768)
        throw EGameDataError(
            Format("%s: %d bytes, shorter than the 768 bytes of its 256 colours", {Name, Bytes.size()}));
    TPalette P;
    for (size_t I = 0; I < 256; ++I) {
        const uint8_t R = Bytes[3 * I], G = Bytes[3 * I + 1], B = Bytes[3 * I + 2];
        // Skipping leaves the entry at its zero initial value.
        if (R > 63 || G > 63 || B > 63) continue;
        // 63 becomes 252, so full white stays slightly below 255.
        P.FColors[I] = {static_cast<uint8_t>(R << 2), static_cast<uint8_t>(G << 2), static_cast<uint8_t>(B << 2)};
    }
    return P;
}

}  // namespace quorvane
