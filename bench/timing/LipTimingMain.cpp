// lip-timing REFERENCE.lip CANDIDATE.lip [...more pairs]
// Prints how closely each candidate moves the mouth like its reference (both in
// the game's form) and, for several pairs, the means, the worst pair and the
// share of the references' mouth openings that the candidates open within 200 ms.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/Exceptions.h"
#include "lipformat/uFalloutLipFormatV2.h"
#include "timing/uLipTiming.h"

using namespace quorvane;

int main(int Argc, char** Argv) {
    if (Argc < 3 || (Argc - 1) % 2 != 0) {
        std::fprintf(stderr, "usage: lip-timing REFERENCE.lip CANDIDATE.lip [REFERENCE.lip CANDIDATE.lip ...]\n");
        return 2;
    }
    double SumOpen = 0, SumLevel = 0, WorstOpen = 1;
    int Pairs = 0, Openings = 0, Found = 0;
    std::string Worst;
    try {
        for (int I = 1; I + 1 < Argc; I += 2) {
            TFalloutLipFileV2 Reference, Candidate;
            Reference.LoadFromFile(Argv[I]);
            Candidate.LoadFromFile(Argv[I + 1]);
            const TLipTimingAgreement A = CompareLipTiming(Reference, Candidate);
            std::printf("%-40s open/closed %.3f  four-level %.3f  openings %d/%d\n", Argv[I + 1], A.OpenClosed,
                        A.FourLevel, A.OpeningsFound, A.Openings);
            SumOpen += A.OpenClosed;
            SumLevel += A.FourLevel;
            Openings += A.Openings;
            Found += A.OpeningsFound;
            if (A.OpenClosed < WorstOpen || Worst.empty()) {
                WorstOpen = A.OpenClosed;
                Worst = std::filesystem::path(Argv[I + 1]).stem().string();
            }
            ++Pairs;
        }
    } catch (const Exception& E) {
        std::fprintf(stderr, "error: %s\n", E.what());
        return 1;
    }
    if (Pairs > 1)
        std::printf("mean of %d: open/closed %.3f (worst %.3f, %s)  four-level %.3f  openings within 200 ms %.3f\n",
                    Pairs, SumOpen / Pairs, WorstOpen, Worst.c_str(), SumLevel / Pairs,
                    Openings > 0 ? static_cast<double>(Found) / Openings : 1.0);
    return 0;
}
