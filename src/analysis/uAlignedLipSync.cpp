#include "analysis/uAlignedLipSync.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>
#include <utility>

#include "analysis/uLanguageRules.h"
#include "audio/uAudioBuffer.h"

namespace quorvane {

namespace {

constexpr double kFrameSeconds = 0.01;
// Levels relative to the voice's loud parts (95th percentile of the frames).
constexpr double kVoiceOnDrop = 24;   // a stretch of voice begins this far below
constexpr double kVoiceOffDrop = 26;  // and ends this far below
constexpr double kFaintDrop = 14;     // a stretch never louder than this is breath or noise
constexpr double kMinPause = 0.15;    // shorter gaps are stops and closures inside speech
constexpr double kMinVoice = 0.04;
constexpr double kQuietest = -60;  // dBFS: nothing below this is voice, however level the file

double Percentile(std::vector<double> V, double P) {
    if (V.empty()) return 0;
    const size_t K = std::min(V.size() - 1, static_cast<size_t>(std::lround(P * static_cast<double>(V.size() - 1))));
    std::nth_element(V.begin(), V.begin() + static_cast<std::ptrdiff_t>(K), V.end());
    return V[K];
}

// ---- placing words on the stretches of voice ----

struct TGroup {
    size_t First = 0, Last = 0;  // words [First, Last)
};

// How much a stretch of voice left without words costs for each second:
// voice without words is mostly a breath, a sigh or a grunt, quieter than the
// line. Peak: the stretch's loudest frame against the voice level, in dB.
double WordlessCost(double Peak) { return 8.0 * std::clamp(1.0 + Peak / 10.0, 0.2, 1.0); }

// Running sums of the words' weights: words [I, J) weigh Cum[J] - Cum[I].
std::vector<double> CumulativeWeights(const std::vector<TSpokenWord>& Words) {
    std::vector<double> Cum(Words.size() + 1, 0);
    for (size_t I = 0; I < Words.size(); ++I) {
        double W = 0;
        for (const auto& Snd : Words[I].Sounds) W += Snd.Weight;
        Cum[I + 1] = Cum[I] + W;
    }
    return Cum;
}

// The line's voiced seconds shared out by the words' weights: how long a
// stretch should last for the words it holds.
class TLengthModel {
public:
    TLengthModel(const std::vector<double>& Cum, const std::vector<TSpeechStretch>& Stretches) {
        for (const auto& St : Stretches) FVoiced += St.End - St.Start;
        FSecondsPerWeight = FVoiced / std::max(Cum.back(), 1e-9);
    }
    [[nodiscard]] double Voiced() const { return FVoiced; }
    [[nodiscard]] double SecondsPerWeight() const { return FSecondsPerWeight; }
    // A stretch of Seconds holding words of this weight; never negative.
    [[nodiscard]] double Cost(double Seconds, double Weight) const {
        const double Ratio = std::log(Seconds / (Weight * FSecondsPerWeight));
        return 4.0 * Ratio * Ratio;
    }

private:
    double FVoiced = 0;
    double FSecondsPerWeight = 0;
};

// A stretch that ends after word J - 1: punctuation prefers the pauses.
double EndCost(const std::vector<TSpokenWord>& Words, size_t J) {
    return J > 0 && J < Words.size() ? (Words[J - 1].PauseAfter ? -0.5 : 0.3) : 0.0;
}

// The table of the words' split: Cost[Stretch][EndWord] is the cheapest way
// to give the first Stretch stretches the words before EndWord, and
// Back[Stretch][EndWord] the first word of the last of them.
struct TWordSplitTable {
    std::vector<std::vector<double>> Cost;
    std::vector<std::vector<size_t>> Back;
};

TWordSplitTable FillWordSplitTable(const std::vector<TSpokenWord>& Words, const std::vector<double>& Cum,
                                   const TLengthModel& Lengths, const std::vector<TSpeechStretch>& Stretches,
                                   const std::vector<double>& Peaks) {
    const size_t N = Words.size(), S = Stretches.size();
    constexpr double Inf = std::numeric_limits<double>::infinity();
    TWordSplitTable Table{std::vector<std::vector<double>>(S + 1, std::vector<double>(N + 1, Inf)),
                          std::vector<std::vector<size_t>>(S + 1, std::vector<size_t>(N + 1, 0))};
    auto& Cost = Table.Cost;
    auto& Back = Table.Back;
    Cost[0][0] = 0;
    // Where the words of a stretch end lies near the stretch's share of the
    // voice; in long recordings only ends within 3 % of the text of that
    // are tried (a line's few dozen words are all tried), which keeps the cost
    // linear in the recording's length.
    const double Band = std::max(200.0, 0.03 * Cum[N]);
    double VoicedSoFar = 0;
    for (size_t Stretch = 1; Stretch <= S; ++Stretch) {
        const double Len = Stretches[Stretch - 1].End - Stretches[Stretch - 1].Start;
        VoicedSoFar += Len;
        const double ExpectedEnd = VoicedSoFar / std::max(Lengths.Voiced(), 1e-9) * Cum[N];
        const auto FirstEnd =
            static_cast<size_t>(std::lower_bound(Cum.begin(), Cum.end(), ExpectedEnd - Band) - Cum.begin());
        const auto LastEnd =
            static_cast<size_t>(std::upper_bound(Cum.begin(), Cum.end(), ExpectedEnd + Band) - Cum.begin());
        // A stretch holds at most a few times the words its length suggests:
        // this keeps long recordings with long texts tractable.
        const double MostWeight = 4.0 * Len / Lengths.SecondsPerWeight() + 6.0;
        const std::vector<double>& Before = Cost[Stretch - 1];
        std::vector<double>& Here = Cost[Stretch];
        for (size_t EndWord = FirstEnd; EndWord < LastEnd; ++EndWord) {
            const double EndBonus = EndCost(Words, EndWord);
            for (size_t FirstWord = EndWord + 1; FirstWord-- > 0;) {
                if (FirstWord < EndWord && Cum[EndWord] - Cum[FirstWord] > MostWeight) break;
                if (Before[FirstWord] == Inf) continue;
                double C;
                if (FirstWord == EndWord) {
                    C = 1.0 + WordlessCost(Peaks[Stretch - 1]) * Len;  // a sigh, a laugh, an unwritten word
                } else {
                    // The length term is never negative: a split that cannot win is not weighed.
                    if (Before[FirstWord] + EndBonus >= Here[EndWord]) continue;
                    C = Lengths.Cost(Len, Cum[EndWord] - Cum[FirstWord]) + EndBonus;
                }
                if (Before[FirstWord] + C < Here[EndWord]) {
                    Here[EndWord] = Before[FirstWord] + C;
                    Back[Stretch][EndWord] = FirstWord;
                }
            }
        }
    }
    return Table;
}

// Far more text than voice: the words shared out by position alone.
std::vector<TGroup> GroupsByPosition(const std::vector<double>& Cum, const TLengthModel& Lengths,
                                     const std::vector<TSpeechStretch>& Stretches) {
    const size_t N = Cum.size() - 1, S = Stretches.size();
    std::vector<TGroup> Groups(S);
    double Done = 0;
    size_t First = 0;
    for (size_t Stretch = 0; Stretch < S; ++Stretch) {
        Done += Stretches[Stretch].End - Stretches[Stretch].Start;
        size_t Last = First;
        while (Last < N && (Cum[Last] + Cum[Last + 1]) / 2 * Lengths.SecondsPerWeight() <= Done + 1e-9) ++Last;
        if (Stretch + 1 == S) Last = N;
        Groups[Stretch] = {First, Last};
        First = Last;
    }
    return Groups;
}

// Splits the words, in order, into one group per stretch so that each
// stretch's length fits its words; punctuation prefers the pauses. Peaks:
// each stretch's loudest frame against the voice level.
std::vector<TGroup> AssignWords(const std::vector<TSpokenWord>& Words, const std::vector<TSpeechStretch>& Stretches,
                                const std::vector<double>& Peaks) {
    const size_t N = Words.size(), S = Stretches.size();
    const std::vector<double> Cum = CumulativeWeights(Words);
    const TLengthModel Lengths(Cum, Stretches);
    const TWordSplitTable Table = FillWordSplitTable(Words, Cum, Lengths, Stretches, Peaks);
    if (Table.Cost[S][N] == std::numeric_limits<double>::infinity()) return GroupsByPosition(Cum, Lengths, Stretches);
    std::vector<TGroup> Groups(S);
    size_t EndWord = N;
    for (size_t Stretch = S; Stretch > 0; --Stretch) {
        Groups[Stretch - 1] = {Table.Back[Stretch][EndWord], EndWord};
        EndWord = Table.Back[Stretch][EndWord];
    }
    return Groups;
}

// ---- placing sounds inside a stretch ----

struct TFrameFeatures {
    std::vector<double> Loudness;   // dB
    std::vector<double> Noisiness;  // high-frequency share, 0 (voiced) to 1 (hiss)
    std::vector<double> Lowness;    // share below kLowCutoff: high in nasals and voiced closures
};

// Nasals and closed lips pass little but the voice's fundamental; vowels
// carry their formants above this.
constexpr double kLowCutoff = 350;

TFrameFeatures Features(const TAudioBuffer& Buffer, int32_t Hop, size_t FirstFrame, size_t LastFrame) {
    TFrameFeatures F;
    const double* X = Buffer.GetDataPointer();
    const int64_t Count = Buffer.SampleCount();
    // Two one-pole low-passes in a row, their state carried across frames,
    // run on the means of kLowStep samples: the low band needs no more, and
    // the filters' chain of dependent steps is the slow part of this loop.
    constexpr int kLowStep = 4;
    const double Alpha =
        1.0 - std::exp(-2.0 * std::numbers::pi * kLowCutoff * kLowStep / std::max(1, Buffer.SampleRate()));
    double Y1 = 0, Y2 = 0, Sum = 0;
    int InStep = 0;
    // Sized up front: a call inside the loop made the compiler keep the sums in memory.
    const size_t Frames = LastFrame > FirstFrame ? LastFrame - FirstFrame : 0;
    F.Loudness.resize(Frames);
    F.Noisiness.resize(Frames);
    F.Lowness.resize(Frames);
    for (size_t Fr = FirstFrame; Fr < LastFrame; ++Fr) {
        const int64_t A = static_cast<int64_t>(Fr) * Hop, B = std::min<int64_t>(A + Hop, Count);
        double E = 1e-14, D = 1e-14, Low = 0;
        for (int64_t K = A; K < B; ++K) {
            E += X[K] * X[K];
            if (K > A) D += (X[K] - X[K - 1]) * (X[K] - X[K - 1]);
            Sum += X[K];
            if (++InStep == kLowStep) {
                Y1 += Alpha * (Sum / kLowStep - Y1);
                Y2 += Alpha * (Y1 - Y2);
                Low += kLowStep * Y2 * Y2;
                Sum = 0;
                InStep = 0;
            }
        }
        const double Len = static_cast<double>(std::max<int64_t>(B - A, 1));
        F.Lowness[Fr - FirstFrame] = std::clamp(Low / E, 0.0, 1.0);
        F.Loudness[Fr - FirstFrame] = 10.0 * std::log10(E / Len);
        F.Noisiness[Fr - FirstFrame] = std::clamp(D / E / 2.0, 0.0, 1.0);
    }
    return F;
}

// How well a frame fits a class of sound: vowels are loud and voiced,
// closures quiet, sibilants hiss; a frame whose sound lies mostly low fits
// "m" and a voiced closure better than a vowel.
double Fit(TSoundClass C, double Loud, double Noisy, double Low) {
    const double LowBias = Low - 0.5;
    switch (C) {
        case scVowel:
            // A frame at the voice's level fits a vowel about as well as a
            // voiced consonant (loudness barely tells them apart); quieter
            // frames favour the consonant. Without the offset every vowel
            // swallowed the voiced consonants around it.
            return 2.0 * Loud - 1.5 * Noisy - 1.1 - 2.0 * LowBias;
        case scSonorant:
            return 1.2 * Loud - 1.5 * Noisy - 0.2;
        case scNasalLabial:
            return 0.6 * Loud - 1.5 * Noisy - 0.1 + 2.0 * LowBias;
        case scLabialStop:
            return 1.0 - 1.5 * Loud + 1.0 * LowBias;
        case scStop:
            return 0.6 - 1.0 * Loud + 0.3 * Noisy;
        case scSibilant:
            return 2.0 * Noisy - 0.5 * Loud;
        case scFricative:
            return 1.0 * Noisy - 0.3 * Loud;
    }
    return 0;
}

bool ClosesLips(const TSpeechSound& S) { return S.SoundClass == scLabialStop || S.SoundClass == scNasalLabial; }

// The lips close a frame after a labial begins to sound (the voice already
// fades and drops low while they come together) and part a frame after its
// release (the burst sounds like the vowel that follows): both the game's
// files and measured phone timing put a labial about 15 ms later than its
// sound fits. A start moves only where its sound keeps a frame.
void DelayLips(const std::vector<TSpeechSound>& Sounds, std::vector<size_t>& Starts, size_t Frames) {
    for (size_t K = 0; K < Sounds.size(); ++K) {
        if (!ClosesLips(Sounds[K]) && (K == 0 || !ClosesLips(Sounds[K - 1]))) continue;
        const size_t Next = K + 1 < Sounds.size() ? Starts[K + 1] : Frames;
        if (Starts[K] + 1 < Next) ++Starts[K];
    }
}

struct TPlacement {
    std::vector<size_t> Starts;  // the start frame of every sound
    // How well the sounds fit their frames, less how far their lengths stray
    // from their shares; -infinity where they could only be split evenly.
    double Score = -std::numeric_limits<double>::infinity();
};

constexpr size_t kClasses = scSonorant + 1;

// Running sums of how well each frame fits each class of sound: frames
// [A, B) fit class C by Fits[C][B] - Fits[C][A].
std::vector<std::vector<double>> ClassFitSums(const TFrameFeatures& F, double VoiceLevel) {
    const size_t T = F.Loudness.size();
    std::vector<std::vector<double>> Fits(kClasses, std::vector<double>(T + 1, 0));
    for (size_t C = 0; C < kClasses; ++C)
        for (size_t Frame = 0; Frame < T; ++Frame) {
            const double Loud = std::clamp((F.Loudness[Frame] - (VoiceLevel - 30.0)) / 30.0, 0.0, 1.0);
            Fits[C][Frame + 1] =
                Fits[C][Frame] + Fit(static_cast<TSoundClass>(C), Loud, F.Noisiness[Frame], F.Lowness[Frame]);
        }
    return Fits;
}

// Each sound's part of a stretch, in its words' weights.
std::vector<double> SoundShares(const std::vector<TSpeechSound>& Sounds) {
    // Consonants take a larger part of a stretch than the word weights give
    // them: placed by those alone, they came out about half as long as
    // measured ones (espeak-ng's phone timing and the game's own files).
    constexpr double kConsonantShare = 1.5;
    // A stop that opens a stretch closed in the silence before it: only its
    // release is heard.
    constexpr double kOpeningStopShare = 0.3;
    std::vector<double> Shares(Sounds.size());
    std::transform(Sounds.begin(), Sounds.end(), Shares.begin(), [](const TSpeechSound& S) {
        return S.SoundClass == scVowel ? S.Weight : S.Weight * kConsonantShare;
    });
    if (Sounds[0].SoundClass == scLabialStop || Sounds[0].SoundClass == scStop) Shares[0] *= kOpeningStopShare;
    return Shares;
}

constexpr double NegInf = -std::numeric_limits<double>::infinity();

// One row of the sounds' placement: the best split of the sounds so far
// ending at each frame of its band [Lo, Lo + Best.size()), and the length
// of the last sound in it.
struct TSoundRow {
    size_t Lo = 0;
    std::vector<double> Best;
    std::vector<uint32_t> Len;
    [[nodiscard]] double At(size_t EndFrame) const {
        return EndFrame >= Lo && EndFrame - Lo < Best.size() ? Best[EndFrame - Lo] : NegInf;
    }
};

// The row after Prev for one more sound, its class's running fits in
// ClassFits, expected to last Expected frames and to end within [Lo, Hi].
TSoundRow NextSoundRow(const TSoundRow& Prev, const std::vector<double>& ClassFits, double Expected, size_t Lo,
                       size_t Hi) {
    constexpr double Sigma = 0.35;
    const auto MaxLen = static_cast<size_t>(std::max(4.0, 3.0 * Expected));
    // How unlikely each length is for this sound: log-normal around its share.
    std::vector<double> LengthPenalty(MaxLen + 1, 0.0);
    for (size_t Length = 1; Length <= MaxLen; ++Length) {
        const double R = std::log(static_cast<double>(Length) / Expected);
        LengthPenalty[Length] = R * R / (2 * Sigma * Sigma);
    }
    TSoundRow Row;
    Row.Lo = Lo;
    Row.Best.assign(Hi >= Lo ? Hi - Lo + 1 : 0, NegInf);
    Row.Len.assign(Row.Best.size(), 0);
    const size_t PrevEnd = Prev.Lo + Prev.Best.size();  // past the previous row's band
    for (size_t EndFrame = Lo; EndFrame <= Hi; ++EndFrame) {
        // Only lengths that start inside the previous row's band can score.
        if (EndFrame <= Prev.Lo || Prev.Best.empty()) continue;
        const size_t Shortest = EndFrame >= PrevEnd ? EndFrame - PrevEnd + 1 : 1;
        const size_t Longest = std::min(MaxLen, EndFrame - Prev.Lo);
        double Best = NegInf;
        uint32_t BestLen = 0;
        for (size_t Length = Shortest; Length <= Longest; ++Length) {
            const double Score = Prev.Best[EndFrame - Length - Prev.Lo] +
                                 (ClassFits[EndFrame] - ClassFits[EndFrame - Length]) - LengthPenalty[Length];
            if (Score > Best) {
                Best = Score;
                BestLen = static_cast<uint32_t>(Length);
            }
        }
        Row.Best[EndFrame - Lo] = Best;
        Row.Len[EndFrame - Lo] = BestLen;
    }
    return Row;
}

// The best split of the stretch into one run of frames per sound, each run
// fitting its sound and a length near its share.
TPlacement PlaceSounds(const std::vector<TSpeechSound>& Sounds, const TFrameFeatures& F, double VoiceLevel) {
    const size_t T = F.Loudness.size(), P = Sounds.size();
    TPlacement Out;
    std::vector<size_t>& Starts = Out.Starts;
    Starts.resize(P);
    auto EvenSplit = [&] {
        for (size_t Sound = 0; Sound < P; ++Sound) Starts[Sound] = Sound * T / P;
        return Out;
    };
    if (P == 0) return Out;
    if (T < P) return EvenSplit();
    const std::vector<std::vector<double>> Fits = ClassFitSums(F, VoiceLevel);
    const std::vector<double> Shares = SoundShares(Sounds);
    const double Total = std::accumulate(Shares.begin(), Shares.end(), 0.0);
    // Row K holds the best split of the first K sounds ending at each frame of
    // its band: only ends near the sounds' share of the stretch are worth trying,
    // which keeps long stretches linear in time and memory.
    std::vector<TSoundRow> Rows(P + 1);
    Rows[0] = {0, {0.0}, {0}};
    const double Band = std::max(30.0, std::min(0.3 * static_cast<double>(T), 60.0));
    double Before = 0;
    for (size_t Sound = 0; Sound < P; ++Sound) {
        const double Expected = Shares[Sound] / Total * static_cast<double>(T);
        const double Centre = (Before + Shares[Sound]) / Total * static_cast<double>(T);
        Before += Shares[Sound];
        const auto Lo = static_cast<size_t>(std::max(1.0, std::floor(Centre - Band)));
        const auto Hi = Sound + 1 == P ? T : static_cast<size_t>(std::min(static_cast<double>(T), Centre + Band));
        Rows[Sound + 1] = NextSoundRow(Rows[Sound], Fits[Sounds[Sound].SoundClass], Expected, Lo, Hi);
    }
    if (Rows[P].At(T) == NegInf) return EvenSplit();
    Out.Score = Rows[P].At(T);
    size_t EndFrame = T;
    for (size_t Sound = P; Sound > 0; --Sound) {
        EndFrame -= Rows[Sound].Len[EndFrame - Rows[Sound].Lo];
        Starts[Sound - 1] = EndFrame;
    }
    DelayLips(Sounds, Starts, T);
    return Out;
}

std::vector<TSpeechSound> SoundsOf(const std::vector<TSpokenWord>& Words, size_t First, size_t Last) {
    std::vector<TSpeechSound> Sounds;
    for (size_t W = First; W < Last; ++W) Sounds.insert(Sounds.end(), Words[W].Sounds.begin(), Words[W].Sounds.end());
    return Sounds;
}

// The placement's score sums over frames, the length cost over stretches.
constexpr double kFitWeight = 0.2;
constexpr size_t kContextWords = 4;  // words either side of a pause weighed with it

TFrameFeatures Slice(const TFrameFeatures& F, size_t First, size_t Last) {
    auto Part = [&](const std::vector<double>& V) {
        return std::vector<double>(V.begin() + static_cast<std::ptrdiff_t>(First),
                                   V.begin() + static_cast<std::ptrdiff_t>(Last));
    };
    return {Part(F.Loudness), Part(F.Noisiness), Part(F.Lowness)};
}

// The lengths alone misjudge where a pause falls when the speaker slows down
// before it or hurries after it: a short word lands on the wrong side. At
// each pause between two stretches with words, the word on either side moves
// across where the sounds near the pause then fit their frames better.
// Placements: every stretch's words placed, kept up to date.
void MoveWordsAcrossPauses(const std::vector<TSpokenWord>& Words, const std::vector<TSpeechStretch>& Stretches,
                           const std::vector<TFrameFeatures>& Frames, double VoiceLevel, std::vector<TGroup>& Groups,
                           std::vector<TPlacement>& Placements) {
    const std::vector<double> Cum = CumulativeWeights(Words);
    const TLengthModel Lengths(Cum, Stretches);
    auto LengthCost = [&](size_t S, size_t First, size_t Last) {
        return Lengths.Cost(Stretches[S].End - Stretches[S].Start, Cum[Last] - Cum[First]) + EndCost(Words, Last);
    };
    // The frame where word W begins in stretch S.
    auto StartOf = [&](size_t S, size_t W) {
        size_t K = 0;
        for (size_t I = Groups[S].First; I < W; ++I) K += Words[I].Sounds.size();
        return K < Placements[S].Starts.size() ? Placements[S].Starts[K] : Frames[S].Loudness.size();
    };
    for (size_t S = 0; S + 1 < Stretches.size(); ++S) {
        TGroup& Before = Groups[S];
        TGroup& After = Groups[S + 1];
        if (Before.First == Before.Last || After.First == After.Last) continue;
        // Only the last words before the pause and the first after it are
        // placed again, on the frames they hold now.
        const size_t Now = Before.Last;
        const size_t TailFirst = Now - std::min(kContextWords, Now - Before.First);
        const size_t HeadLast = Now + std::min(kContextWords, After.Last - Now);
        const TFrameFeatures Tail = Slice(Frames[S], StartOf(S, TailFirst), Frames[S].Loudness.size());
        const TFrameFeatures Head = Slice(Frames[S + 1], 0, StartOf(S + 1, HeadLast));
        auto Worth = [&](size_t Split) {
            const double Fit = PlaceSounds(SoundsOf(Words, TailFirst, Split), Tail, VoiceLevel).Score +
                               PlaceSounds(SoundsOf(Words, Split, HeadLast), Head, VoiceLevel).Score;
            return kFitWeight * Fit - LengthCost(S, Before.First, Split) - LengthCost(S + 1, Split, After.Last);
        };
        size_t Best = Now;
        double BestWorth = Worth(Now);
        for (const size_t Split : {Now - 1, Now + 1}) {
            if (Split <= Before.First || Split >= After.Last) continue;
            const double W = Worth(Split);
            if (W > BestWorth) {
                BestWorth = W;
                Best = Split;
            }
        }
        if (Best == Now) continue;
        Before.Last = After.First = Best;
        Placements[S] = PlaceSounds(SoundsOf(Words, Before.First, Before.Last), Frames[S], VoiceLevel);
        Placements[S + 1] = PlaceSounds(SoundsOf(Words, After.First, After.Last), Frames[S + 1], VoiceLevel);
    }
}

// Where the text has punctuation between two words of a stretch and the
// voice falls silent there (below where a stretch ends) for this long or
// longer, the mouth rests: a pause too short to part the stretches.
constexpr size_t kPunctuationPauseFrames = 6;
constexpr size_t kPauseReach = 10;  // frames either side of the words' boundary

// The frame where the mouth rests before sound K, which follows punctuation,
// if the voice falls silent near it; sound K and those after it then start
// after the silence.
std::optional<size_t> RestAtPunctuation(const TFrameFeatures& F, double VoiceLevel, size_t K,
                                        std::vector<size_t>& Starts) {
    const size_t T = F.Loudness.size();
    auto Silent = [&](size_t Fr) { return F.Loudness[Fr] < VoiceLevel - kVoiceOffDrop; };
    size_t Begin = 0, Length = 0;  // the longest silence near the boundary
    const size_t Lo = Starts[K] > kPauseReach ? Starts[K] - kPauseReach : 0;
    for (size_t A = Lo; A < std::min(T, Starts[K] + kPauseReach);) {
        size_t B = A;
        while (B < T && Silent(B)) ++B;
        if (B - A > Length) {
            Begin = A;
            Length = B - A;
        }
        A = std::max(B, A + 1);
    }
    // The word before keeps at least a frame, and every sound after the pause too.
    const size_t Rest = std::max(Begin, Starts[K - 1] + 1), End = Begin + Length;
    if (Length < kPunctuationPauseFrames || Rest >= End || End + (Starts.size() - K) > T) return std::nullopt;
    Starts[K] = End;
    for (size_t J = K + 1; J < Starts.size(); ++J) Starts[J] = std::max(Starts[J], Starts[J - 1] + 1);
    return Rest;
}

// Without words the loudness alone drives the mouth: open on the loud
// nuclei, slightly open around them.
void VoiceOnly(const TFrameFeatures& F, double StartSeconds, double VoiceLevel, TPhonemeSegmentArray& Out) {
    constexpr size_t kMinFrames = 5;
    constexpr uint8_t kLoud = CodeOfSound("AH"), kMiddle = CodeOfSound("IH"), kQuiet = CodeOfSound("T");
    size_t RunStart = 0;
    for (size_t K = 0; K < F.Loudness.size(); ++K) {
        double Sum = 0;
        size_t N = 0;
        for (size_t J = K >= 2 ? K - 2 : 0; J <= K + 2 && J < F.Loudness.size(); ++J, ++N) Sum += F.Loudness[J];
        const double L = Sum / static_cast<double>(N);
        const uint8_t Code = L > VoiceLevel - 8 ? kLoud : (L > VoiceLevel - 16 ? kMiddle : kQuiet);
        if (K == 0 || (Code != Out.back().Code && K - RunStart >= kMinFrames)) {
            Out.push_back({StartSeconds + static_cast<double>(K) * kFrameSeconds, Code});
            RunStart = K;
        }
    }
}

// The loudest few frames of a vowel: its nucleus, whatever the transitions.
double VowelLevel(const TFrameFeatures& F, size_t Start, size_t End) {
    if (End <= Start || Start >= F.Loudness.size()) return -1e9;
    return *std::max_element(F.Loudness.begin() + static_cast<std::ptrdiff_t>(Start),
                             F.Loudness.begin() + static_cast<std::ptrdiff_t>(std::min(End, F.Loudness.size())));
}

// A vowel whose nucleus stays this far below the line's voice level is
// unstressed: the mouth opens less than the vowel's full shape. In languages
// whose vowels keep their quality unstressed, only a vowel that fades (a
// trailing or breathy one) opens less.
constexpr double kReducedVowelDrop = 6;
constexpr double kFadedVowelDrop = 12;

// How far a vowel opens: its identity sets the shape and its loudness against
// the line's voice level whether it opens fully. Raising loud vowels a grade
// was tried and measured worse on the game's own files, whose grades follow
// the vowel's identity: only quiet vowels change, to their reduced form.
uint8_t GradeVowel(const TSpeechSound& Vowel, double Relative) {
    const uint8_t Code = Vowel.Code;
    if (Relative >= -(Vowel.Reducible ? kReducedVowelDrop : kFadedVowelDrop)) return Code;
    switch (Code) {
        case CodeOfSound("IY"):
            return CodeOfSound("IH");
        case CodeOfSound("EH"):
            return CodeOfSound("EY");
        case CodeOfSound("OW"):
        case CodeOfSound("UW"):
            return CodeOfSound("UH");
        case CodeOfSound("AO"):
            return CodeOfSound("AA");
        case CodeOfSound("AH"):
            return CodeOfSound("AX");
        default:
            return Code;
    }
}

// Stretches of voice in Loudness, measured against Level; Offset: the frame Loudness[0] is in the recording.
std::vector<TSpeechStretch> DetectStretches(const std::vector<double>& Loudness, double Level, size_t Offset) {
    std::vector<TSpeechStretch> Out;
    const size_t N = Loudness.size();
    std::vector<bool> Voice(N, false);
    bool On = false;
    for (size_t K = 0; K < N; ++K) {
        if (!On && Loudness[K] > Level - kVoiceOnDrop)
            On = true;
        else if (On && Loudness[K] < Level - kVoiceOffDrop)
            On = false;
        Voice[K] = On;
    }
    auto Runs = [&](bool Value, auto&& Fn) {
        for (size_t A = 0; A < N;) {
            size_t B = A;
            while (B < N && Voice[B] == Voice[A]) ++B;
            if (Voice[A] == Value) Fn(A, B);
            A = B;
        }
    };
    const auto MinPause = static_cast<size_t>(kMinPause / kFrameSeconds);
    const auto MinVoice = static_cast<size_t>(kMinVoice / kFrameSeconds);
    Runs(false, [&](size_t A, size_t B) {
        if (A > 0 && B < N && B - A < MinPause) std::fill(Voice.begin() + A, Voice.begin() + B, true);
    });
    Runs(true, [&](size_t A, size_t B) {
        if (B - A < MinVoice) std::fill(Voice.begin() + A, Voice.begin() + B, false);
    });
    Runs(true, [&](size_t A, size_t B) {
        if (*std::max_element(Loudness.begin() + A, Loudness.begin() + B) > Level - kFaintDrop)
            Out.push_back(
                {static_cast<double>(A + Offset) * kFrameSeconds, static_cast<double>(B + Offset) * kFrameSeconds});
    });
    return Out;
}

// The level stretches of voice are measured against: the voice's loud parts, however quiet the file.
double StretchLevel(const std::vector<double>& Loudness) {
    return std::max(Percentile(Loudness, 0.95), kQuietest + kVoiceOnDrop);
}

// The recording's frames, and the level of its voice (the 95th percentile of the frames).
struct TVoiceFrames {
    TFrameFeatures All;
    double VoiceLevel = 0;
    size_t Count = 0;
    // The frame nearest to a time, at most Count.
    [[nodiscard]] size_t FrameOf(double Seconds) const {
        return std::min(static_cast<size_t>(std::lround(Seconds / kFrameSeconds)), Count);
    }
};

// Empty for a recording without samples.
TVoiceFrames VoiceFramesOf(const TAudioBuffer& Buffer) {
    TVoiceFrames V;
    if (Buffer.SampleRate() <= 0 || Buffer.SampleCount() == 0) return V;
    const int32_t Hop = std::max(1, static_cast<int32_t>(std::lround(Buffer.SampleRate() * kFrameSeconds)));
    V.Count = static_cast<size_t>(Buffer.SampleCount() / Hop);
    // One pass over the samples serves the stretches and the placement.
    V.All = Features(Buffer, Hop, 0, V.Count);
    V.VoiceLevel = Percentile(V.All.Loudness, 0.95);
    return V;
}

// The phonemes of one stretch of voice and the words of Group in it, placed as
// Placement says (without words the voice alone drives the mouth), then rest
// at its end; each word's span in seconds goes to Spans.
void EmitStretch(const std::vector<TSpokenWord>& Words, const TGroup& Group, const TSpeechStretch& St,
                 const TFrameFeatures& F, double VoiceLevel, TPlacement& Placement, TPhonemeSegmentArray& Out,
                 std::vector<TWordSpan>& Spans) {
    if (Group.First == Group.Last) {
        VoiceOnly(F, St.Start, VoiceLevel, Out);
        Out.push_back({St.End, RestCode});
        return;
    }
    const std::vector<TSpeechSound> Sounds = SoundsOf(Words, Group.First, Group.Last);
    std::vector<bool> AfterPunctuation(Sounds.size(), false);  // the first sound of a word after punctuation
    for (size_t W = Group.First, At = 0; W < Group.Last; At += Words[W++].Sounds.size())
        if (W > Group.First && Words[W - 1].PauseAfter && !Words[W].Sounds.empty()) AfterPunctuation[At] = true;
    std::vector<size_t>& Starts = Placement.Starts;
    // Where each sound's time ends: the next sound's start, a rest, the stretch's end.
    std::vector<double> SoundStart(Sounds.size()), SoundEnd(Sounds.size(), St.End);
    for (size_t K = 0; K < Sounds.size(); ++K) {
        std::optional<double> RestStart;
        if (AfterPunctuation[K])
            if (const auto Rest = RestAtPunctuation(F, VoiceLevel, K, Starts)) {
                RestStart = St.Start + static_cast<double>(*Rest) * kFrameSeconds;
                Out.push_back({*RestStart, RestCode});
            }
        uint8_t Code = Sounds[K].Code;
        if (Sounds[K].SoundClass == scVowel) {
            const size_t End = K + 1 < Sounds.size() ? Starts[K + 1] : F.Loudness.size();
            Code = GradeVowel(Sounds[K], VowelLevel(F, Starts[K], End) - VoiceLevel);
        }
        Out.push_back({St.Start + static_cast<double>(Starts[K]) * kFrameSeconds, Code});
        SoundStart[K] = Out.back().Start;
        if (K > 0) SoundEnd[K - 1] = RestStart.value_or(SoundStart[K]);
    }
    for (size_t W = Group.First, At = 0; W < Group.Last; At += Words[W++].Sounds.size()) {
        if (Words[W].Sounds.empty()) continue;
        TWordSpan& Span = Spans[W];
        Span.StartSeconds = SoundStart[At];
        Span.EndSeconds = SoundEnd[At + Words[W].Sounds.size() - 1];
        Span.Placed = Span.EndSeconds > Span.StartSeconds;
    }
    Out.push_back({St.End, RestCode});
}

TAlignedLipSync WordsUnplaced(const std::vector<TSpokenWord>& Words, double Start) {
    TAlignedLipSync Result;
    for (const TSpokenWord& W : Words) Result.Words.push_back(TWordSpan{W.Written.empty() ? W.Text : W.Written});
    Result.Segments.push_back({Start, RestCode});
    return Result;
}

// The words' spans in samples (those not placed without time) and equal neighbouring phonemes as one.
void FinishAligned(TAlignedLipSync& Result, int32_t SampleRate) {
    for (TWordSpan& Span : Result.Words) {
        if (!Span.Placed) {
            Span.StartSeconds = Span.EndSeconds = 0;
            continue;
        }
        Span.Start = std::llround(Span.StartSeconds * SampleRate);
        Span.End = std::llround(Span.EndSeconds * SampleRate);
    }
    TPhonemeSegmentArray Merged;
    for (const auto& Seg : Result.Segments)
        if (Merged.empty() || Merged.back().Code != Seg.Code) Merged.push_back(Seg);
    Result.Segments = std::move(Merged);
}

// The generation on frames First..Last of the recording: the stretches of
// voice there, the words shared out over them and placed inside each.
TAlignedLipSync AlignOnFrames(const TVoiceFrames& Voice, const std::vector<TSpokenWord>& Words, size_t First,
                              size_t Last, int32_t SampleRate) {
    TAlignedLipSync Result = WordsUnplaced(Words, static_cast<double>(First) * kFrameSeconds);
    if (Last <= First) return Result;
    const std::vector<double> Loudness(Voice.All.Loudness.begin() + static_cast<std::ptrdiff_t>(First),
                                       Voice.All.Loudness.begin() + static_cast<std::ptrdiff_t>(Last));
    const std::vector<TSpeechStretch> Stretches = DetectStretches(Loudness, StretchLevel(Voice.All.Loudness), First);
    if (Stretches.empty()) return Result;
    const double VoiceLevel = Voice.VoiceLevel;
    std::vector<TGroup> Groups(Stretches.size());
    std::vector<TFrameFeatures> StretchFrames(Stretches.size());
    for (size_t S = 0; S < Stretches.size(); ++S)
        StretchFrames[S] = Slice(Voice.All, Voice.FrameOf(Stretches[S].Start), Voice.FrameOf(Stretches[S].End));
    std::vector<TPlacement> Placements(Stretches.size());
    if (!Words.empty()) {
        std::vector<double> Peaks(StretchFrames.size(), 0.0);
        for (size_t S = 0; S < StretchFrames.size(); ++S)
            if (const auto& L = StretchFrames[S].Loudness; !L.empty())
                Peaks[S] = *std::max_element(L.begin(), L.end()) - VoiceLevel;
        Groups = AssignWords(Words, Stretches, Peaks);
        for (size_t S = 0; S < Stretches.size(); ++S)
            Placements[S] = PlaceSounds(SoundsOf(Words, Groups[S].First, Groups[S].Last), StretchFrames[S], VoiceLevel);
        MoveWordsAcrossPauses(Words, Stretches, StretchFrames, VoiceLevel, Groups, Placements);
    }
    for (size_t S = 0; S < Stretches.size(); ++S)
        EmitStretch(Words, Groups[S], Stretches[S], StretchFrames[S], VoiceLevel, Placements[S], Result.Segments,
                    Result.Words);
    FinishAligned(Result, SampleRate);
    return Result;
}

}  // namespace

std::vector<TSpeechStretch> DetectSpeechStretches(const std::vector<double>& Loudness) {
    if (Loudness.empty()) return {};
    return DetectStretches(Loudness, StretchLevel(Loudness), 0);
}

std::vector<TSpeechSound> WordToSounds(std::string_view Word) { return WordToSounds(Word, lgEnglish); }

std::vector<TSpokenWord> TextToSpokenWords(std::string_view Text) { return ReadDialogText(Text, lgAuto).Words; }

TPhonemeSegmentArray GenerateAlignedSegments(const TAudioBuffer& Buffer, std::string_view DialogText) {
    return GenerateAlignedSegments(Buffer, TextToSpokenWords(DialogText));
}

TPhonemeSegmentArray GenerateAlignedSegments(const TAudioBuffer& Buffer, const std::vector<TSpokenWord>& Words) {
    return GenerateAligned(Buffer, Words).Segments;
}

TAlignedLipSync GenerateAligned(const TAudioBuffer& Buffer, const std::vector<TSpokenWord>& Words) {
    const TVoiceFrames Voice = VoiceFramesOf(Buffer);
    return AlignOnFrames(Voice, Words, 0, Voice.Count, Buffer.SampleRate());
}

TAlignedLipSync GenerateAlignedIn(const TAudioBuffer& Buffer, const std::vector<TSpokenWord>& Words, double Start,
                                  double End) {
    const TVoiceFrames Voice = VoiceFramesOf(Buffer);
    return AlignOnFrames(Voice, Words, Voice.FrameOf(Start), Voice.FrameOf(End), Buffer.SampleRate());
}

TAlignedLipSync PlaceWordsInSpan(const TAudioBuffer& Buffer, const std::vector<TSpokenWord>& Words, double Start,
                                 double End) {
    const TVoiceFrames Voice = VoiceFramesOf(Buffer);
    const size_t First = Voice.FrameOf(Start), Last = Voice.FrameOf(End);
    TAlignedLipSync Result = WordsUnplaced(Words, Start);
    if (Last <= First) return Result;
    const TFrameFeatures Frames = Slice(Voice.All, First, Last);
    const TGroup All{0, Words.size()};
    TPlacement Placement = PlaceSounds(SoundsOf(Words, All.First, All.Last), Frames, Voice.VoiceLevel);
    EmitStretch(Words, All, TSpeechStretch{Start, End}, Frames, Voice.VoiceLevel, Placement, Result.Segments,
                Result.Words);
    FinishAligned(Result, Buffer.SampleRate());
    return Result;
}

}  // namespace quorvane
