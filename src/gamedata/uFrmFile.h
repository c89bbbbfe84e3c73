#pragma once

// FRM art: frames of palette indices, direction 0 only (heads use no other).

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

struct TFrmFrame {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t OffsetX = 0;  // from the previous frame
    int32_t OffsetY = 0;
    std::vector<uint8_t> Pixels;  // Width x Height palette indices, rows top down; 0 is transparent
};

inline constexpr int32_t FrmHeaderSize = 62;
inline constexpr int32_t FrmMaxFrames = 1000;
inline constexpr int32_t FrmMaxWidth = 640;
inline constexpr int32_t FrmMaxHeight = 480;

class TFrmFile {
public:
    // Raises EGameDataError naming Name and what is wrong.
    [[nodiscard]] static TFrmFile FromBytes(const std::vector<uint8_t>& Bytes, const std::string& Name);

    [[nodiscard]] int32_t FramesPerSecond() const { return FFramesPerSecond; }
    [[nodiscard]] int32_t ShiftX() const { return FShiftX; }
    [[nodiscard]] int32_t ShiftY() const { return FShiftY; }
    [[nodiscard]] const std::vector<TFrmFrame>& Frames() const { return FFrames; }
    [[nodiscard]] int32_t FrameCount() const { return static_cast<int32_t>(FFrames.size()); }

private:
    int32_t FFramesPerSecond = 10;
    int32_t FShiftX = 0;
    int32_t FShiftY = 0;
    std::vector<TFrmFrame> FFrames;
};

}  // namespace quorvane
