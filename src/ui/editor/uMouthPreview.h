#pragma once

// The mouth preview: which head frame the game shows at a time, and nine
// schematic mouth shapes drawn as paint operations (no game art).

#include <cstdint>
#include <string>

#include "ui/editor/uLipDocument.h"
#include "ui/uPaintOps.h"

namespace quorvane {

struct TMouthAtTime {
    int32_t Segment = -1;  // -1: no segments
    uint8_t Code = 0;
    int32_t HeadFrame = 0;
    std::string Name;  // "8 oh" - the code and its sound
};

[[nodiscard]] TMouthAtTime MouthAt(const TLipDocument& Document, double Seconds);

// Head frame 0..8 in a box of that size: face background, lips, the opening,
// teeth and tongue where the frame shows them, and the caption below.
[[nodiscard]] TPaintOps PaintMouthShape(int32_t HeadFrame, int32_t Width, int32_t Height, const std::string& Caption);

}  // namespace quorvane
