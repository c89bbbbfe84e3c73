#pragma once

// The game's 42 phoneme codes as the editor offers them: labels, the code
// list grouped by head frame, and the keys for the common ones.

#include <cstdint>
#include <string>
#include <vector>

#include "model/uPhonemeTable.h"

namespace quorvane {

// A short name of the sound, e.g. "ee", "a (cat)"; "unnamed (round)" for the codes the game uses
// without a sound of its own in the table (13, 16, 41); "code 42" above the game's codes.
[[nodiscard]] std::string PhonemeName(uint8_t Code);
// "8 oh" style label of a segment block: the code and its short name.
[[nodiscard]] std::string PhonemeLabel(uint8_t Code);
// An entry of the code list: "32 m  [M]" - the label and its key, when it has one.
[[nodiscard]] std::string PhonemeListText(uint8_t Code);
// What the mouth does in a head frame, e.g. "Rest", "Lips closed".
[[nodiscard]] std::string HeadFrameName(int32_t Frame);

struct TPhonemeCodeGroup {
    int32_t HeadFrame = 0;
    std::string Title;           // "Frame 6: Lips closed"
    std::vector<uint8_t> Codes;  // ascending
};
// All codes 0..41 grouped by head frame, frames in order 0..8.
[[nodiscard]] const std::vector<TPhonemeCodeGroup>& PhonemeCodeGroups();

// The key (an upper-case letter or a digit) that sets a code, 0 for none.
[[nodiscard]] char ShortcutKeyOfCode(uint8_t Code);
// The code a key sets: letters either case, digits; -1 for a key without code.
[[nodiscard]] int32_t CodeOfShortcutKey(char Key);

}  // namespace quorvane
