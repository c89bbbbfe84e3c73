#pragma once

// Reading the window's option controls, and file-dialog filters.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/DelphiFormat.h"

namespace quorvane {

// "12 FPS" -> 12: the text before its first blank, trimmed, as a decimal
// integer; 12 when that is no integer.
[[nodiscard]] int32_t ParseFPSText(std::string_view Text);

// The threshold as typed, read with the settings' decimal separator; 0.08
// when it is no number. No range is checked here.
[[nodiscard]] double ParseThresholdText(std::string_view Text,
                                        const TFormatSettings& Settings = DefaultFormatSettings());

// The threshold as kept between runs: the typed number written with a full
// stop whatever the regional settings ("0,15" -> "0.15"); empty when the text
// is no number.
[[nodiscard]] std::string StoredThresholdText(std::string_view Typed,
                                              const TFormatSettings& Settings = DefaultFormatSettings());

// A kept threshold as the user types it: with the settings' decimal
// separator. A text kept in a regional form before ("0,15") reads too; empty
// when the text is no number.
[[nodiscard]] std::string ShownThresholdText(std::string_view Stored,
                                             const TFormatSettings& Settings = DefaultFormatSettings());

struct TFileFilter {
    std::string Description;  // "WAV files (*.wav)"
    std::string Patterns;     // "*.wav", several joined by ';'
    friend bool operator==(const TFileFilter&, const TFileFilter&) = default;
};

// "WAV files (*.wav)|*.wav|All files (*.*)|*.*" -> its description/pattern pairs.
[[nodiscard]] std::vector<TFileFilter> SplitFileFilter(std::string_view Filter);

// The same filter in the "Description (patterns);;..." form of toolkits that
// take the patterns from the description's parentheses.
[[nodiscard]] std::string ToNameFilterList(std::string_view Filter);

}  // namespace quorvane
