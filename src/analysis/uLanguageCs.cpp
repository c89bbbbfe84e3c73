// Czech spelling to speech sounds.

#include "analysis/uLanguageTables.h"

namespace quorvane {

namespace {

// Spells N in Czech words parted by spaces. The thousands are written here, with a recursive call
// for their count, and what is left below 1000 goes to AppendBelowThousand. For example 5000 gives
// "pět tisíc" and 2000 gives "dva tisíce".
std::string CzechNumber(uint64_t N) {
    static const char* const Ones[] = {"nula",    "jedna",   "dva",      "tři",      "čtyři",    "pět",       "šest",
                                       "sedm",    "osm",     "devět",    "deset",    "jedenáct", "dvanáct",   "třináct",
                                       "čtrnáct", "patnáct", "šestnáct", "sedmnáct", "osmnáct",  "devatenáct"};
    // Indexed by the tens digit; the first two entries are empty because Ones already covers 0 to
    // 19.
    static const char* const Tens[] = {"",        "",        "dvacet",    "třicet",   "čtyřicet",
                                       "padesát", "šedesát", "sedmdesát", "osmdesát", "devadesát"};
    // Whole phrases rather than a digit plus one word, because the word for hundred changes with
    // its count: dvě stě, tři sta, pět set.
    static const char* const Hundreds[] = {"",        "sto",      "dvě stě",  "tři sta", "čtyři sta",
                                           "pět set", "šest set", "sedm set", "osm set", "devět set"};
    std::string Out;
    auto Add = [&](const std::string& S) { Out += (Out.empty() ? "" : " ") + S; };
    if (N >= 1000) {
        const uint64_t T = N / 1000;
        // A single thousand is said without a count, so 1000 is just "tisíc".
        if (T == 1)
            Add("tisíc");
        else
            Add((T == 2 ? std::string("dva") : CzechNumber(T)) + (T >= 2 && T <= 4 ? " tisíce" : " tisíc"));
        N %= 1000;
        // A round thousand ends here, so no remainder of 0 is passed on to be spelt. N = 0 itself
        // skips this block and does reach the call below.
        if (N == 0) return Out;
    }
    AppendBelowThousand(Out, N, Ones, Tens, Hundreds);
    return Out;
}

}  // namespace

// Letter groups stand above the single letters they begin with, and a row with a context above the
// plain row for the same letter; keep that order when adding rows. Read this way, "děkuji" becomes
// D Y EH K UW Y IH. The letter m is not in class L because mě has its own row with an added N:
// "pět" gives P Y EH T, but "město" starts M N Y EH.
const TLanguageTable& CzechTable() {
    // The letters i and y share the sound IH, yet they need separate rows: di, ti and ni add a Y,
    // while dy, ty and ny do not. So "tady" ends in D IH.
    static const TLanguageTable Table{
        .Language = lgCzech,
        .Alphabet = "aábcčdďeéěfghiíjklmnňoópqrřsštťuúůvwxyýzž",
        .Vowels = "aáeéěiíoóuúůyý",
        .Classes = {{'L', "bpvf"}},  // lip consonants: ě after them is je
        // clang-format off
        .Words = {

            },
        // clang-format on
        // clang-format off
        .Rules =
            {
                {"", "ch", "", "HH"},
                {"", "ou", "", "OW"},
                {"", "au", "", "AW"},
                {"", "mě", "", "M N Y EH"},  // město
                {"L", "ě", "", "Y EH"},  // běh, věc
                {"", "dě", "", "D Y EH"},
                {"", "tě", "", "T Y EH"},
                {"", "ně", "", "N Y EH"},
                {"", "di", "", "D Y IH"},  // soft before i
                {"", "ti", "", "T Y IH"},
                {"", "ni", "", "N Y IH"},
                {"", "dí", "", "D Y IY"},
                {"", "tí", "", "T Y IY"},
                {"", "ní", "", "N Y IY"},
                {"", "a", "", "AA"},
                {"", "á", "", "AA"},
                {"", "e", "", "EH"},
                {"", "é", "", "EH"},
                {"", "ě", "", "Y EH"},
                {"", "i", "", "IH"},
                {"", "í", "", "IY"},
                {"", "o", "", "AO"},
                {"", "ó", "", "AO"},
                {"", "u", "", "UW"},
                {"", "ú", "", "UW"},
                {"", "ů", "", "UW"},
                {"", "y", "", "IH"},
                {"", "ý", "", "IY"},
                {"", "b", "", "B"},
                {"", "c", "", "T S"},
                {"", "č", "", "CH"},
                {"", "d", "", "D"},
                {"", "ď", "", "D Y"},
                {"", "f", "", "F"},
                {"", "g", "", "G"},
                {"", "h", "", "HH"},
                {"", "j", "", "Y"},
                {"", "k", "", "K"},
                {"", "l", "", "L"},
                {"", "m", "", "M"},
                {"", "n", "", "N"},
                {"", "ň", "", "N Y"},
                {"", "p", "", "P"},
                {"", "q", "", "K"},
                {"", "r", "", "R"},
                {"", "ř", "", "R ZH"},
                {"", "s", "", "S"},
                {"", "š", "", "SH"},
                {"", "t", "", "T"},
                {"", "ť", "", "T Y"},
                {"", "v", "", "V"},
                {"", "w", "", "V"},
                {"", "x", "", "K S"},
                {"", "z", "", "Z"},
                {"", "ž", "", "ZH"},
            },
        // clang-format on
        .MarkLetters = "řěůčšžýťďň",
        .FunctionWords = {"je",   "se",    "na",    "že",      "ne",     "jak",    "co",   "tak",  "ale",
                          "já",   "ty",    "jsem",  "jsi",     "už",     "mi",     "ve",   "za",   "od",
                          "pro",  "jen",   "tady",  "proč",    "v",      "jsou",   "ano",  "není", "mám",
                          "máte", "dobře", "kde",   "jste",    "děkuji", "prosím", "nebo", "když", "taky",
                          "ahoj", "dobré", "dobrý", "jmenuji", "pojďme", "bez",    "by",   "jsme", "pak",
                          "kdy",  "tam",   "ten",   "mě",      "ho",     "bude"},
        .NumberWords = CzechNumber,
        .Percent = "procent",
        .Ampersand = "a",
    };
    // The table is built on the first call and lives until the program ends, so the reference
    // stays valid.
    return Table;
}

}  // namespace quorvane
