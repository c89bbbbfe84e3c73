/*
 * Draws both files over the reference's duration and counts the cells where they agree.
 * HeadFramesOnGrid turns markers and phonemes into a row of head frames; CompareLipTiming calls it
 * twice with the same length, so the two rows are equally long and one index serves both. It then
 * collects the candidate's openings in rising order and looks up each opening of the reference
 * among them.
 */
#include "timing/uLipTiming.h"

#include <algorithm>
#include <cmath>

#include "lipformat/uFalloutLipFormatV2.h"
#include "model/uPhonemeTable.h"

namespace quorvane {

namespace {

constexpr double kCellSeconds = 0.01;
constexpr size_t kOpeningReach = 20;  // cells: 200 ms either way

bool IsClosed(int32_t Frame) { return Frame == 0 || Frame == 6; }

int32_t Grade(int32_t Frame) {
    static constexpr int32_t Grades[9] = {0, 1, 1, 2, 2, 2, 0, 3, 3};
    return Frame >= 0 && Frame < 9 ? Grades[Frame] : 0;
}

}  // namespace

std::vector<int32_t> HeadFramesOnGrid(const TFalloutLipFileV2& Lip, double Seconds) {
    // The 1e-9 keeps rounding from adding a cell: a quotient a hair above 7 gives 7 cells, not 8.
    // A negative length gives none.
    const auto Cells = static_cast<size_t>(std::max(0.0, std::ceil(Seconds / kCellSeconds - 1e-9)));
    std::vector<int32_t> Out(Cells, 0);
    const int32_t Markers = Lip.MarkerCount(), Phonemes = Lip.PhonemeCount();
    int32_t I = -1;  // the last marker the position has passed
    for (size_t C = 0; C < Cells; ++C) {
        const double Position = (static_cast<double>(C) + 0.5) * kCellSeconds * LipGamePositionsPerSecond;
        while (I + 1 < Markers && Lip.GetMarker(I + 1).SampleOffset < Position) ++I;
        // Past the last marker the game has stopped the speech: the mouth rests.
        if (I >= 0 && I + 1 < Markers && I < Phonemes) {
            const uint8_t Code = Lip.GetPhoneme(I).Code;
            Out[C] = HeadFrameOfCode(Code);
        }
    }
    return Out;
}

TLipTimingAgreement CompareLipTiming(const TFalloutLipFileV2& Reference, const TFalloutLipFileV2& Candidate) {
    const double Seconds = Reference.GetDuration();
    const std::vector<int32_t> R = HeadFramesOnGrid(Reference, Seconds), C = HeadFramesOnGrid(Candidate, Seconds);
    TLipTimingAgreement A;
    A.Cells = static_cast<int32_t>(R.size());
    // With no cells the shares stay 0, and the divisions below never see a zero count.
    if (R.empty()) return A;
    int32_t Same = 0, SameGrade = 0;
    for (size_t K = 0; K < R.size(); ++K) {
        Same += IsClosed(R[K]) == IsClosed(C[K]);
        SameGrade += Grade(R[K]) == Grade(C[K]);
    }
    std::vector<size_t> CandidateOpenings;
    for (size_t K = 1; K < C.size(); ++K)
        if (IsClosed(C[K - 1]) && !IsClosed(C[K])) CandidateOpenings.push_back(K);
    for (size_t K = 1; K < R.size(); ++K) {
        if (!IsClosed(R[K - 1]) || IsClosed(R[K])) continue;
        ++A.Openings;
        // The test for K keeps the unsigned subtraction from wrapping near the start. For K = 50
        // the search finds the first candidate opening at cell 30 or later, which counts if it is
        // no later than 70. One candidate opening may answer several of the reference's.
        const auto Near = std::lower_bound(CandidateOpenings.begin(), CandidateOpenings.end(),
                                           K >= kOpeningReach ? K - kOpeningReach : 0);
        A.OpeningsFound += Near != CandidateOpenings.end() && *Near <= K + kOpeningReach;
    }
    A.OpenClosed = static_cast<double>(Same) / static_cast<double>(R.size());
    A.FourLevel = static_cast<double>(SameGrade) / static_cast<double>(R.size());
    return A;
}

}  // namespace quorvane
