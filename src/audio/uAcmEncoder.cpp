#include "audio/uAcmEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "audio/uAcmBits.h"
#include "audio/uAcmDecoder.h"
#include "audio/uAcmPacking.h"
#include "audio/uAcmSynthesis.h"
#include "base/DelphiFormat.h"

namespace quorvane {

namespace {

constexpr int32_t Cols = 1 << TAcmEncoder::Levels;
constexpr int32_t Rows = TAcmEncoder::Rows;
constexpr int32_t BlockSize = Rows * Cols;
// FFmpeg cannot decode a block of more than BlockSize bytes; stay a byte below.
constexpr int32_t MaxBlockBits = 8 * BlockSize - 8;
constexpr int32_t MaxStep = 32767;
// A quiet block's share of the budget: one bit per sample, so faint sound
// keeps some detail without the pauses taking bits from the speech.
constexpr int64_t QuietBlockBits = BlockSize;

// ---- Forward transform: the exact stable inverse of the synthesis ----

// One synthesis stage maps (a, b) to y; applying the same butterfly to y gives
// (a, b) times 1 + 6z^-1 + z^-2, which one causal and one anti-causal pass of
// rho = 3 - 2 sqrt 2 divide out without blowing up.
class TStageAnalysis {
public:
    void Run(const double* Y, size_t Length, double* A, double* B) {
        const size_t M = Length / 2;
        FP.resize(M + 1);
        FQ.resize(M + 1);
        // The butterfly on (even, odd) pairs; zeros stand for the silence around the sequence.
        if (M == 0) return;
        FP[0] = Y[0];
        FQ[0] = 2 * Y[0] - Y[1];
        for (size_t N = 1; N < M; ++N) {
            const double* E = Y + 2 * N;
            FP[N] = E[0] + E[-2] + 2 * E[-1];
            FQ[N] = 2 * E[0] - E[1] - E[-1];
        }
        FP[M] = Y[2 * M - 2] + 2 * Y[2 * M - 1];
        FQ[M] = -Y[2 * M - 1];
        Divide(M, A, B);
    }

private:
    // Both recursions in one loop: each is a chain of dependent steps, two at a time run in parallel.
    void Divide(size_t M, double* A, double* B) {
        constexpr double Rho = 0.17157287525380990;  // 3 - 2 sqrt 2
        for (size_t N = 1; N <= M; ++N) {
            FP[N] -= Rho * FP[N - 1];
            FQ[N] -= Rho * FQ[N - 1];
        }
        double NextP = 0;  // w[n + 1]
        double NextQ = 0;
        {
            const double WP = FP[M] - Rho * NextP;
            const double WQ = FQ[M] - Rho * NextQ;
            NextP = WP;
            NextQ = WQ;
        }
        for (size_t N = M; N-- > 0;) {
            A[N] = Rho * NextP;
            B[N] = Rho * NextQ;
            NextP = FP[N] - Rho * NextP;
            NextQ = FQ[N] - Rho * NextQ;
        }
    }

    std::vector<double> FP;
    std::vector<double> FQ;
};

// Coefficient column c (a sequence over all blocks' rows) at [c * Length / Cols ...).
std::vector<double> Analyse(const std::vector<int16_t>& X, size_t Length) {
    std::vector<double> Cur(Length, 0.0);
    constexpr double Scale = 1 << TAcmEncoder::Levels;
    constexpr int32_t Half = 1 << (TAcmEncoder::Levels - 1);
    for (size_t T = 0; T < X.size(); ++T) Cur[T] = X[T] * Scale;
    // The decoder's rounding offset builds up over its first samples; give them the missing part.
    for (size_t T = 0; T < static_cast<size_t>(Half); ++T) Cur[T] += Half - std::min<double>(T + 1, Half);
    std::vector<double> Next(Length);
    TStageAnalysis Stage;
    for (int32_t S = TAcmEncoder::Levels; S >= 1; --S) {
        const size_t W = static_cast<size_t>(Cols >> S);
        const size_t Len = Length / W;
        for (size_t I = 0; I < W; ++I)
            Stage.Run(Cur.data() + I * Len, Len, Next.data() + I * (Len / 2), Next.data() + (I + W) * (Len / 2));
        std::swap(Cur, Next);
    }
    return Cur;
}

// ---- Packing ----

struct TColumnPlan {
    int32_t Mode = 0;
    int32_t Bits = 0;
    // In a zero-pair mode: this many of the column's first zero pairs are
    // coded as two single zeros instead (a lone zero at the last row as one).
    int32_t Broken = 0;
};

// Bits of a non-zero value in the zero-run packings, by family.
int32_t NonZeroBits(int32_t Family, int32_t Magnitude) {
    switch (Family) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
            return Magnitude == 1 ? 2 : 3;
        default:
            return 3;
    }
}

// The small packings in the order they are tried: on equal bits the first
// one tried wins, and the files written so far were chosen this way.
constexpr int32_t SmallModesTried[] = {29, 22, 19, 18, 17, 21, 20, 24, 23, 27, 26};

constexpr int32_t LargestSmallPeak() {
    int32_t Peak = 0;
    for (const int32_t Mode : SmallModesTried) Peak = std::max(Peak, AcmPacking(Mode).Peak);
    return Peak;
}

TColumnPlan PlanColumn(const int32_t* K) {
    int32_t Min = 0;
    int32_t Max = 0;
    for (int32_t R = 0; R < Rows; ++R) {
        Min = std::min(Min, K[R]);
        Max = std::max(Max, K[R]);
    }
    if (Min == 0 && Max == 0) return {0, 0};
    int32_t Width = 3;
    while (Min < -(1 << (Width - 1)) || Max > (1 << (Width - 1)) - 1) ++Width;
    TColumnPlan Best{Width, Rows * Width};
    const int32_t Peak = std::max(-Min, Max);
    if (Peak > LargestSmallPeak()) return Best;
    // Zeros cost the same in every family of a kind; only the non-zero payloads differ.
    int32_t Zeros = 0;
    int32_t PairZeroBits = 0;
    int32_t Ones = 0;
    int32_t Larger = 0;
    for (int32_t R = 0; R < Rows;) {
        if (K[R] != 0) {
            (std::abs(K[R]) == 1 ? Ones : Larger) += 1;
            ++R;
        } else if (R + 1 == Rows || K[R + 1] == 0) {
            Zeros += R + 1 == Rows ? 1 : 2;
            PairZeroBits += 1;
            R += 2;
        } else {
            Zeros += 1;
            PairZeroBits += 2;
            ++R;
        }
    }
    const int32_t NonZero = Ones + Larger;
    for (const int32_t Mode : SmallModesTried) {
        const TAcmPacking& P = AcmPacking(Mode);
        if (Peak > P.Peak) continue;
        const int32_t Payload = Ones * NonZeroBits(P.Family, 1) + Larger * NonZeroBits(P.Family, 2);
        int32_t Bits = 0;
        if (P.Kind == apGrouped)
            Bits = P.Width * ((Rows + P.Digits - 1) / P.Digits);
        else if (P.Kind == apZeroSingles)
            Bits = Zeros + NonZero + Payload;
        else
            Bits = PairZeroBits + 2 * NonZero + Payload;
        if (Bits < Best.Bits) Best = {Mode, Bits};
    }
    return Best;
}

template <typename TWriter>
void EmitNonZero(TWriter& Bits, int32_t Family, int32_t K) {
    switch (Family) {
        case 1:
            Bits.Write(K > 0 ? 1 : 0, 1);
            break;
        case 2:
            Bits.Write(K < 0 ? K + 2 : K + 1, 2);  // -2 -1 +1 +2 -> 0 1 2 3
            break;
        case 3:
            if (std::abs(K) == 1) {
                Bits.Write(0, 1);
                Bits.Write(K > 0 ? 1 : 0, 1);
            } else {
                Bits.Write(1, 1);
                Bits.Write(K < 0 ? K + 3 : K, 2);  // -3 -2 +2 +3 -> 0 1 2 3
            }
            break;
        default:
            Bits.Write(K < 0 ? K + 4 : K + 3, 3);  // -4..-1 +1..+4 -> 0..7
    }
}

template <typename TWriter>
void EmitColumn(TWriter& Bits, int32_t Mode, const int32_t* K, int32_t Broken) {
    Bits.Write(static_cast<uint32_t>(Mode), 5);
    const TAcmPacking& P = AcmPacking(Mode);
    auto Digit = [&](int32_t R) { return R < Rows ? K[R] + P.Peak : P.Peak; };
    switch (P.Kind) {
        case apLinear: {
            const int32_t Bias = 1 << (P.Width - 1);
            for (int32_t R = 0; R < Rows; ++R) Bits.Write(static_cast<uint32_t>(K[R] + Bias), P.Width);
            return;
        }
        case apGrouped:
            for (int32_t R = 0; R < Rows; R += P.Digits) {
                int32_t Code = 0;
                for (int32_t D = P.Digits - 1; D >= 0; --D) Code = Code * P.Base + Digit(R + D);
                Bits.Write(static_cast<uint32_t>(Code), P.Width);
            }
            return;
        case apZeroSingles:
            for (int32_t R = 0; R < Rows; ++R) {
                Bits.Write(K[R] != 0 ? 1 : 0, 1);
                if (K[R] != 0) EmitNonZero(Bits, P.Family, K[R]);
            }
            return;
        case apZeroPairs:
            for (int32_t R = 0; R < Rows;) {
                if (K[R] != 0) {
                    Bits.Write(3, 2);  // 1, 1
                    EmitNonZero(Bits, P.Family, K[R]);
                    ++R;
                } else if (const bool Pair = R + 1 == Rows || K[R + 1] == 0; Pair && Broken == 0) {
                    Bits.Write(0, 1);
                    R += 2;
                } else {
                    if (Pair) --Broken;
                    Bits.Write(1, 2);  // 1, 0
                    ++R;
                }
            }
            return;
        case apZero:
        case apIllegal:
            return;
    }
}

// One block quantised with one step: values column by column, and their packing.
struct TBlockPlan {
    int32_t Step = 1;
    int32_t Power = 3;
    int32_t Bits = 20;
    int32_t K[Cols][Rows];
    TColumnPlan Columns[Cols];
};

// Counts what EmitColumn would write.
struct TBitCounter {
    int32_t Bits = 0;
    void Write(uint32_t /*Value*/, int Count) { Bits += Count; }
};

int32_t ColumnBits(int32_t Mode, const int32_t* K, int32_t Broken) {
    TBitCounter Counter;
    EmitColumn(Counter, Mode, K, Broken);
    return Counter.Bits;
}

// The modes that code every value of K with a block power of Power, the
// cheapest first in no particular order.
std::vector<int32_t> ModesFor(const int32_t* K, int32_t Power) {
    int32_t Min = 0;
    int32_t Max = 0;
    for (int32_t R = 0; R < Rows; ++R) {
        Min = std::min(Min, K[R]);
        Max = std::max(Max, K[R]);
    }
    const int32_t Peak = std::max(-Min, Max);
    std::vector<int32_t> Modes;
    Modes.reserve(32);
    if (Peak == 0) Modes.push_back(0);
    for (int32_t W = 3; W <= std::min(16, Power + 1); ++W)
        if (Min >= -(1 << (W - 1)) && Max <= (1 << (W - 1)) - 1) Modes.push_back(W);
    for (int32_t Mode = 17; Mode < 32; ++Mode)
        if (AcmPacking(Mode).Kind != apIllegal && Peak <= AcmPacking(Mode).Peak) Modes.push_back(Mode);
    return Modes;
}

bool IsZeroPairMode(int32_t Mode) { return AcmPacking(Mode).Kind == apZeroPairs; }

// Codes one column of the block another way, with the same values, so that
// the block grows by the fewest bits that are Pad more than a multiple of 8;
// false when no column can.
bool GrowBlock(TBlockPlan& Plan, int32_t Pad) {
    int32_t BestColumn = -1;
    TColumnPlan Best;
    int32_t BestExtra = std::numeric_limits<int32_t>::max();
    for (int32_t C = 0; C < Cols; ++C) {
        const int32_t* K = Plan.K[C];
        // Linear modes alone change a column by whole bytes (16 rows).
        if (*std::max_element(K, K + Rows) > 5 || *std::min_element(K, K + Rows) < -5) continue;
        const int32_t Now = ColumnBits(Plan.Columns[C].Mode, K, Plan.Columns[C].Broken);
        for (const int32_t Mode : ModesFor(K, Plan.Power)) {
            for (int32_t Broken = 0; Broken <= (IsZeroPairMode(Mode) ? Rows / 2 : 0); ++Broken) {
                const int32_t Extra = ColumnBits(Mode, K, Broken) - Now;
                if (Extra > 0 && Extra % 8 == Pad && Extra < BestExtra && Plan.Bits + Extra <= MaxBlockBits) {
                    BestExtra = Extra;
                    BestColumn = C;
                    Best = {Mode, Plan.Columns[C].Bits + Extra, Broken};
                }
            }
        }
    }
    if (BestColumn < 0) return false;
    Plan.Columns[BestColumn] = Best;
    Plan.Bits += BestExtra;
    return true;
}

void PlanBlock(const std::vector<double>& Coef, size_t ColumnLength, size_t Block, int32_t Step, double Gain,
               TBlockPlan& Plan) {
    Plan.Step = Step;
    Plan.Bits = 20;
    int32_t Widest = 0;
    const double Inverse = Gain / Step;
    // Every k x step must fit the game's 16-bit amplitude table.
    const double Low = -std::floor(32768.0 / Step);
    const double High = std::floor(32767.0 / Step);
    for (int32_t C = 0; C < Cols; ++C) {
        const double* Column = Coef.data() + static_cast<size_t>(C) * ColumnLength + Block * Rows;
        for (int32_t R = 0; R < Rows; ++R) {
            // Rounding half away from zero by hand: the library call costs more than the rest.
            const double X = std::clamp(Column[R] * Inverse, Low, High);
            Plan.K[C][R] = static_cast<int32_t>(X + (X >= 0 ? 0.5 : -0.5));
        }
        Plan.Columns[C] = PlanColumn(Plan.K[C]);
        Plan.Bits += 5 + Plan.Columns[C].Bits;
        if (AcmPacking(Plan.Columns[C].Mode).Kind == apLinear) Widest = std::max(Widest, Plan.Columns[C].Mode);
    }
    // The shipped files' rule; 3 already covers every non-linear mode.
    Plan.Power = std::max(3, Widest - 1);
}

// Synthesises a planned block on a copy of the decoder state; true when every
// sample that will be kept stays inside 16 bits. Overshoot gets the largest excess.
bool Decodable(const TBlockPlan& Plan, TAcmSynthesis& State, size_t Keep, int32_t& Overshoot,
               std::vector<int32_t>& Scratch) {
    for (int32_t C = 0; C < Cols; ++C)
        for (int32_t R = 0; R < Rows; ++R) Scratch[static_cast<size_t>(R) * Cols + C] = Plan.K[C][R] * Plan.Step;
    State.Run(Scratch.data());
    Overshoot = 0;
    for (size_t I = 0; I < Keep; ++I) {
        const int32_t V = Scratch[I] >> TAcmEncoder::Levels;
        if (V > 32767) Overshoot = std::max(Overshoot, V - 32767);
        if (V < -32768) Overshoot = std::max(Overshoot, -32768 - V);
    }
    return Overshoot == 0;
}

void EmitBlock(TAcmBitWriter& Bits, const TBlockPlan& Plan) {
    Bits.Write(static_cast<uint32_t>(Plan.Power), 4);
    Bits.Write(static_cast<uint32_t>(Plan.Step), 16);
    for (int32_t C = 0; C < Cols; ++C) EmitColumn(Bits, Plan.Columns[C].Mode, Plan.K[C], Plan.Columns[C].Broken);
}

// FFmpeg goes on decoding while a byte of the file is left after the last
// sample and fails at every try, so the coded bits must end on a byte rather
// than in a flushed partial one (the game's files mostly leave that byte out,
// which FFmpeg then reads from whatever its buffer holds). The latest block
// that can be coded a few bits longer with the same values is, and the blocks
// after it are written again. Only when no block can (every column of every
// block has values beyond 5: noise at a fine step) does the last block take a
// coarser step; if even that fails, the partial byte stays.
void EndOnAByte(TAcmBitWriter& Bits, const std::vector<double>& Coef, size_t ColumnLength, double Gain,
                const std::vector<uint64_t>& Starts, const std::vector<int32_t>& Steps, TBlockPlan& Plan,
                const TAcmSynthesis& BeforeLast, size_t KeepLast, std::vector<int32_t>& Scratch) {
    const auto Pad = static_cast<int32_t>((8 - Bits.BitCount() % 8) % 8);
    if (Pad == 0) return;
    for (size_t Q = Starts.size(); Q-- > 0;) {
        PlanBlock(Coef, ColumnLength, Q, Steps[Q], Gain, Plan);
        if (!GrowBlock(Plan, Pad)) continue;
        Bits.Rewind(Starts[Q]);
        EmitBlock(Bits, Plan);
        for (size_t Later = Q + 1; Later < Starts.size(); ++Later) {
            PlanBlock(Coef, ColumnLength, Later, Steps[Later], Gain, Plan);
            EmitBlock(Bits, Plan);
        }
        return;
    }
    const size_t Last = Starts.size() - 1;
    for (int32_t Step = Steps[Last]; Step < MaxStep;) {
        Step = std::min(MaxStep, Step + std::max(1, Step / 4));
        PlanBlock(Coef, ColumnLength, Last, Step, Gain, Plan);
        const auto LastPad = static_cast<int32_t>((8 - (Starts[Last] + static_cast<uint64_t>(Plan.Bits)) % 8) % 8);
        if (LastPad != 0 && !GrowBlock(Plan, LastPad)) continue;
        TAcmSynthesis Trial = BeforeLast;
        int32_t Overshoot = 0;
        if (!Decodable(Plan, Trial, KeepLast, Overshoot, Scratch)) continue;
        Bits.Rewind(Starts[Last]);
        EmitBlock(Bits, Plan);
        return;
    }
}

int64_t TotalBits(const std::vector<double>& Coef, size_t ColumnLength, size_t Blocks, int32_t Step, TBlockPlan& Plan) {
    int64_t Bits = 0;
    for (size_t Q = 0; Q < Blocks; ++Q) {
        PlanBlock(Coef, ColumnLength, Q, Step, 1.0, Plan);
        Bits += Plan.Bits;
    }
    return Bits;
}

// The smallest step whose size is within Budget, the size falling as the step
// grows. Sizes follow the logarithm of the step closely, so guesses on that
// scale, alternating with halvings of the interval, need few trial packings.
template <typename TSizeOf>
int32_t SmallestStepWithin(int64_t Budget, TSizeOf SizeOf) {
    int32_t Lo = 0;  // too big (0 stands for "not yet tried": every step may fit)
    int32_t Hi = MaxStep;
    int64_t LoSize = 0;
    int64_t HiSize = SizeOf(Hi);
    if (HiSize > Budget) return MaxStep;
    // Bracket from a typical speech step.
    for (int32_t V = 16; V < Hi; V *= 2) {
        const int64_t Size = SizeOf(V);
        if (Size <= Budget) {
            Hi = V;
            HiSize = Size;
            break;
        }
        Lo = V;
        LoSize = Size;
    }
    if (Lo == 0) {
        if (SizeOf(1) <= Budget) return 1;
        Lo = 1;
        LoSize = SizeOf(1);
    }
    bool Guess = true;
    while (Hi - Lo > 1) {
        int32_t Mid = Lo + (Hi - Lo) / 2;
        if (Guess && LoSize > HiSize) {
            const double T = static_cast<double>(LoSize - Budget) / static_cast<double>(LoSize - HiSize);
            const auto G =
                static_cast<int32_t>(std::lround(std::exp(std::log(Lo) + T * (std::log(Hi) - std::log(Lo)))));
            Mid = std::clamp(G, Lo + 1, Hi - 1);
        }
        Guess = !Guess;
        const int64_t Size = SizeOf(Mid);
        if (Size <= Budget) {
            Hi = Mid;
            HiSize = Size;
        } else {
            Lo = Mid;
            LoSize = Size;
        }
    }
    return Hi;
}

// The budget counts the samples of blocks with sound; a quiet block may take
// what a block of zeros costs, as in the game's files. So pauses neither
// earn the speech extra bits nor take any from it.
int64_t BitBudget(const std::vector<int16_t>& Input, double BitsPerSample) {
    int64_t Bits = 0;
    for (size_t Start = 0; Start < Input.size(); Start += BlockSize) {
        const size_t End = std::min(Input.size(), Start + BlockSize);
        int32_t Peak = 0;
        for (size_t I = Start; I < End; ++I) Peak = std::max(Peak, std::abs(int32_t{Input[I]}));
        Bits += Peak <= TAcmEncoder::QuietLevel
                    ? QuietBlockBits
                    : static_cast<int64_t>(BitsPerSample * static_cast<double>(End - Start));
    }
    return Bits;
}

void PutLe(std::vector<uint8_t>& Out, uint32_t Value, int Bytes) {
    for (int I = 0; I < Bytes; ++I) Out.push_back(static_cast<uint8_t>(Value >> (8 * I)));
}

// A loud start would be damaged by the decoder's zero start state: it is
// moved later behind this many samples of silence.
int32_t LeadingSilenceFor(const std::vector<int16_t>& Samples) {
    const size_t Look = std::min<size_t>(Samples.size(), TAcmEncoder::QuietStart);
    for (size_t I = 0; I < Look; ++I)
        if (std::abs(int32_t{Samples[I]}) > TAcmEncoder::QuietLevel)
            return TAcmEncoder::QuietStart - static_cast<int32_t>(I);
    return 0;
}

// The step of one block: Step, unless its packing would be too big for other
// decoders or would wrap around when decoded (then finer or coarser). Leaves
// the block's plan in Plan and the synthesis after it in State.
void PlanDecodableBlock(const std::vector<double>& Coef, size_t ColumnLength, size_t Q, int32_t Step, double Gain,
                        size_t Keep, TBlockPlan& Plan, TAcmSynthesis& State, int32_t& WorstOvershoot,
                        std::vector<int32_t>& Scratch) {
    int32_t BlockStep = Step;
    int32_t Floor = 1;  // steps below this make the block too big for FFmpeg
    for (;;) {
        PlanBlock(Coef, ColumnLength, Q, BlockStep, Gain, Plan);
        if (Plan.Bits > MaxBlockBits && BlockStep < MaxStep) {
            Floor = BlockStep + 1;
            BlockStep = std::min(MaxStep, BlockStep + std::max(1, BlockStep / 8));
            continue;
        }
        TAcmSynthesis Trial = State;
        int32_t Overshoot = 0;
        if (Decodable(Plan, Trial, Keep, Overshoot, Scratch) || BlockStep <= Floor) {
            WorstOvershoot = std::max(WorstOvershoot, Overshoot);
            State = Trial;
            return;
        }
        BlockStep = std::max(Floor, BlockStep * 3 / 4);
    }
}

// The whole file at one gain; WorstOvershoot says by how much the decoded
// signal would still wrap around (0: it does not).
std::vector<uint8_t> WriteFile(const std::vector<double>& Coef, size_t ColumnLength, size_t Count, int32_t Step,
                               double Gain, TBlockPlan& Plan, int32_t& WorstOvershoot) {
    const size_t Blocks = (Count + BlockSize - 1) / BlockSize;
    std::vector<uint8_t> Out = {AcmSignature[0], AcmSignature[1], AcmSignature[2], AcmSignature[3]};
    PutLe(Out, static_cast<uint32_t>(Count), 4);
    PutLe(Out, 1, 2);  // speech is mono; the game ignores the field, other players trust it
    PutLe(Out, TAcmEncoder::SampleRate, 2);
    PutLe(Out, (Rows << 4) | TAcmEncoder::Levels, 2);
    TAcmBitWriter Bits(Out);
    TAcmSynthesis State(TAcmEncoder::Levels, Rows);
    std::vector<int32_t> Scratch(BlockSize);
    std::vector<uint64_t> Starts(Blocks);  // of each block, in bits
    std::vector<int32_t> Steps(Blocks);
    WorstOvershoot = 0;
    TAcmSynthesis BeforeLast = State;
    for (size_t Q = 0; Q < Blocks; ++Q) {
        const size_t Keep = std::min<size_t>(BlockSize, Count - Q * BlockSize);
        if (Q + 1 == Blocks) BeforeLast = State;
        PlanDecodableBlock(Coef, ColumnLength, Q, Step, Gain, Keep, Plan, State, WorstOvershoot, Scratch);
        Starts[Q] = Bits.BitCount();
        Steps[Q] = Plan.Step;
        EmitBlock(Bits, Plan);
    }
    EndOnAByte(Bits, Coef, ColumnLength, Gain, Starts, Steps, Plan, BeforeLast, Count - (Blocks - 1) * BlockSize,
               Scratch);
    Bits.Flush();
    return Out;
}

}  // namespace

TAcmEncodeResult TAcmEncoder::Encode(const std::vector<int16_t>& Samples) const {
    if (Samples.empty()) throw EAcmError("Cannot write an ACM file without samples");
    if (FQuality.Kind == TAcmQualityKind::qkStep && !(FQuality.Value >= 1 && FQuality.Value <= MaxStep))
        throw EAcmError(Format("ACM step %g outside 1 to 32767", {FQuality.Value}, InvariantFormatSettings()));
    if (FQuality.Kind == TAcmQualityKind::qkBitsPerSample && !(FQuality.Value > 0 && FQuality.Value <= 16))
        throw EAcmError(
            Format("ACM budget of %g bits per sample outside 0 to 16", {FQuality.Value}, InvariantFormatSettings()));

    TAcmEncodeResult Result;
    Result.LeadingSilence = LeadingSilenceFor(Samples);
    if (Result.LeadingSilence > 0)
        Result.Warnings.push_back(
            Format("The recording is not silent in its first %d samples: %d samples of silence were put before "
                   "it in the ACM file",
                   {QuietStart, Result.LeadingSilence}));
    const size_t Count = Samples.size() + static_cast<size_t>(Result.LeadingSilence);
    if (Count > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw EAcmError("The recording is too long for an ACM file");
    std::vector<int16_t> Input(static_cast<size_t>(Result.LeadingSilence), 0);
    Input.insert(Input.end(), Samples.begin(), Samples.end());

    const size_t Blocks = (Count + BlockSize - 1) / BlockSize;
    // One more block of zeros lets the anti-causal pass settle; it is never coded.
    const size_t Length = (Blocks + 1) * BlockSize;
    const size_t ColumnLength = Length / Cols;
    const std::vector<double> Coef = Analyse(Input, Length);

    auto Plan = std::make_unique<TBlockPlan>();
    int32_t Step = 1;
    if (FQuality.Kind == TAcmQualityKind::qkStep) {
        Step = static_cast<int32_t>(std::lround(FQuality.Value));
    } else {
        // Smallest constant step that fits: equal steps spend the bits where they lower the error most.
        const int64_t Budget = BitBudget(Input, FQuality.Value);
        Step = SmallestStepWithin(Budget, [&](int32_t V) { return TotalBits(Coef, ColumnLength, Blocks, V, *Plan); });
    }
    Result.Step = Step;

    // Coefficients must fit the game's 16-bit table: a signal whose analysis
    // peaks above full scale (a full-scale square does) is made quieter.
    double Peak = 0;
    for (const double C : Coef) Peak = std::max(Peak, std::fabs(C));
    double Gain = Peak > 32767.0 ? 32767.0 / Peak : 1.0;
    // A block that would wrap around when decoded gets a finer step; if even
    // that fails the whole recording is made a little quieter.
    for (;;) {
        int32_t WorstOvershoot = 0;
        std::vector<uint8_t> Out = WriteFile(Coef, ColumnLength, Count, Step, Gain, *Plan, WorstOvershoot);
        if (WorstOvershoot == 0) {
            Result.Bytes = std::move(Out);
            break;
        }
        Gain *= 32767.0 / (32767.0 + WorstOvershoot + 2.0 * Step);
        if (Gain < 0.5) throw EAcmError("The recording cannot be written as ACM without wrapping around");
    }
    if (Gain < 1.0)
        Result.Warnings.push_back(Format("The recording was made %.2f dB quieter to fit the 16-bit range of ACM",
                                         {-20 * std::log10(Gain)}, InvariantFormatSettings()));
    return Result;
}

}  // namespace quorvane
