#include "engine/uWordFinder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "analysis/uLanguageRules.h"
#include "model/uPhonemeTable.h"

namespace quorvane {

namespace {

// What each step of the alignment costs. A phoneme of the track that no sound
// of the text stands for (a breath, a sound the writer added) costs less than
// a sound of the text that the track does not show; rest costs nothing, as the
// pauses between words are rest. Replacing a sound by one of the other kind
// costs more than leaving both out: a vowel never stands for a consonant.
constexpr double kExtraPhoneme = 0.7;
constexpr double kMissingSound = 0.8;
constexpr double kSameFrame = 0.3;
constexpr double kBothVowels = 0.6;
constexpr double kBothConsonants = 0.9;
constexpr double kOtherKind = 2.0;
// A sound on the same phoneme as the equal sound before it: a writer merges
// equal neighbours (the "k k" of "book keeper", "the a-" of "the ancestors")
// into one phoneme.
constexpr double kSharedPhoneme = 0.3;
// Lines align in full; longer texts within a band around the diagonal.
constexpr size_t kMinBand = 256;

int32_t FrameOf(uint8_t Code) { return IsGamePhonemeCode(Code) ? HeadFrameOfCode(Code) : -1; }

// The game's vowel codes, the unnamed ones among them (13, 16, 41).
bool IsVowelCode(uint8_t Code) { return IsGamePhonemeCode(Code) && GamePhoneme(Code).SoundClass == scVowel; }

double Substitution(uint8_t TextCode, uint8_t TrackCode) {
    if (TextCode == TrackCode) return 0;
    if (FrameOf(TextCode) >= 0 && FrameOf(TextCode) == FrameOf(TrackCode)) return kSameFrame;
    if (!IsGamePhonemeCode(TrackCode)) return kOtherKind;
    const bool TextVowel = IsVowelCode(TextCode), TrackVowel = IsVowelCode(TrackCode);
    if (TextVowel && TrackVowel) return kBothVowels;
    if (!TextVowel && !TrackVowel) return kBothConsonants;
    return kOtherKind;
}

// Edit distance between the text's sounds and the track's phonemes, with a
// second state per cell for "this sound took the phoneme", so that the next
// sound may share it. Answers, for each sound, the phoneme it took or -1.
std::vector<std::ptrdiff_t> AlignSounds(const std::vector<uint8_t>& Sounds, const std::vector<TTrackPhoneme>& Track) {
    const size_t N = Sounds.size(), M = Track.size();
    std::vector<std::ptrdiff_t> Taken(N, -1);
    if (N == 0 || M == 0) return Taken;
    // Consecutive rows' bands must overlap, however uneven the two lengths.
    const size_t Width = std::max({kMinBand, std::max(N, M) / 5, M / N + 2});
    auto Lo = [&](size_t I) {
        const size_t Centre = I * M / N;
        return Centre > Width ? Centre - Width : 0;
    };
    auto Hi = [&](size_t I) { return std::min(M, I * M / N + Width); };
    constexpr double Inf = std::numeric_limits<double>::infinity();
    // Back steps. Took: 0 diagonal from took, 1 diagonal from other, 2 shared.
    // Other: 0/1 a missing sound after took/other, 2/3 an extra phoneme after took/other.
    std::vector<std::vector<uint8_t>> BackTook(N + 1), BackOther(N + 1);
    std::vector<double> PrevTook, PrevOther, Took, Other;
    size_t PrevLo = 0;
    auto Prev = [&](const std::vector<double>& Row, size_t J) {
        return J >= PrevLo && J - PrevLo < Row.size() ? Row[J - PrevLo] : Inf;
    };
    auto Extra = [&](size_t J) { return Track[J].Code == RestCode ? 0.0 : kExtraPhoneme; };
    // The first of equal costs wins: the steps are offered in the order of their numbers.
    auto Offer = [](double& Best, uint8_t& Back, double Cost, uint8_t Step) {
        if (Cost < Best) {
            Best = Cost;
            Back = Step;
        }
    };
    for (size_t I = 0; I <= N; ++I) {
        const size_t L = Lo(I), H = Hi(I);
        Took.assign(H - L + 1, Inf);
        Other.assign(H - L + 1, Inf);
        BackTook[I].assign(H - L + 1, 0);
        BackOther[I].assign(H - L + 1, 0);
        for (size_t J = L; J <= H; ++J) {
            double& T = Took[J - L];
            double& O = Other[J - L];
            if (I == 0) {
                O = J == 0 ? 0.0 : Other[J - 1 - L] + Extra(J - 1);
                BackOther[I][J - L] = 3;
                continue;
            }
            if (J > 0 && Track[J - 1].Code != RestCode) {
                const double S = Substitution(Sounds[I - 1], Track[J - 1].Code);
                Offer(T, BackTook[I][J - L], Prev(PrevTook, J - 1) + S, 0);
                Offer(T, BackTook[I][J - L], Prev(PrevOther, J - 1) + S, 1);
                if (I > 1 && Sounds[I - 1] == Sounds[I - 2])
                    Offer(T, BackTook[I][J - L], Prev(PrevTook, J) + S + kSharedPhoneme, 2);
            }
            Offer(O, BackOther[I][J - L], Prev(PrevTook, J) + kMissingSound, 0);
            Offer(O, BackOther[I][J - L], Prev(PrevOther, J) + kMissingSound, 1);
            if (J > L) {
                Offer(O, BackOther[I][J - L], Took[J - 1 - L] + Extra(J - 1), 2);
                Offer(O, BackOther[I][J - L], Other[J - 1 - L] + Extra(J - 1), 3);
            }
        }
        std::swap(PrevTook, Took);
        std::swap(PrevOther, Other);
        PrevLo = L;
    }
    size_t I = N, J = M;
    bool InTook = Prev(PrevTook, M) <= Prev(PrevOther, M);
    while (I > 0 || J > 0) {
        const size_t At = J - Lo(I);
        if (InTook) {
            Taken[I - 1] = static_cast<std::ptrdiff_t>(J - 1);
            const uint8_t Step = BackTook[I][At];
            --I;
            if (Step != 2) --J;
            InTook = Step != 1;
        } else {
            const uint8_t Step = BackOther[I][At];
            if (Step <= 1)
                --I;
            else
                --J;
            InTook = Step == 0 || Step == 2;
        }
    }
    return Taken;
}

}  // namespace

TPhonemeTrack PhonemeTrackOf(const TFalloutLipFileV2& Lip) {
    TPhonemeTrack Track;
    Track.SampleRate = Lip.ByteOrder() == boBigEndian ? LipGamePositionsPerSecond : LipLegacyOffsetsPerSecond;
    const int32_t Count = std::min(Lip.PhonemeCount(), Lip.MarkerCount() - 1);
    for (int32_t I = 0; I < Count; ++I) {
        const int64_t Start = std::max<int64_t>(Lip.GetMarker(I).SampleOffset, I > 0 ? Track.Phonemes.back().Start : 0);
        if (I > 0) Track.Phonemes.back().End = Start;
        Track.Phonemes.push_back({Lip.GetPhoneme(I).Code, Start, Start});
    }
    if (Count > 0)
        Track.Phonemes.back().End = std::max<int64_t>(Lip.GetMarker(Count).SampleOffset, Track.Phonemes.back().Start);
    return Track;
}

std::vector<TWordSpan> FindWords(const std::vector<TSpokenWord>& Words, const TPhonemeTrack& Track) {
    std::vector<TSpeechSound> Sounds;
    for (const TSpokenWord& W : Words) Sounds.insert(Sounds.end(), W.Sounds.begin(), W.Sounds.end());
    std::vector<uint8_t> Codes(Sounds.size());
    std::transform(Sounds.begin(), Sounds.end(), Codes.begin(), [](const TSpeechSound& S) { return S.Code; });
    const std::vector<std::ptrdiff_t> Taken = AlignSounds(Codes, Track.Phonemes);
    // Each sound's time: its phoneme's, shared out by the sounds' weights where
    // several took one phoneme (the writer merged equal neighbours).
    std::vector<int64_t> Start(Sounds.size()), End(Sounds.size());
    for (size_t A = 0; A < Sounds.size();) {
        size_t B = A + 1;
        while (B < Sounds.size() && Taken[A] >= 0 && Taken[B] == Taken[A]) ++B;
        if (Taken[A] >= 0) {
            const TTrackPhoneme& P = Track.Phonemes[static_cast<size_t>(Taken[A])];
            double Total = 0, Before = 0;
            for (size_t K = A; K < B; ++K) Total += Sounds[K].Weight;
            for (size_t K = A; K < B; ++K) {
                Start[K] = K == A ? P.Start : End[K - 1];
                Before += Sounds[K].Weight;
                End[K] =
                    K + 1 == B ? P.End : P.Start + std::llround(static_cast<double>(P.End - P.Start) * Before / Total);
            }
        }
        A = B;
    }
    auto Seconds = [&](int64_t Samples) {
        return Track.SampleRate > 0 ? static_cast<double>(Samples) / Track.SampleRate : 0.0;
    };
    std::vector<TWordSpan> Out;
    size_t At = 0;
    for (const TSpokenWord& W : Words) {
        TWordSpan Span{W.Written.empty() ? W.Text : W.Written};
        for (size_t K = At; K < At + W.Sounds.size(); ++K) {
            if (Taken[K] < 0) continue;
            if (!Span.Placed) Span.Start = Start[K];
            Span.End = End[K];
            Span.Placed = true;
        }
        At += W.Sounds.size();
        Span.StartSeconds = Seconds(Span.Start);
        Span.EndSeconds = Seconds(Span.End);
        Out.push_back(std::move(Span));
    }
    return Out;
}

TFoundWords FindWords(std::string_view Text, TLanguage Language, const TPhonemeTrack& Track) {
    TTextReading Reading = ReadDialogText(Text, Language);
    return {Reading.Language, FindWords(Reading.Words, Track), std::move(Reading.Warnings)};
}

}  // namespace quorvane
