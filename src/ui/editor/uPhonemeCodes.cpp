#include "ui/editor/uPhonemeCodes.h"

#include "lipformat/uFalloutLipFormatV2.h"

namespace quorvane {

namespace {

// The sounds the aligned generation writes with each code. The game's files
// use 13, 16 and 41 too, but its sound table has none for them: they are
// named by the mouth the head shows.
constexpr std::array<const char*, 42> SoundNames{
    "rest",
    "ee",
    "ih",
    "ay",
    "eh",
    "a (cat)",
    "ah",
    "oo (book)",
    "oh",
    "oo",
    "aw",
    "u (up)",
    "uh",
    "unnamed (round)",
    "eye",
    "ow",
    "unnamed (wide open)",
    "p",
    "b",
    "t",
    "d",
    "k",
    "g",
    "f",
    "v",
    "th",
    "dh",
    "s",
    "z",
    "sh",
    "zh",
    "h",
    "m",
    "n",
    "ng",
    "l",
    "w",
    "y",
    "r",
    "ch",
    "j",
    "unnamed (round)",
};

constexpr std::array<const char*, HeadFrameCount> FrameNames{
    "Rest",   "Slightly open", "Teeth together", "Half open", "Lip on teeth",
    "Tongue", "Lips closed",   "Wide open",      "Round",
};

struct TShortcut {
    char Key;
    uint8_t Code;
};
// The common sounds on the keys of their letters; 0 is rest.
constexpr TShortcut Shortcuts[] = {
    {'0', 0},  {'A', 6},  {'E', 1},  {'I', 2},  {'O', 8},  {'U', 9},  {'P', 17}, {'B', 18},
    {'T', 19}, {'D', 20}, {'K', 21}, {'G', 22}, {'F', 23}, {'V', 24}, {'S', 27}, {'Z', 28},
    {'H', 31}, {'M', 32}, {'N', 33}, {'L', 35}, {'W', 36}, {'Y', 37}, {'R', 38}, {'J', 40},
};

}  // namespace

int32_t HeadFrameOfCode(uint8_t Code) { return Code <= LipV2MaxPhonemeCode ? PhonemeGameFrames[Code] : 0; }

std::string PhonemeName(uint8_t Code) {
    if (Code > LipV2MaxPhonemeCode) return "code " + std::to_string(Code);
    return SoundNames[Code];
}

std::string PhonemeLabel(uint8_t Code) { return std::to_string(Code) + " " + PhonemeName(Code); }

std::string PhonemeListText(uint8_t Code) {
    const char Key = ShortcutKeyOfCode(Code);
    return Key == 0 ? PhonemeLabel(Code) : PhonemeLabel(Code) + "  [" + Key + "]";
}

std::string HeadFrameName(int32_t Frame) {
    return Frame >= 0 && Frame < HeadFrameCount ? FrameNames[static_cast<size_t>(Frame)] : "";
}

const std::vector<TPhonemeCodeGroup>& PhonemeCodeGroups() {
    static const std::vector<TPhonemeCodeGroup> Groups = [] {
        std::vector<TPhonemeCodeGroup> Out;
        for (int32_t F = 0; F < HeadFrameCount; ++F) {
            TPhonemeCodeGroup G;
            G.HeadFrame = F;
            G.Title = "Frame " + std::to_string(F) + ": " + HeadFrameName(F);
            for (int32_t C = 0; C <= LipV2MaxPhonemeCode; ++C)
                if (PhonemeGameFrames[static_cast<size_t>(C)] == F) G.Codes.push_back(static_cast<uint8_t>(C));
            Out.push_back(std::move(G));
        }
        return Out;
    }();
    return Groups;
}

char ShortcutKeyOfCode(uint8_t Code) {
    for (const TShortcut& S : Shortcuts)
        if (S.Code == Code) return S.Key;
    return 0;
}

int32_t CodeOfShortcutKey(char Key) {
    if (Key >= 'a' && Key <= 'z') Key = static_cast<char>(Key - 'a' + 'A');
    for (const TShortcut& S : Shortcuts)
        if (S.Key == Key) return S.Code;
    return -1;
}

}  // namespace quorvane
