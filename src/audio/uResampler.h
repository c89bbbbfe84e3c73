#pragma once

#include <cstdint>
#include <vector>

namespace quorvane {

// Band-limited sample-rate conversion by a Kaiser-windowed sinc: linear phase,
// no delay, at least 60 dB stopband from the lower rate's Nyquist frequency
// down, flat to 90 % of it. Used to bring recordings to the game's 22050 Hz.
class TResampler {
public:
    // Rates must be 1 to 1000000 Hz; raises Exception otherwise.
    TResampler(int32_t FromRate, int32_t ToRate);

    // Equal rates give the input back unchanged.
    [[nodiscard]] std::vector<double> Process(const std::vector<double>& Input) const;
    // The number of output samples for Count input samples: ceil(Count x To / From).
    [[nodiscard]] int64_t OutputCount(int64_t Count) const;

    [[nodiscard]] int32_t FromRate() const { return FFrom; }
    [[nodiscard]] int32_t ToRate() const { return FTo; }

private:
    int32_t FFrom;
    int32_t FTo;
    double FCutoff = 0.5;   // in cycles per input sample
    int32_t FHalfTaps = 0;  // input samples on each side of an output sample
    // The kernel sampled at Phases points per input sample, from 0 to FHalfTaps.
    std::vector<double> FTable;
};

}  // namespace quorvane
