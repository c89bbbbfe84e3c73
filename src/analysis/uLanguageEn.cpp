// English spelling to speech sounds (ARPAbet).

#include "analysis/uLanguageTables.h"

namespace quorvane {

namespace {

std::string EnglishNumber(uint64_t N) {
    static const char* const Ones[] = {"zero",     "one",     "two",     "three",     "four",     "five",    "six",
                                       "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
                                       "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const Tens[] = {"",      "",      "twenty",  "thirty", "forty",
                                       "fifty", "sixty", "seventy", "eighty", "ninety"};
    if (N < 20) return Ones[N];
    if (N < 100) return std::string(Tens[N / 10]) + (N % 10 ? std::string(" ") + Ones[N % 10] : "");
    if (N < 1000) return std::string(Ones[N / 100]) + " hundred" + (N % 100 ? " " + EnglishNumber(N % 100) : "");
    return EnglishNumber(N / 1000) + " thousand" + (N % 1000 ? " " + EnglishNumber(N % 1000) : "");
}

}  // namespace

const TLanguageTable& EnglishTable() {
    static const TLanguageTable Table{
        .Language = lgEnglish,
        .Alphabet = "abcdefghijklmnopqrstuvwxyz",
        .Vowels = "aeiouy",
        // front vowels; voiced consonants; consonants that open a syllable after
        // a long vowel (r, v, x and the glides keep it short: very, never)
        .Classes = {{'F', "eiy"}, {'D', "bdglmnrvw"}, {'O', "bcdfgklmnpstz"}},
        // Short words whose spelling misleads the rules; most are unstressed in
        // running speech. The th of function words is voiced.
        // clang-format off
        .Words =
            {
                {"a", "AX"},
                {"the", "DH AX"},
                {"of", "AX V"},
                {"to", "T UW"},
                {"you", "Y UW"},
                {"i", "AY"},
                {"is", "IH Z"},
                {"was", "W AH Z"},
                {"are", "AA R"},
                {"were", "W ER"},
                {"my", "M AY"},
                {"by", "B AY"},
                {"do", "D UW"},
                {"be", "B IY"},
                {"he", "HH IY"},
                {"we", "W IY"},
                {"me", "M IY"},
                {"she", "SH IY"},
                {"no", "N OW"},
                {"go", "G OW"},
                {"so", "S OW"},
                {"one", "W AH N"},
                {"your", "Y AO R"},
                {"our", "AW R"},
                {"have", "HH AE V"},
                {"said", "S EH D"},
                {"some", "S AH M"},
                {"come", "K AH M"},
                {"done", "D AH N"},
                {"gone", "G AO N"},
                {"been", "B IH N"},
                {"there", "DH EH R"},
                {"where", "W EH R"},
                {"what", "W AH T"},
                {"who", "HH UW"},
                {"all", "AO L"},
                {"many", "M EH N IY"},
                {"any", "EH N IY"},
                {"eye", "AY"},
                {"people", "P IY P AX L"},
                {"through", "TH R UW"},
                {"though", "DH OW"},
                {"again", "AX G EH N"},
                {"does", "D AH Z"},
                {"into", "IH N T UW"},
                {"and", "AX N D"},
                {"an", "AX N"},
                {"for", "F ER"},
                {"from", "F R AH M"},
                {"or", "AO R"},
                {"his", "HH IH Z"},
                {"has", "HH AE Z"},
                {"as", "AE Z"},
                {"they", "DH EY"},
                {"their", "DH EH R"},
                {"this", "DH IH S"},
                {"that", "DH AE T"},
                {"then", "DH EH N"},
                {"them", "DH EH M"},
                {"these", "DH EH S"},
                {"those", "DH OW S"},
                {"than", "DH AE N"},
                {"thus", "DH AH S"},
                {"thee", "DH IY"},
                {"thy", "DH IY"},
                {"thou", "DH AW"},
                {"with", "W IH DH"},
                // silent letters no rule can tell
                {"island", "AY L AX N D"},
                {"listen", "L IH S AX N"},
                {"castle", "K AE S AX L"},
                {"yacht", "Y AA T"},
                {"sword", "S AO R D"},
                {"answer", "AE N S ER"},
                {"psalm", "S AA M"},
            },
        // clang-format on
        // clang-format off
        .Rules =
            {
                // letter groups
                {"", "tch", "", "CH"},
                {"", "dge", "", "JH"},
                {"", "igh", "", "AY"},
                {"", "ough", "", "AO"},
                {"", "ch", "", "CH"},
                {"", "sh", "", "SH"},
                {"", "th", "", "TH"},
                {"", "ph", "", "F"},
                {"", "wh", "", "W"},
                {"", "ck", "", "K"},
                {"", "ng", "", "NG"},
                {"", "qu", "", "K W"},
                {"#", "gh", "", "G"},  // ghost
                {"", "gh", "", ""},  // night, though
                {"#", "kn", "", "N"},
                {"#", "wr", "", "R"},
                {"", "mb", "#", "M"},  // lamb
                {"", "ture", "#", "CH ER"},  // nature, future
                {"", "ation", "", "EY SH AX N"},  // nation, station
                {"s", "tion", "", "CH AX N"},  // question
                {"", "tion", "", "SH AX N"},  // nation, motion
                {"", "ee", "", "IY"},
                {"", "ea", "", "IY"},
                {"", "ie", "", "IY"},
                {"", "ey", "#", "IY"},  // key
                {"", "ey", "", "EY"},
                {"", "oo", "", "UW"},
                {"", "ou", "", "AW"},
                {"", "ow", "#", "OW"},  // show
                {"", "ow", "", "AW"},  // town
                {"", "ai", "", "EY"},
                {"", "ay", "", "EY"},
                {"", "ei", "", "EY"},
                {"", "oa", "", "OW"},
                {"", "oi", "", "OY"},
                {"", "oy", "", "OY"},
                {"", "au", "", "AO"},
                {"", "aw", "", "AO"},
                {"", "ew", "", "UW"},
                {"", "er", "!V", "ER"},  // her, term; but very
                {"", "ir", "!V", "ER"},
                {"", "ur", "!V", "ER"},
                {"", "ar", "!V", "AA R"},
                {"", "or", "!V", "AO R"},
                {"", "all", "", "AO L"},
                {"", "al", "[k#]", "AO L"},  // walk
                {"", "C", "=", ""},  // a doubled consonant sounds once
                // vowels; before one consonant and a final e the vowel says its name
                {"", "a", "Ce#", "EY"},
                {"", "a", "#", "AX"},
                {"", "a", "", "AE"},
                {"??", "e", "#", ""},  // silent final e
                // the endings -es and -ed keep a vowel after a hissing sound or
                // t, d (wishes, wanted); -ed is voiceless after one (jumped)
                {"[sxz]", "es", "#", "IH Z"},
                {"[cs]h", "es", "#", "IH Z"},
                {"??", "es", "#", "Z"},
                {"[td]", "ed", "#", "IH D"},
                {"[pkfsx]", "ed", "#", "T"},
                {"??", "ed", "#", "D"},
                {"", "e", "#", "IY"},
                {"", "e", "", "EH"},
                {"", "i", "Ce#", "AY"},
                {"", "i", "", "IH"},
                {"", "o", "Ce#", "OW"},
                // open syllable: o as the first vowel of a word, before one
                // consonant and a vowel, is long (chosen, open, focus; but body)
                {"#", "o", "O[aeiou]", "OW"},
                {"#C", "o", "O[aeiou]", "OW"},
                {"#CC", "o", "O[aeiou]", "OW"},
                {"", "o", "#", "OW"},
                {"", "o", "", "AA"},
                {"", "u", "Ce#", "UW"},
                {"", "u", "", "AH"},
                {"#", "y", "", "Y"},
                {"", "y", "#", "IY"},
                {"", "y", "", "IH"},
                // consonants
                {"", "b", "", "B"},
                {"", "c", "F", "S"},  // soft c before e, i, y
                {"", "c", "", "K"},
                {"", "d", "", "D"},
                {"", "f", "", "F"},
                {"?", "g", "[ei]", "JH"},  // soft g inside a word
                {"", "g", "", "G"},
                {"", "h", "", "HH"},
                {"", "j", "", "JH"},
                {"", "k", "", "K"},
                {"", "l", "", "L"},
                {"", "m", "", "M"},
                {"", "n", "", "N"},
                {"", "p", "", "P"},
                {"", "q", "", "K"},
                {"", "r", "", "R"},
                {"?D", "s", "#", "Z"},  // a final s after a voiced consonant: dogs, hills
                {"", "s", "", "S"},
                {"", "t", "", "T"},
                {"", "v", "", "V"},
                {"", "w", "", "W"},
                {"", "x", "", "K S"},
                {"", "z", "", "Z"},
            },
        // clang-format on
        .MarkLetters = "",
        .FunctionWords = {"the",  "and",  "of",   "to",    "is",   "you",   "that", "it",  "in",  "what", "i",
                          "this", "not",  "with", "for",   "are",  "have",  "be",   "was", "my",  "we",   "your",
                          "me",   "he",   "she",  "hello", "am",   "where", "yes",  "let", "see", "go",   "there",
                          "here", "they", "all",  "can",   "will", "don",   "m",    "s"},
        .NumberWords = EnglishNumber,
        .Percent = "percent",
        .Ampersand = "and",
        .ShortVowels = "AE EH AA AH IH",
        .PrefixVowels = "AE EH AA AH IH IY AX OW",  // OW: the open pro- of protect
        .Prefixes = {"be", "de", "re", "a", "e", "un", "in", "con", "com", "pro"},
        .Reduced = "AX",
        .ReducesVowels = true,
    };
    return Table;
}

}  // namespace quorvane
