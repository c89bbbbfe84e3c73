/*
 * Turns the game's phoneme table into the texts and key lookups the editor needs. The texts build
 * on one another, from the bare name to the numbered label to the list entry with its key.
 */
#include "ui/editor/uPhonemeCodes.h"

#include <array>

namespace quorvane {

namespace {

constexpr std::array<const char*, HeadFrameCount> FrameNames{
    "Rest",   "Slightly open", "Teeth together", "Half open", "Lip on teeth",
    "Tongue", "Lips closed",   "Wide open",      "Round",
};

}  // namespace

std::string PhonemeName(uint8_t Code) {
    if (!IsGamePhonemeCode(Code)) return "code " + std::to_string(Code);
    return std::string(GamePhoneme(Code).ShortName);
}

std::string PhonemeLabel(uint8_t Code) { return std::to_string(Code) + " " + PhonemeName(Code); }

std::string PhonemeListText(uint8_t Code) {
    const char Key = ShortcutKeyOfCode(Code);
    return Key == 0 ? PhonemeLabel(Code) : PhonemeLabel(Code) + "  [" + Key + "]";
}

// A frame outside the table gives an empty string instead of an out-of-range read.
std::string HeadFrameName(int32_t Frame) {
    return Frame >= 0 && Frame < HeadFrameCount ? FrameNames[static_cast<size_t>(Frame)] : "";
}

const std::vector<TPhonemeCodeGroup>& PhonemeCodeGroups() {
    // Built on the first call and kept for the program's run, so the returned reference stays
    // valid.
    static const std::vector<TPhonemeCodeGroup> Groups = [] {
        std::vector<TPhonemeCodeGroup> Out;
        for (int32_t F = 0; F < HeadFrameCount; ++F) {
            TPhonemeCodeGroup G;
            G.HeadFrame = F;
            G.Title = "Frame " + std::to_string(F) + ": " + HeadFrameName(F);
            for (const TGamePhoneme& P : GamePhonemes)
                if (P.HeadFrame == F) G.Codes.push_back(P.Code);
            Out.push_back(std::move(G));
        }
        return Out;
    }();
    return Groups;
}

char ShortcutKeyOfCode(uint8_t Code) { return IsGamePhonemeCode(Code) ? GamePhoneme(Code).Key : 0; }

int32_t CodeOfShortcutKey(char Key) {
    // The table holds upper-case keys, so 'm' is looked up as 'M'.
    if (Key >= 'a' && Key <= 'z') Key = static_cast<char>(Key - 'a' + 'A');
    // 0 stands for "no key" and would otherwise match a code without one.
    if (Key == 0) return -1;
    for (const TGamePhoneme& P : GamePhonemes)
        if (P.Key == Key) return P.Code;
    return -1;
}

}  // namespace quorvane
