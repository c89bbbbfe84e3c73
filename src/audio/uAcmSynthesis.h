#pragma once

#include <cstdint>
#include <vector>

namespace quorvane {

// The ACM inverse transform: turns one block of coefficients (rows x 2^Levels,
// row-major) into samples in place. The filter memory runs on from block to
// block and starts at zero, exactly as in the game's decoder.
class TAcmSynthesis {
public:
    TAcmSynthesis(int32_t Levels, int32_t Rows);

    // Block holds Rows << Levels values; afterwards it holds the 32-bit values
    // before the final shift. Samples() gives the 16-bit output.
    void Run(int32_t* Block);
    // The decoded sample of a synthesised value: shift by Levels, keep the low
    // 16 bits (decoders wrap, they do not clip).
    [[nodiscard]] int16_t Sample(int32_t Value) const { return static_cast<int16_t>(Value >> FLevels); }

    [[nodiscard]] int32_t Levels() const { return FLevels; }
    [[nodiscard]] int32_t Rows() const { return FRows; }

private:
    int32_t FLevels;
    int32_t FRows;
    // Per stage, the last (even, odd) input pair of each of its sequences.
    std::vector<std::vector<int32_t>> FPrev0;
    std::vector<std::vector<int32_t>> FPrev1;
};

}  // namespace quorvane
