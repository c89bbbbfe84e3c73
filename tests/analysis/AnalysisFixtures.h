/*
 * Builds the 16-bit mono buffers that analysis tests feed in, from listed samples, one constant
 * value or plain silence, and reduces lip frames to their state numbers so that a whole sequence
 * compares in one expectation.
 */
#pragma once

#include <memory>
#include <vector>

#include "analysis/uSignalAnalysis.h"
#include "audio/uAudioBuffer.h"

namespace quorvane::testing {

// A 16-bit buffer of Count silent samples at Rate, then the given samples written over its start.
inline std::unique_ptr<TAudioBuffer> BufferOf(const std::vector<double>& Samples, int32_t Rate, int32_t Count = -1) {
    if (Count < 0) Count = static_cast<int32_t>(Samples.size());
    // Two zero bytes make one silent 16-bit sample, so BufferOf({}, 8000, 10000) is 1.25 s of
    // silence.
    const std::vector<uint8_t> Bytes(static_cast<size_t>(Count) * 2, 0);
    auto Buffer = std::make_unique<TAudioBuffer>();
    Buffer->LoadFromPCM(Bytes.data(), static_cast<int32_t>(Bytes.size()), Rate, 16, 1);
    for (size_t I = 0; I < Samples.size(); ++I) Buffer->SetSamples(static_cast<int32_t>(I), Samples[I]);
    return Buffer;
}

inline std::unique_ptr<TAudioBuffer> ConstantBuffer(double Value, int32_t Count, int32_t Rate) {
    return BufferOf(std::vector<double>(static_cast<size_t>(Count), Value), Rate);
}

inline std::vector<int> OrdinalsOf(const TLipFrameArray& Frames) {
    std::vector<int> Result;
    for (const TLipFrame& F : Frames) Result.push_back(F.MouthState);
    return Result;
}

}  // namespace quorvane::testing
