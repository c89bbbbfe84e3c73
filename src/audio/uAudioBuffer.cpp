#include "audio/uAudioBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/DelphiFormat.h"
#include "base/Exceptions.h"

namespace quorvane {

TAudioBuffer::TAudioBuffer() = default;

TAudioBuffer::~TAudioBuffer() = default;

void TAudioBuffer::LoadFromPCM(const uint8_t* Buffer, int32_t BufferSize, int32_t SampleRate, int32_t BitsPerSample,
                               int32_t Channels) {
    FSampleRate = SampleRate;
    FBitsPerSample = BitsPerSample;
    FChannels = Channels;
    if (BitsPerSample == 8) {
        FFormat = pf8BitMono;
        LoadFrom8BitPCM(Buffer, BufferSize, SampleRate);
    } else if (BitsPerSample == 16) {
        FFormat = pf16BitMono;
        LoadFrom16BitPCM(Buffer, BufferSize, SampleRate);
    } else {
        FFormat = pfUnknown;
        throw Exception(quorvane::Format("Unsupported PCM format: %d bits", {BitsPerSample}));
    }
    // The per-format loaders divide by any rate; here a rate of 0 or below means no duration.
    FDuration = FSampleRate > 0 ? static_cast<double>(static_cast<long double>(SampleCount()) / FSampleRate) : 0.0;
}

void TAudioBuffer::LoadFrom8BitPCM(const uint8_t* Buffer, int32_t BufferSize, int32_t SampleRate) {
    FSampleRate = SampleRate;
    FBitsPerSample = 8;
    FChannels = 1;
    FFormat = pf8BitMono;
    if (BufferSize < 0) throw ERangeError();
    std::vector<double> Data;
    Data.reserve(static_cast<size_t>(BufferSize));
    for (int32_t I = 0; I < BufferSize; ++I) Data.push_back((static_cast<int32_t>(Buffer[I]) - 128) / 128.0);
    FData = std::move(Data);
    // Floating-point division: a rate of 0 gives an infinity (or NaN for no data), not an error.
    FDuration = static_cast<double>(static_cast<long double>(BufferSize) / SampleRate);
}

void TAudioBuffer::LoadFrom16BitPCM(const uint8_t* Buffer, int32_t BufferSize, int32_t SampleRate) {
    FSampleRate = SampleRate;
    FBitsPerSample = 16;
    FChannels = 1;
    FFormat = pf16BitMono;
    if (BufferSize < 0) throw ERangeError();
    const int32_t N = BufferSize / 2;  // an odd trailing byte is ignored
    std::vector<double> Data;
    Data.reserve(static_cast<size_t>(N));
    for (int32_t I = 0; I < N; ++I) {
        const auto V = static_cast<int16_t>(static_cast<uint16_t>(Buffer[2 * I] | (Buffer[2 * I + 1] << 8)));
        Data.push_back(V / 32768.0);
    }
    FData = std::move(Data);
    FDuration = static_cast<double>(static_cast<long double>(N) / SampleRate);
}

namespace {

// One sample of the source, in [-1, 1].
double DecodeSample(const uint8_t* P, int32_t Bits, bool IsFloat) {
    if (IsFloat) {
        double V;
        if (Bits == 32) {
            float F;
            const uint32_t U = P[0] | (P[1] << 8) | (P[2] << 16) | (static_cast<uint32_t>(P[3]) << 24);
            std::memcpy(&F, &U, 4);
            V = F;
        } else {
            uint64_t U = 0;
            for (int I = 7; I >= 0; --I) U = (U << 8) | P[I];
            std::memcpy(&V, &U, 8);
        }
        if (std::isnan(V)) return 0;
        return std::clamp(V, -1.0, 1.0);
    }
    switch (Bits) {
        case 8:
            return (static_cast<int32_t>(P[0]) - 128) / 128.0;
        case 16:
            return static_cast<int16_t>(static_cast<uint16_t>(P[0] | (P[1] << 8))) / 32768.0;
        case 24: {
            const auto U = static_cast<uint32_t>(P[0] << 8 | P[1] << 16 | static_cast<uint32_t>(P[2]) << 24);
            return (static_cast<int32_t>(U) >> 8) / 8388608.0;
        }
        default:
            return static_cast<int32_t>(P[0] | (P[1] << 8) | (P[2] << 16) | (static_cast<uint32_t>(P[3]) << 24)) /
                   2147483648.0;
    }
}

}  // namespace

void TAudioBuffer::LoadFromFrames(const uint8_t* Buffer, int32_t BufferSize, int32_t SampleRate, int32_t BitsPerSample,
                                  int32_t Channels, bool IsFloat) {
    FSampleRate = SampleRate;
    FBitsPerSample = BitsPerSample;
    FChannels = Channels;
    FFormat = IsFloat ? pfFloat : pfPcm;
    const bool Known = IsFloat
                           ? BitsPerSample == 32 || BitsPerSample == 64
                           : BitsPerSample == 8 || BitsPerSample == 16 || BitsPerSample == 24 || BitsPerSample == 32;
    if (!Known || Channels < 1) {
        FFormat = pfUnknown;
        throw Exception(quorvane::Format("Unsupported PCM format: %d bits", {BitsPerSample}));
    }
    if (BufferSize < 0) throw ERangeError();
    const int32_t Width = BitsPerSample / 8;
    const int64_t FrameBytes = static_cast<int64_t>(Width) * Channels;
    const auto N = static_cast<int32_t>(BufferSize / FrameBytes);
    std::vector<double> Data(static_cast<size_t>(N));
    const uint8_t* P = Buffer;
    for (int32_t I = 0; I < N; ++I) {
        long double Sum = 0;
        for (int32_t C = 0; C < Channels; ++C, P += Width) Sum += DecodeSample(P, BitsPerSample, IsFloat);
        Data[static_cast<size_t>(I)] = static_cast<double>(Sum / Channels);
    }
    FData = std::move(Data);
    FDuration = SampleRate > 0 ? static_cast<double>(static_cast<long double>(N) / SampleRate) : 0.0;
}

void TAudioBuffer::Normalize() {
    const double Peak = GetPeakAmplitude();
    if (!(Peak > 0)) return;
    const double Gain = static_cast<double>(1.0L / Peak);
    for (double& S : FData) S = static_cast<double>(static_cast<long double>(S) * Gain);
}

double TAudioBuffer::GetPeakAmplitude() const {
    double Peak = 0;
    for (const double S : FData)
        if (std::fabs(S) > Peak) Peak = std::fabs(S);
    return Peak;
}

double TAudioBuffer::GetRMS(int32_t StartIndex, int32_t EndIndex) const {
    if (StartIndex < 0) StartIndex = 0;
    if (EndIndex >= SampleCount()) EndIndex = SampleCount() - 1;
    if (StartIndex > EndIndex) return 0;
    const int32_t N = EndIndex - StartIndex + 1;
    double Sum = 0;  // a double accumulator; each square and addition in extended
    for (int32_t I = StartIndex; I <= EndIndex; ++I) {
        const long double S = FData[I];
        Sum = static_cast<double>(Sum + S * S);
    }
    return static_cast<double>(std::sqrt(static_cast<long double>(Sum) / N));
}

std::unique_ptr<TAudioBuffer> TAudioBuffer::ExtractSegment(int32_t StartSample, int32_t EndSample) const {
    if (StartSample < 0) StartSample = 0;
    if (EndSample >= SampleCount()) EndSample = SampleCount() - 1;
    if (StartSample > EndSample) return nullptr;
    const int32_t N = EndSample - StartSample + 1;
    auto Segment = std::make_unique<TAudioBuffer>();
    Segment->FData.assign(FData.begin() + StartSample, FData.begin() + StartSample + N);
    Segment->FSampleRate = FSampleRate;
    Segment->FBitsPerSample = FBitsPerSample;
    Segment->FChannels = FChannels;
    Segment->FFormat = FFormat;
    Segment->FDuration = static_cast<double>(static_cast<long double>(N) / FSampleRate);
    return Segment;
}

const double* TAudioBuffer::GetDataPointer() const { return FData.empty() ? nullptr : FData.data(); }

double TAudioBuffer::GetSample(int32_t Index) const { return Index >= 0 && Index < SampleCount() ? FData[Index] : 0.0; }

void TAudioBuffer::SetSample(int32_t Index, double Value) {
    if (Index < 0 || Index >= SampleCount()) return;
    if (Value < -1)
        Value = -1;
    else if (Value > 1)
        Value = 1;
    FData[Index] = Value;
}

}  // namespace quorvane
