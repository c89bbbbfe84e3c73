#pragma once

// Dialogue message files built in the test: an English one and a Russian one
// in Windows-1251, the code page of that edition.

#include <string>

namespace quorvane::testing {

// Cyrillic А..я (U+0410..U+044F) as Windows-1251 bytes; ASCII as it stands.
inline std::string Cp1251(const std::u16string& Text) {
    std::string Bytes;
    for (const char16_t C : Text)
        Bytes += C >= u'\u0410' && C <= u'\u044F' ? static_cast<char>(0xC0 + (C - u'\u0410')) : static_cast<char>(C);
    return Bytes;
}

// Lines with speech {106}{Gen_1}, {107}{Gen_2}, {108}{Gen_3}; {105} is text only and {109}'s name is refused.
inline std::string EnglishDialogue() {
    return "{105}{}{That's all.}\r\n"
           "{106}{Gen_1}{Hello, youngster.}\r\n"
           "{107}{Gen_2}{Keep your water close.}\r\n"
           "{108}{Gen_3}{The caravan leaves at dawn.}\r\n"
           "{109}{Far_too_long}{Refused.}\r\n";
}

inline std::string RussianDialogue() {
    return "{105}{}{" + Cp1251(u"Хватит.") + "}\r\n{106}{Gen_1}{" + Cp1251(u"Привет, путник.") + "}\r\n{107}{Gen_2}{" +
           Cp1251(u"Береги воду.") + "}\r\n";
}

}  // namespace quorvane::testing
