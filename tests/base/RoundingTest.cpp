/*
 * Checks rounding to integers, range-checked casts and checked arithmetic. Results that fit are
 * compared as values. Those that do not must raise an exception with a fixed message, and the
 * final test catches the same kinds of failure through their common base.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Rounding.h"
#include "support/Throws.h"

using namespace quorvane;

namespace {

TEST(Rounding, HalvesToEven) {
    // Exact ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Anything past the tie,
    // such as 2.5000001, rounds up normally.
    EXPECT_EQ(RoundToInt32(2.5L), 2);
    EXPECT_EQ(RoundToInt32(3.5L), 4);
    EXPECT_EQ(RoundToInt32(-2.5L), -2);
    EXPECT_EQ(RoundToInt32(12.5L), 12);
    EXPECT_EQ(RoundToInt32(2.5000001L), 3);
}

TEST(Rounding, OutOfRangeRaisesRangeError) {
    const long double Inf = std::numeric_limits<long double>::infinity();
    for (const long double V :
         {Inf, -Inf, std::numeric_limits<long double>::quiet_NaN(), 2147483648.0L, -2147483649.0L}) {
        EXPECT_THAT([&] { (void)RoundToInt32(V); }, test::ThrowsExactly<ERangeError>("Range check error"))
            << static_cast<double>(V);
    }
    // The range is judged after rounding. 2147483647.4 falls back to the maximum and passes, -0.5
    // ties to zero and passes as unsigned, while -0.6 becomes -1 and 65535.6 becomes 65536, both
    // out of range.
    EXPECT_EQ(RoundToInt32(2147483647.4L), 2147483647);
    EXPECT_THAT([&] { (void)RoundToUInt32(-0.6L); }, test::ThrowsExactly<ERangeError>("Range check error"));
    EXPECT_EQ(RoundToUInt32(-0.5L), 0u);
    EXPECT_EQ(RoundTo<uint16_t>(65535.0L), 65535);
    EXPECT_THAT([&] { (void)RoundTo<uint16_t>(65535.6L); }, test::ThrowsExactly<ERangeError>("Range check error"));
}

TEST(Rounding, RangeCheckedCast) {
    EXPECT_EQ((RangeChecked<int32_t>(uint32_t{5})), 5);
    EXPECT_THAT([&] { (void)RangeChecked<int32_t>(uint32_t{2147483648u}); },
                test::ThrowsExactly<ERangeError>("Range check error"));
    EXPECT_THAT([&] { (void)RangeChecked<uint16_t>(-1); }, test::ThrowsExactly<ERangeError>("Range check error"));
}

TEST(Rounding, CheckedArithmetic) {
    // The largest multiple of 44100 that fits: one more factor gives 2147493600, which is 9953
    // above the 32-bit maximum. 65536 squared is 2^32, which would wrap to zero if unchecked.
    EXPECT_EQ(CheckedMul(44100, 48695), 2147449500);
    EXPECT_THAT([&] { (void)CheckedMul(44100, 48696); }, test::ThrowsExactly<EIntOverflow>("Integer overflow"));
    EXPECT_THAT([&] { (void)CheckedMulU(65536u, 65536u); }, test::ThrowsExactly<EIntOverflow>("Integer overflow"));
    EXPECT_THAT([&] { (void)CheckedAdd(std::numeric_limits<int32_t>::max(), 1); },
                test::ThrowsExactly<EIntOverflow>("Integer overflow"));
    EXPECT_THAT([&] { (void)CheckedDiv(1, 0); }, test::ThrowsExactly<EDivByZero>("Division by zero"));
    // Division drops the fraction towards zero, so -3.5 becomes -3 and not -4.
    EXPECT_EQ(CheckedDiv(-7, 2), -3);
}

// Callers catch the system's failures as Exception, with their message.
TEST(Rounding, FailuresAreExceptions) {
    // Matching on the base type here works because ERangeError and EIntOverflow, expected for such
    // calls above, can be caught as Exception.
    EXPECT_THAT([&] { (void)RoundToInt32(std::nanl("")); }, test::ThrowsExactly<Exception>("Range check error"));
    EXPECT_THAT([&] { (void)CheckedMul(1 << 30, 4); }, test::ThrowsExactly<Exception>("Integer overflow"));
}

}  // namespace
