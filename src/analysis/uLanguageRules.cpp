/*
 * Turns a line of dialogue into words of speech sounds by applying per-language spelling tables.
 * The text tables are parsed once into token lists, with sounds kept as indexes into kPhones, and
 * Compiled hands out the shared result. ReadDialogText picks the language, walks the case-folded
 * line character by character and feeds a TLineReader. When the reader closes a word, ReadWord
 * looks it up among the irregular words or applies the first fitting rule at each position,
 * weakens unstressed vowels and converts the indexes to the game's codes. Words must be flushed
 * before they are taken from the reader.
 */
#include "analysis/uLanguageRules.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <utility>

#include "analysis/uLanguageTables.h"
#include "analysis/uTextFolding.h"

namespace quorvane {

namespace {

// ---- speech sounds ----

struct TPhoneInfo {
    std::string_view Name;
    uint8_t Code;
    TSoundClass SoundClass;
    double Weight;
};

// A sound of the spelling tables with its relative length; the game's code
// and the sound's class come from the game's table, where Written (when given)
// is the game's sound that stands for it.
constexpr TPhoneInfo Phone(std::string_view Name, double Weight, std::string_view Written = {}) {
    // ER has no entry of its own to look up: it is written as AH and so gets AH's code and class,
    // while Name stays "ER" for the spelling tables. As kPhones is constexpr, these lookups happen
    // while compiling.
    const TGamePhoneme& P = GamePhoneme(CodeOfSound(Written.empty() ? Name : Written));
    return {Name, P.Code, P.SoundClass.value(), Weight};
}

// Diphthongs are longer than plain vowels, stops shorter than fricatives.
constexpr TPhoneInfo kPhones[] = {
    Phone("IY", 1.0),       Phone("IH", 1.0), Phone("EY", 1.2), Phone("EH", 1.0),  Phone("AE", 1.0),
    Phone("AA", 1.0),       Phone("UH", 1.0), Phone("OW", 1.2), Phone("UW", 1.0),  Phone("AO", 1.0),
    Phone("AH", 1.0),       Phone("AX", 1.0), Phone("AY", 1.2), Phone("AW", 1.2),  Phone("ER", 1.0, "AH"),
    Phone("OY", 1.2, "AO"), Phone("P", 0.6),  Phone("B", 0.6),  Phone("T", 0.6),   Phone("D", 0.6),
    Phone("K", 0.6),        Phone("G", 0.6),  Phone("F", 0.75), Phone("V", 0.75),  Phone("TH", 0.75),
    Phone("DH", 0.75),      Phone("S", 0.75), Phone("Z", 0.75), Phone("SH", 0.75), Phone("ZH", 0.75),
    Phone("HH", 0.5),       Phone("M", 0.6),  Phone("N", 0.6),  Phone("NG", 0.6),  Phone("L", 0.6),
    Phone("W", 0.5),        Phone("Y", 0.5),  Phone("R", 0.6),  Phone("CH", 0.75), Phone("JH", 0.75),
};
// Must equal the position of OY in kPhones, counted from 0, because PhonesToSounds compares
// indexes with it. Inserting an entry before OY means changing this number too.
constexpr size_t kOY = 15;

using TPhones = std::vector<uint8_t>;  // indexes into kPhones

// An empty text gives an empty list, which is how a rule makes its letters silent. An unknown name
// throws, so a misspelt sound in a table stops the compiling of the tables instead of being
// dropped.
TPhones ParsePhones(std::string_view Text) {
    TPhones Out;
    size_t I = 0;
    while (I < Text.size()) {
        if (Text[I] == ' ') {
            ++I;
            continue;
        }
        size_t J = Text.find(' ', I);
        if (J == std::string_view::npos) J = Text.size();
        const std::string_view Name = Text.substr(I, J - I);
        const auto It =
            std::find_if(std::begin(kPhones), std::end(kPhones), [&](const TPhoneInfo& P) { return P.Name == Name; });
        if (It == std::end(kPhones))
            throw std::logic_error("unknown speech sound in a spelling table: " + std::string(Name));
        Out.push_back(static_cast<uint8_t>(It - std::begin(kPhones)));
        I = J;
    }
    return Out;
}

// The class is that of the game's sound standing for the phone, so ER counts as AH does and OY as
// AO does.
bool IsVowelPhone(uint8_t P) { return kPhones[P].SoundClass == scVowel; }

// ---- compiled tables ----

constexpr char32_t kEdge = 0;  // stands for the word's edge in patterns

// One position of a pattern: a set of letters, possibly negated, or the repeat test. When Same is
// set, Fits ignores the other two fields.
struct TToken {
    std::u32string Letters;  // the letters that fit (kEdge: the edge fits)
    bool Negate = false;
    bool Same = false;  // "=": the letter before
};

// Before is stored in reading order, though RuleFits tests it from its last token backwards. Each
// token stands for exactly one position, so Match.size() is also the number of letters the rule
// consumes.
struct TRule {
    std::vector<TToken> Before, Match, After;
    TPhones Phones;
};

// A language table made ready for reading: text decoded to UTF-32, patterns split into tokens,
// sound names replaced by indexes into kPhones.
struct TCompiledLanguage {
    // Points at the table given to CompileTable, not at a copy, so that table has to live as long
    // as the compiled one.
    const TLanguageTable* Table = nullptr;
    std::u32string Alphabet;
    std::vector<TRule> Rules;
    // Looked up with the folded word before any rule is tried. Apostrophes are gone by then, so a
    // key must be written like "dont" to be found.
    std::map<std::u32string, TPhones> Words;
    std::vector<std::u32string> FunctionWords;
    std::u32string MarkLetters;
    std::vector<uint8_t> ShortVowels, PrefixVowels;
    std::vector<std::u32string> Prefixes;
    // ReduceUnstressed does nothing unless this holds exactly one sound.
    TPhones Reduced;
};

std::u32string U32(const char* Utf8) { return DecodeText(Utf8); }

// Patterns keep the order of the text, one token for each position. A malformed pattern or an
// unknown class name throws.
std::vector<TToken> Compile(const char* Pattern, const TLanguageTable& T, const std::u32string& Alphabet,
                            const std::u32string& Vowels) {
    const std::u32string P = U32(Pattern);
    // V and C are resolved before the table's own classes, so a table class with either name would
    // not be reached.
    auto ClassLetters = [&](char32_t Name) -> std::u32string {
        if (Name == U'V') return Vowels;
        if (Name == U'C') {
            // The edge is not part of class C, so "C" demands a real letter while "!C" also fits
            // at the edge.
            std::u32string Out;
            for (char32_t L : Alphabet)
                if (Vowels.find(L) == std::u32string::npos) Out.push_back(L);
            return Out;
        }
        for (const TLetterClass& C : T.Classes)
            if (static_cast<char32_t>(C.Name) == Name) return U32(C.Letters);
        throw std::logic_error(std::string("unknown letter class in a spelling table: ") + Pattern);
    };
    std::vector<TToken> Out;
    for (size_t I = 0; I < P.size(); ++I) {
        const char32_t C = P[I];
        TToken Tok;
        if (C == U'#') {
            Tok.Letters = std::u32string(1, kEdge);
        } else if (C == U'?') {
            // Anything but the edge is a letter, so "any letter" is stored as "not the edge".
            Tok.Letters = std::u32string(1, kEdge);
            Tok.Negate = true;
        } else if (C == U'=') {
            Tok.Same = true;
        } else if (C == U'!') {
            // Steps on to the character being negated. Only a capital is expanded here; #, ?, =
            // and [ after ! would be taken as plain characters, so "not the edge" is written ?
            // instead.
            if (++I >= P.size()) throw std::logic_error(std::string("bad pattern: ") + Pattern);
            Tok.Letters = P[I] >= U'A' && P[I] <= U'Z' ? ClassLetters(P[I]) : std::u32string(1, P[I]);
            Tok.Negate = true;
        } else if (C == U'[') {
            const size_t End = P.find(U']', I);
            if (End == std::u32string::npos) throw std::logic_error(std::string("bad pattern: ") + Pattern);
            // For "[^ab#]" the set becomes a, b and the edge with Negate on, which fits a letter
            // other than a and b and refuses the edge. Capitals inside brackets are literal and do
            // not name classes.
            std::u32string Set = P.substr(I + 1, End - I - 1);
            if (!Set.empty() && Set[0] == U'^') {
                Tok.Negate = true;
                Set.erase(0, 1);
            }
            for (char32_t& L : Set)
                if (L == U'#') L = kEdge;
            Tok.Letters = Set;
            I = End;
        } else if (C >= U'A' && C <= U'Z') {
            Tok.Letters = ClassLetters(C);
        } else {
            Tok.Letters = std::u32string(1, C);
        }
        Out.push_back(Tok);
    }
    return Out;
}

TCompiledLanguage CompileTable(const TLanguageTable& T) {
    TCompiledLanguage L;
    L.Table = &T;
    L.Alphabet = U32(T.Alphabet);
    const std::u32string Vowels = U32(T.Vowels);
    for (const TSpellingRule& R : T.Rules)
        L.Rules.push_back({Compile(R.Before, T, L.Alphabet, Vowels), Compile(R.Match, T, L.Alphabet, Vowels),
                           Compile(R.After, T, L.Alphabet, Vowels), ParsePhones(R.Phones)});
    // If a table lists a word twice, the later entry replaces the earlier.
    for (const TIrregularWord& W : T.Words) L.Words[U32(W.Word)] = ParsePhones(W.Phones);
    for (const char* W : T.FunctionWords) L.FunctionWords.push_back(U32(W));
    L.MarkLetters = U32(T.MarkLetters);
    L.ShortVowels = ParsePhones(T.ShortVowels);
    L.PrefixVowels = ParsePhones(T.PrefixVowels);
    for (const char* P : T.Prefixes) L.Prefixes.push_back(U32(P));
    L.Reduced = ParsePhones(T.Reduced);
    return L;
}

// The tables of the listed languages are compiled together on the first call, so a mistake in one
// of them throws whichever language was asked for. The array is indexed by the enum value, which
// requires lgRussian to be the highest one. lgAuto is served as English.
const TCompiledLanguage& Compiled(TLanguage Language) {
    static const std::array<TCompiledLanguage, lgRussian + 1> All = [] {
        std::array<TCompiledLanguage, lgRussian + 1> A;
        for (const TLanguage L : kLanguages)
            if (L != lgAuto) A[L] = CompileTable(TableFor(L));
        return A;
    }();
    return All[Language == lgAuto ? lgEnglish : Language];
}

// ---- reading a word ----

bool Fits(const TToken& Tok, const std::u32string& W, std::ptrdiff_t Pos) {
    const auto N = static_cast<std::ptrdiff_t>(W.size());
    // The repeat test needs two real letters, so it fails on the first letter and at the edge. As
    // the first token of After it compares with the last matched letter.
    if (Tok.Same) return Pos > 0 && Pos < N && W[static_cast<size_t>(Pos)] == W[static_cast<size_t>(Pos - 1)];
    const char32_t C = Pos < 0 || Pos >= N ? kEdge : W[static_cast<size_t>(Pos)];
    // The inequality flips the result for a negated token.
    return (Tok.Letters.find(C) != std::u32string::npos) != Tok.Negate;
}

bool RuleFits(const TRule& R, const std::u32string& W, size_t I) {
    // A rule that matches no letters would leave SpellingToPhones at the same position for ever,
    // so it is refused.
    if (R.Match.empty()) return false;
    const auto At = static_cast<std::ptrdiff_t>(I);
    for (size_t K = 0; K < R.Match.size(); ++K) {
        // Match may not run past the word; only Before and After can see the edge.
        if (I + K >= W.size()) return false;
        if (!Fits(R.Match[K], W, At + static_cast<std::ptrdiff_t>(K))) return false;
    }
    // The last token of Before sits next to the match: with Before "ab" and I = 3, b is tested at
    // position 2 and a at position 1.
    for (size_t K = 0; K < R.Before.size(); ++K)
        if (!Fits(R.Before[R.Before.size() - 1 - K], W, At - 1 - static_cast<std::ptrdiff_t>(K))) return false;
    const auto AfterStart = At + static_cast<std::ptrdiff_t>(R.Match.size());
    for (size_t K = 0; K < R.After.size(); ++K)
        if (!Fits(R.After[K], W, AfterStart + static_cast<std::ptrdiff_t>(K))) return false;
    return true;
}

// Table order decides, so a specific rule has to stand before a general one for the same letters.
// Contexts look at the spelling, so Before can still test letters that an earlier rule consumed.
TPhones SpellingToPhones(const TCompiledLanguage& L, const std::u32string& W) {
    TPhones Out;
    size_t I = 0;
    while (I < W.size()) {
        const auto It = std::find_if(L.Rules.begin(), L.Rules.end(), [&](const TRule& R) { return RuleFits(R, W, I); });
        if (It == L.Rules.end()) {
            ++I;  // a letter of the alphabet without a rule; the tables' tests rule this out
            continue;
        }
        Out.insert(Out.end(), It->Phones.begin(), It->Phones.end());
        I += It->Match.size();
    }
    return Out;
}

bool Contains(const std::vector<uint8_t>& Set, uint8_t P) { return std::find(Set.begin(), Set.end(), P) != Set.end(); }

// Only one vowel of a word carries the stress; short vowels elsewhere fall to
// the neutral one, as they do in running speech.
void ReduceUnstressed(const TCompiledLanguage& L, const std::u32string& W, TPhones& Phones) {
    // Tables that give no short vowels or no single neutral sound opt out of the reduction here.
    if (L.ShortVowels.empty() || L.Reduced.size() != 1) return;
    std::vector<size_t> Vowels;
    for (size_t K = 0; K < Phones.size(); ++K)
        if (IsVowelPhone(Phones[K])) Vowels.push_back(K);
    // A lone vowel carries the stress, and the prefix case below needs a second vowel to move it
    // to.
    if (Vowels.size() < 2) return;
    size_t Stressed = Vowels[0];
    const bool Prefixed =
        std::any_of(L.Prefixes.begin(), L.Prefixes.end(), [&](const std::u32string& P) { return W.starts_with(P); });
    // The prefix is tested on the spelling, the vowel on the sounds, and both must agree. With
    // vowels at positions 1 and 3 the stress then moves to 3, and the one at 1 is reduced if it is
    // a short vowel.
    if (Prefixed && Contains(L.PrefixVowels, Phones[Vowels[0]])) Stressed = Vowels[1];
    for (size_t K : Vowels)
        if (K != Stressed && Contains(L.ShortVowels, Phones[K])) Phones[K] = L.Reduced[0];
}

// The two halves of OY weigh 0.7 + 0.5 = 1.2, the weight OY has in kPhones, so the split keeps its
// length. Consonants are not marked reducible, whatever the language.
std::vector<TSpeechSound> PhonesToSounds(const TPhones& Phones, bool Reducible) {
    std::vector<TSpeechSound> Out;
    for (const uint8_t P : Phones) {
        if (P == kOY) {  // a glide from open-round to spread
            Out.push_back({CodeOfSound("AO"), scVowel, 0.7, Reducible});
            Out.push_back({CodeOfSound("IY"), scVowel, 0.5, Reducible});
            continue;
        }
        const TPhoneInfo& I = kPhones[P];
        Out.push_back({I.Code, I.SoundClass, I.Weight, Reducible && I.SoundClass == scVowel});
    }
    return Out;
}

// W: folded letters of the alphabet only.
std::vector<TSpeechSound> ReadWord(const TCompiledLanguage& L, const std::u32string& W) {
    const bool Reducible = L.Table->ReducesVowels;
    // Irregular words skip both the rules and ReduceUnstressed, so their phones must already be
    // written with any neutral vowels they need.
    if (const auto It = L.Words.find(W); It != L.Words.end()) return PhonesToSounds(It->second, Reducible);
    TPhones Phones = SpellingToPhones(L, W);
    ReduceUnstressed(L, W, Phones);
    return PhonesToSounds(Phones, Reducible);
}

// ---- reading a line ----

bool IsPause(char32_t C) {
    return C == U'.' || C == U',' || C == U';' || C == U':' || C == U'!' || C == U'?' || C == U'¿' || C == U'¡' ||
           C == U'…';
}

bool IsApostrophe(char32_t C) { return C == U'\'' || C == U'’' || C == U'ʼ'; }

bool IsDigit(char32_t C) { return C >= U'0' && C <= U'9'; }

// What a language writes between groups of three digits: 1,000 / 1.000 / 1 000.
bool IsGroupSeparator(char32_t C, TLanguage Language) {
    // No-break spaces group digits in any of the languages, besides the language's own sign.
    if (C == 0xA0 || C == 0x202F) return true;  // no-break and narrow no-break space
    switch (Language) {
        case lgEnglish:
            return C == U',';
        case lgGerman:
        case lgSpanish:
        case lgItalian:
            return C == U'.';
        default:  // French, Polish, Czech, Russian
            return C == U' ';
    }
}

// Where the number starting at Start ends, its groups of three joined:
// 12,500 is one number in English, 12,5 or 1,2,3 are not.
size_t NumberEnd(const std::u32string& Text, size_t Start, TLanguage Language) {
    auto DigitsFrom = [&](size_t I) {
        size_t J = I;
        while (J < Text.size() && IsDigit(Text[J])) ++J;
        return J;
    };
    const size_t First = DigitsFrom(Start);
    // Grouped numbers begin with one to three digits, so 1234,567 ends after 1234.
    if (First - Start > 3) return First;
    // Each turn takes a separator and exactly three digits. English "12,500" starts with End = 2,
    // finds digits from 3 to 6 and ends at 6; in "1,2345" the digits run on to 6 instead of 5, so
    // only the 1 is taken.
    size_t End = First;
    while (End + 4 <= Text.size() && IsGroupSeparator(Text[End], Language) && DigitsFrom(End + 1) == End + 4) End += 4;
    return End;
}

// Spaces, punctuation and the like: they only part words.
bool IsSeparator(char32_t C) {
    // ASCII signs such as %, & and the apostrophe pass this test too, so ReadDialogText has to
    // check for them, and for pauses, beforehand.
    if (C < 0x80) return !IsDigit(C) && !(C >= U'a' && C <= U'z') && !(C >= U'A' && C <= U'Z');
    return (C >= 0xA0 && C <= 0xBF) || C == 0xD7 || C == 0xF7 || (C >= 0x2000 && C <= 0x206F) ||
           (C >= 0x3000 && C <= 0x303F) || C == 0xFEFF;
}

// Collects letters into FWord and turns them into a finished word on Flush. It keeps a reference
// to the compiled language and a pointer to the line, so both must outlive it.
class TLineReader {
public:
    // Line: the text as written, which the positions given to Letter index.
    explicit TLineReader(const TCompiledLanguage& L, const std::u32string* Line = nullptr) : FL(L), FLine(Line) {}

    // At: where the letter stands in the line; npos for letters spelt by the reader.
    void Letter(char32_t C, size_t At = std::u32string::npos) {
        // The span is noted before the alphabet check, so letters that get replaced or skipped
        // still belong to the written form.
        if (At != std::u32string::npos) {
            if (FFirst == std::u32string::npos) FFirst = At;
            FEnd = At + 1;
        }
        if (FL.Alphabet.find(C) != std::u32string::npos) {
            FWord.push_back(C);
            return;
        }
        // A letter outside the alphabet is read as those of its base letters that the language
        // has. If none is left it is skipped, but the word goes on.
        std::u32string Base;
        for (const char32_t B : BaseLetters(C))
            if (FL.Alphabet.find(B) != std::u32string::npos) Base.push_back(B);
        Unknown(C, Base);
        FWord += Base;
    }

    void Flush() {
        // Reset even when no word results; otherwise a run of skipped letters would lend its start
        // to the next word.
        const size_t First = std::exchange(FFirst, std::u32string::npos);
        if (FWord.empty()) return;
        const std::string Spelt = EncodeUtf8(FWord);
        // The written form is cut from the line, so "don't" is read as "dont" but shown with its
        // apostrophe. Words from Say have no position and show their spelling.
        TSpokenWord W{Spelt, ReadWord(FL, FWord), false,
                      FLine && First != std::u32string::npos ? EncodeUtf8(FLine->substr(First, FEnd - First)) : Spelt};
        // A word whose letters are all silent is dropped.
        if (!W.Sounds.empty()) FWords.push_back(std::move(W));
        FWord.clear();
    }

    // Flushes first so that the mark lands on the word just before it. A pause ahead of the first
    // word has no effect, and several in a row, as in "...", count as one.
    void Pause() {
        Flush();
        if (!FWords.empty()) FWords.back().PauseAfter = true;
    }

    // Words spelt in the language's own letters (numbers, symbols).
    void Say(const std::string& Words) {
        // Ends a word in progress, and the flush at the end keeps later letters apart, so in
        // "20th" the letters th form their own word.
        Flush();
        for (const char32_t C : FoldCase(DecodeText(Words))) {
            // These letters bypass Letter and its alphabet check, so number words and symbol names
            // must use letters the language's rules can read.
            if (IsLetter(C))
                FWord.push_back(C);
            else
                Flush();  // spaces and hyphens: quatre-vingts
        }
        Flush();
    }

    // Keeps one entry for each character, in order of first appearance, so a repeated character is
    // reported once.
    void Unknown(char32_t C, const std::u32string& ReadAs) {
        for (const auto& [Seen, As] : FUnknown)
            if (Seen == C) return;
        FUnknown.emplace_back(C, ReadAs);
    }

    // Moves the words out, so call it once, after the last Flush. Warnings are stored separately
    // and can still be read afterwards.
    std::vector<TSpokenWord> TakeWords() { return std::move(FWords); }

    [[nodiscard]] std::vector<std::string> Warnings() const {
        if (FUnknown.empty()) return {};
        std::string List;
        for (const auto& [C, As] : FUnknown) {
            if (!List.empty()) List += ", ";
            List += "\"" + EncodeUtf8(std::u32string(1, C)) + "\"";
            List += As.empty() ? " (skipped)" : " (read as \"" + EncodeUtf8(As) + "\")";
        }
        return {"Unknown characters in the dialog text for " + std::string(LanguageName(FL.Table->Language)) + ": " +
                List + "."};
    }

private:
    const TCompiledLanguage& FL;
    const std::u32string* FLine;
    std::u32string FWord;
    size_t FFirst = std::u32string::npos, FEnd = 0;  // the word's letters in the line
    std::vector<TSpokenWord> FWords;
    std::vector<std::pair<char32_t, std::u32string>> FUnknown;
};

// Used only for detecting the language. Here "l'homme" gives l and homme, whereas ReadDialogText
// reads it as one word, so function words have to be listed without apostrophes.
std::vector<std::u32string> SplitWords(const std::u32string& Folded) {
    std::vector<std::u32string> Out;
    std::u32string W;
    for (const char32_t C : Folded) {
        if (IsLetter(C)) {
            W.push_back(C);
        } else {  // apostrophes part the words too: c'est, l'homme
            if (!W.empty()) Out.push_back(W);
            W.clear();
        }
    }
    if (!W.empty()) Out.push_back(W);
    return Out;
}

}  // namespace

// lgEnglish and lgAuto both end in the default case.
const TLanguageTable& TableFor(TLanguage Language) {
    switch (Language) {
        case lgGerman:
            return GermanTable();
        case lgFrench:
            return FrenchTable();
        case lgSpanish:
            return SpanishTable();
        case lgItalian:
            return ItalianTable();
        case lgPolish:
            return PolishTable();
        case lgCzech:
            return CzechTable();
        case lgRussian:
            return RussianTable();
        default:
            return EnglishTable();
    }
}

// For 1000000 this says the word for one and then six times the word for zero, so NumberWords must
// handle 0.
std::string DigitByDigit(uint64_t Number, std::string (*NumberWords)(uint64_t)) {
    const std::string Digits = std::to_string(Number);
    std::string Out;
    for (const char D : Digits) {
        if (!Out.empty()) Out += ' ';
        Out += NumberWords(static_cast<uint64_t>(D - '0'));
    }
    return Out;
}

// Number must be below 1000, or the index into Hundreds leaves the array. 342 gives Hundreds[3],
// Tens[4] and Ones[2]; 115 gives Hundreds[1] and Ones[15]. The first two entries of Tens and the
// first of Hundreds are not used.
void AppendBelowThousand(std::string& Out, uint64_t Number, const char* const (&Ones)[20],
                         const char* const (&Tens)[10], const char* const (&Hundreds)[10]) {
    // The space goes in only when Out already has text, so a caller can put the thousands there
    // first.
    auto Add = [&](const std::string& S) { Out += (Out.empty() ? "" : " ") + S; };
    if (Number >= 100) {
        Add(Hundreds[Number / 100]);
        Number %= 100;
        // Without this, 300 would be followed by the word for zero. A Number of 0 from the start
        // does append Ones[0].
        if (Number == 0) return;
    }
    if (Number < 20)
        Add(Ones[Number]);
    else
        Add(std::string(Tens[Number / 10]) + (Number % 10 ? std::string(" ") + Ones[Number % 10] : ""));
}

std::string NumberToWords(uint64_t Number, TLanguage Language) {
    const TLanguageTable& T = TableFor(Language);
    return Number <= 999999 ? T.NumberWords(Number) : DigitByDigit(Number, T.NumberWords);
}

// Non-letters are skipped without parting the word, so hyphens and apostrophes join its pieces.
// The result is empty when nothing in it has a sound.
std::vector<TSpeechSound> WordToSounds(std::string_view Word, TLanguage Language) {
    TLineReader Reader(Compiled(Language));
    for (const char32_t C : FoldCase(DecodeText(Word)))
        if (IsLetter(C)) Reader.Letter(C);
    Reader.Flush();
    std::vector<TSpokenWord> Words = Reader.TakeWords();
    return Words.empty() ? std::vector<TSpeechSound>{} : Words.front().Sounds;
}

TLanguage DetectLanguage(std::string_view Text) {
    const std::u32string Folded = FoldCase(DecodeText(Text));
    size_t Cyrillic = 0, Latin = 0;
    for (const char32_t C : Folded)
        if (IsLetter(C)) ++(IsCyrillic(C) ? Cyrillic : Latin);
    // Needs a strict majority; on a tie the text is scored among the other languages.
    if (Cyrillic > Latin) return lgRussian;
    const std::vector<std::u32string> Words = SplitWords(Folded);
    TLanguage Best = lgEnglish;
    // Starting from 0 with a strict comparison keeps English when nothing scores, and gives a tie
    // to the language that comes first in kLanguages.
    size_t BestScore = 0;
    for (const TLanguage L : kLanguages) {
        if (L == lgAuto || L == lgRussian) continue;
        const TCompiledLanguage& C = Compiled(L);
        // A letter only this language writes outweighs a common word; any
        // letter beyond a to z that the language writes counts like a word.
        // A word of one letter is judged as a word: Italian "è" is not the
        // French è of "très". Marks that are no letters (¿ ¡) count anywhere.
        size_t Score = 0;
        for (const char32_t Ch : Folded)
            if (!IsLetter(Ch) && C.MarkLetters.find(Ch) != std::u32string::npos) Score += 2;
        for (const std::u32string& W : Words)
            for (const char32_t Ch : W) {
                if (W.size() > 1 && C.MarkLetters.find(Ch) != std::u32string::npos) Score += 2;
                // Adds to the mark score: a mark letter beyond z that is also in the alphabet
                // brings 2 + 1 = 3 in a longer word, but only 1 when it stands alone.
                if (Ch > U'z' && C.Alphabet.find(Ch) != std::u32string::npos) Score += 1;
            }
        for (const std::u32string& W : Words)
            if (std::find(C.FunctionWords.begin(), C.FunctionWords.end(), W) != C.FunctionWords.end()) ++Score;
        if (Score > BestScore) {
            Best = L;
            BestScore = Score;
        }
    }
    return Best;
}

TTextReading ReadDialogText(std::string_view Text, TLanguage Language) {
    TTextReading Out;
    Out.Language = Language == lgAuto ? DetectLanguage(Text) : Language;
    const TCompiledLanguage& L = Compiled(Out.Language);
    const std::u32string Line = DecodeText(Text);
    TLineReader Reader(L, &Line);
    // Positions in Folded are used to cut words from Line, which relies on folding giving one
    // character for each character.
    const std::u32string Folded = FoldCase(Line);
    for (size_t I = 0; I < Folded.size(); ++I) {
        const char32_t C = Folded[I];
        if (IsDigit(C)) {
            // A decimal sign is not joined: English "3.5" is read as three, a pause, and five.
            const size_t J = NumberEnd(Folded, I, Out.Language);
            uint64_t Number = 0;
            bool Huge = false;
            for (size_t K = I; K < J; ++K) {
                if (!IsDigit(Folded[K])) continue;
                // Tested before the multiplication, so Number stays far below the 64-bit limit
                // however long the run of digits is.
                Huge = Huge || Number > 99999999999ULL;
                // Leading zeros vanish here, so "007" is said as seven; a huge number is said from
                // its characters and keeps them.
                if (!Huge) Number = Number * 10 + (Folded[K] - U'0');
            }
            if (Huge) {
                for (size_t K = I; K < J; ++K)
                    if (IsDigit(Folded[K])) Reader.Say(NumberToWords(Folded[K] - U'0', Out.Language));
            } else {
                Reader.Say(NumberToWords(Number, Out.Language));
            }
            I = J - 1;
        } else if (C == U'%') {
            Reader.Say(L.Table->Percent);
        } else if (C == U'&') {
            Reader.Say(L.Table->Ampersand);
        } else if (IsLetter(C)) {
            Reader.Letter(C, I);
        } else if (IsApostrophe(C)) {
            // Does not flush, so the letters on both sides stay one word.
            continue;  // don't -> dont
        } else if (IsPause(C)) {
            Reader.Pause();
        } else if (IsSeparator(C)) {
            Reader.Flush();
        } else {
            // The character parts the words like a space, but is also reported as skipped.
            Reader.Flush();
            Reader.Unknown(C, {});
        }
    }
    // A line may end in a letter, and without this its last word would be lost.
    Reader.Flush();
    Out.Words = Reader.TakeWords();
    Out.Warnings = Reader.Warnings();
    return Out;
}

}  // namespace quorvane
