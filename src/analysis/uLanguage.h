#pragma once

// The languages the aligned mode reads dialogue text in.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvane {

enum TLanguage : uint8_t {
    lgAuto = 0,  // decided from the text
    lgEnglish,
    lgGerman,
    lgFrench,
    lgSpanish,
    lgItalian,
    lgPolish,
    lgCzech,
    lgRussian,
};

inline constexpr TLanguage kLanguages[] = {lgAuto,    lgEnglish, lgGerman, lgFrench, lgSpanish,
                                           lgItalian, lgPolish,  lgCzech,  lgRussian};

// "auto", "en", "de", ... as the command line takes them.
[[nodiscard]] std::string_view LanguageCode(TLanguage Language);
// "Auto", "English", "German", ... as the window and the reports show them.
[[nodiscard]] std::string_view LanguageName(TLanguage Language);
// By code or English name, any case; nothing for an unknown one.
[[nodiscard]] std::optional<TLanguage> LanguageFromText(std::string_view Text);

}  // namespace quorvane
