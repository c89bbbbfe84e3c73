// German spelling to speech sounds.

#include "analysis/uLanguageTables.h"

namespace quorvane {

namespace {

// Spells 0 to 99 as one German word; N must be below 100, or the Tens lookup runs past its array.
// Numbers below 20 come straight from Ones, round tens from Tens, and the others are joined with
// the unit first.
std::string GermanBelowHundred(uint64_t N, bool Alone) {
    static const char* const Ones[] = {
        "null", "eins", "zwei",  "drei",     "vier",     "fünf",     "sechs",    "sieben",   "acht",     "neun",
        "zehn", "elf",  "zwölf", "dreizehn", "vierzehn", "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
    // Indexed by the tens digit; entries 0 and 1 stay empty because numbers below 20 return before
    // this array is read.
    static const char* const Tens[] = {"",        "",        "zwanzig", "dreißig", "vierzig",
                                       "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"};
    if (N == 1 && !Alone) return "ein";
    if (N < 20) return Ones[N];
    if (N % 10 == 0) return Tens[N / 10];
    // The unit comes before the ten, and a unit of 1 loses its s: 21 is "ein" + "und" + "zwanzig",
    // while 45 is "fünf" + "und" + "vierzig".
    return std::string(N % 10 == 1 ? "ein" : Ones[N % 10]) + "und" + Tens[N / 10];
}

// Spells N as one word without spaces, from the thousands down, each step removing its part from
// N. For example 2345 gives "zweitausend", then "dreihundert", then "fünfundvierzig". The
// recursion for the count of thousands ends because each call divides N by 1000.
std::string GermanNumber(uint64_t N) {
    // The only way to "null": a remainder of 0 further down returns before it is spelt.
    if (N < 100) return GermanBelowHundred(N, true);
    std::string Out;
    if (N >= 1000) {
        // A count of 1 is written out here, since the recursive call would return "eins" and give
        // "einstausend".
        Out += (N / 1000 == 1 ? std::string("ein") : GermanNumber(N / 1000)) + "tausend";
        N %= 1000;
        // Without this return 1000 would go on to the last line and end in "null".
        if (N == 0) return Out;
    }
    if (N >= 100) {
        // N is below 1000 here, so the count is 1 to 9 and fits GermanBelowHundred. The 1 is again
        // "ein": 100 is "einhundert".
        Out += (N / 100 == 1 ? std::string("ein") : GermanBelowHundred(N / 100, true)) + "hundert";
        N %= 100;
        if (N == 0) return Out;
    }
    // The last part keeps the full "eins", so 101 is "einhunderteins".
    return Out + GermanBelowHundred(N, true);
}

}  // namespace

// Words holds spellings the rules would read differently, among others: "den" has no vowel after
// its n, so the long e rows would not fit and it would get EH instead of EY, and "der" would fall
// to the final -er row. In Rules, longer groups stand above the single letters they begin with,
// and rows with a context above the plain row for the same letters; new rows must respect this.
// "Stadt" reads as SH T AA T only while st and dt come before s and d.
const TLanguageTable& GermanTable() {
    // The ss row must stay above the doubled consonant row. That row drops the first letter of a
    // pair, and the s left over would then stand before a vowel and turn into Z; with ss taken
    // whole, "Wasser" keeps its S. The prefix rows look two letters ahead: in "gesagt" the s and a
    // follow, so ge is G AX, while in "geben" the second letter is e, so the long vowel row gives
    // G EY B AX N.
    static const TLanguageTable Table{
        .Language = lgGerman,
        .Alphabet = "abcdefghijklmnopqrstuvwxyzäöüß",
        .Vowels = "aeiouyäöü",
        .Classes = {{'B', "aou"}},  // back vowels: ch after them is the ach sound
        // clang-format off
        .Words =
            {
                {"der", "D EH R"},
                {"die", "D IY"},
                {"das", "D AA S"},
                {"ist", "IH S T"},
                {"und", "UH N T"},
                {"ich", "IH HH"},
                {"nicht", "N IH HH T"},
                {"es", "EH S"},
                {"mit", "M IH T"},
                {"hat", "HH AA T"},
                {"vom", "F AO M"},
                {"von", "F AO N"},
                // pronouns and articles whose vowel is long before one consonant
                {"mir", "M IY R"},
                {"dir", "D IY R"},
                {"wir", "V IY R"},
                {"dem", "D EY M"},
                {"den", "D EY N"},
                {"wem", "V EY M"},
                {"wen", "V EY N"},
            },
        // clang-format on
        // clang-format off
        .Rules =
            {
                {"", "tsch", "", "CH"},
                {"", "sch", "", "SH"},
                {"", "chs", "", "K S"},  // sechs, Fuchs
                {"#", "ch", "", "K"},  // Chor, Charakter
                {"", "ch", "", "HH"},  // ich, ach
                {"", "ck", "", "K"},
                {"", "dt", "", "T"},  // Stadt
                {"", "ss", "", "S"},
                {"", "ph", "", "F"},
                {"", "th", "", "T"},
                {"", "qu", "", "K V"},
                {"", "tz", "", "T S"},
                {"", "ng", "", "NG"},
                {"", "nk", "", "NG K"},
                {"#", "sp", "", "SH P"},
                {"#", "st", "", "SH T"},
                {"", "ei", "", "AY"},
                {"", "ai", "", "AY"},
                {"", "ey", "", "AY"},
                {"", "eu", "", "OY"},
                {"", "äu", "", "OY"},
                {"", "au", "", "AW"},
                {"", "ie", "", "IY"},
                {"", "aa", "", "AA"},
                {"", "ee", "", "EY"},
                {"", "oo", "", "OW"},
                {"", "ah", "", "AA"},  // h after a vowel lengthens it
                {"", "eh", "", "EY"},
                {"", "ih", "", "IY"},
                {"", "oh", "", "OW"},
                {"", "uh", "", "UW"},
                {"", "äh", "", "EH"},
                {"", "öh", "", "ER"},
                {"", "üh", "", "UW"},
                {"", "ig", "#", "IH HH"},  // König, zwanzig
                {"", "er", "#", "ER"},  // unstressed -er: Vater
                {"?", "en", "#", "AX N"},
                {"?", "el", "#", "AX L"},
                {"?", "e", "#", "AX"},
                // unstressed prefixes, unless the next syllable's e makes them a
                // stem (bekommen, gesagt; but geben, beten)
                {"#", "be", "[bcdfgklmnprstvwz][aiouäöü]", "B AX"},
                {"#", "ge", "[bcdfgklmnprstvwz][aiouäöü]", "G AX"},
                {"", "C", "=", ""},  // a doubled consonant sounds once
                // a vowel before one consonant and a vowel, or ending the word, is
                // long: geben, Kino, Boden, Blume, zu, so
                {"", "i", "#", "IY"},
                {"", "o", "#", "OW"},
                {"", "u", "#", "UW"},
                {"#", "e", "CV", "EY"},  // e: only in the first syllable; later ones
                {"#C", "e", "CV", "EY"},  // are mostly unstressed endings (wartete)
                {"#CC", "e", "CV", "EY"},
                {"#CCC", "e", "CV", "EY"},
                {"", "i", "CV", "IY"},
                {"", "o", "CV", "OW"},
                {"", "u", "CV", "UW"},
                {"", "a", "", "AA"},
                {"", "e", "", "EH"},
                {"", "i", "", "IH"},
                {"", "o", "", "AO"},
                {"", "u", "", "UH"},
                {"", "y", "", "UW"},
                {"", "ä", "", "EH"},
                {"", "ö", "", "ER"},  // rounded e
                {"", "ü", "", "UW"},  // rounded i
                {"", "b", "#", "P"},  // final devoicing
                {"", "b", "", "B"},
                {"", "c", "", "K"},
                {"", "d", "#", "T"},
                {"", "d", "", "D"},
                {"", "f", "", "F"},
                {"", "g", "#", "K"},
                {"", "g", "", "G"},
                {"", "h", "V", "HH"},
                {"", "h", "", ""},
                {"", "j", "", "Y"},
                {"", "k", "", "K"},
                {"", "l", "", "L"},
                {"", "m", "", "M"},
                {"", "n", "", "N"},
                {"", "p", "", "P"},
                {"", "q", "", "K"},
                {"", "r", "", "R"},
                {"", "s", "V", "Z"},  // voiced before a vowel: Sonne, Rose
                {"", "s", "", "S"},
                {"", "ß", "", "S"},
                {"", "t", "", "T"},
                {"", "v", "", "F"},
                {"", "w", "", "V"},
                {"", "x", "", "K S"},
                {"", "z", "", "T S"},
            },
        // clang-format on
        .MarkLetters = "ßäöü",
        .FunctionWords = {"der",  "die",  "das",  "und",   "ist",   "ich",  "nicht", "du",   "ein",   "eine",
                          "zu",   "mit",  "sie",  "es",    "den",   "auf",  "wir",   "sind", "hier",  "was",
                          "wie",  "bin",  "habe", "kein",  "hallo", "ja",   "nein",  "wo",   "wer",   "doch",
                          "mein", "dein", "gut",  "danke", "bitte", "aber", "auch",  "noch", "schon", "freund"},
        .NumberWords = GermanNumber,
        .Percent = "Prozent",
        .Ampersand = "und",
        .ReducesVowels = true,
    };
    // Built once, on the first call, and shared by all callers as a constant; the reference stays
    // valid until the program ends.
    return Table;
}

}  // namespace quorvane
