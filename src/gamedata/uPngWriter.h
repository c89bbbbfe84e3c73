#pragma once

// Pictures as PNG files: 8-bit RGB, one IDAT chunk through zlib.

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

struct TRgbImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;  // R, G, B per pixel, rows top down

    TRgbImage() = default;
    TRgbImage(int32_t AWidth, int32_t AHeight)
        : Width(AWidth), Height(AHeight), Pixels(static_cast<size_t>(AWidth) * static_cast<size_t>(AHeight) * 3) {}
};

[[nodiscard]] std::vector<uint8_t> PngBytes(const TRgbImage& Image);
// Replaces the file only once the new one is complete.
void SavePng(const std::string& FileName, const TRgbImage& Image);

}  // namespace quorvane
