#pragma once

// The talking heads' list, art\heads\heads.lst, read as the engine reads it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

inline constexpr const char* HeadListPath = "art\\heads\\heads.lst";

struct THeadEntry {
    int32_t Number = 0;  // the line, from 0: what scripts pass to start_gdialog
    std::string Stem;    // up to 12 bytes, case kept
    // Fidgets per mood. The engine gives every mood the first number after
    // the name (it never finds the second comma).
    int32_t FidgetCount = 0;
};

// Lines as the engine's fgets reads them: blank lines count, each name ends
// at the first blank, comma, semicolon, tab or line break. Raises
// EGameDataError naming Name for a NUL byte or a line longer than the 199
// bytes the engine reads at once (it would split it into two heads).
[[nodiscard]] std::vector<THeadEntry> ParseHeadList(std::string_view Bytes, const std::string& Name);

// The entry a user means: a stem (any case) or a head number; nullptr when none.
[[nodiscard]] const THeadEntry* FindHead(const std::vector<THeadEntry>& Heads, std::string_view StemOrNumber);

}  // namespace quorvane
