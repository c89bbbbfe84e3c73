/*
 * Turns the audio field of a message into the file name the game will look for, and says why a
 * name cannot be used. A table pairs audio fields with the expected name, refusal text and number
 * of warnings; a second test checks the names of heads, where an empty answer means no objection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/uSpeechNames.h"

namespace quorvane {
namespace {

// Warnings is only a count and is zero unless given; the wording is checked once after the loop.
struct TNameCase {
    std::string Audio;
    std::string Name;
    std::string Refusal;
    size_t Warnings = 0;
};

TEST(SpeechNamesTest, NamesTheGameCanUseAndWhyOthersNot) {
    // The name is cut at the first dot and put in upper case, and it is filled in even when a
    // refusal is given. Length is judged in two steps: "Greeting_Long_1" has 15 bytes and is
    // merely too long, while one byte more leaves no room for the closing zero in 16 bytes, and
    // that message takes precedence.
    const std::vector<TNameCase> Cases = {
        {"Gen_1", "GEN_1", ""},
        {"Gen_1.ACM", "GEN_1", ""},
        {"hak101.wav.x", "HAK101", ""},
        {"ABCDEFGH", "ABCDEFGH", ""},
        {"Na~me", "NA~ME", "", 1},
        {"Greeting01", "GREETING01",
         "audio name \"Greeting01\" is longer than 8 characters before any dot: the game looks for GREETING.ACM "
         "(shorten it to 8 characters)"},
        {"Greeting_Long_1", "GREETING_LONG_1",
         "audio name \"Greeting_Long_1\" is longer than 8 characters before any dot: the game looks for GREETING.ACM "
         "(shorten it to 8 characters)"},
        {"Greeting_Long_12", "GREETING_LONG_12",
         "audio name \"Greeting_Long_12\" has 16 bytes: the game copies it into a 16-byte buffer and overflows it (15 "
         "at most)"},
        {"Gen 1", "GEN 1", "audio name \"Gen 1\" holds a space, which a DOS file name cannot hold"},
        {"a*b", "A*B", "audio name \"a*b\" holds '*', which a DOS file name cannot hold"},
        {"caf\xE9", "CAF\xE9", "audio name \"café\" holds the byte 0xE9, which a DOS file name cannot hold"},
        {"x\r", "X\r", "audio name \"x\r\" holds the byte 0x0D, which a DOS file name cannot hold"},
        {".acm", "", "audio name \".acm\" has no name before its dot"},
    };
    for (const TNameCase& C : Cases) {
        const TSpeechName N = SpeechNameFor(C.Audio);
        EXPECT_EQ(N.Name, C.Name) << C.Audio;
        EXPECT_EQ(N.Refusal, C.Refusal) << C.Audio;
        EXPECT_EQ(N.Warnings.size(), C.Warnings) << C.Audio;
    }
    // A warning does not refuse the name: "Na~me" stays usable.
    EXPECT_EQ(SpeechNameFor("Na~me").Warnings.at(0),
              "audio name \"Na~me\" holds '~': letters, digits, _ and - are the safe characters of a speech file name");
}

TEST(SpeechNamesTest, HeadStems) {
    EXPECT_EQ(HeadStemProblem("elder"), "");
    EXPECT_EQ(HeadStemProblem("smiley"), "");
    EXPECT_EQ(HeadStemProblem(""), "the head's name is empty");
    // A dot is refused here, while in an audio field it only ends the name.
    EXPECT_EQ(HeadStemProblem("el.der"), "head \"el.der\" holds '.', which the game's speech folder name cannot hold");
    // 13 characters, one more than the limit.
    EXPECT_EQ(HeadStemProblem("abcdefghijklm"),
              "head \"abcdefghijklm\" is longer than the 12 characters the game keeps");
}

}  // namespace
}  // namespace quorvane
