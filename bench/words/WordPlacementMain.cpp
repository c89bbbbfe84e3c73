// word-placement [SAMPLES]
// For every line of the folder (default ../shared/game-lip-samples) that has
// the game's LIP file, its ACM speech and its text: the words found on the
// game's LIP file against the aligned mode's own placement of them, generated
// from the same ACM and text. A word agrees when its found span overlaps its
// placement by at least half the placement's length; a word either side
// leaves without time does not.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "base/Platform.h"
#include "base/TextFile.h"
#include "engine/uLipGenerator.h"
#include "engine/uWordFinder.h"

using namespace quorvane;
namespace fs = std::filesystem;

namespace {

bool Agrees(const TWordSpan& Found, const TWordSpan& Placed) {
    if (!Found.Placed || !Placed.Placed) return false;
    const double Overlap =
        std::min(Found.EndSeconds, Placed.EndSeconds) - std::max(Found.StartSeconds, Placed.StartSeconds);
    return Overlap >= 0.5 * (Placed.EndSeconds - Placed.StartSeconds);
}

}  // namespace

int main(int Argc, char** Argv) {
    if (Argc > 2) {
        std::fprintf(stderr, "usage: word-placement [SAMPLES]\n");
        return 2;
    }
    const fs::path Samples = Argc > 1 ? fs::path(Argv[1]) : fs::path("../shared/game-lip-samples");
    std::vector<fs::path> Lines;
    std::error_code Ec;
    for (const auto& Entry : fs::directory_iterator(Samples, Ec)) {
        const fs::path P = Entry.path();
        if (P.extension() == ".lip" && fs::exists(fs::path(P).replace_extension(".acm")) &&
            fs::exists(fs::path(P).replace_extension(".txt")))
            Lines.push_back(P);
    }
    if (Ec || Lines.empty()) {
        std::fprintf(stderr, "error: no line with its .lip, .acm and .txt in %s\n", Samples.string().c_str());
        return 1;
    }
    std::sort(Lines.begin(), Lines.end());
    const fs::path Work = fs::temp_directory_path() / "quorvane-word-placement";
    fs::create_directories(Work);
    int64_t Words = 0, Agreeing = 0;
    try {
        TLipGenerator Engine;
        TLipGenOptions Options = Engine.Options();
        Options.Mode = gmAligned;
        Engine.SetOptions(Options);
        for (const fs::path& Lip : Lines) {
            const std::string Text = LoadTextFile(PathToUtf8(fs::path(Lip).replace_extension(".txt")));
            const TLipGenResult R = Engine.GenerateFromFileWithText(PathToUtf8(fs::path(Lip).replace_extension(".acm")),
                                                                    PathToUtf8(Work / Lip.filename()), Text);
            if (!R.Success) throw Exception(R.ErrorMessage);
            TFalloutLipFileV2 Game;
            Game.LoadFromFile(PathToUtf8(Lip));
            const std::vector<TWordSpan> Found = FindWords(Text, lgAuto, PhonemeTrackOf(Game)).Words;
            if (Found.size() != R.Words.size()) throw Exception("the two readings of " + PathToUtf8(Lip) + " differ");
            int64_t Here = 0;
            for (size_t I = 0; I < Found.size(); ++I) Here += Agrees(Found[I], R.Words[I]) ? 1 : 0;
            std::printf("%-12s %3lld of %3zu\n", Lip.stem().string().c_str(), static_cast<long long>(Here),
                        Found.size());
            Words += static_cast<int64_t>(Found.size());
            Agreeing += Here;
        }
    } catch (const Exception& E) {
        std::fprintf(stderr, "error: %s\n", E.what());
        fs::remove_all(Work, Ec);
        return 1;
    }
    fs::remove_all(Work, Ec);
    std::printf("%lld of %lld words overlap the aligned mode's placement by at least half (%.0f%%)\n",
                static_cast<long long>(Agreeing), static_cast<long long>(Words),
                Words > 0 ? 100.0 * static_cast<double>(Agreeing) / static_cast<double>(Words) : 0.0);
    return 0;
}
