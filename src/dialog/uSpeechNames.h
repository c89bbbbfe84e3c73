#pragma once

// The speech file names the game makes of a line's audio field: the field
// up to its first dot, its first 8 characters, looked up without case.

#include <string>
#include <string_view>
#include <vector>

#include "model/uGameNames.h"

namespace quorvane {

struct TSpeechName {
    std::string Base;     // the field up to its first dot
    std::string Name;     // as written to disk: Base upper-cased (at most 8 characters when usable)
    std::string Refusal;  // why the game cannot use it; empty when it can
    std::vector<std::string> Warnings;
};

// The engine copies the field into a 16-byte buffer unchecked and keeps 8
// characters of it; a DOS file name holds letters, digits and a few signs.
inline constexpr size_t SpeechFieldMaxBytes = 15;
inline constexpr size_t SpeechNameMaxChars = GameNameMaxChars;

[[nodiscard]] TSpeechName SpeechNameFor(std::string_view Audio);

// A talking head's stem as scripts name it (heads.lst): what the game can use
// as the speech folder name; empty when it can, else why not.
[[nodiscard]] std::string HeadStemProblem(std::string_view Stem);

}  // namespace quorvane
