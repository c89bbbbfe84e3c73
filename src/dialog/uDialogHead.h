#pragma once

// Where a dialogue's speech goes: the head's folder below a data folder, and
// a head's stem from its number in the game's head list.

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

// The stem of head HeadNumber in the game's art\heads\heads.lst (loose or in
// its archives). Raises the game data's errors, or Exception "No
// art\heads\heads.lst in %s", "Head %d is not in %s (it lists heads 0 to %d)"
// or "Head %d has no name in %s".
[[nodiscard]] std::string HeadStemFromGame(const std::string& GameFolder, int32_t HeadNumber);
// The path below Root whose parts equal Parts without regard to case, taking
// the first existing spelling of each part and the given one where none
// exists (the game finds either).
[[nodiscard]] std::string PathIgnoringCase(const std::string& Root, const std::vector<std::string>& Parts);

}  // namespace quorvane
