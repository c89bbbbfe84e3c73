#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Rounding.h"

using namespace quorvane;

namespace {

TEST(Rounding, HalvesToEven) {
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
        try {
            (void)RoundToInt32(V);
            ADD_FAILURE() << "no error for " << static_cast<double>(V);
        } catch (const ERangeError& E) {
            EXPECT_STREQ(E.what(), "Range check error");
        }
    }
    EXPECT_EQ(RoundToInt32(2147483647.4L), 2147483647);
    EXPECT_THROW((void)RoundToUInt32(-0.6L), ERangeError);
    EXPECT_EQ(RoundToUInt32(-0.5L), 0u);
    EXPECT_EQ(RoundTo<uint16_t>(65535.0L), 65535);
    EXPECT_THROW((void)RoundTo<uint16_t>(65535.6L), ERangeError);
}

TEST(Rounding, RangeCheckedCast) {
    EXPECT_EQ((RangeChecked<int32_t>(uint32_t{5})), 5);
    EXPECT_THROW((void)RangeChecked<int32_t>(uint32_t{2147483648u}), ERangeError);
    EXPECT_THROW((void)RangeChecked<uint16_t>(-1), ERangeError);
}

TEST(Rounding, CheckedArithmetic) {
    EXPECT_EQ(CheckedMul(44100, 48695), 2147449500);
    try {
        (void)CheckedMul(44100, 48696);
        ADD_FAILURE();
    } catch (const EIntOverflow& E) {
        EXPECT_STREQ(E.what(), "Integer overflow");
    }
    EXPECT_THROW((void)CheckedMulU(65536u, 65536u), EIntOverflow);
    EXPECT_THROW((void)CheckedAdd(std::numeric_limits<int32_t>::max(), 1), EIntOverflow);
    try {
        (void)CheckedDiv(1, 0);
        ADD_FAILURE();
    } catch (const EDivByZero& E) {
        EXPECT_STREQ(E.what(), "Division by zero");
    }
    EXPECT_EQ(CheckedDiv(-7, 2), -3);
}

TEST(Rounding, FailuresAreExceptions) {
    EXPECT_THROW((void)RoundToInt32(std::nanl("")), Exception);
    EXPECT_THROW((void)CheckedMul(1 << 30, 4), Exception);
}

}  // namespace
