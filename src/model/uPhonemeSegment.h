#pragma once

#include <cstdint>
#include <vector>

namespace quorvane {

// One phoneme of the game from Start (seconds) until the next one begins.
struct TPhonemeSegment {
    double Start = 0;
    uint8_t Code = 0;
    friend bool operator==(const TPhonemeSegment&, const TPhonemeSegment&) = default;
};
using TPhonemeSegmentArray = std::vector<TPhonemeSegment>;

}  // namespace quorvane
