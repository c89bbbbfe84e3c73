/*
 * Translates between TLanguage values and their codes and English names through one table that all
 * three lookups index by enum value.
 */
#include "analysis/uLanguage.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace quorvane {

namespace {

struct TLanguageNames {
    std::string_view Code;
    std::string_view Name;
};

// Rows must keep the order of TLanguage: lgGerman is 2, so kNames[2] has to be German.
constexpr TLanguageNames kNames[] = {
    {"auto", "Auto"},  {"en", "English"}, {"de", "German"}, {"fr", "French"},  {"es", "Spanish"},
    {"it", "Italian"}, {"pl", "Polish"},  {"cs", "Czech"},  {"ru", "Russian"},
};

std::string Lower(std::string_view S) {
    std::string Out(S);
    // The unsigned char parameter matters: tolower is undefined for negative chars, which UTF-8
    // bytes can be.
    std::transform(Out.begin(), Out.end(), Out.begin(), [](unsigned char C) { return std::tolower(C); });
    return Out;
}

}  // namespace

std::string_view LanguageCode(TLanguage Language) {
    // A value beyond lgRussian would read past the table, so it falls back to the auto row.
    return Language <= lgRussian ? kNames[Language].Code : kNames[lgAuto].Code;
}

std::string_view LanguageName(TLanguage Language) {
    return Language <= lgRussian ? kNames[Language].Name : kNames[lgAuto].Name;
}

std::optional<TLanguage> LanguageFromText(std::string_view Text) {
    const std::string Key = Lower(Text);
    for (const TLanguage L : kLanguages)
        if (Key == kNames[L].Code || Key == Lower(kNames[L].Name)) return L;
    // Differs from finding lgAuto, which the text "auto" gives.
    return std::nullopt;
}

}  // namespace quorvane
