// Russian spelling to speech sounds, in Cyrillic and in the common Latin
// transliteration. Without marks of stress, vowels keep their full sound.

#include "analysis/uLanguageTables.h"

namespace quorvane {

namespace {

// Spells whole numbers in Russian words and supplies the constant table that maps Cyrillic and
// transliterated Russian to speech sounds. RussianNumber handles the thousands itself, because
// both the noun and the last word of its count change form, then lets AppendBelowThousand write
// the last three digits from the word lists given to it. RussianTable stores the function in
// NumberWords, through which code elsewhere can call it. Word endings are cut by their length in
// bytes, so the literals and the built text must share one encoding.
std::string RussianNumber(uint64_t N) {
    // Holds the masculine forms "один" and "два". The thousands branch swaps them for feminine
    // ones afterwards, and its cuts rely on these exact spellings.
    static const char* const Ones[] = {"ноль",       "один",        "два",        "три",          "четыре",
                                       "пять",       "шесть",       "семь",       "восемь",       "девять",
                                       "десять",     "одиннадцать", "двенадцать", "тринадцать",   "четырнадцать",
                                       "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
    // The blanks for 0 and 1 keep the tens digit as the index; numbers up to 19 stand in Ones.
    static const char* const Tens[] = {"",          "",           "двадцать",  "тридцать",    "сорок",
                                       "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
    // Indexed by the hundreds digit, with a blank for none.
    static const char* const Hundreds[] = {"",        "сто",      "двести",  "триста",    "четыреста",
                                           "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};
    std::string Out;
    // Joins pieces with single spaces, without one at the start.
    auto Add = [&](const std::string& S) { Out += (Out.empty() ? "" : " ") + S; };
    if (N >= 1000) {
        // How many thousands there are; this can exceed 999, and the recursive call then splits it
        // further.
        const uint64_t T = N / 1000;
        const uint64_t Last = T % 10, LastTwo = T % 100;
        // Counts ending in 11 to 14 do not follow their last digit, so they are marked here and
        // kept out of the special cases below. Those ending in 15 to 19 need no mark, as digits 5
        // to 9 take the general form anyway.
        const bool Teen = LastTwo >= 11 && LastTwo <= 14;
        // Chooses the noun: 1 and 21 take "тысяча", 2 to 4 and 22 take "тысячи", while 5, 11, 12
        // and 20 take "тысяч".
        const char* Form = !Teen && Last == 1 ? "тысяча" : !Teen && Last >= 2 && Last <= 4 ? "тысячи" : "тысяч";
        if (T == 1) {
            // One thousand is the noun alone, without "одна".
            Add(Form);
        } else {
            // The recursion gives the count in its masculine form, for example "двадцать один" for
            // 21; the next two steps correct its last word.
            std::string Count = RussianNumber(T);
            // a thousand is feminine: одна, две
            if (!Teen && Last == 1) Count = Count.substr(0, Count.size() - std::string("один").size()) + "одна";
            // Size counts bytes, not letters, and measuring the word itself gives the right cut
            // for Cyrillic in UTF-8. 22 turns from "двадцать два" into "двадцать две". The Teen
            // test matters: 12 also has 2 as its last digit, but "двенадцать" does not end in
            // "два", and the cut would spoil it.
            if (!Teen && Last == 2) Count = Count.substr(0, Count.size() - std::string("два").size()) + "две";
            Add(Count + " " + Form);
        }
        N %= 1000;
        // Leaves on a round thousand, so that 5000 stays "пять тысяч" with no word for zero after
        // it.
        if (N == 0) return Out;
    }
    // N is now below 1000, and is 0 only when the number asked for was 0.
    AppendBelowThousand(Out, N, Ones, Tens, Hundreds);
    return Out;
}

}  // namespace

// Gives out one constant table, so the caller must not free it.
const TLanguageTable& RussianTable() {
    // е, ё, ю and я have separate entries for the word's start and for a place after a vowel or a
    // sign, where a Y comes first: семья is S EY M Y AA, but мяч is M AA CH. The soft sign is
    // silent yet belongs to class J, so it still brings out that glide. The rule for г needs о or
    // е before it and a final о after it; много keeps its G, and сегодня, where the word goes on,
    // needs its own entry in Words. In the Latin part, "shch" stands before "sh", and the pairs
    // before their single letters.
    static const TLanguageTable Table{
        .Language = lgRussian,
        .Alphabet = "абвгдеёжзийклмнопрстуфхцчшщъыьэюяabcdefghijklmnopqrstuvwxyz",
        .Vowels = "аеёиоуыэюяaeiouy",
        .Classes = {{'J', "аеёиоуыэюяьъ"}},  // after these, е ё ю я begin with a y glide
        // clang-format off
        .Words = {
                {"что", "SH T AO"},
                {"чтобы", "SH T AO B IH"},
                {"конечно", "K AO N EH SH N AO"},
                {"сегодня", "S EH V AO D N Y AA"},
                {"его", "Y EH V AO"},
            },
        // clang-format on
        // clang-format off
        .Rules =
            {
                {"", "ться", "#", "T S AA"},  // the reflexive ending
                {"", "тся", "#", "T S AA"},
                {"[ое]", "г", "о#", "V"},  // -ого, -его: the g is a v
                {"", "C", "=", ""},  // a doubled consonant: one longer sound
                // е softens what comes before it (a consonant, or the y it
                // brings): the close-mid [e]; э is the open one
                {"#", "е", "", "Y EY"},
                {"J", "е", "", "Y EY"},
                {"", "е", "", "EY"},
                {"#", "ё", "", "Y AO"},
                {"J", "ё", "", "Y AO"},
                {"", "ё", "", "AO"},
                {"#", "ю", "", "Y UW"},
                {"J", "ю", "", "Y UW"},
                {"", "ю", "", "UW"},
                {"#", "я", "", "Y AA"},
                {"J", "я", "", "Y AA"},
                {"", "я", "", "AA"},
                {"", "а", "", "AA"},
                {"", "и", "", "IY"},
                {"", "о", "", "AO"},
                {"", "у", "", "UW"},
                {"", "ы", "", "IH"},
                {"", "э", "", "EH"},
                {"", "б", "", "B"},
                {"", "в", "", "V"},
                {"", "г", "", "G"},
                {"", "д", "", "D"},
                {"", "ж", "", "ZH"},
                {"", "з", "", "Z"},
                {"", "й", "", "Y"},
                {"", "к", "", "K"},
                {"", "л", "", "L"},
                {"", "м", "", "M"},
                {"", "н", "", "N"},
                {"", "п", "", "P"},
                {"", "р", "", "R"},
                {"", "с", "", "S"},
                {"", "т", "", "T"},
                {"", "ф", "", "F"},
                {"", "х", "", "HH"},
                {"", "ц", "", "T S"},
                {"", "ч", "", "CH"},
                {"", "ш", "", "SH"},
                {"", "щ", "", "SH"},
                {"", "ъ", "", ""},  // hard and soft signs: no sound of their own
                {"", "ь", "", ""},
                // Latin transliteration
                {"", "shch", "", "SH"},
                {"", "zh", "", "ZH"},
                {"", "kh", "", "HH"},
                {"", "ch", "", "CH"},
                {"", "sh", "", "SH"},
                {"", "ts", "", "T S"},
                {"", "ya", "", "Y AA"},
                {"", "yu", "", "Y UW"},
                {"", "yo", "", "Y AO"},
                {"", "ye", "", "Y EY"},
                {"", "a", "", "AA"},
                {"", "e", "", "EY"},
                {"", "i", "", "IY"},
                {"", "o", "", "AO"},
                {"", "u", "", "UW"},
                {"V", "y", "", "Y"},
                {"", "y", "", "IH"},
                {"", "b", "", "B"},
                {"", "c", "", "T S"},
                {"", "d", "", "D"},
                {"", "f", "", "F"},
                {"", "g", "", "G"},
                {"", "h", "", "HH"},
                {"", "j", "", "Y"},
                {"", "k", "", "K"},
                {"", "l", "", "L"},
                {"", "m", "", "M"},
                {"", "n", "", "N"},
                {"", "p", "", "P"},
                {"", "q", "", "K"},
                {"", "r", "", "R"},
                {"", "s", "", "S"},
                {"", "t", "", "T"},
                {"", "v", "", "V"},
                {"", "w", "", "V"},
                {"", "x", "", "K S"},
                {"", "z", "", "Z"},
            },
        // clang-format on
        .MarkLetters = "",
        .FunctionWords = {"и", "в", "не", "на", "что", "я", "ты", "он", "она", "это", "с", "как"},
        .NumberWords = RussianNumber,
        .Percent = "процентов",
        .Ampersand = "и",
        .ReducesVowels = true,
    };
    // Latin y has two readings: after a vowel it is the glide Y, as in moy, and elsewhere the
    // vowel IH, as in ty. The pairs ya, yu, yo and ye are listed before both.
    return Table;
}

}  // namespace quorvane
