#pragma once

// The aligned generation: the mouth follows the voice (rest in pauses) and,
// when the spoken line is known, its sounds are placed where they are heard,
// as the game's own phoneme codes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/uPhonemeSegment.h"
#include "model/uPhonemeTable.h"

namespace quorvane {

class TAudioBuffer;

// A stretch of voice between pauses, in seconds.
struct TSpeechStretch {
    double Start = 0;
    double End = 0;
};

// A speech sound of a word; Code is the game's phoneme code.
struct TSpeechSound {
    uint8_t Code = 0;
    TSoundClass SoundClass = scVowel;
    double Weight = 1;  // relative length
    // A vowel of a language whose unstressed vowels weaken (English, German,
    // Russian): heard a little below the voice, it opens less.
    bool Reducible = false;
    friend bool operator==(const TSpeechSound&, const TSpeechSound&) = default;
};

struct TSpokenWord {
    std::string Text;  // folded, as the spelling rules read it
    std::vector<TSpeechSound> Sounds;
    bool PauseAfter = false;  // punctuation follows: a pause is welcome here
    // As the line writes it ("Don't"); a number's words as spelt ("forty").
    std::string Written;
    friend bool operator==(const TSpokenWord&, const TSpokenWord&) = default;
};

// A word of a line on a lip track: from its first sound's start to its last
// sound's end, in samples at the rate of the track (or recording) it was
// found on, and in seconds. A word none of whose sounds is there is not
// placed and has no time.
struct TWordSpan {
    std::string Text;  // as the line writes it
    bool Placed = false;
    int64_t Start = 0;
    int64_t End = 0;
    double StartSeconds = 0;
    double EndSeconds = 0;
    friend bool operator==(const TWordSpan&, const TWordSpan&) = default;
};

// What the aligned generation made: the phonemes, and every word of the text
// where it put it (its sounds from the first one's start until the next
// sound or rest begins), in samples of the recording.
struct TAlignedLipSync {
    TPhonemeSegmentArray Segments;
    std::vector<TWordSpan> Words;
};

// Voice stretches from the loudness, with hysteresis, short pauses bridged,
// short blips and faint stretches (breath, room noise) dropped.
[[nodiscard]] std::vector<TSpeechStretch> DetectSpeechStretches(const std::vector<double>& Loudness);
// One English word to speech sounds (other languages: uLanguageRules.h).
[[nodiscard]] std::vector<TSpeechSound> WordToSounds(std::string_view Word);
// Words of a line, with the punctuation that follows them, in the language
// the text is detected to be in.
[[nodiscard]] std::vector<TSpokenWord> TextToSpokenWords(std::string_view Text);

// The whole generation: segments from 0 on, ordered, beginning with rest.
[[nodiscard]] TPhonemeSegmentArray GenerateAlignedSegments(const TAudioBuffer& Buffer, std::string_view DialogText);
// The same for words already read (see ReadDialogText in uLanguageRules.h).
[[nodiscard]] TPhonemeSegmentArray GenerateAlignedSegments(const TAudioBuffer& Buffer,
                                                           const std::vector<TSpokenWord>& Words);
// The same with the words' placement.
[[nodiscard]] TAlignedLipSync GenerateAligned(const TAudioBuffer& Buffer, const std::vector<TSpokenWord>& Words);
// The generation on a part of the recording alone, Start to End seconds: the
// stretches of voice there and these words on them, loudness judged against
// the whole recording's voice. Segments from Start (rest) to End (rest).
[[nodiscard]] TAlignedLipSync GenerateAlignedIn(const TAudioBuffer& Buffer, const std::vector<TSpokenWord>& Words,
                                                double Start, double End);
// Words said from Start to End seconds, taken as one stretch of voice: their
// sounds placed in it as the generation places a stretch's words, each where
// the voice fits it. Segments from Start to End (rest).
[[nodiscard]] TAlignedLipSync PlaceWordsInSpan(const TAudioBuffer& Buffer, const std::vector<TSpokenWord>& Words,
                                               double Start, double End);

}  // namespace quorvane
