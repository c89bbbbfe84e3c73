#pragma once

// The aligned mode's text front end: dialogue text in one of the supported
// languages becomes words of speech sounds (the game's phoneme codes), read
// through each language's spelling rules (the tables in uLanguage<Code>.cpp).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/uAlignedLipSync.h"
#include "analysis/uLanguage.h"

namespace quorvane {

struct TTextReading {
    TLanguage Language = lgEnglish;  // the language read in, never lgAuto
    std::vector<TSpokenWord> Words;
    std::vector<std::string> Warnings;  // at most one: the characters no rule reads
};

// The language a text is most likely written in: the script (Cyrillic is
// Russian), letters only one language uses, then frequent short words;
// English when nothing tells.
[[nodiscard]] TLanguage DetectLanguage(std::string_view Text);
// The words of a line with their sounds; lgAuto detects the language first.
[[nodiscard]] TTextReading ReadDialogText(std::string_view Text, TLanguage Language);
// One word (UTF-8, any case) in a language other than lgAuto.
[[nodiscard]] std::vector<TSpeechSound> WordToSounds(std::string_view Word, TLanguage Language);
// A whole number as the language says it, in its own spelling.
[[nodiscard]] std::string NumberToWords(uint64_t Number, TLanguage Language);

}  // namespace quorvane
