/*
 * Checks the conversions between a mouth state, its number and its name, including values outside
 * the four states.
 */
#include <gtest/gtest.h>

#include <limits>

#include "model/uLipFrame.h"

using namespace quorvane;

namespace {

TEST(MouthState, NamesAndOrdinalsRoundTrip) {
    const struct {
        TMouthState State;
        const char* Name;
    } Cases[] = {
        {msClosed, "Closed"}, {msSmallOpen, "SmallOpen"}, {msMediumOpen, "MediumOpen"}, {msWideOpen, "WideOpen"}};
    // The ordinal is also the index into Cases, so the rows must stay in numeric order.
    for (int32_t Ordinal = 0; Ordinal < 4; ++Ordinal) {
        EXPECT_EQ(MouthStateToString(Cases[Ordinal].State), Cases[Ordinal].Name);
        EXPECT_EQ(MouthStateToByte(Cases[Ordinal].State), Ordinal);
        EXPECT_EQ(IntToMouthState(Ordinal), Cases[Ordinal].State);
    }
}

TEST(MouthState, ForeignValuesReadAsClosed) {
    for (const int32_t Value : {-1, 4, 255, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()})
        EXPECT_EQ(IntToMouthState(Value), msClosed) << Value;
    // The number 4 becomes closed, but a state forced to 4 keeps that value and is named Unknown.
    EXPECT_EQ(MouthStateToString(static_cast<TMouthState>(4)), "Unknown");
}

}  // namespace
