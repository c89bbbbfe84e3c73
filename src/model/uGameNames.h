#pragma once

// How the game names and finds speech files: DOS-style names of at most 8
// characters before the extension, looked up without case. Callers say in
// their own words what breaks a rule.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

inline constexpr size_t GameNameMaxChars = 8;

// Letters, digits, _ and -: what a speech file name holds safely.
[[nodiscard]] bool IsSafeGameNameChar(char C);
// Control bytes, bytes above ASCII, the space and " * + , . / : ; < = > ? [ \ ] |.
[[nodiscard]] bool DosNameCannotHold(char C);
// Whether the game takes two names for the same file.
[[nodiscard]] bool SameGameName(std::string_view A, std::string_view B);

}  // namespace quorvane
