/*
 * Turns option texts into numbers and back, and file-dialog filters into the form a toolkit wants.
 * The parsers never report failure: ParseFPSText and ParseThresholdText give a default, and the
 * two threshold text functions give an empty string. StoredThresholdText and ShownThresholdText
 * are a pair around the settings store, both writing through NumberText. ToNameFilterList builds
 * on SplitFileFilter.
 */
#include "ui/uOptionText.h"

#include <array>
#include <charconv>

#include "base/StringUtils.h"
#include "ui/uMainFormTexts.h"

namespace quorvane {

int32_t ParseFPSText(std::string_view Text) {
    // Without a blank, find gives npos and substr takes the whole text, so a bare "15" reads as
    // 15.
    const size_t Blank = Text.find(' ');
    int32_t Value = 0;
    if (TryStrToInt(Trim(Text.substr(0, Blank)), Value)) return Value;
    return texts::FPSFallback;
}

double ParseThresholdText(std::string_view Text, const TFormatSettings& Settings) {
    double Value = 0;
    if (TryStrToFloat(Text, Value, Settings)) return Value;
    return texts::ThresholdFallback;
}

namespace {

// The shortest text that reads back as the same number, never in exponent form.
std::string NumberText(double Value, char DecimalSeparator) {
    std::array<char, 64> Buffer{};
    const auto [End, Error] =
        std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), Value, std::chars_format::fixed);
    // Fixed notation can outgrow the buffer: 1e100 needs 101 digits, not 64. The result is then
    // empty, as for a text that is no number.
    if (Error != std::errc()) return {};
    std::string Text(Buffer.data(), End);
    for (char& C : Text)
        if (C == '.') C = DecimalSeparator;
    return Text;
}

}  // namespace

std::string StoredThresholdText(std::string_view Typed, const TFormatSettings& Settings) {
    double Value = 0;
    if (!TryStrToFloat(Typed, Value, Settings)) return {};
    return NumberText(Value, '.');
}

std::string ShownThresholdText(std::string_view Stored, const TFormatSettings& Settings) {
    double Value = 0;
    // The full stop is tried first because StoredThresholdText writes it; "0,15" fails there and
    // is read in the second round.
    for (const char Separator : {'.', ','})
        if (TryStrToFloat(Stored, Value, TFormatSettings{Separator}))
            return NumberText(Value, Settings.DecimalSeparator);
    return {};
}

std::vector<TFileFilter> SplitFileFilter(std::string_view Filter) {
    std::vector<std::string> Parts;
    size_t Start = 0;
    // The <= lets a filter ending in a bar yield a last, empty part.
    while (Start <= Filter.size()) {
        const size_t Bar = Filter.find('|', Start);
        Parts.emplace_back(Filter.substr(Start, Bar == std::string_view::npos ? std::string_view::npos : Bar - Start));
        if (Bar == std::string_view::npos) break;
        Start = Bar + 1;
    }
    std::vector<TFileFilter> Filters;
    for (size_t I = 0; I + 1 < Parts.size(); I += 2) Filters.push_back({Parts[I], Parts[I + 1]});
    // A description without its pattern matches everything.
    if (Parts.size() % 2 == 1 && !Parts.back().empty()) Filters.push_back({Parts.back(), "*"});
    return Filters;
}

std::string ToNameFilterList(std::string_view Filter) {
    std::string Result;
    for (TFileFilter F : SplitFileFilter(Filter)) {
        std::string Patterns = F.Patterns;
        for (char& C : Patterns)
            if (C == ';') C = ' ';
#ifndef _WIN32
        // "*.*" means every file where these filters come from; here it would
        // hide names without a dot.
        if (Patterns == "*.*") {
            // The description must change with the pattern: "All files (*)" then ends in its
            // pattern, and no second parenthesis is appended below.
            if (const size_t At = F.Description.rfind("(*.*)"); At != std::string::npos)
                F.Description.replace(At, 5, "(*)");
            Patterns = "*";
        }
#endif
        if (!Result.empty()) Result += ";;";
        Result += F.Description;
        // A description that already shows its patterns stays as it is.
        if (!F.Description.ends_with("(" + Patterns + ")")) Result += " (" + Patterns + ")";
    }
    return Result;
}

}  // namespace quorvane
