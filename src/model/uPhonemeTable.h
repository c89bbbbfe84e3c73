#pragma once

// The game's 42 phoneme codes, in one table: what each sounds like, how the
// mouth makes it, the talking head's frame the game shows for it, and how the
// Lip Editor names it. The spelling rules, the aligned mode, the LIP formats
// and the editor all read it.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace quorvane {

// A speech sound by what the mouth does.
enum TSoundClass : uint8_t { scVowel, scLabialStop, scNasalLabial, scStop, scSibilant, scFricative, scSonorant };

struct TGamePhoneme {
    uint8_t Code = 0;
    // The sound the spelling tables write for it (ARPAbet); empty where the
    // game's own sound table has none (rest, 13, 16, 41).
    std::string_view Sound;
    std::optional<TSoundClass> SoundClass;  // none for rest
    int32_t HeadFrame = 0;                  // 0..8, as the game draws the head
    // The older little-endian description's mouth group (-1 for rest); it
    // differs from the head frame only for rest and m.
    int32_t MouthGroup = 0;
    std::string_view ShortName;  // as the editor shows it: "ee", "a (cat)"
    char Key = 0;                // the editor's key for it (a letter or digit), 0 for none
};

inline constexpr int32_t PhonemeCodeCount = 42;
inline constexpr int32_t MaxPhonemeCode = PhonemeCodeCount - 1;
inline constexpr uint8_t RestCode = 0;
inline constexpr int32_t HeadFrameCount = 9;

// clang-format off
inline constexpr std::array<TGamePhoneme, PhonemeCodeCount> GamePhonemes{{
    { 0, "",   std::nullopt,  0, -1, "rest",                '0'},
    { 1, "IY", scVowel,       3,  3, "ee",                  'E'},
    { 2, "IH", scVowel,       1,  1, "ih",                  'I'},
    { 3, "EY", scVowel,       1,  1, "ay",                  0},
    { 4, "EH", scVowel,       3,  3, "eh",                  0},
    { 5, "AE", scVowel,       1,  1, "a (cat)",             0},
    { 6, "AA", scVowel,       1,  1, "ah",                  'A'},
    { 7, "UH", scVowel,       1,  1, "oo (book)",           0},
    { 8, "OW", scVowel,       7,  7, "oh",                  'O'},
    { 9, "UW", scVowel,       8,  8, "oo",                  'U'},
    {10, "AO", scVowel,       7,  7, "aw",                  0},
    {11, "AH", scVowel,       3,  3, "u (up)",              0},
    {12, "AX", scVowel,       1,  1, "uh",                  0},
    // The game's files use 13, 16 and 41 without a sound of their own: vowel
    // mouths, named by what the head shows.
    {13, "",   scVowel,       8,  8, "unnamed (round)",     0},
    {14, "AY", scVowel,       1,  1, "eye",                 0},
    {15, "AW", scVowel,       7,  7, "ow",                  0},
    {16, "",   scVowel,       7,  7, "unnamed (wide open)", 0},
    {17, "P",  scLabialStop,  6,  6, "p",                   'P'},
    {18, "B",  scLabialStop,  6,  6, "b",                   'B'},
    {19, "T",  scStop,        2,  2, "t",                   'T'},
    {20, "D",  scStop,        2,  2, "d",                   'D'},
    {21, "K",  scStop,        2,  2, "k",                   'K'},
    {22, "G",  scStop,        2,  2, "g",                   'G'},
    {23, "F",  scFricative,   4,  4, "f",                   'F'},
    {24, "V",  scFricative,   4,  4, "v",                   'V'},
    {25, "TH", scFricative,   5,  5, "th",                  0},
    {26, "DH", scFricative,   5,  5, "dh",                  0},
    {27, "S",  scSibilant,    2,  2, "s",                   'S'},
    {28, "Z",  scSibilant,    2,  2, "z",                   'Z'},
    {29, "SH", scSibilant,    2,  2, "sh",                  0},
    {30, "ZH", scSibilant,    2,  2, "zh",                  0},
    {31, "HH", scFricative,   2,  2, "h",                   'H'},
    {32, "M",  scNasalLabial, 6,  2, "m",                   'M'},
    {33, "N",  scSonorant,    2,  2, "n",                   'N'},
    {34, "NG", scSonorant,    2,  2, "ng",                  0},
    {35, "L",  scSonorant,    5,  5, "l",                   'L'},
    {36, "W",  scSonorant,    8,  8, "w",                   'W'},
    {37, "Y",  scSonorant,    2,  2, "y",                   'Y'},
    {38, "R",  scSonorant,    2,  2, "r",                   'R'},
    {39, "CH", scSibilant,    2,  2, "ch",                  0},
    {40, "JH", scSibilant,    2,  2, "j",                   'J'},
    {41, "",   scVowel,       8,  8, "unnamed (round)",     0},
}};
// clang-format on

[[nodiscard]] constexpr bool IsGamePhonemeCode(int32_t Code) { return Code >= 0 && Code <= MaxPhonemeCode; }

// Code must be one of the game's (IsGamePhonemeCode).
[[nodiscard]] constexpr const TGamePhoneme& GamePhoneme(int32_t Code) {
    return GamePhonemes[static_cast<size_t>(Code)];
}

// The code of a sound the table names ("IY" -> 1); an unknown sound is a
// mistake in the program, refused at compile time where the name is a constant.
[[nodiscard]] constexpr uint8_t CodeOfSound(std::string_view Sound) {
    for (const TGamePhoneme& P : GamePhonemes)
        if (!P.Sound.empty() && P.Sound == Sound) return P.Code;
    throw std::logic_error("no phoneme code for this sound");
}

// The talking head's frame (0..8) for a code; codes the game does not have show rest (0).
[[nodiscard]] constexpr int32_t HeadFrameOfCode(int32_t Code) {
    return IsGamePhonemeCode(Code) ? GamePhoneme(Code).HeadFrame : 0;
}

}  // namespace quorvane
