#include "audio/uAcmSynthesis.h"

#include <cstddef>

namespace quorvane {

TAcmSynthesis::TAcmSynthesis(int32_t Levels, int32_t Rows) : FLevels(Levels), FRows(Rows) {
    const int32_t Cols = 1 << Levels;
    FPrev0.resize(static_cast<size_t>(Levels) + 1);
    FPrev1.resize(static_cast<size_t>(Levels) + 1);
    for (int32_t S = 1; S <= Levels; ++S) {
        FPrev0[S].assign(static_cast<size_t>(Cols >> S), 0);
        FPrev1[S].assign(static_cast<size_t>(Cols >> S), 0);
    }
}

void TAcmSynthesis::Run(int32_t* Block) {
    if (FLevels == 0) return;
    const int32_t Cols = 1 << FLevels;
    int32_t Pairs = FRows;  // (even, odd) pairs per sequence at this stage
    for (int32_t S = 1; S <= FLevels; ++S) {
        const int32_t W = Cols >> S;
        int32_t* P0 = FPrev0[S].data();
        int32_t* P1 = FPrev1[S].data();
        // Row by row across all sequences of the stage, so the inner loop runs
        // over neighbouring values.
        for (int32_t J = 0; J < Pairs; ++J) {
            int32_t* Even = Block + static_cast<ptrdiff_t>(2 * J) * W;
            int32_t* Odd = Even + W;
            for (int32_t I = 0; I < W; ++I) {
                // Unsigned, so that a hostile stream wraps as in every decoder instead of overflowing.
                const auto E = static_cast<uint32_t>(Even[I]);
                const auto O = static_cast<uint32_t>(Odd[I]);
                const auto A = static_cast<uint32_t>(P0[I]);
                const auto B = static_cast<uint32_t>(P1[I]);
                Even[I] = static_cast<int32_t>(A + 2 * B + E);
                Odd[I] = static_cast<int32_t>(2 * E - B - O);
                P0[I] = static_cast<int32_t>(E);
                P1[I] = static_cast<int32_t>(O);
            }
        }
        // The offset that turns the final shift into rounding: it gains 2 per
        // later stage, so it reaches 2^(Levels-1).
        if (S == 1) {
            for (int32_t T = 0; T < 2 * Pairs; ++T) {
                int32_t& V = Block[static_cast<ptrdiff_t>(T) * W];
                V = static_cast<int32_t>(static_cast<uint32_t>(V) + 1);
            }
        }
        Pairs *= 2;
    }
}

}  // namespace quorvane
