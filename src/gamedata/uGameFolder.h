#pragma once

// A user's game installation (or a mod's data folder alone) as the engine
// sees it: loose files and DAT archives in the engine's search order, paths
// found without regard to case, with '\' or '/'.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/uDatArchive.h"

namespace quorvane {

enum class TGameVersion : uint8_t { gvUnknown, gvFallout1, gvFallout2 };

class TGameFolder {
public:
    // Opens the archives' indexes only. Raises EGameDataError when Folder
    // holds neither archives nor game data, or an archive is damaged.
    explicit TGameFolder(const std::string& Folder);
    ~TGameFolder();
    TGameFolder(const TGameFolder&) = delete;
    TGameFolder& operator=(const TGameFolder&) = delete;

    // Told from the archives; unknown for a data folder alone.
    [[nodiscard]] TGameVersion Game() const { return FGame; }
    [[nodiscard]] const std::string& Folder() const { return FFolder; }
    // The sources in lookup order, as the user knows them ("patch000.dat", "data\").
    [[nodiscard]] std::vector<std::string> SourceNames() const;
    [[nodiscard]] std::vector<std::string> Warnings() const;

    // The file's bytes from the first source that has it; nothing when none
    // has. A damaged entry raises EGameDataError.
    [[nodiscard]] std::optional<std::vector<uint8_t>> ReadFile(std::string_view GamePath);
    [[nodiscard]] bool Exists(std::string_view GamePath) const;
    // Where the file would be read from ("master.dat", a loose file's path), or empty.
    [[nodiscard]] std::string SourceOf(std::string_view GamePath) const;

private:
    struct TSource;
    [[nodiscard]] const TSource* Lookup(std::string_view GamePath, std::string* LoosePath) const;

    std::string FFolder;
    TGameVersion FGame = TGameVersion::gvUnknown;
    std::vector<std::unique_ptr<TSource>> FSources;
};

// The loose file a game path names under Folder, each part matched without
// regard to case; empty when there is none. ".." parts never match.
[[nodiscard]] std::string FindLooseFile(const std::string& Folder, std::string_view GamePath);

}  // namespace quorvane
