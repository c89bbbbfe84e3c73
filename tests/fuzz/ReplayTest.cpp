// Every input a fuzzer ever crashed on stays in fuzz/regressions/<target>/
// and is replayed on each run (under the sanitizer build, a relapse is a report).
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

// The keys are the folder names under fuzz/regressions, so a new fuzz target needs a row here
// before its saved inputs can be replayed. The map is built on the first call and then shared.
const std::map<std::string, TTarget>& Targets() {
    static const std::map<std::string, TTarget> Map = {{"WavReader", FuzzWavReaderOne},
                                                       {"LipV1", FuzzLipV1One},
                                                       {"LipV2", FuzzLipV2One},
                                                       {"LipDetect", FuzzLipDetectOne},
                                                       {"AcmDecoder", FuzzAcmDecoderOne},
                                                       {"DatArchive", FuzzDatArchiveOne},
                                                       {"Frm", FuzzFrmOne},
                                                       {"Palette", FuzzPaletteOne},
                                                       {"HeadList", FuzzHeadListOne},
                                                       {"MsgFile", FuzzMsgFileOne}};
    return Map;
}

// Binary mode keeps the bytes exactly as they were saved. A file that cannot be opened comes back
// as an empty input.
std::vector<uint8_t> ReadFile(const std::filesystem::path& P) {
    std::ifstream In(P, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

TEST(FuzzRegressions, SavedInputsReplayCleanly) {
    const std::filesystem::path Root = QUORVANE_FUZZ_REGRESSIONS;
    int Replayed = 0;
    for (const auto& Folder : std::filesystem::directory_iterator(Root)) {
        if (!Folder.is_directory()) continue;
        const std::string Name = Folder.path().filename().string();
        // A folder no harness owns would never be replayed.
        const auto Target = Targets().find(Name);
        ASSERT_NE(Target, Targets().end()) << "fuzz/regressions/" << Name << " names no fuzz target";
        for (const auto& Entry : std::filesystem::directory_iterator(Folder.path())) {
            const auto Bytes = ReadFile(Entry.path());
            SCOPED_TRACE(Entry.path().string());
            // There is no result to compare: an input passes when the call returns. For an empty
            // file the size is 0 and the pointer may be null, so a target must not read through
            // it.
            Target->second(Bytes.data(), Bytes.size());
            ++Replayed;
        }
    }
    // Without any input the test is reported as skipped, so that an empty folder is not mistaken
    // for a passed replay.
    if (Replayed == 0) GTEST_SKIP() << "no saved fuzzer inputs yet";
}

}  // namespace
