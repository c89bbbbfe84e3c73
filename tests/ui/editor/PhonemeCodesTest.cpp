/*
 * Checks the phoneme code tables against each other: the groups by head frame, the game's frame
 * table, the names and labels, and the shortcut keys. Codes 0 to 41 are the known ones; 200 stands
 * in for an unknown code to pin down the fallbacks.
 */
#include <gtest/gtest.h>

#include <set>

#include "lipformat/uFalloutLipFormatV2.h"
#include "ui/editor/uPhonemeCodes.h"

namespace quorvane {
namespace {

TEST(PhonemeCodes, GroupsHoldEveryCodeOnceUnderTheFrameTheGameShows) {
    std::set<int> Seen;
    ASSERT_EQ(PhonemeCodeGroups().size(), 9u);
    for (size_t F = 0; F < PhonemeCodeGroups().size(); ++F) {
        const TPhonemeCodeGroup& G = PhonemeCodeGroups()[F];
        EXPECT_EQ(G.HeadFrame, static_cast<int32_t>(F));
        EXPECT_FALSE(G.Codes.empty()) << "frame " << F;
        for (uint8_t C : G.Codes) {
            // The second member is false when the code was already inserted, which catches a code
            // listed in two groups or twice in one.
            EXPECT_TRUE(Seen.insert(C).second) << "code " << int(C);
            EXPECT_EQ(PhonemeGameFrames[C], G.HeadFrame);
            EXPECT_EQ(HeadFrameOfCode(C), G.HeadFrame);
        }
    }
    EXPECT_EQ(Seen.size(), 42u);
    EXPECT_EQ(PhonemeCodeGroups()[6].Title, "Frame 6: Lips closed");
}

TEST(PhonemeCodes, NamesAndLabels) {
    EXPECT_EQ(PhonemeLabel(0), "0 rest");
    EXPECT_EQ(PhonemeLabel(8), "8 oh");
    EXPECT_EQ(PhonemeLabel(32), "32 m");
    // The game's files use 13, 16 and 41, which the sound table leaves out: named by their mouth.
    EXPECT_EQ(PhonemeLabel(13), "13 unnamed (round)");
    EXPECT_EQ(PhonemeLabel(16), "16 unnamed (wide open)");
    EXPECT_EQ(PhonemeListText(41), "41 unnamed (round)");
    // An unknown code is named "code" plus its number, so finding that word here means a known
    // code has no name.
    for (int C = 0; C <= 41; ++C) EXPECT_EQ(PhonemeName(static_cast<uint8_t>(C)).find("code"), std::string::npos) << C;
    EXPECT_EQ(PhonemeName(200), "code 200");
    EXPECT_EQ(HeadFrameOfCode(200), 0);
    EXPECT_EQ(HeadFrameName(9), "");
    // The list text adds the shortcut key in brackets where there is one; 29 shows the plain
    // label.
    EXPECT_EQ(PhonemeListText(32), "32 m  [M]");
    EXPECT_EQ(PhonemeListText(29), "29 sh");
}

TEST(PhonemeCodes, ShortcutKeysRoundTripAndIgnoreCase) {
    int Keys = 0;
    for (int C = 0; C <= 41; ++C) {
        const char K = ShortcutKeyOfCode(static_cast<uint8_t>(C));
        // Zero means the code has no key, unlike the character '0', which is the key of code 0.
        if (K == 0) continue;
        ++Keys;
        EXPECT_EQ(CodeOfShortcutKey(K), C);
    }
    // Keeps the loop from passing with hardly any keys to check.
    EXPECT_GE(Keys, 20);
    EXPECT_EQ(CodeOfShortcutKey('m'), 32);
    EXPECT_EQ(CodeOfShortcutKey('0'), 0);
    EXPECT_EQ(CodeOfShortcutKey('Q'), -1);
    EXPECT_EQ(CodeOfShortcutKey('9'), -1);
}

}  // namespace
}  // namespace quorvane
