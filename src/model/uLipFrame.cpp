/*
 * Turns mouth states into text and into numbers and back.
 */
#include "model/uLipFrame.h"

namespace quorvane {

std::string MouthStateToString(TMouthState State) {
    switch (State) {
        case msClosed:
            return "Closed";
        case msSmallOpen:
            return "SmallOpen";
        case msMediumOpen:
            return "MediumOpen";
        case msWideOpen:
            return "WideOpen";
    }
    return "Unknown";
}

uint8_t MouthStateToByte(TMouthState State) { return static_cast<uint8_t>(State); }

TMouthState IntToMouthState(int32_t Value) {
    // Values outside 0 to 3, such as -1 or 4, become msClosed, so the cast yields a named state.
    return Value >= 0 && Value <= 3 ? static_cast<TMouthState>(Value) : msClosed;
}

}  // namespace quorvane
