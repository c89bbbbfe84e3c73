#include "ui/editor/uPhonemeCodes.h"

namespace quorvane {
// UNFINISHED stubs.
int32_t HeadFrameOfCode(uint8_t) { return 0; }
std::string PhonemeName(uint8_t) { return {}; }
std::string PhonemeLabel(uint8_t) { return {}; }
std::string HeadFrameName(int32_t) { return {}; }
const std::vector<TPhonemeCodeGroup>& PhonemeCodeGroups() {
    static const std::vector<TPhonemeCodeGroup> Groups;
    return Groups;
}
char ShortcutKeyOfCode(uint8_t) { return 0; }
int32_t CodeOfShortcutKey(char) { return -1; }
}  // namespace quorvane
