#pragma once

// The 8-bit code pages the language editions' fonts were drawn for, and
// their text as UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/uLanguage.h"

namespace quorvane {

enum TCodePage : uint8_t {
    cpWindows1250 = 0,  // Polish, Czech
    cpWindows1251 = 1,  // Russian
    cpWindows1252 = 2,  // English, German, French, Italian, Spanish
    cpUtf8 = 3,         // not a game edition's; read as it stands
};

// "cp1250", "cp1251", "cp1252", "utf-8" (also "windows-1251", "1251", "utf8"; any case).
[[nodiscard]] std::optional<TCodePage> CodePageFromText(std::string_view Text);
// "Windows-1251", "UTF-8".
[[nodiscard]] const char* CodePageName(TCodePage CodePage);
// The edition's code page for the language of its text (lgAuto: Windows-1252).
[[nodiscard]] TCodePage CodePageForLanguage(TLanguage Language);

struct TDecodedText {
    std::string Utf8;
    // Byte values the code page has no character for (each became U+FFFD), in
    // the order met, each once.
    std::vector<uint8_t> Undefined;
};

// Bytes of the code page as UTF-8. cpUtf8 keeps valid UTF-8 and replaces each
// invalid byte with U+FFFD (listed as undefined).
[[nodiscard]] TDecodedText DecodeCodePage(std::string_view Bytes, TCodePage CodePage);
// The character one byte of a single-byte code page stands for; 0xFFFF when none.
[[nodiscard]] char16_t CodePageCharacter(TCodePage CodePage, uint8_t Byte);

}  // namespace quorvane
