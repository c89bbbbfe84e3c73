// Italian spelling to speech sounds.

#include "analysis/uLanguageTables.h"

namespace quorvane {

namespace {

// Spells whole numbers in Italian words and supplies the constant table that maps Italian spelling
// to speech sounds. ItalianNumber works down from thousands to units by calling itself on the
// quotient and the remainder, and joins the parts without spaces, as Italian writes them. A
// remainder of zero is left out, so "zero" appears only for 0 itself. ItalianTable stores the
// function in NumberWords, the way by which code elsewhere can call it.
std::string ItalianNumber(uint64_t N) {
    // Indexed by the number itself up to 19. The slots 2 to 9 serve a second time as the counts in
    // front of "cento".
    static const char* const Ones[] = {"zero",     "uno",    "due",         "tre",      "quattro",
                                       "cinque",   "sei",    "sette",       "otto",     "nove",
                                       "dieci",    "undici", "dodici",      "tredici",  "quattordici",
                                       "quindici", "sedici", "diciassette", "diciotto", "diciannove"};
    // Indexed by the tens digit; the first two slots are blank because numbers under 20 come from
    // Ones.
    static const char* const Tens[] = {"",          "",         "venti",    "trenta",  "quaranta",
                                       "cinquanta", "sessanta", "settanta", "ottanta", "novanta"};
    if (N < 20) return Ones[N];
    if (N < 100) {
        std::string T = Tens[N / 10];
        // Kept apart because the unit decides three things below: whether to stop, whether to cut
        // the tens word and whether to write an accent.
        const uint64_t U = N % 10;
        if (U == 0) return T;
        // Uno and otto begin with a vowel, so the tens word loses its last one. All the tens words
        // end in a plain one-byte vowel, so pop_back removes a whole letter; with an accented
        // ending it would leave half a UTF-8 character.
        if (U == 1 || U == 8) T.pop_back();  // ventuno, ventotto
        // Three is accented at the end of a compound, so 23 is "ventitré", while 3 alone is "tre"
        // from Ones.
        return T + (U == 3 ? "tré" : Ones[U]);
    }
    if (N < 1000) {
        // One hundred is "cento" without "uno"; 300 is "trecento". N / 100 is at most 9 here, well
        // inside Ones.
        const std::string H = N / 100 == 1 ? std::string("cento") : std::string(Ones[N / 100]) + "cento";
        // 345 gives "trecento" and then "quarantacinque", in one word. The test on the remainder
        // keeps 300 from becoming "trecentozero".
        return H + (N % 100 ? ItalianNumber(N % 100) : "");
    }
    // A single thousand is "mille", but more of them end in "mila": 2000 is "duemila". The count
    // goes through the same function, so 12000 is "dodicimila".
    const std::string T = N / 1000 == 1 ? std::string("mille") : ItalianNumber(N / 1000) + "mila";
    return T + (N % 1000 ? ItalianNumber(N % 1000) : "");
}

}  // namespace

// Each call returns the same read-only table, owned by this function.
const TLanguageTable& ItalianTable() {
    // In Rules, an i that only softens the letter before it is taken together with that letter:
    // ciao matches "ci" before a vowel and gives CH AA OW, with no separate sound for the i. These
    // entries must stay apart from "ci" before a consonant, where "c" softens and the i is heard.
    // The doubled-consonant rule drops the first letter of a pair, which also keeps the s of cassa
    // an S, since its left neighbour is no vowel, while casa gets Z.
    static const TLanguageTable Table{
        .Language = lgItalian,
        .Alphabet = "abcdefghijklmnopqrstuvwxyzàèéìíîòóùú",
        .Vowels = "aeiouàèéìíîòóùú",
        .Classes = {{'F', "eièéìíî"}},  // front vowels
        // clang-format off
        .Words = {
                {"gli", "L Y IY"},
            },
        // clang-format on
        // clang-format off
        .Rules =
            {
                {"", "gli", "V", "L Y"},  // figlio: the i only softens
                {"", "gli", "", "L Y IY"},
                {"", "gn", "", "N Y"},
                {"", "sci", "V", "SH"},  // lasciare
                {"", "sc", "F", "SH"},
                {"", "cci", "V", "CH"},
                {"", "cc", "F", "CH"},
                {"", "ggi", "V", "JH"},
                {"", "gg", "F", "JH"},
                {"", "ci", "V", "CH"},  // ciao
                {"", "gi", "V", "JH"},  // giorno
                {"", "ch", "", "K"},
                {"", "gh", "", "G"},
                {"", "qu", "", "K W"},
                {"", "zz", "", "T S"},
                {"", "C", "=", ""},  // a doubled consonant: one longer sound
                {"", "a", "", "AA"},
                {"", "à", "", "AA"},
                // e and o are close-mid, always so unstressed; the open ones are
                // written è and ò where the accent is written
                {"", "e", "", "EY"},
                {"", "è", "", "EH"},
                {"", "é", "", "EY"},
                {"", "i", "V", "Y"},
                {"", "i", "", "IY"},
                {"", "ì", "", "IY"},
                {"", "í", "", "IY"},
                {"", "î", "", "IY"},
                {"", "o", "", "OW"},
                {"", "ò", "", "AO"},
                {"", "ó", "", "OW"},
                {"", "u", "V", "W"},  // uomo
                {"", "u", "", "UW"},
                {"", "ù", "", "UW"},
                {"", "ú", "", "UW"},
                {"", "b", "", "B"},
                {"", "c", "F", "CH"},
                {"", "c", "", "K"},
                {"", "d", "", "D"},
                {"", "f", "", "F"},
                {"", "g", "F", "JH"},
                {"", "g", "", "G"},
                {"", "h", "", ""},  // never heard
                {"", "j", "", "Y"},
                {"", "k", "", "K"},
                {"", "l", "", "L"},
                {"", "m", "", "M"},
                {"", "n", "", "N"},
                {"", "p", "", "P"},
                {"", "q", "", "K"},
                {"", "r", "", "R"},
                {"V", "s", "V", "Z"},  // between vowels: casa
                {"", "s", "", "S"},
                {"", "t", "", "T"},
                {"", "v", "", "V"},
                {"", "w", "", "W"},
                {"", "x", "", "K S"},
                {"", "y", "", "IY"},
                {"", "z", "", "T S"},
            },
        // clang-format on
        .MarkLetters = "ìò",
        .FunctionWords = {"il",         "lo",    "gli",     "e",    "è",      "che",    "di",    "non",    "un",
                          "una",        "per",   "con",     "sono", "io",     "mi",     "ti",    "del",    "della",
                          "questo",     "ma",    "ho",      "sei",  "ci",     "anche",  "come",  "qui",    "cosa",
                          "perché",     "la",    "le",      "in",   "si",     "sì",     "ciao",  "grazie", "bene",
                          "molto",      "hai",   "ha",      "dove", "questa", "quello", "tutto", "nel",    "alla",
                          "buongiorno", "amico", "andiamo", "ecco", "chi",    "mio",    "mia",   "senza",  "nella",
                          "dei",        "delle", "suo",     "sua",  "più",    "già",    "solo"},
        .NumberWords = ItalianNumber,
        .Percent = "per cento",
        .Ampersand = "e",
    };
    return Table;
}

}  // namespace quorvane
