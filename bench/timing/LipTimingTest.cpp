#include <gtest/gtest.h>

#include "lipformat/uFalloutLipFormatV2.h"
#include "timing/uLipTiming.h"

namespace quorvane {
namespace {

TFalloutLipFileV2 Lip(const TPhonemeSegmentArray& Segments, double Seconds) {
    TFalloutLipFileV2 L;
    L.FromPhonemeSegments(Segments, "T", Seconds);
    return L;
}

TEST(LipTiming, HeadFramesFollowTheGamesTimeline) {
    // rest, m (lips pressed, frame 6), ae (frame 1), ow (frame 7), rest
    const auto L = Lip({{0.0, 0}, {0.02, 32}, {0.04, 5}, {0.05, 8}, {0.07, 0}}, 0.1);
    EXPECT_EQ(HeadFramesOnGrid(L, 0.1), (std::vector<int32_t>{0, 0, 6, 6, 1, 7, 7, 0, 0, 0}));
    // Past the last marker the game has stopped the speech.
    EXPECT_EQ(HeadFramesOnGrid(Lip({{0.0, 8}}, 0.03), 0.05), (std::vector<int32_t>{7, 7, 7, 0, 0}));
}

TEST(LipTiming, AgreementCountsCellsAlike) {
    const auto Reference = Lip({{0.0, 0}, {0.1, 8}, {0.5, 0}}, 1.0);  // wide from 0.1 to 0.5
    const auto Same = Lip({{0.0, 0}, {0.1, 8}, {0.5, 0}}, 1.0);
    const auto Slight = Lip({{0.0, 0}, {0.1, 19}, {0.5, 0}}, 1.0);  // open, but a lower grade
    const auto Late = Lip({{0.0, 0}, {0.2, 15}, {0.6, 0}}, 1.0);    // same grade, 0.1 s late
    const auto Shut = Lip({{0.0, 0}, {0.1, 17}, {0.5, 0}}, 1.0);    // lips pressed all along
    struct Case {
        const char* Name;
        const TFalloutLipFileV2& Candidate;
        double OpenClosed, FourLevel;
    } Cases[] = {
        {"same", Same, 1.0, 1.0}, {"slight", Slight, 1.0, 0.6}, {"late", Late, 0.8, 0.8}, {"shut", Shut, 0.6, 0.6}};
    for (const auto& C : Cases) {
        const TLipTimingAgreement A = CompareLipTiming(Reference, C.Candidate);
        EXPECT_EQ(A.Cells, 100) << C.Name;
        EXPECT_NEAR(A.OpenClosed, C.OpenClosed, 1e-12) << C.Name;
        EXPECT_NEAR(A.FourLevel, C.FourLevel, 1e-12) << C.Name;
    }
}

TEST(LipTiming, OpeningsCountWhenTheCandidateOpensWithin200Ms) {
    // Two openings: at 0.1 s and at 0.7 s.
    const auto Reference = Lip({{0.0, 0}, {0.1, 8}, {0.5, 0}, {0.7, 1}, {0.9, 0}}, 1.0);
    struct Case {
        const char* Name;
        TFalloutLipFileV2 Candidate;
        int32_t Found;
    } Cases[] = {
        {"both on time", Lip({{0.0, 0}, {0.1, 19}, {0.5, 0}, {0.7, 19}, {0.9, 0}}, 1.0), 2},
        {"just within", Lip({{0.0, 0}, {0.3, 19}, {0.5, 0}, {0.51, 19}, {0.9, 0}}, 1.0), 2},
        {"one too late", Lip({{0.0, 0}, {0.32, 19}, {0.9, 0}}, 1.0), 0},
        {"open all along", Lip({{0.0, 19}}, 1.0), 0},
        // Closing on lips pressed (frame 6) and opening again is an opening too.
        {"after a closure", Lip({{0.0, 17}, {0.12, 8}, {0.6, 32}, {0.68, 8}}, 1.0), 2},
    };
    for (const auto& C : Cases) {
        const TLipTimingAgreement A = CompareLipTiming(Reference, C.Candidate);
        EXPECT_EQ(A.Openings, 2) << C.Name;
        EXPECT_EQ(A.OpeningsFound, C.Found) << C.Name;
    }
}

}  // namespace
}  // namespace quorvane
