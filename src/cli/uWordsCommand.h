#pragma once

// The words subcommand: where the words of a dialogue line are in a LIP
// file, found on its phonemes.

#include <iosfwd>
#include <string>
#include <vector>

#include "analysis/uAlignedLipSync.h"

namespace CLI {
class App;
}  // namespace CLI

namespace quorvane {

struct TWordsArgs {
    std::string LipFile;
    bool HasText = false;  // Text holds the dialogue text, else TextFile names it
    std::string Text;
    std::string TextFile;
    std::string Lang = "auto";
    std::string Format = "tsv";
};

// Registers "words" on the application; the returned subcommand tells whether it was chosen.
CLI::App* AddWordsCommand(CLI::App& App, TWordsArgs& Args);

// One word a line, "start<TAB>end<TAB>word" in seconds (%.3f), or a JSON array of
// {"start", "end", "word"}; a word not placed has no times (empty, or null).
[[nodiscard]] std::string WordsToTsv(const std::vector<TWordSpan>& Words);
[[nodiscard]] std::string WordsToJson(const std::vector<TWordSpan>& Words);

// 0 done (words that could not be placed are warned about), 1 failed.
[[nodiscard]] int RunWords(const TWordsArgs& Args, std::ostream& Out, std::ostream& Err);

}  // namespace quorvane
