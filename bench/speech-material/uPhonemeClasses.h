#pragma once

// espeak-ng's phoneme names to the game's phoneme codes, by what the mouth
// does: lips pressed for p b m, teeth on lip for f v, rounded for o u, and so
// on. The vowels take the code of the nearest English vowel, so a reference
// built from them grades the mouth as the game's own files do.

#include <string_view>

namespace quorvane {

// The game's phoneme code for one espeak-ng phoneme name (as its phoneme
// events report it) in a language (en, de, ...); 0 for a pause; -1 for a
// sound that leaves the mouth as it was (a glottal stop, a length mark).
[[nodiscard]] int GamePhonemeCode(std::string_view Name, std::string_view Language);

}  // namespace quorvane
