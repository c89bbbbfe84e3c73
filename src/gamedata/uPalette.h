#pragma once

// The game's palette, color.pal: 256 colours on the 0-63 scale.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

inline constexpr const char* PalettePath = "color.pal";

struct TRgb {
    uint8_t R = 0, G = 0, B = 0;
    bool operator==(const TRgb&) const = default;
};

class TPalette {
public:
    // The first 768 bytes; the tables after them are not needed. Raises
    // EGameDataError naming Name for a shorter file.
    [[nodiscard]] static TPalette FromBytes(const std::vector<uint8_t>& Bytes, const std::string& Name);

    // 8-bit colours as the engine sets them (value << 2); an entry with a
    // channel above 63 is black, as the engine leaves it unmapped.
    [[nodiscard]] const TRgb& Color(uint8_t Index) const { return FColors[Index]; }

private:
    std::array<TRgb, 256> FColors{};
};

}  // namespace quorvane
