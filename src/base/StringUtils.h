#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// Removes leading and trailing blanks and control characters (every
// character at or below the space).
[[nodiscard]] std::string Trim(std::string_view Text);
[[nodiscard]] std::string TrimRight(std::string_view Text);
// Changes only the letters A to Z (a to z).
[[nodiscard]] std::string LowerCaseAscii(std::string_view Text);
[[nodiscard]] std::string UpperCaseAscii(std::string_view Text);

// Joins lines, each followed by CR LF (the last one too).
[[nodiscard]] std::string JoinLines(const std::vector<std::string>& Lines);
// Splits at every CR LF, CR or LF. A final line break adds no empty line;
// an empty text gives no lines.
[[nodiscard]] std::vector<std::string> SplitLines(std::string_view Text);

}  // namespace quorvane
