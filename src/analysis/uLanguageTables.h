#pragma once

// The spelling tables of the supported languages, as data: read a table
// beside a grammar book.
//
// A rule reads the letters Match where the letters before it fit Before and
// those after it fit After, and gives Phones; the first rule in table order
// that fits wins, and reading goes on after the matched letters. Patterns:
//   a lower-case letter   that letter (after case folding)
//   V, C, ...             a letter of the class (V vowels, C the alphabet's
//                         other letters; a table may add classes)
//   !V                    anything but a letter of the class, the word's edge included
//   #                     the word's edge (before its first or after its last letter)
//   ?                     any letter
//   =                     the same letter as the one before it
//   [abc#]                one of these letters (or, with #, the edge); [^abc] none of them
// Phones are names of speech sounds (ARPAbet for English; the other tables
// use the nearest of the same sounds), separated by spaces; "" is silent.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/uLanguage.h"

namespace quorvane {

struct TSpellingRule {
    const char* Before;
    const char* Match;
    const char* After;
    const char* Phones;
};

struct TIrregularWord {
    const char* Word;
    const char* Phones;
};

struct TLetterClass {
    char Name;
    const char* Letters;
};

struct TLanguageTable {
    TLanguage Language = lgEnglish;
    const char* Alphabet = "";  // every letter the rules read
    const char* Vowels = "";    // class V; class C is the rest of the alphabet
    std::vector<TLetterClass> Classes{};
    std::vector<TIrregularWord> Words{};
    std::vector<TSpellingRule> Rules{};
    // Auto detection: letters that only this language writes, and its most
    // frequent short words.
    const char* MarkLetters = "";
    std::vector<const char*> FunctionWords{};
    std::string (*NumberWords)(uint64_t) = nullptr;  // up to 999999
    const char* Percent = "";
    const char* Ampersand = "";
    // Unstressed short vowels fall to Reduced (English): the first vowel
    // carries the stress, or the second after one of Prefixes when the first
    // is one of PrefixVowels.
    const char* ShortVowels = "";
    const char* PrefixVowels = "";
    std::vector<const char*> Prefixes{};
    const char* Reduced = "";
    // Unstressed vowels weaken in running speech (English, German, Russian),
    // so a vowel heard a little below the voice opens less; where vowels keep
    // their quality (Spanish, Italian, French, Polish, Czech) only a vowel far
    // below it does.
    bool ReducesVowels = false;
};

const TLanguageTable& EnglishTable();
const TLanguageTable& GermanTable();
const TLanguageTable& FrenchTable();
const TLanguageTable& SpanishTable();
const TLanguageTable& ItalianTable();
const TLanguageTable& PolishTable();
const TLanguageTable& CzechTable();
const TLanguageTable& RussianTable();

const TLanguageTable& TableFor(TLanguage Language);

// Numbers above the table's reach are read digit by digit.
[[nodiscard]] std::string DigitByDigit(uint64_t Number, std::string (*NumberWords)(uint64_t));

// Appends a number below a thousand as Polish, Czech and Russian say it: the
// hundreds, the tens and the ones each a word of their own (Ones holds 0-19).
void AppendBelowThousand(std::string& Out, uint64_t Number, const char* const (&Ones)[20],
                         const char* const (&Tens)[10], const char* const (&Hundreds)[10]);

}  // namespace quorvane
