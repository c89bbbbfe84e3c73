#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/Streams.h"

namespace quorvane {

// Which loader filled a buffer.
enum TPCMFormat : uint8_t {
    pfUnknown = 0,
    pf8BitMono = 1,
    pf16BitMono = 2,
    pfPcm = 3,    // integer PCM of another layout: more channels, or 24 or 32 bits
    pfFloat = 4,  // IEEE float
};

// An allocator whose resize leaves new elements uninitialised: samples are
// read into them at once, so zeroing them first would cost a pass.
template <typename T>
struct TUninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = TUninitialisedAllocator<U>;
    };
    template <typename U, typename... TArgs>
    void construct(U* P, TArgs&&... Args) {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(P)) U;
        else
            ::new (static_cast<void*>(P)) U(std::forward<TArgs>(Args)...);
    }
};

// One recording as real samples in -1 to 1, one channel, with its rate and
// duration. A plain value holder: no file access of its own. Reads may fill
// caches, so one buffer is used by one thread at a time.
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

    // As LoadFromPCM, reading BufferSize bytes from the stream's position in
    // blocks, so the bytes are never held beside the samples. False when the
    // stream ends first (the contents are then undefined).
    [[nodiscard]] bool LoadFromPCMStream(TStream& Stream, int32_t BufferSize, int32_t SampleRate, int32_t BitsPerSample,
                                         int32_t Channels);

    // ---- Measurements and edits ----
    void Normalize();
    [[nodiscard]] double GetPeakAmplitude() const;
    // Root mean square over an inclusive, clamped index range; 0 when empty.
    [[nodiscard]] double GetRMS(int32_t StartIndex, int32_t EndIndex) const;
    // A copy of an inclusive, clamped index range, or null when it is empty.
    [[nodiscard]] std::unique_ptr<TAudioBuffer> ExtractSegment(int32_t StartSample, int32_t EndSample) const;
    // The first sample, or null for an empty buffer; valid until the next load.
    // Turns samples kept in their source's width into doubles first.
    [[nodiscard]] const double* GetDataPointer() const;
    // Count samples from Start (both in range) into Out, without turning the
    // buffer into doubles.
    void ReadSamples(int32_t Start, int32_t Count, double* Out) const;
    // Calls Visit(sample) for Count samples from Start (both in range), in
    // order, as ReadSamples would give them: no block in between, so a pass
    // over a long recording reads each stored sample once.
    template <typename TVisit>
    void VisitSamples(int32_t Start, int32_t Count, TVisit&& Visit) const {
        const auto First = static_cast<size_t>(Start);
        const auto N = static_cast<size_t>(Count);
        if (FStorage == stPcm16) {
            const int16_t* In = F16.data() + First;
            if (FGains.empty()) {
                for (size_t I = 0; I < N; ++I) Visit(In[I] / 32768.0);
            } else {
                const double* Table = Scaled16() + 32768;  // indexed by the signed value
                for (size_t I = 0; I < N; ++I) Visit(Table[In[I]]);
            }
        } else if (FStorage == stReal) {
            for (size_t I = 0; I < N; ++I) Visit(FData[First + I]);
        } else {
            for (size_t I = 0; I < N; ++I) Visit(SampleAt(First + I));
        }
    }

    // ---- Properties ----
    [[nodiscard]] int32_t SampleCount() const {
        return static_cast<int32_t>(FStorage == stPcm16 ? F16.size() : FStorage == stPcm8 ? F8.size() : FData.size());
    }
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

    // Plain 8- and 16-bit samples stay in their own width, and a
    // normalisation keeps its gain beside them: a sample is computed as the
    // eager conversion would have stored it, so a long recording takes a
    // quarter of the memory. Anything else turns them into doubles.
    enum TStorage : uint8_t { stReal, stPcm8, stPcm16 };
    [[nodiscard]] double SampleAt(size_t Index) const;
    void MakeReal() const;
    [[nodiscard]] const double* Scaled16() const;
    void ClearStorage();

    mutable std::vector<double> FData;
    mutable std::vector<int16_t, TUninitialisedAllocator<int16_t>> F16;
    mutable std::vector<uint8_t> F8;
    mutable std::vector<double> FGains;
    mutable TStorage FStorage = stReal;
    mutable int32_t FLargest16 = -1;        // the largest magnitude in F16; -1 until known
    mutable std::vector<double> FScaled16;  // every 16-bit value after the gains, made when first needed
    int32_t FSampleRate = 22050;
    double FDuration = 0;
    TPCMFormat FFormat = pfUnknown;
    int32_t FBitsPerSample = 0;
    int32_t FChannels = 0;
};

}  // namespace quorvane
