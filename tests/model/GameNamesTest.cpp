/*
 * Checks which characters a speech file name may hold and how two game names are compared, one
 * call at a time with no shared state.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/uGameNames.h"

namespace quorvane {
namespace {

// The two answers are not opposites: '!', '~' and '(' are neither safe nor impossible in a DOS
// name. No character is both.
TEST(GameNames, CharactersASpeechNameHolds) {
    const struct {
        char C;
        bool Safe;
        bool DosCannot;
    } Cases[] = {
        {'A', true, false},    {'z', true, false},  {'0', true, false},  {'9', true, false},  {'_', true, false},
        {'-', true, false},    {'!', false, false}, {'~', false, false}, {'(', false, false}, {' ', false, true},
        {'.', false, true},    {'*', false, true},  {'?', false, true},  {'\\', false, true}, {'/', false, true},
        {'|', false, true},    {'[', false, true},  {'+', false, true},  {'\t', false, true}, {'\x7F', false, true},
        {'\xE9', false, true},
    };
    for (const auto& Case : Cases) {
        // Printed as an unsigned number, so a failure on a tab or 0xE9 stays readable.
        EXPECT_EQ(IsSafeGameNameChar(Case.C), Case.Safe) << int(static_cast<unsigned char>(Case.C));
        EXPECT_EQ(DosNameCannotHold(Case.C), Case.DosCannot) << int(static_cast<unsigned char>(Case.C));
    }
}

TEST(GameNames, NamesAreComparedWithoutCase) {
    EXPECT_TRUE(SameGameName("GEN_1", "gen_1"));
    EXPECT_FALSE(SameGameName("GEN_1", "GEN_2"));
    // Case is ignored, but a trailing blank still counts.
    EXPECT_FALSE(SameGameName("GEN_1", "GEN_1 "));
}

}  // namespace
}  // namespace quorvane
