#pragma once

// art\heads\heads.lst as the engine reads it: line N (from 0) is head number
// N, its stem the line up to the first space, comma, semicolon, tab or line
// end, at most 12 characters. Only a loose file is read.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

[[nodiscard]] std::vector<std::string> ReadHeadList(std::string_view Bytes);

// The loose heads.lst of a game folder (DIR/data/art/heads/heads.lst or
// DIR/art/heads/heads.lst, any case); empty when there is none.
[[nodiscard]] std::string FindHeadList(const std::string& GameFolder);

// The stem of head HeadNumber in the game folder's heads.lst. Raises Exception
// "No loose art/heads/heads.lst in %s", "Head %d is not in %s (it lists heads 0
// to %d)" or "Head %d has no name in %s".
[[nodiscard]] std::string HeadStemFromGame(const std::string& GameFolder, int32_t HeadNumber);

// The path below Root whose parts equal Parts without regard to case, taking
// the first existing spelling of each part and the given one where none
// exists (the game finds either).
[[nodiscard]] std::string PathIgnoringCase(const std::string& Root, const std::vector<std::string>& Parts);

}  // namespace quorvane
