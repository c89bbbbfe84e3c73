// The engine's file services on a file of arbitrary bytes: format detection
// by the first four bytes, then validation and the reports, which load the
// file into the engine's own LIP objects (one after another, so a half-loaded
// object from a refused file meets the next load).
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "FuzzCommon.h"
#include "FuzzTargets.h"
#include "engine/uLipGenerator.h"

namespace quorvane::fuzz {
namespace {

// One file per process, so parallel fuzzing jobs do not share it.
class TScratchFile {
public:
    TScratchFile()
        : FPath((std::filesystem::temp_directory_path() /
                 ("quorvane-fuzz-detect-" + std::to_string(std::random_device{}()) + ".lip"))
                    .string()) {}
    ~TScratchFile() {
        std::error_code Ec;
        std::filesystem::remove(FPath, Ec);
    }
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;

    [[nodiscard]] bool Write(const uint8_t* Data, size_t Size) const {
        std::FILE* F = std::fopen(FPath.c_str(), "wb");
        if (!F) return false;
        const bool Whole = Size == 0 || std::fwrite(Data, 1, Size, F) == Size;
        return std::fclose(F) == 0 && Whole;
    }
    [[nodiscard]] const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

}  // namespace

void FuzzLipDetectOne(const uint8_t* Data, size_t Size) {
    static const TScratchFile File;
    if (!File.Write(Data, Size)) return;
    TLipGenerator Engine;
    (void)Engine.DetectLipFormat(File.Path());
    Tolerate([&] { (void)Engine.ValidateLipFile(File.Path()); });
    Tolerate([&] { (void)Engine.ExportDebugInfo(File.Path()); });
    Tolerate([&] { (void)Engine.ExportToJSON(File.Path()); });
    Tolerate([&] { (void)Engine.ExportHexDump(File.Path()); });
    Tolerate([&] { (void)Engine.CheckLipFileForGame(File.Path()); });
    Tolerate([&] { (void)Engine.CompareFiles(File.Path(), File.Path()); });
    (void)Engine.GetAudioInfo(File.Path());
}

}  // namespace quorvane::fuzz
