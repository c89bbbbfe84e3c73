// French spelling to speech sounds. Nasal vowels keep the mouth of their
// vowel; final consonants are mostly silent.

#include "analysis/uLanguageTables.h"

namespace quorvane {

namespace {

// Spells whole numbers in French words and supplies the constant table that maps French spelling
// to speech sounds. FrenchNumber peels off thousands, then hundreds, and hands what is left to
// FrenchBelowHundred, which deals with the counting by twenties. FrenchBelowHundred expects a
// value under 100, and FrenchNumber keeps to that by passing it only a hundreds digit or a
// remainder of 100. FrenchTable stores FrenchNumber in NumberWords, which is how code elsewhere
// reaches these two local functions.
std::string FrenchBelowHundred(uint64_t N) {
    // Runs to 19 because the seventies and nineties borrow the words from ten to nineteen: 75 is
    // sixty and fifteen, 95 is four twenties and fifteen.
    static const char* const Ones[] = {"zéro",     "un",     "deux",  "trois",    "quatre",   "cinq",    "six",
                                       "sept",     "huit",   "neuf",  "dix",      "onze",     "douze",   "treize",
                                       "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};
    // Stops at sixty, since 70, 80 and 90 have no tens word of their own here. The two blanks keep
    // the tens digit usable as an index.
    static const char* const Tens[] = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};
    if (N < 20) return Ones[N];
    if (N < 70) {
        std::string T = Tens[N / 10];
        if (N % 10 == 0) return T;
        // A unit of one is joined by "et" and the others by a hyphen: 21 is "vingt et un", 22 is
        // "vingt-deux".
        return T + (N % 10 == 1 ? " et un" : std::string("-") + Ones[N % 10]);
    }
    // The seventies count on from sixty, so 60 is taken off, not 70: 75 leaves 15 and gives
    // "soixante-quinze". Only 71 takes "et".
    if (N < 80) return N == 71 ? "soixante et onze" : "soixante-" + FrenchBelowHundred(N - 60);
    // Exactly 80 carries a final s that 81 to 99 drop. Returning here also keeps the next line
    // from being asked for a remainder of 0, which would add "zéro".
    if (N == 80) return "quatre-vingts";
    // The remainder runs from 1 to 19 for 81 to 99, so it is found in Ones directly: 95 leaves 15
    // and gives "quatre-vingt-quinze".
    return "quatre-vingt-" + FrenchBelowHundred(N - 80);
}

// Builds the text from left to right, cutting N down after each group. For 2345 it adds "deux
// mille", then "trois cent", then "quarante-cinq".
std::string FrenchNumber(uint64_t N) {
    std::string Out;
    // Puts a space before each piece except the first, so no group needs to know whether another
    // came before it.
    auto Add = [&](const std::string& S) { Out += (Out.empty() ? "" : " ") + S; };
    if (N >= 1000) {
        // One thousand is "mille" without "un". Other counts are spelled by calling this function
        // again on N / 1000, which is always smaller than N, so the recursion ends.
        Add(N / 1000 == 1 ? std::string("mille") : FrenchNumber(N / 1000) + " mille");
        N %= 1000;
        // Stops on a round thousand. Going on would reach the last Add with 0 and turn 2000 into
        // "deux mille zéro".
        if (N == 0) return Out;
    }
    if (N >= 100) {
        // N is below 1000 by now, so H lies between 1 and 9.
        const uint64_t H = N / 100;
        // "cent" takes a plural s only when nothing follows: 200 is "deux cents" but 201 is "deux
        // cent un". A single hundred is "cent" without "un". N must still hold its full value
        // here, because the test for the s looks at N % 100.
        Add(H == 1 ? std::string("cent") : FrenchBelowHundred(H) + (N % 100 == 0 ? " cents" : " cent"));
        N %= 100;
        // The same stop for round hundreds: 300 ends at "trois cents".
        if (N == 0) return Out;
    }
    // Reached with 1 to 99 left over, or with 0 when the caller passed 0, which is the one way to
    // get "zéro".
    Add(FrenchBelowHundred(N));
    return Out;
}

}  // namespace

// Returns the same constant object on each call, so a reference or pointer to it may be kept while
// the program runs.
const TLanguageTable& FrenchTable() {
    // Words holds spellings the rules would get wrong: "ille" would give ville a final Y, and the
    // silent final s would leave fils as F IY L. In Rules, "an", "on" and their like turn nasal
    // unless a vowel, m or n follows, so bon is B AO while bonne is B AO N. The doubled-consonant
    // rule drops the first letter of a pair; the second s of passer then has no vowel on its left
    // and stays S, where the single s of rose becomes Z. Keep contextual entries ahead of the
    // plain letters.
    static const TLanguageTable Table{
        .Language = lgFrench,
        .Alphabet = "abcdefghijklmnopqrstuvwxyzàâæçéèêëîïôœùûüÿ",
        .Vowels = "aeiouyàâæéèêëîïôœùûüÿ",
        .Classes = {{'F', "eiyéèêë"}, {'N', "mn"}},  // front vowels; nasal consonants
        // clang-format off
        .Words =
            {
                {"est", "EH"},
                {"que", "K AX"},
                {"mille", "M IY L"},
                {"ville", "V IY L"},
                {"dix", "D IY S"},
                {"six", "S IY S"},
                {"cinq", "S EH K"},
                {"sept", "S EH T"},
                {"huit", "W IY T"},
                {"et", "EY"},
                {"les", "L EY"},
                {"des", "D EY"},
                {"mes", "M EY"},
                {"tes", "T EY"},
                {"ses", "S EY"},
                {"ces", "S EY"},
                {"vous", "V UW"},
                {"nous", "N UW"},
                {"monsieur", "M AX S Y ER"},
                {"femme", "F AA M"},
                {"oui", "W IY"},
                {"fils", "F IY S"},
            },
        // clang-format on
        // clang-format off
        .Rules =
            {
                {"", "eaux", "#", "OW"},
                {"", "eau", "", "OW"},
                {"", "tion", "", "S Y AO"},  // nation
                {"", "ille", "", "IY Y"},  // fille
                {"", "ment", "#", "M AA"},  // moment, vraiment
                {"??", "ent", "#", ""},  // ils parlent
                {"?", "est", "#", "EH"},  // c'est, n'est
                {"", "aim", "!V", "EH"},
                {"", "ain", "!V", "EH"},
                {"", "ein", "!V", "EH"},
                {"", "oin", "!V", "W EH"},
                {"", "ien", "!V", "Y EH"},
                {"", "oi", "", "W AA"},
                {"", "ou", "", "UW"},
                {"", "où", "", "UW"},
                {"", "au", "", "OW"},
                {"", "ai", "", "EH"},
                {"", "ei", "", "EH"},
                {"", "eu", "", "ER"},
                {"", "œu", "", "ER"},
                {"", "am", "[^aeiouymn]", "AA"},  // nasal vowels before a consonant or the word's end
                {"", "an", "[^aeiouymn]", "AA"},
                {"", "em", "[^aeiouymn]", "AA"},
                {"", "en", "[^aeiouymn]", "AA"},
                {"", "om", "[^aeiouymn]", "AO"},
                {"", "on", "[^aeiouymn]", "AO"},
                {"", "im", "[^aeiouymn]", "EH"},
                {"", "in", "[^aeiouymn]", "EH"},
                {"", "um", "[^aeiouymn]", "EH"},
                {"", "un", "[^aeiouymn]", "EH"},
                {"", "ch", "", "SH"},
                {"", "ph", "", "F"},
                {"", "th", "", "T"},
                {"", "gn", "", "N Y"},
                {"", "qu", "", "K"},
                {"", "gu", "F", "G"},
                {"", "er", "#", "EY"},  // parler
                {"", "ez", "#", "EY"},
                {"", "et", "#", "EH"},
                {"?", "es", "#", ""},  // silent plural ending
                {"??", "e", "#", ""},  // silent final e; je, le and de keep theirs
                {"", "[tdpxz]", "s#", ""},  // enfants
                {"", "gt", "#", ""},  // vingt
                {"", "gts", "#", ""},  // quatre-vingts
                {"", "s", "#", ""},  // silent final consonants
                {"", "t", "#", ""},
                {"", "d", "#", ""},
                {"", "x", "#", ""},
                {"", "z", "#", ""},
                {"", "p", "#", ""},
                {"", "C", "=", ""},  // a doubled consonant sounds once
                {"", "e", "CC", "EH"},
                {"", "e", "C#", "EH"},
                {"", "e", "", "AX"},
                {"", "a", "", "AA"},
                {"", "à", "", "AA"},
                {"", "â", "", "AA"},
                {"", "æ", "", "EY"},
                {"", "é", "", "EY"},
                {"", "è", "", "EH"},
                {"", "ê", "", "EH"},
                {"", "ë", "", "EH"},
                {"", "i", "V", "Y"},
                {"", "i", "", "IY"},
                {"", "î", "", "IY"},
                {"", "ï", "", "IY"},
                {"", "o", "", "AO"},
                {"", "ô", "", "OW"},
                {"", "œ", "", "ER"},
                {"", "u", "", "UW"},  // rounded like ou
                {"", "ù", "", "UW"},
                {"", "û", "", "UW"},
                {"", "ü", "", "UW"},
                {"", "y", "", "IY"},
                {"", "ÿ", "", "IY"},
                {"", "b", "", "B"},
                {"", "c", "F", "S"},
                {"", "c", "", "K"},
                {"", "ç", "", "S"},
                {"", "d", "", "D"},
                {"", "f", "", "F"},
                {"", "g", "F", "ZH"},
                {"", "g", "", "G"},
                {"", "h", "", ""},  // never heard
                {"", "j", "", "ZH"},
                {"", "k", "", "K"},
                {"", "l", "", "L"},
                {"", "m", "", "M"},
                {"", "n", "", "N"},
                {"", "p", "", "P"},
                {"", "q", "", "K"},
                {"", "r", "", "R"},
                {"V", "s", "V", "Z"},  // between vowels: rose
                {"", "s", "", "S"},
                {"", "t", "", "T"},
                {"", "v", "", "V"},
                {"", "w", "", "W"},
                {"", "x", "", "K S"},
                {"", "z", "", "Z"},
            },
        // clang-format on
        .MarkLetters = "çœèêëâîôû",
        .FunctionWords = {"le",   "la",      "les",   "et", "est",   "je",   "vous", "un",   "une",  "des",
                          "pas",  "que",     "qui",   "du", "ce",    "il",   "nous", "pour", "dans", "avec",
                          "mais", "sur",     "au",    "ne", "elle",  "tu",   "moi",  "oui",  "c",    "j",
                          "l",    "d",       "qu",    "n",  "salut", "mon",  "ma",   "ton",  "ta",   "son",
                          "sa",   "bonjour", "merci", "ai", "suis",  "sont", "très", "bien", "aux",  "ami"},
        .NumberWords = FrenchNumber,
        .Percent = "pour cent",
        .Ampersand = "et",
    };
    // The one-letter entries in FunctionWords, such as l and j, along with qu, are the forms short
    // French words take before an apostrophe.
    return Table;
}

}  // namespace quorvane
