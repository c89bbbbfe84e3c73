#pragma once

// The words of a dialogue line found on a lip track that keeps only phonemes
// (a LIP V2 file): the line read into sounds as the aligned mode reads it,
// those sounds aligned to the track's codes, each word from its first to its
// last aligned phoneme.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/uAlignedLipSync.h"
#include "analysis/uLanguage.h"
#include "lipformat/uFalloutLipFormatV2.h"

namespace quorvane {

// One phoneme of a track: the game's code from Start until End, in samples.
struct TTrackPhoneme {
    uint8_t Code = 0;
    int64_t Start = 0;
    int64_t End = 0;
};

struct TPhonemeTrack {
    std::vector<TTrackPhoneme> Phonemes;  // in order, none ending before it starts
    int32_t SampleRate = LipGamePositionsPerSecond;
};

struct TFoundWords {
    TLanguage Language = lgEnglish;     // the language the text was read in
    std::vector<TWordSpan> Words;       // every word of the text, in order
    std::vector<std::string> Warnings;  // the reading's (characters no rule reads)
};

// A LIP V2 file's phonemes on its own positions: 44100 a second in the game's
// byte order, 88200 in little-endian files. Falling markers are held level.
[[nodiscard]] TPhonemeTrack PhonemeTrackOf(const TFalloutLipFileV2& Lip);

// The words of a line already read (ReadDialogText) on a track. A word is
// never guessed: one none of whose sounds aligns is not placed.
[[nodiscard]] std::vector<TWordSpan> FindWords(const std::vector<TSpokenWord>& Words, const TPhonemeTrack& Track);
// The same for a dialogue text in a language (lgAuto: detected from the text).
[[nodiscard]] TFoundWords FindWords(std::string_view Text, TLanguage Language, const TPhonemeTrack& Track);

}  // namespace quorvane
