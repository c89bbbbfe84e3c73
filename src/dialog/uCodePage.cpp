/*
 * Turns text in one of three single-byte Windows code pages, or in UTF-8, into UTF-8. Bytes below
 * 0x80 stand for themselves, so a single-byte page is only a table of its upper half, with 0xFFFF
 * where it defines nothing. DecodeCodePage walks the bytes, takes high ones through
 * CodePageCharacter and writes them with PutUtf8; a byte without a character becomes U+FFFD and
 * its value is noted once in the result. The remaining functions pick a page from a typed name or
 * a language, or name it for messages. Nothing is kept between calls.
 */
#include "dialog/uCodePage.h"

#include <algorithm>
#include <array>

#include "base/Platform.h"
#include "base/StringUtils.h"
#include "base/TextFile.h"

namespace quorvane {

namespace {

using TUpperHalf = std::array<char16_t, 128>;

// 0x80 to 0xFF; 0xFFFF where the code page defines no character.
constexpr TUpperHalf Windows1250 = {
    0x20AC, 0xFFFF, 0x201A, 0xFFFF, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFF, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0xFFFF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFF, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The 64 listed entries cover 0x80 to 0xBF and the loop fills the rest, so byte 0xC0 (index 64)
// gives U+0410 and byte 0xFF (index 127) gives U+044F.
constexpr TUpperHalf Windows1251 = [] {
    TUpperHalf T = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
        0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFF, 0x2122,
        0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
        0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
        0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    };
    // А to я in alphabetical order.
    for (int I = 0; I < 64; ++I) T[64 + I] = static_cast<char16_t>(0x0410 + I);
    return T;
}();

// The 32 listed entries cover 0x80 to 0x9F. From there on the character equals the byte: index
// 0x69 holds 0x80 + 0x69 = 0xE9.
constexpr TUpperHalf Windows1252 = [] {
    TUpperHalf T = {
        0x20AC, 0xFFFF, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFF, 0x017D, 0xFFFF, 0xFFFF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFF, 0x017E, 0x0178,
    };
    // Latin-1 from 0xA0 on.
    for (int I = 32; I < 128; ++I) T[I] = static_cast<char16_t>(0x80 + I);
    return T;
}();

// Three bytes are the most it writes, which is enough because its callers pass 16-bit table values
// or U+FFFD. For example U+0416 gives 0xC0 | 0x10 and 0x80 | 0x16, the bytes D0 96.
void PutUtf8(std::string& Out, char32_t C) {
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

void NoteUndefined(TDecodedText& Result, uint8_t Byte) {
    if (std::find(Result.Undefined.begin(), Result.Undefined.end(), Byte) == Result.Undefined.end())
        Result.Undefined.push_back(Byte);
}

// The length of the valid UTF-8 sequence at Pos, 0 when it is none.
size_t Utf8SequenceAt(std::string_view Bytes, size_t Pos) {
    // Tries the shortest length first, so a match is exactly one character and never several. The
    // size test keeps a sequence cut off by the end of the text from being read past it.
    for (size_t Len = 1; Len <= 4 && Pos + Len <= Bytes.size(); ++Len)
        if (IsValidUtf8(Bytes.substr(Pos, Len))) return Len;
    return 0;
}

}  // namespace

std::optional<TCodePage> CodePageFromText(std::string_view Text) {
    std::string T = LowerCaseAscii(Text);
    // The longer form of each prefix comes first: with "cp" before "cp-", the name "cp-1250" would
    // leave "-1250" and match nothing. At most one prefix is removed.
    for (const char* Prefix : {"windows-", "windows", "cp-", "cp"})
        if (T.starts_with(Prefix)) {
            T.erase(0, std::string_view(Prefix).size());
            break;
        }
    if (T == "1250") return cpWindows1250;
    if (T == "1251") return cpWindows1251;
    if (T == "1252") return cpWindows1252;
    if (T == "utf-8" || T == "utf8") return cpUtf8;
    return std::nullopt;
}

const char* CodePageName(TCodePage CodePage) {
    switch (CodePage) {
        case cpWindows1250:
            return "Windows-1250";
        case cpWindows1251:
            return "Windows-1251";
        case cpWindows1252:
            return "Windows-1252";
        case cpUtf8:
            break;
    }
    // Reached for cpUtf8 and for a value outside the enumeration, so the result is never null.
    return "UTF-8";
}

TCodePage CodePageForLanguage(TLanguage Language) {
    switch (Language) {
        case lgPolish:
        case lgCzech:
            return cpWindows1250;
        case lgRussian:
            return cpWindows1251;
        default:
            return cpWindows1252;
    }
}

char16_t CodePageCharacter(TCodePage CodePage, uint8_t Byte) {
    // Past this test Byte - 0x80 lies in 0 to 127 and always fits the tables.
    if (Byte < 0x80) return Byte;
    switch (CodePage) {
        case cpWindows1250:
            return Windows1250[Byte - 0x80];
        case cpWindows1251:
            return Windows1251[Byte - 0x80];
        case cpWindows1252:
            return Windows1252[Byte - 0x80];
        case cpUtf8:
            break;
    }
    // A single high byte is no character in UTF-8, so cpUtf8 gives none here; DecodeCodePage
    // handles that page itself.
    return 0xFFFF;
}

TDecodedText DecodeCodePage(std::string_view Bytes, TCodePage CodePage) {
    TDecodedText Result;
    // Two bytes for each input byte suits accented and Cyrillic letters. It is only a first guess:
    // the string still grows when many characters need three.
    Result.Utf8.reserve(Bytes.size() * 2);
    // The loop header does not advance I; each branch must do so, by one byte or by the length of
    // a whole sequence.
    for (size_t I = 0; I < Bytes.size();) {
        const auto Byte = static_cast<uint8_t>(Bytes[I]);
        if (Byte < 0x80) {
            Result.Utf8 += static_cast<char>(Byte);
            ++I;
            continue;
        }
        if (CodePage == cpUtf8) {
            if (const size_t Len = Utf8SequenceAt(Bytes, I); Len > 0) {
                Result.Utf8.append(Bytes.substr(I, Len));
                I += Len;
                continue;
            }
            NoteUndefined(Result, Byte);
            PutUtf8(Result.Utf8, 0xFFFD);
            // Only the one bad byte is skipped, so a valid character right after it survives: C3
            // 41 becomes U+FFFD and "A".
            ++I;
            continue;
        }
        const char16_t C = CodePageCharacter(CodePage, Byte);
        if (C == 0xFFFF) NoteUndefined(Result, Byte);
        PutUtf8(Result.Utf8, C == 0xFFFF ? 0xFFFD : C);
        ++I;
    }
    return Result;
}

}  // namespace quorvane
