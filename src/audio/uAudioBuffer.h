#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvane {

// Which loader filled a buffer.
enum TPCMFormat : uint8_t {
    pfUnknown = 0,
    pf8BitMono = 1,
    pf16BitMono = 2,
    pfPcm = 3,    // integer PCM of another layout: more channels, or 24 or 32 bits
    pfFloat = 4,  // IEEE float
};

// One recording as real samples in -1 to 1, one channel, with its rate and
// duration. A plain value holder: no file access of its own.
class TAudioBuffer {
public:
    TAudioBuffer();
    ~TAudioBuffer();
    TAudioBuffer(const TAudioBuffer&) = delete;
    TAudioBuffer& operator=(const TAudioBuffer&) = delete;

    // ---- Loading (each load replaces samples, format, bits, channels, rate and duration) ----
    // BitsPerSample other than 8 or 16 raises Exception "Unsupported PCM format: %d bits".
    void LoadFromPCM(const uint8_t* Buffer, int32_t BufferSize, int32_t SampleRate, int32_t BitsPerSample,
                     int32_t Channels);
    void LoadFrom8BitPCM(const uint8_t* Buffer, int32_t BufferSize, int32_t SampleRate);
    void LoadFrom16BitPCM(const uint8_t* Buffer, int32_t BufferSize, int32_t SampleRate);
    // Interleaved frames of Channels channels, mixed to one by their mean:
    // integer PCM of 8 (unsigned), 16, 24 or 32 bits, or IEEE float of 32 or 64
    // bits (clipped to [-1, 1], NaN as 0). A trailing part of a frame is ignored.
    // Bits and Channels are kept as the source's. Raises Exception
    // "Unsupported PCM format: %d bits" for other bit counts or no channels.
    void LoadFromFrames(const uint8_t* Buffer, int32_t BufferSize, int32_t SampleRate, int32_t BitsPerSample,
                        int32_t Channels, bool IsFloat);

    // ---- Measurements and edits ----
    void Normalize();
    [[nodiscard]] double GetPeakAmplitude() const;
    // Root mean square over an inclusive, clamped index range; 0 when empty.
    [[nodiscard]] double GetRMS(int32_t StartIndex, int32_t EndIndex) const;
    // A copy of an inclusive, clamped index range, or null when it is empty.
    [[nodiscard]] std::unique_ptr<TAudioBuffer> ExtractSegment(int32_t StartSample, int32_t EndSample) const;
    // The first sample, or null for an empty buffer; valid until the next load.
    [[nodiscard]] const double* GetDataPointer() const;

    // ---- Properties ----
    [[nodiscard]] int32_t SampleCount() const { return static_cast<int32_t>(FData.size()); }
    [[nodiscard]] int32_t SampleRate() const { return FSampleRate; }
    // Changes the rate only: neither the samples nor Duration.
    void SetSampleRate(int32_t Value) { FSampleRate = Value; }
    [[nodiscard]] double Duration() const { return FDuration; }
    [[nodiscard]] TPCMFormat Format() const { return FFormat; }
    [[nodiscard]] int32_t BitsPerSample() const { return FBitsPerSample; }
    [[nodiscard]] int32_t Channels() const { return FChannels; }
    // Out-of-range reads give 0; writes clamp to [-1, 1] and ignore bad indices.
    [[nodiscard]] double Samples(int32_t Index) const { return GetSample(Index); }
    void SetSamples(int32_t Index, double Value) { SetSample(Index, Value); }

private:
    [[nodiscard]] double GetSample(int32_t Index) const;
    void SetSample(int32_t Index, double Value);

    std::vector<double> FData;
    int32_t FSampleRate = 22050;
    double FDuration = 0;
    TPCMFormat FFormat = pfUnknown;
    int32_t FBitsPerSample = 0;
    int32_t FChannels = 0;
};

}  // namespace quorvane
