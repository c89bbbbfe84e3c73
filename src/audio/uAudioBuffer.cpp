/*
 * Turns PCM bytes from memory or a stream into one channel of samples, then measures, normalises,
 * cuts and edits them. The mono loaders keep 8- and 16-bit samples in their stored width, while
 * LoadFromFrames mixes to doubles straight away. FStorage says which of F8, F16 and FData holds
 * the samples, and gains from Normalize wait in FGains until a sample is read. A write, or a
 * request for a raw pointer, first calls MakeReal, which folds those gains into FData. Code that
 * changes F16 or FGains must also keep the caches FLargest16 and FScaled16 in step.
 */
#include "audio/uAudioBuffer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "base/ByteOrder.h"
#include "base/DelphiFormat.h"
#include "base/Exceptions.h"

namespace quorvane {

namespace {

// The largest magnitude among 16-bit samples. The inner loop has a fixed
// length, so the compiler turns it into vector code at the default level.
int32_t LargestMagnitude(const int16_t* P, size_t N) {
    constexpr size_t Lanes = 64;
    int16_t Low = 0, High = 0;
    size_t I = 0;
    for (; I + Lanes <= N; I += Lanes) {
        for (size_t K = 0; K < Lanes; ++K) {
            Low = std::min(Low, P[I + K]);
            High = std::max(High, P[I + K]);
        }
    }
    for (; I < N; ++I) {
        Low = std::min(Low, P[I]);
        High = std::max(High, P[I]);
    }
    // Negated only after widening to 32 bits: a lowest sample of -32768 gives 32768, which int16_t
    // cannot hold. Low and High start at 0, so an empty run gives 0.
    return std::max(-static_cast<int32_t>(Low), static_cast<int32_t>(High));
}

}  // namespace

TAudioBuffer::TAudioBuffer() = default;

TAudioBuffer::~TAudioBuffer() = default;

// Channels does not change how the bytes are read: the loader takes them as one run of samples and
// sets FChannels to 1.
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
    std::vector<uint8_t> Data(Buffer, Buffer + BufferSize);
    // The copy is complete before the old samples go, so a failed allocation leaves those samples
    // in place. FStorage is set after this call because ClearStorage resets it to stReal.
    ClearStorage();
    F8 = std::move(Data);
    FStorage = stPcm8;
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
    std::vector<int16_t, TUninitialisedAllocator<int16_t>> Data(static_cast<size_t>(N));
    for (int32_t I = 0; I < N; ++I) {
        const size_t At = 2 * static_cast<size_t>(I);
        Data[static_cast<size_t>(I)] = static_cast<int16_t>(GetU16(Buffer + At, boLittleEndian));
    }
    ClearStorage();
    F16 = std::move(Data);
    FStorage = stPcm16;
    FDuration = static_cast<double>(static_cast<long double>(N) / SampleRate);
}

bool TAudioBuffer::LoadFromPCMStream(TStream& Stream, int32_t BufferSize, int32_t SampleRate, int32_t BitsPerSample,
                                     int32_t Channels) {
    FSampleRate = SampleRate;
    FBitsPerSample = BitsPerSample;
    FChannels = Channels;
    if (BitsPerSample != 8 && BitsPerSample != 16) {
        FFormat = pfUnknown;
        throw Exception(quorvane::Format("Unsupported PCM format: %d bits", {BitsPerSample}));
    }
    if (BufferSize < 0) throw ERangeError();
    // Whole samples: 5 bytes at 16 bits give N = 2, and the odd byte is consumed after the loop.
    const int32_t N = BufferSize / (BitsPerSample / 8);
    // Read straight into the samples, which are not zeroed first: no pass and
    // no copy beyond the read itself.
    std::vector<uint8_t> S8;
    std::vector<int16_t, TUninitialisedAllocator<int16_t>> S16;
    int32_t Largest = 0;  // the 16-bit peak, found while the samples are still in cache
    if (BitsPerSample == 8) {
        S8.resize(static_cast<size_t>(N));
        if (Stream.Read(S8.data(), N) < N) return false;
    } else {
        S16.resize(static_cast<size_t>(N));
        // Block by block, so each block is scanned for the peak right after it is read.
        constexpr int32_t BlockSamples = 1 << 15;
        for (int32_t Done = 0; Done < N;) {
            // The last block takes the rest: 100000 samples are read as three blocks of 32768 and
            // one of 1696.
            const int32_t Count = std::min(BlockSamples, N - Done);
            int16_t* At = S16.data() + Done;
            if (Stream.Read(At, 2 * static_cast<int64_t>(Count)) < 2 * static_cast<int64_t>(Count)) return false;
            // The stream's samples are little-endian; on another host each is swapped in place,
            // which must come before the peak scan.
            if constexpr (std::endian::native != std::endian::little) {
                for (int32_t K = 0; K < Count; ++K) {
                    const auto U = static_cast<uint16_t>(At[K]);
                    At[K] = static_cast<int16_t>(static_cast<uint16_t>((U >> 8) | (U << 8)));
                }
            }
            Largest = std::max(Largest, LargestMagnitude(At, static_cast<size_t>(Count)));
            Done += Count;
        }
        uint8_t Odd;  // a trailing odd byte is read and ignored
        if (BufferSize % 2 == 1 && Stream.Read(&Odd, 1) < 1) return false;
    }
    // Reached only after every read has succeeded. ClearStorage sets FLargest16 to -1 and FStorage
    // to stReal, so both must be assigned after it.
    ClearStorage();
    F8 = std::move(S8);
    F16 = std::move(S16);
    if (BitsPerSample == 16) FLargest16 = Largest;
    FStorage = BitsPerSample == 8 ? stPcm8 : stPcm16;
    FFormat = BitsPerSample == 8 ? pf8BitMono : pf16BitMono;
    FChannels = 1;
    FDuration = FSampleRate > 0 ? static_cast<double>(static_cast<long double>(N) / FSampleRate) : 0.0;
    return true;
}

namespace {

// One sample of the source, in [-1, 1].
double DecodeSample(const uint8_t* P, int32_t Bits, bool IsFloat) {
    if (IsFloat) {
        const double V = Bits == 32 ? std::bit_cast<float>(GetU32(P, boLittleEndian))
                                    : std::bit_cast<double>(GetU64(P, boLittleEndian));
        // Tested before the clamp because NaN compares false with both bounds and std::clamp would
        // return it unchanged.
        if (std::isnan(V)) return 0;
        return std::clamp(V, -1.0, 1.0);
    }
    switch (Bits) {
        case 8:
            return (static_cast<int32_t>(P[0]) - 128) / 128.0;
        case 16:
            return static_cast<int16_t>(GetU16(P, boLittleEndian)) / 32768.0;
        case 24: {
            // The three bytes fill the top of the word, so the shift back by 8 extends the sign:
            // FF FF FF becomes 0xFFFFFF00, then -1.
            const auto U = static_cast<uint32_t>(P[0] << 8 | P[1] << 16 | static_cast<uint32_t>(P[2]) << 24);
            return (static_cast<int32_t>(U) >> 8) / 8388608.0;
        }
        default:
            return static_cast<int32_t>(GetU32(P, boLittleEndian)) / 2147483648.0;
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
    // In 64 bits because Width times a large Channels can exceed int32_t. The check above makes it
    // at least 1, so the division is defined. 10 bytes of 16-bit stereo have 4-byte frames and
    // give N = 2.
    const int64_t FrameBytes = static_cast<int64_t>(Width) * Channels;
    const auto N = static_cast<int32_t>(BufferSize / FrameBytes);
    std::vector<double> Data(static_cast<size_t>(N));
    const uint8_t* P = Buffer;
    for (int32_t I = 0; I < N; ++I) {
        long double Sum = 0;
        // P runs on across channels and frames and is never reset. Stereo values 0.5 and -0.25 are
        // stored as 0.125.
        for (int32_t C = 0; C < Channels; ++C, P += Width) Sum += DecodeSample(P, BitsPerSample, IsFloat);
        Data[static_cast<size_t>(I)] = static_cast<double>(Sum / Channels);
    }
    ClearStorage();
    FData = std::move(Data);
    FDuration = SampleRate > 0 ? static_cast<double>(static_cast<long double>(N) / SampleRate) : 0.0;
}

// Scales the samples so that the largest magnitude becomes 1, up to rounding. GetPeakAmplitude
// already includes earlier gains, so a second call adds a gain close to 1 rather than repeating
// the first.
void TAudioBuffer::Normalize() {
    const double Peak = GetPeakAmplitude();
    if (!(Peak > 0)) return;
    const double Gain = static_cast<double>(1.0L / Peak);
    if (FStorage != stReal) {
        FGains.push_back(Gain);  // applied as each sample is read, exactly as here
        // The table was built with the earlier gains and would give stale values. FLargest16
        // stays, as it describes the raw samples, which have not changed.
        FScaled16 = {};
        return;
    }
    for (double& S : FData) S = static_cast<double>(static_cast<long double>(S) * Gain);
}

double TAudioBuffer::GetPeakAmplitude() const {
    // Rounding is monotonic, so the largest magnitude is the one of the
    // largest raw value, scaled as a sample is read.
    if (FStorage == stPcm16 && !F16.empty()) {
        // Scanned once and kept: LoadFromPCMStream has already set it, while the in-memory loader
        // leaves it at -1.
        if (FLargest16 < 0) {
            FLargest16 = LargestMagnitude(F16.data(), F16.size());
        }
        double Peak = FLargest16 / 32768.0;
        // Gains are applied one at a time with a rounding after each, as in SampleAt. Multiplying
        // them together first could give a peak that differs from the samples in the last bit.
        for (const double Gain : FGains) Peak = static_cast<double>(static_cast<long double>(Peak) * Gain);
        return Peak;
    }
    double Peak = 0;
    const auto N = static_cast<size_t>(SampleCount());
    for (size_t I = 0; I < N; ++I) {
        const double S = SampleAt(I);
        if (std::fabs(S) > Peak) Peak = std::fabs(S);
    }
    return Peak;
}

double TAudioBuffer::GetRMS(int32_t StartIndex, int32_t EndIndex) const {
    if (StartIndex < 0) StartIndex = 0;
    // For an empty buffer EndIndex becomes -1, below StartIndex, so the test that follows returns
    // 0 before any division.
    if (EndIndex >= SampleCount()) EndIndex = SampleCount() - 1;
    if (StartIndex > EndIndex) return 0;
    const int32_t N = EndIndex - StartIndex + 1;
    double Sum = 0;  // a double accumulator; each square and addition in extended
    for (int32_t I = StartIndex; I <= EndIndex; ++I) {
        const long double S = SampleAt(static_cast<size_t>(I));
        Sum = static_cast<double>(Sum + S * S);
    }
    return static_cast<double>(std::sqrt(static_cast<long double>(Sum) / N));
}

// The segment owns doubles with the gains already applied, while this buffer keeps its storage. A
// request for -5 to 3 on 10 samples is clamped to 0 to 3 and yields 4 samples.
std::unique_ptr<TAudioBuffer> TAudioBuffer::ExtractSegment(int32_t StartSample, int32_t EndSample) const {
    if (StartSample < 0) StartSample = 0;
    if (EndSample >= SampleCount()) EndSample = SampleCount() - 1;
    if (StartSample > EndSample) return nullptr;
    const int32_t N = EndSample - StartSample + 1;
    auto Segment = std::make_unique<TAudioBuffer>();
    Segment->FData.resize(static_cast<size_t>(N));
    ReadSamples(StartSample, N, Segment->FData.data());
    Segment->FSampleRate = FSampleRate;
    Segment->FBitsPerSample = FBitsPerSample;
    Segment->FChannels = FChannels;
    Segment->FFormat = FFormat;
    Segment->FDuration = static_cast<double>(static_cast<long double>(N) / FSampleRate);
    return Segment;
}

const double* TAudioBuffer::GetDataPointer() const {
    MakeReal();
    return FData.empty() ? nullptr : FData.data();
}

void TAudioBuffer::ReadSamples(int32_t Start, int32_t Count, double* Out) const {
    const auto First = static_cast<size_t>(Start);
    if (FStorage == stReal) {
        std::copy(FData.begin() + Start, FData.begin() + Start + Count, Out);
        return;
    }
    if (FStorage == stPcm16) {
        // The common case, a (normalised) 16-bit recording: one look-up per sample.
        const int16_t* In = F16.data() + First;
        if (FGains.empty()) {
            for (int32_t I = 0; I < Count; ++I) Out[I] = In[I] / 32768.0;
        } else {
            const double* Table = Scaled16();
            // The offset maps -32768 to entry 0, 0 to 32768 and 32767 to 65535.
            for (int32_t I = 0; I < Count; ++I) Out[I] = Table[In[I] + 32768];
        }
        return;
    }
    for (size_t I = 0; I < static_cast<size_t>(Count); ++I) Out[I] = SampleAt(First + I);
}

double TAudioBuffer::GetSample(int32_t Index) const {
    return Index >= 0 && Index < SampleCount() ? SampleAt(static_cast<size_t>(Index)) : 0.0;
}

void TAudioBuffer::SetSample(int32_t Index, double Value) {
    if (Index < 0 || Index >= SampleCount()) return;
    // A compact sample cannot hold an arbitrary double, and FGains would scale it again on
    // reading. A bad index has returned by now, so it never triggers the conversion.
    MakeReal();
    if (Value < -1)
        Value = -1;
    else if (Value > 1)
        Value = 1;
    FData[Index] = Value;
}

const double* TAudioBuffer::Scaled16() const {
    // An empty table means not built yet or dropped; Normalize, MakeReal and ClearStorage empty it
    // whenever the gains or F16 change.
    if (FScaled16.empty()) {
        FScaled16.resize(65536);
        for (size_t K = 0; K < FScaled16.size(); ++K) {  // entry K holds the value K - 32768
            double S = (static_cast<int32_t>(K) - 32768) / 32768.0;
            for (const double Gain : FGains) S = static_cast<double>(static_cast<long double>(S) * Gain);
            FScaled16[K] = S;
        }
    }
    return FScaled16.data();
}

// Index must be in range; GetSample is the checked way in. Real samples return before the gain
// loop, as their gains are already in them.
double TAudioBuffer::SampleAt(size_t Index) const {
    double S;
    if (FStorage == stPcm16 && !FGains.empty()) return Scaled16()[F16[Index] + 32768];
    if (FStorage == stPcm16)
        S = F16[Index] / 32768.0;
    else if (FStorage == stPcm8)
        S = (static_cast<int32_t>(F8[Index]) - 128) / 128.0;
    else
        return FData[Index];
    for (const double Gain : FGains) S = static_cast<double>(static_cast<long double>(S) * Gain);
    return S;
}

void TAudioBuffer::MakeReal() const {
    if (FStorage == stReal) return;
    std::vector<double> Data(static_cast<size_t>(SampleCount()));
    // SampleAt still needs the old storage, gains and table, so the whole conversion runs before
    // any of them is cleared, and FStorage changes last.
    for (size_t I = 0; I < Data.size(); ++I) Data[I] = SampleAt(I);
    F16 = {};
    FLargest16 = -1;
    FScaled16 = {};
    F8 = {};
    FGains.clear();
    FData = std::move(Data);
    FStorage = stReal;
}

// Leaves an empty stReal buffer. Rate, format, bits, channels and duration are up to the loader
// that calls it.
void TAudioBuffer::ClearStorage() {
    FLargest16 = -1;
    FScaled16 = {};
    FData = {};
    F16 = {};
    F8 = {};
    FGains.clear();
    FStorage = stReal;
}

}  // namespace quorvane
