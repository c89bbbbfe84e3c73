#pragma once

// How closely two game-form LIP files move the mouth alike: both are drawn on
// a 10 ms grid as the game shows them (phoneme i from marker i to marker i + 1,
// as one of the head's nine mouth frames) and compared cell by cell.

#include <cstdint>
#include <vector>

namespace quorvane {

class TFalloutLipFileV2;

struct TLipTimingAgreement {
    double OpenClosed = 0;  // share of cells where both show a closed mouth (frames 0, 6) or both an open one
    double FourLevel = 0;   // share where both grade alike: closed, slight (1, 2), open (3, 4, 5), wide (7, 8)
    int32_t Cells = 0;
    int32_t Openings = 0;       // the reference's openings: a closed cell followed by an open one
    int32_t OpeningsFound = 0;  // those with an opening of the candidate within 200 ms
};

// The head frame shown in each 10 ms cell from 0 to Seconds (cell centres).
[[nodiscard]] std::vector<int32_t> HeadFramesOnGrid(const TFalloutLipFileV2& Lip, double Seconds);

// Compares over the reference's length (its last marker).
[[nodiscard]] TLipTimingAgreement CompareLipTiming(const TFalloutLipFileV2& Reference,
                                                   const TFalloutLipFileV2& Candidate);

}  // namespace quorvane
