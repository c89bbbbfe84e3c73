// ACM decoding of arbitrary bytes: header checks, every packing mode, the
// synthesis, and the refusal of streams the game cannot play.
#include <vector>

#include "FuzzCommon.h"
#include "FuzzTargets.h"
#include "audio/uAcmDecoder.h"

namespace quorvane::fuzz {

void FuzzAcmDecoderOne(const uint8_t* Data, size_t Size) {
    Tolerate([&] {
        const TAcmDecoder Decoder(std::vector<uint8_t>(Data, Data + Size), "fuzz.acm");
        uint64_t Bits = 0;
        const std::vector<int16_t> Samples = Decoder.Decode(&Bits);
        // What was accepted is exactly as long as the header says, and within the data.
        if (Samples.size() != Decoder.Header().SampleCount) __builtin_trap();
        if (Bits > (Size - AcmHeaderSize) * 8 + 7) __builtin_trap();
    });
}

}  // namespace quorvane::fuzz
