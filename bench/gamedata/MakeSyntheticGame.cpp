// Writes a synthetic game for trying the preview without the game:
// make_synthetic_game FOLDER [fallout1|fallout2|loose] gives FOLDER/game
// (the tests' head "tester", whose nine phoneme frames each have their own
// colour) and FOLDER/sound/speech/tester/LINE.LIP + LINE.ACM (frames 0 to 8
// in turn, 0.2 seconds each).
#include <cstring>
#include <filesystem>
#include <string>

#include "audio/uAcmEncoder.h"
#include "support/GameDataBytes.h"
#include "support/LipBytes.h"

using namespace quorvane;
using namespace quorvane::test;

int main(int Argc, char** Argv) {
    if (Argc < 2) return 2;
    const std::filesystem::path Root = Argv[1];
    const std::string Kind = Argc > 2 ? Argv[2] : "fallout2";
    const TGameLayout Layout = Kind == "fallout1" ? TGameLayout::Fallout1Archives
                               : Kind == "loose"  ? TGameLayout::LooseData
                                                  : TGameLayout::Fallout2Archives;
    WriteGameFolder(Root / "game", Layout);
    const auto Speech = Root / "sound" / "speech" / "tester";
    std::filesystem::create_directories(Speech);
    std::vector<uint32_t> Markers;
    for (uint32_t I = 0; I <= 9; ++I) Markers.push_back(I * 8820);
    WriteBytes(Speech / "LINE.LIP", GameLipV2Bytes({0, 2, 19, 1, 23, 25, 17, 8, 9}, Markers, "LINE"));
    WriteBytes(Speech / "LINE.ACM", TAcmEncoder().Encode(std::vector<int16_t>(9 * 4410)).Bytes);
    return 0;
}
