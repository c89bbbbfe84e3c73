/*
 * Converts dialogue text between bytes and code points and reduces accented, ligature and Cyrillic
 * letters to a to z. DecodeText settles the encoding once for the whole text, and EncodeUtf8 is
 * its counterpart in the other direction. BaseLetters folds case first and then searches two
 * constant tables, which is why those tables list lower-case letters alone. Nothing here keeps
 * state between calls, so the functions can be used in any order.
 */
#include "analysis/uTextFolding.h"

#include "base/Platform.h"

namespace quorvane {

namespace {

struct TBase {
    char32_t Base;
    std::u32string_view Accented;
};

// Latin-1 and Latin Extended-A lower-case letters by their base letter.
constexpr TBase kLatinBases[] = {
    {U'a', U"àáâãäåāăą"},  {U'c', U"çćĉċč"},     {U'd', U"ďđð"}, {U'e', U"èéêëēĕėęě"}, {U'g', U"ĝğġģ"},
    {U'h', U"ĥħ"},         {U'i', U"ìíîïĩīĭįı"}, {U'j', U"ĵ"},   {U'k', U"ķĸ"},        {U'l', U"ĺļľŀł"},
    {U'n', U"ñńņňŉŋ"},     {U'o', U"òóôõöøōŏő"}, {U'r', U"ŕŗř"}, {U's', U"śŝşšſ"},     {U't', U"ţťŧ"},
    {U'u', U"ùúûüũūŭůűų"}, {U'w', U"ŵ"},         {U'y', U"ýÿŷ"}, {U'z', U"źżž"},
};

// A letter that becomes zero or more base letters, unlike a TBase row, which gives exactly one.
struct TSpelt {
    char32_t Letter;
    std::u32string_view Letters;
};

// The Cyrillic keys are code points of their own even where they look like Latin letters. The two
// signs with empty spellings give the same result as a character that is not listed.
constexpr TSpelt kSpelt[] = {
    {U'æ', U"ae"},
    {U'œ', U"oe"},
    {U'ß', U"ss"},
    {U'þ', U"th"},
    {U'ĳ', U"ij"},
    // Cyrillic, transliterated as is common for Russian
    {U'а', U"a"},
    {U'б', U"b"},
    {U'в', U"v"},
    {U'г', U"g"},
    {U'д', U"d"},
    {U'е', U"e"},
    {U'ё', U"yo"},
    {U'ж', U"zh"},
    {U'з', U"z"},
    {U'и', U"i"},
    {U'й', U"y"},
    {U'к', U"k"},
    {U'л', U"l"},
    {U'м', U"m"},
    {U'н', U"n"},
    {U'о', U"o"},
    {U'п', U"p"},
    {U'р', U"r"},
    {U'с', U"s"},
    {U'т', U"t"},
    {U'у', U"u"},
    {U'ф', U"f"},
    {U'х', U"kh"},
    {U'ц', U"ts"},
    {U'ч', U"ch"},
    {U'ш', U"sh"},
    {U'щ', U"shch"},
    {U'ъ', U""},
    {U'ы', U"y"},
    {U'ь', U""},
    {U'э', U"e"},
    {U'ю', U"yu"},
    {U'я', U"ya"},
    {U'і', U"i"},
    {U'ї', U"yi"},
    {U'є', U"ye"},
    {U'ў', U"u"},
};

}  // namespace

std::u32string DecodeText(std::string_view Text) {
    // Converted owns the bytes that Utf8 may point into, so it has to stay alive until the loop
    // ends.
    const std::string Converted = IsValidUtf8(Text) ? std::string() : AnsiBytesToUtf8(Text);
    const std::string_view Utf8 = IsValidUtf8(Text) ? Text : std::string_view(Converted);
    std::u32string Out;
    for (size_t I = 0; I < Utf8.size();) {
        const auto B = static_cast<unsigned char>(Utf8[I]);
        const size_t Len = B < 0x80 ? 1 : (B & 0xE0) == 0xC0 ? 2 : (B & 0xF0) == 0xE0 ? 3 : 4;
        // The mask drops the length marker of the lead byte, and each continuation byte then adds
        // six bits. For C3 A9, Len is 2, C3 & 1F gives 3, and (3 << 6) | 29 gives E9, the letter
        // é.
        char32_t C = Len == 1 ? B : B & (0x7F >> Len);
        for (size_t K = 1; K < Len && I + K < Utf8.size(); ++K)
            C = (C << 6) | (static_cast<unsigned char>(Utf8[I + K]) & 0x3F);
        Out.push_back(C);
        I += Len;
    }
    return Out;
}

std::string EncodeUtf8(std::u32string_view Text) {
    std::string Out;
    for (const char32_t C : Text) {
        if (C < 0x80) {
            Out.push_back(static_cast<char>(C));
        } else if (C < 0x800) {
            // The leading byte takes the top bits and each following byte six more: U+0436 becomes
            // D0 B6.
            Out.push_back(static_cast<char>(0xC0 | (C >> 6)));
            Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
        } else if (C < 0x10000) {
            Out.push_back(static_cast<char>(0xE0 | (C >> 12)));
            Out.push_back(static_cast<char>(0x80 | ((C >> 6) & 0x3F)));
            Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
        } else {
            Out.push_back(static_cast<char>(0xF0 | (C >> 18)));
            Out.push_back(static_cast<char>(0x80 | ((C >> 12) & 0x3F)));
            Out.push_back(static_cast<char>(0x80 | ((C >> 6) & 0x3F)));
            Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
        }
    }
    return Out;
}

char32_t FoldCase(char32_t C) {
    if (C >= U'A' && C <= U'Z') return C + 32;
    if (C >= 0xC0 && C <= 0xDE && C != 0xD7) return C + 32;
    if (C == 0x178) return 0xFF;                                                 // Ÿ
    if (C == 0x17F) return U's';                                                 // long s
    // Has to come before the even/odd rule below, which would turn U+0130 into the dotless U+0131.
    if (C == 0x130) return U'i';                                                 // İ
    if (C == 0x1E9E) return U'ß';                                                // capital sharp s
    if ((C >= 0x100 && C <= 0x137) || (C >= 0x14A && C <= 0x177)) return C | 1;  // even upper, odd lower
    // In these two ranges the capitals are odd, so U+0139 becomes U+013A while U+013A stays.
    if ((C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E)) return (C & 1) ? C + 1 : C;
    if (C >= 0x410 && C <= 0x42F) return C + 0x20;
    if (C >= 0x400 && C <= 0x40F) return C + 0x50;
    return C;
}

std::u32string FoldCase(std::u32string_view Text) {
    std::u32string Out(Text);
    for (char32_t& C : Out) C = FoldCase(C);
    return Out;
}

bool IsCyrillic(char32_t C) { return C >= 0x400 && C <= 0x4FF; }

bool IsLetter(char32_t C) {
    // Reaches up to U+024F, further than FoldCase and the tables do, so a letter accepted here may
    // still have no base letters. The Cyrillic gap from U+0482 to U+0489 holds a sign and
    // combining marks.
    return (C >= U'a' && C <= U'z') || (C >= U'A' && C <= U'Z') ||
           (C >= 0xC0 && C <= 0x24F && C != 0xD7 && C != 0xF7) || C == 0x1E9E || (C >= 0x400 && C <= 0x481) ||
           (C >= 0x48A && C <= 0x4FF);
}

std::u32string BaseLetters(char32_t C) {
    C = FoldCase(C);
    if (C >= U'a' && C <= U'z') return std::u32string(1, C);
    for (const TBase& B : kLatinBases)
        if (B.Accented.find(C) != std::u32string_view::npos) return std::u32string(1, B.Base);
    for (const TSpelt& S : kSpelt)
        if (S.Letter == C) return std::u32string(S.Letters);
    return {};
}

}  // namespace quorvane
