/*
 * Reads and writes integers through raw byte pointers in both byte orders. One table pairs each
 * order with its byte patterns, and a single loop drives the getters and putters against the same
 * expected numbers.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "base/ByteOrder.h"

namespace quorvane {
namespace {

TEST(ByteOrder, ReadsAndWritesBothOrders) {
    struct TCase {
        TByteOrder Order;
        std::array<uint8_t, 4> Bytes32;
        std::array<uint8_t, 2> Bytes16;
        std::array<uint8_t, 8> Bytes64;
    } const Cases[] = {
        {boLittleEndian, {0x04, 0x03, 0x02, 0xF1}, {0x02, 0xF1}, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0xF1}},
        {boBigEndian, {0xF1, 0x02, 0x03, 0x04}, {0xF1, 0x02}, {0xF1, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
    };
    // The bytes within a pattern all differ, so a swapped pair shows up. {02, F1} little-endian
    // and {F1, 02} big-endian both read as 0xF102. The 64-bit pattern is read but not written
    // back.
    for (const TCase& C : Cases) {
        EXPECT_EQ(GetU64(C.Bytes64.data(), C.Order), 0xF102030405060708u) << int(C.Order);
        EXPECT_EQ(GetU32(C.Bytes32.data(), C.Order), 0xF1020304u) << int(C.Order);
        EXPECT_EQ(GetU16(C.Bytes16.data(), C.Order), 0xF102u) << int(C.Order);
        std::array<uint8_t, 4> Out32{};
        std::array<uint8_t, 2> Out16{};
        PutU32(Out32.data(), 0xF1020304u, C.Order);
        PutU16(Out16.data(), 0xF102u, C.Order);
        EXPECT_EQ(Out32, C.Bytes32) << int(C.Order);
        EXPECT_EQ(Out16, C.Bytes16) << int(C.Order);
    }
}

}  // namespace
}  // namespace quorvane
