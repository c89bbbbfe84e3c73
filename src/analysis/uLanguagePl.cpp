// Polish spelling to speech sounds.

#include "analysis/uLanguageTables.h"

namespace quorvane {

namespace {

// Spells whole numbers in Polish words and supplies the constant table that maps Polish spelling
// to speech sounds. PolishNumber spells the thousands first, calling itself for their count and
// choosing the form of the noun that fits it, then passes the last three digits to
// AppendBelowThousand with its own word lists. PolishTable stores the function in NumberWords, so
// the table gives access to both spelling and counting. All the text is UTF-8.
std::string PolishNumber(uint64_t N) {
    // Covers 0 to 19, as the teens are single words. The position of a word is its value, so the
    // order must not change.
    static const char* const Ones[] = {"zero",       "jeden",      "dwa",          "trzy",        "cztery",
                                       "pięć",       "sześć",      "siedem",       "osiem",       "dziewięć",
                                       "dziesięć",   "jedenaście", "dwanaście",    "trzynaście",  "czternaście",
                                       "piętnaście", "szesnaście", "siedemnaście", "osiemnaście", "dziewiętnaście"};
    // Indexed by the tens digit. The slots for 0 and 1 are blank because Ones already covers the
    // numbers below 20.
    static const char* const Tens[] = {"",
                                       "",
                                       "dwadzieścia",
                                       "trzydzieści",
                                       "czterdzieści",
                                       "pięćdziesiąt",
                                       "sześćdziesiąt",
                                       "siedemdziesiąt",
                                       "osiemdziesiąt",
                                       "dziewięćdziesiąt"};
    // Indexed by the hundreds digit. Each hundred has a full word of its own, as the endings
    // differ: dwieście, trzysta, pięćset.
    static const char* const Hundreds[] = {"",        "sto",      "dwieście",  "trzysta",  "czterysta",
                                           "pięćset", "sześćset", "siedemset", "osiemset", "dziewięćset"};
    std::string Out;
    // Separates pieces by one space and puts none before the first.
    auto Add = [&](const std::string& S) { Out += (Out.empty() ? "" : " ") + S; };
    if (N >= 1000) {
        // T is the count of thousands and may itself be 1000 or more, in which case the recursive
        // call below splits it again.
        const uint64_t T = N / 1000;
        // The noun depends on the last digit of the count, but 12 to 14 break that pattern, so the
        // last two digits are needed as well.
        const uint64_t Last = T % 10, LastTwo = T % 100;
        // Picks among three forms of "thousand". A count of exactly 1 takes "tysiąc"; one ending
        // in 2, 3 or 4 takes "tysiące", unless it ends in 12, 13 or 14; the rest take "tysięcy".
        // So 2 and 22 give "tysiące", while 5, 12 and 21 give "tysięcy". Note that 21 does not
        // follow 1.
        const char* Form = T == 1                                                     ? "tysiąc"
                           : Last >= 2 && Last <= 4 && (LastTwo < 12 || LastTwo > 14) ? "tysiące"
                                                                                      : "tysięcy";
        // A single thousand is the bare noun, without "jeden"; 5000 is "pięć tysięcy".
        Add(T == 1 ? std::string(Form) : PolishNumber(T) + " " + Form);
        N %= 1000;
        // Nothing is left after a round thousand, so the word for zero must not be looked up.
        if (N == 0) return Out;
    }
    // N is between 0 and 999 here, and 0 only if the caller passed 0. Out may already hold the
    // thousands.
    AppendBelowThousand(Out, N, Ones, Tens, Hundreds);
    return Out;
}

}  // namespace

// The table is made on the first call and shared by later ones; callers only read it.
const TLanguageTable& PolishTable() {
    // With no entries in Words, the spelling rules carry the whole language. Clusters stand before
    // their parts: "szcz" before "sz" and "cz", "dzi" before "dz", "rz" before "r". An i after c,
    // s, z, n or dz has two entries: before a vowel it only softens, otherwise it is heard too. So
    // się gives SH EH, its ę losing the nasal at the word's end, while cicho gives CH IY HH AO.
    // Before b or p a nasal vowel closes with M: dąb is D AO M B.
    static const TLanguageTable Table{
        .Language = lgPolish,
        .Alphabet = "aąbcćdeęfghijklłmnńoópqrsśtuvwxyzźż",
        .Vowels = "aąeęioóuy",
        // clang-format off
        .Words = {

            },
        // clang-format on
        // clang-format off
        .Rules =
            {
                {"", "szcz", "", "SH CH"},
                {"", "dzi", "V", "JH"},  // dziecko: the i only softens
                {"", "dzi", "", "JH IY"},
                {"", "dż", "", "JH"},
                {"", "dź", "", "JH"},
                {"", "dz", "", "D Z"},
                {"", "sz", "", "SH"},
                {"", "cz", "", "CH"},
                {"", "rz", "", "ZH"},
                {"", "ch", "", "HH"},
                {"", "ci", "V", "CH"},
                {"", "ci", "", "CH IY"},
                {"", "si", "V", "SH"},
                {"", "si", "", "SH IY"},
                {"", "zi", "V", "ZH"},
                {"", "zi", "", "ZH IY"},
                {"", "ni", "V", "N Y"},
                {"", "ni", "", "N Y IY"},
                {"", "C", "=", ""},  // a doubled consonant: one longer sound
                {"", "ą", "[bp]", "AO M"},  // nasal vowels before lip sounds
                {"", "ę", "[bp]", "EH M"},
                {"", "ą", "", "AO W"},
                {"", "ę", "#", "EH"},  // się
                {"", "ę", "", "EH N"},
                {"", "a", "", "AA"},
                {"", "e", "", "EH"},
                {"", "i", "V", "Y"},
                {"", "i", "", "IY"},
                {"", "o", "", "AO"},
                {"", "ó", "", "UW"},
                {"", "u", "", "UW"},
                {"", "y", "", "IH"},
                {"", "b", "", "B"},
                {"", "c", "", "T S"},
                {"", "ć", "", "CH"},
                {"", "d", "", "D"},
                {"", "f", "", "F"},
                {"", "g", "", "G"},
                {"", "h", "", "HH"},
                {"", "j", "", "Y"},
                {"", "k", "", "K"},
                {"", "l", "", "L"},
                {"", "ł", "", "W"},
                {"", "m", "", "M"},
                {"", "n", "", "N"},
                {"", "ń", "", "N Y"},
                {"", "p", "", "P"},
                {"", "q", "", "K"},
                {"", "r", "", "R"},
                {"", "s", "", "S"},
                {"", "ś", "", "SH"},
                {"", "t", "", "T"},
                {"", "v", "", "V"},
                {"", "w", "", "V"},
                {"", "x", "", "K S"},
                {"", "z", "", "Z"},
                {"", "ź", "", "ZH"},
                {"", "ż", "", "ZH"},
            },
        // clang-format on
        .MarkLetters = "łąęśźżńć",
        .FunctionWords = {"w",     "z",      "na",    "nie", "się",    "jest",  "że",    "jak",      "co",
                          "tak",   "ja",     "ty",    "ale", "czy",    "mnie",  "już",   "mi",       "tu",
                          "ten",   "to",     "pan",   "się", "jestem", "dzień", "dobry", "dziękuję", "proszę",
                          "gdzie", "jesteś", "cześć", "mam", "masz",   "nic",   "bardzo"},
        .NumberWords = PolishNumber,
        .Percent = "procent",
        .Ampersand = "i",
    };
    return Table;
}

}  // namespace quorvane
