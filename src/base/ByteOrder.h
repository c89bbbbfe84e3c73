/*
 * Shifts build and split the integers, so neither the machine's own byte order nor the alignment
 * of P affects the result. P must have room for the integer's full width; no length is checked.
 */
#pragma once

// Integers in a file's byte order, read from and written to raw bytes.

#include <cstdint>

namespace quorvane {

enum TByteOrder : uint8_t {
    boLittleEndian = 0,
    boBigEndian = 1,
};

[[nodiscard]] constexpr uint16_t GetU16(const uint8_t* P, TByteOrder Order) {
    const auto B0 = static_cast<uint16_t>(P[0]), B1 = static_cast<uint16_t>(P[1]);
    return static_cast<uint16_t>(Order == boBigEndian ? (B0 << 8) | B1 : B0 | (B1 << 8));
}

[[nodiscard]] constexpr uint32_t GetU32(const uint8_t* P, TByteOrder Order) {
    const uint32_t B0 = P[0], B1 = P[1], B2 = P[2], B3 = P[3];
    return Order == boBigEndian ? (B0 << 24) | (B1 << 16) | (B2 << 8) | B3 : B0 | (B1 << 8) | (B2 << 16) | (B3 << 24);
}

// Each half is already in the right order, so only their places differ: the first four bytes are
// the high half in big-endian order and the low half otherwise.
[[nodiscard]] constexpr uint64_t GetU64(const uint8_t* P, TByteOrder Order) {
    const uint64_t First = GetU32(P, Order), Second = GetU32(P + 4, Order);
    return Order == boBigEndian ? (First << 32) | Second : First | (Second << 32);
}

constexpr void PutU16(uint8_t* P, uint16_t V, TByteOrder Order) {
    for (int I = 0; I < 2; ++I) P[I] = static_cast<uint8_t>(V >> (Order == boBigEndian ? 8 * (1 - I) : 8 * I));
}

// Big-endian shifts by 24, 16, 8, 0, so 0x01020304 is stored as 01 02 03 04; little-endian stores
// 04 03 02 01.
constexpr void PutU32(uint8_t* P, uint32_t V, TByteOrder Order) {
    for (int I = 0; I < 4; ++I) P[I] = static_cast<uint8_t>(V >> (Order == boBigEndian ? 8 * (3 - I) : 8 * I));
}

}  // namespace quorvane
