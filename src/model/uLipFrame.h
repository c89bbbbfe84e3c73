#pragma once

// Lip frames and mouth states: the timeline the analysis makes, the LIP files
// store and the window draws.

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

// Ordinals are stored in LIP V1 files and order the majority filter's ties.
enum TMouthState : uint8_t {
    msClosed = 0,
    msSmallOpen = 1,
    msMediumOpen = 2,
    msWideOpen = 3,
};

struct TLipFrame {
    double Time = 0;  // seconds from the start of the recording
    TMouthState MouthState = msClosed;
    double Intensity = 0;  // 0 to 1
    double Duration = 0;   // seconds; the frame covers [Time, Time + Duration)
};

struct TPointF {
    float X = 0;
    float Y = 0;
};

using TLipFrameArray = std::vector<TLipFrame>;
using TDoubleArray = std::vector<double>;
using TPointFArray = std::vector<TPointF>;
using TMouthStateArray = std::vector<TMouthState>;

[[nodiscard]] std::string MouthStateToString(TMouthState State);
[[nodiscard]] uint8_t MouthStateToByte(TMouthState State);
[[nodiscard]] TMouthState IntToMouthState(int32_t Value);

}  // namespace quorvane
