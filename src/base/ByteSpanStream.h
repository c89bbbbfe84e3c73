#pragma once

// Bytes already in memory read as a stream, without a copy: a file read once
// is sniffed and decoded from the same bytes.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "base/Streams.h"

namespace quorvane {

// Read only: writes transfer nothing. The bytes must outlive the stream.
class TByteSpanStream final : public TStream {
public:
    explicit TByteSpanStream(std::span<const uint8_t> Bytes) : FBytes(Bytes) {}

    int64_t Read(void* Buffer, int64_t Count) override {
        if (Count <= 0 || FPosition >= Size()) return 0;
        const int64_t N = std::min(Count, Size() - FPosition);
        std::memcpy(Buffer, FBytes.data() + FPosition, static_cast<size_t>(N));
        FPosition += N;
        return N;
    }
    int64_t Write(const void* /*Buffer*/, int64_t /*Count*/) override { return 0; }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
        const int64_t Base = Origin == TSeekOrigin::soBeginning ? 0
                             : Origin == TSeekOrigin::soCurrent ? FPosition
                                                                : Size();
        FPosition = std::max<int64_t>(0, Base + Offset);
        return FPosition;
    }
    [[nodiscard]] int64_t Size() override { return static_cast<int64_t>(FBytes.size()); }

private:
    std::span<const uint8_t> FBytes;
    int64_t FPosition = 0;
};

}  // namespace quorvane
