/*
 * Checks the phoneme table that the LIP code looks up by game code, 0 to 41. The first test pins
 * that a row's index is its own code, and the others build on that by fetching rows through
 * GamePhoneme(code). They compare each row's head frame, mouth group, sound, class, short name and
 * key with values written out here, so a changed table entry fails until the expected value is
 * changed too. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

#include "model/uPhonemeTable.h"

namespace quorvane {
namespace {

TEST(PhonemeTable, RowsAreInCodeOrder) {
    for (int32_t C = 0; C < PhonemeCodeCount; ++C) EXPECT_EQ(GamePhoneme(C).Code, C);
    EXPECT_TRUE(IsGamePhonemeCode(0));
    // 41 is the last code and 42 the first one outside, so an off-by-one in the range check shows
    // here.
    EXPECT_TRUE(IsGamePhonemeCode(41));
    EXPECT_FALSE(IsGamePhonemeCode(42));
    EXPECT_FALSE(IsGamePhonemeCode(-1));
}

// The head frames and the little-endian mouth groups as the LIP V2 reader had them.
TEST(PhonemeTable, HeadFramesAndMouthGroupsOfTheGame) {
    // clang-format off
    constexpr std::array<int32_t, 42> Frames{
         0, 3, 1, 1, 3, 1, 1, 1, 7, 8,   7, 3, 1, 8, 1, 7, 7, 6, 6, 2,   2, 2, 2, 4, 4, 5, 5, 2, 2, 2,
         2, 2, 6, 2, 2, 5, 8, 2, 2, 2,   2, 8};
    // Differs from Frames in two places only: code 0 has frame 0 but group -1, and code 32 has
    // frame 6 but group 2. Neither array can stand in for the other.
    constexpr std::array<int32_t, 42> Groups{
        -1, 3, 1, 1, 3, 1, 1, 1, 7, 8,   7, 3, 1, 8, 1, 7, 7, 6, 6, 2,   2, 2, 2, 4, 4, 5, 5, 2, 2, 2,
         2, 2, 2, 2, 2, 5, 8, 2, 2, 2,   2, 8};
    // clang-format on
    for (int32_t C = 0; C < PhonemeCodeCount; ++C) {
        // Both arrays are indexed by code up to PhonemeCodeCount, so they need one entry per code
        // if that count changes.
        EXPECT_EQ(GamePhoneme(C).HeadFrame, Frames[static_cast<size_t>(C)]) << C;
        EXPECT_EQ(HeadFrameOfCode(C), Frames[static_cast<size_t>(C)]) << C;
        EXPECT_EQ(GamePhoneme(C).MouthGroup, Groups[static_cast<size_t>(C)]) << C;
    }
    // Codes the game does not have show the head at rest.
    for (const int32_t Code : {42, 255, -1}) EXPECT_EQ(HeadFrameOfCode(Code), 0) << Code;
}

// The spelling rules' sounds: each is written with one code and read by its class.
TEST(PhonemeTable, SoundsOfTheSpellingRules) {
    // 38 rows: codes 0, 13, 16 and 41 are left out because they have no sound to look up.
    const struct {
        const char* Sound;
        uint8_t Code;
        TSoundClass Class;
    } Rows[] = {
        {"IY", 1, scVowel},      {"IH", 2, scVowel},       {"EY", 3, scVowel},      {"EH", 4, scVowel},
        {"AE", 5, scVowel},      {"AA", 6, scVowel},       {"UH", 7, scVowel},      {"OW", 8, scVowel},
        {"UW", 9, scVowel},      {"AO", 10, scVowel},      {"AH", 11, scVowel},     {"AX", 12, scVowel},
        {"AY", 14, scVowel},     {"AW", 15, scVowel},      {"P", 17, scLabialStop}, {"B", 18, scLabialStop},
        {"T", 19, scStop},       {"D", 20, scStop},        {"K", 21, scStop},       {"G", 22, scStop},
        {"F", 23, scFricative},  {"V", 24, scFricative},   {"TH", 25, scFricative}, {"DH", 26, scFricative},
        {"S", 27, scSibilant},   {"Z", 28, scSibilant},    {"SH", 29, scSibilant},  {"ZH", 30, scSibilant},
        {"HH", 31, scFricative}, {"M", 32, scNasalLabial}, {"N", 33, scSonorant},   {"NG", 34, scSonorant},
        {"L", 35, scSonorant},   {"W", 36, scSonorant},    {"Y", 37, scSonorant},   {"R", 38, scSonorant},
        {"CH", 39, scSibilant},  {"JH", 40, scSibilant},
    };
    for (const auto& R : Rows) {
        EXPECT_EQ(CodeOfSound(R.Sound), R.Code) << R.Sound;
        // SoundClass is optional; an empty one compares unequal to any class, so a row that lost
        // its class fails here as well.
        EXPECT_EQ(GamePhoneme(R.Code).SoundClass, R.Class) << R.Sound;
    }
    // An unknown sound must throw rather than fall back to some code.
    EXPECT_THROW((void)CodeOfSound("ER"), std::logic_error);
    EXPECT_THROW((void)CodeOfSound(""), std::logic_error);
}

TEST(PhonemeTable, RestAndTheCodesWithoutASound) {
    const TGamePhoneme& Rest = GamePhoneme(RestCode);
    EXPECT_EQ(Rest.Code, 0);
    EXPECT_TRUE(Rest.Sound.empty());
    EXPECT_FALSE(Rest.SoundClass.has_value());
    EXPECT_EQ(Rest.HeadFrame, 0);
    // Rest belongs to no mouth group, although it does have a head frame.
    EXPECT_EQ(Rest.MouthGroup, -1);
    EXPECT_EQ(Rest.ShortName, "rest");
    EXPECT_EQ(Rest.Key, '0');
    // The game's files use these; they show vowel mouths.
    const struct {
        uint8_t Code;
        int32_t HeadFrame;
        const char* Name;
    } Unnamed[] = {{13, 8, "unnamed (round)"}, {16, 7, "unnamed (wide open)"}, {41, 8, "unnamed (round)"}};
    for (const auto& U : Unnamed) {
        // The cast makes a failure print the code as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_TRUE(GamePhoneme(U.Code).Sound.empty()) << int(U.Code);
        EXPECT_EQ(GamePhoneme(U.Code).SoundClass, scVowel) << int(U.Code);
        EXPECT_EQ(GamePhoneme(U.Code).HeadFrame, U.HeadFrame) << int(U.Code);
        EXPECT_EQ(GamePhoneme(U.Code).ShortName, U.Name) << int(U.Code);
    }
}

TEST(PhonemeTable, EditorNamesAndKeys) {
    // clang-format off
    const std::array<const char*, 42> Names{
        "rest", "ee", "ih", "ay", "eh", "a (cat)", "ah", "oo (book)", "oh", "oo", "aw", "u (up)", "uh",
        "unnamed (round)", "eye", "ow", "unnamed (wide open)", "p", "b", "t", "d", "k", "g", "f", "v", "th", "dh",
        "s", "z", "sh", "zh", "h", "m", "n", "ng", "l", "w", "y", "r", "ch", "j", "unnamed (round)"};
    // clang-format on
    const std::string Keys = "0AEIOUPBTDKGFVSZHMNLWYRJ";
    // Runs parallel to Keys: 'A' is code 6, 'E' code 1, 'J' code 40.
    const uint8_t KeyCodes[] = {0,  6,  1,  2,  8,  9,  17, 18, 19, 20, 21, 22,
                                23, 24, 27, 28, 31, 32, 33, 35, 36, 37, 38, 40};
    int32_t WithKey = 0;
    for (int32_t C = 0; C < PhonemeCodeCount; ++C) {
        EXPECT_EQ(GamePhoneme(C).ShortName, Names[static_cast<size_t>(C)]) << C;
        // Key 0 means no key, which is not the character '0' that rest uses.
        if (GamePhoneme(C).Key != 0) ++WithKey;
    }
    // With the loop below, this proves that no code outside KeyCodes has a key: 24 rows have one,
    // and the 24 different codes listed account for them.
    EXPECT_EQ(WithKey, static_cast<int32_t>(Keys.size()));
    for (size_t K = 0; K < Keys.size(); ++K) EXPECT_EQ(GamePhoneme(KeyCodes[K]).Key, Keys[K]) << Keys[K];
}

}  // namespace
}  // namespace quorvane
