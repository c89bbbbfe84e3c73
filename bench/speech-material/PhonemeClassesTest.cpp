/*
 * Checks GamePhonemeCode against a table of espeak-ng names, each with a language and the code it
 * must give. Some names appear under more than one language because the language changes the
 * answer: "a" gives 5 in English but 6 in Spanish, and "y" gives 9 in French but 2 in Polish and
 * Russian.
 */
#include <gtest/gtest.h>

#include "speech-material/uPhonemeClasses.h"

namespace quorvane {
namespace {

TEST(PhonemeClasses, NamesOfEveryLanguageFindTheMouthsCode) {
    struct Case {
        const char* Name;
        const char* Language;
        int Code;
    } Cases[] = {
        {"_", "en", 0},    {"_:", "de", 0},  {"p", "pl", 17},  {"b", "de", 18},  {"B", "es", 18},  {"m", "ru", 32},
        {"f", "fr", 23},   {"v", "cs", 24},  {"T", "en", 25},  {"D", "es", 26},  {"s", "it", 27},  {"ts", "de", 27},
        {"ts;", "pl", 39}, {"tS", "en", 39}, {"dZ", "it", 40}, {"S", "de", 29},  {"Z", "fr", 30},  {"t", "ru", 19},
        {"t;", "ru", 19},  {"x", "es", 31},  {"n^", "cs", 33}, {"N", "en", 34},  {"l^", "it", 35}, {"R^", "cs", 38},
        {"**", "es", 38},  {"w", "pl", 36},  {"j", "ru", 37},  {"i:", "de", 1},  {"I", "en", 2},   {"e:", "de", 3},
        {"E", "fr", 4},    {"a", "en", 5},   {"a", "es", 6},   {"A:", "de", 6},  {"0", "en", 6},   {"U", "de", 7},
        {"o", "it", 8},    {"oU", "en", 8},  {"u:", "cs", 9},  {"O~", "fr", 10}, {"V", "en", 11},  {"3:", "en", 11},
        {"@", "fr", 12},   {"a#", "en", 12}, {"aI", "de", 14}, {"aU", "en", 15}, {"OY", "de", 10}, {"y", "fr", 9},
        {"y", "pl", 2},    {"y", "ru", 2},   {"2", "fr", 8},   {"", "en", -1},   {"?", "de", -1},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows each failing name with its
    // language.
    for (const Case& C : Cases) EXPECT_EQ(GamePhonemeCode(C.Name, C.Language), C.Code) << C.Name << ' ' << C.Language;
}

}  // namespace
}  // namespace quorvane
