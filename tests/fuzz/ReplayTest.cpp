// Every input a fuzzer ever crashed on stays in fuzz/regressions and is
// replayed on each run (under the sanitizer build, a relapse is a report).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FuzzTargets.h"

using namespace quorvane::fuzz;

namespace {

using TTarget = void (*)(const uint8_t*, size_t);

const std::map<std::string, TTarget>& Targets() {
    static const std::map<std::string, TTarget> Map = {
        {"WavReader", FuzzWavReaderOne}, {"LipV1", FuzzLipV1One}, {"LipV2", FuzzLipV2One}};
    return Map;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& P) {
    std::ifstream In(P, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

TEST(FuzzRegressions, SavedInputsReplayCleanly) {
    const std::filesystem::path Root = QUORVANE_FUZZ_REGRESSIONS;
    int Replayed = 0;
    for (const auto& [Name, Target] : Targets()) {
        const auto Dir = Root / Name;
        if (!std::filesystem::is_directory(Dir)) continue;
        for (const auto& Entry : std::filesystem::directory_iterator(Dir)) {
            const auto Bytes = ReadFile(Entry.path());
            SCOPED_TRACE(Entry.path().string());
            Target(Bytes.data(), Bytes.size());
            ++Replayed;
        }
    }
    if (Replayed == 0) GTEST_SKIP() << "no saved fuzzer inputs yet";
}

}  // namespace
