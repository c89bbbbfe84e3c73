#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane {

// ACM bit order: bytes in file order, bits from the least significant up, and
// the first bit read is a field's least significant bit.
class TAcmBitReader {
public:
    TAcmBitReader(const uint8_t* Data, size_t Size, size_t Start)
        : FData(Data), FSize(Size), FStart(Start), FPos(Start) {}

    // 1 to 16 bits. Past the end the stream reads as zero bits, as the game's
    // decoder does; BitsConsumed tells the caller how far it went.
    uint32_t Read(int Count) {
        if (FHave < Count) Refill();
        const auto Result = static_cast<uint32_t>(FAcc & ((uint64_t{1} << Count) - 1));
        FAcc >>= Count;
        FHave -= Count;
        return Result;
    }
    // Bits taken since Start, counting the zero bits supplied past its end.
    [[nodiscard]] uint64_t BitsConsumed() const { return uint64_t{FPos - FStart} * 8 - static_cast<uint64_t>(FHave); }

private:
    void Refill() {
        while (FHave <= 56) {
            const uint64_t Byte = FPos < FSize ? FData[FPos] : 0;
            FAcc |= Byte << FHave;
            FHave += 8;
            ++FPos;
        }
    }

    const uint8_t* FData;
    size_t FSize;
    size_t FStart;
    size_t FPos;
    uint64_t FAcc = 0;
    int FHave = 0;
};

class TAcmBitWriter {
public:
    explicit TAcmBitWriter(std::vector<uint8_t>& Out) : FOut(Out) {}

    // 0 to 16 bits; Value holds no bits above Count.
    void Write(uint32_t Value, int Count) {
        FAcc |= static_cast<uint64_t>(Value) << FHave;
        FHave += Count;
        while (FHave >= 8) {
            FOut.push_back(static_cast<uint8_t>(FAcc));
            FAcc >>= 8;
            FHave -= 8;
        }
    }
    // Bits written so far, the bytes already in Out counted.
    [[nodiscard]] uint64_t BitCount() const { return uint64_t{FOut.size()} * 8 + static_cast<uint64_t>(FHave); }
    // Drops every bit written after the first BitPosition.
    void Rewind(uint64_t BitPosition) {
        const auto Bytes = static_cast<size_t>(BitPosition / 8);
        const auto Have = static_cast<int>(BitPosition % 8);
        const uint64_t Partial = Bytes < FOut.size() ? FOut[Bytes] : FAcc;
        FOut.resize(Bytes);
        FAcc = Partial & ((uint64_t{1} << Have) - 1);
        FHave = Have;
    }
    // Emits the last partial byte, its upper bits zero: decoders must never
    // have to guess what follows the final coded bit.
    void Flush() {
        if (FHave > 0) FOut.push_back(static_cast<uint8_t>(FAcc));
        FAcc = 0;
        FHave = 0;
    }

private:
    std::vector<uint8_t>& FOut;
    uint64_t FAcc = 0;
    int FHave = 0;
};

}  // namespace quorvane
