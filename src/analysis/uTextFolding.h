#pragma once

// Characters of dialogue text: UTF-8 to code points, case folding and the
// base letters of accented ones, for the Latin and Cyrillic letters the
// supported languages write with.

#include <string>
#include <string_view>

#include "base/TextFile.h"  // IsValidUtf8

namespace quorvane {

// Code points of a text. Text that is not valid UTF-8 is taken as bytes of
// the system's 8-bit code page (a file saved as ANSI on Windows).
[[nodiscard]] std::u32string DecodeText(std::string_view Text);
[[nodiscard]] std::string EncodeUtf8(std::u32string_view Text);

// Simple case folding for Basic Latin, Latin-1, Latin Extended-A and Cyrillic;
// other characters stay as they are.
[[nodiscard]] char32_t FoldCase(char32_t C);
[[nodiscard]] std::u32string FoldCase(std::u32string_view Text);
// A letter of those blocks (after folding or not).
[[nodiscard]] bool IsLetter(char32_t C);
[[nodiscard]] bool IsCyrillic(char32_t C);
// A folded letter without its accents (é -> e, ł -> l), ligatures spelt out
// (æ -> ae, ß -> ss), Cyrillic transliterated (ж -> zh); empty when none.
[[nodiscard]] std::u32string BaseLetters(char32_t C);

}  // namespace quorvane
