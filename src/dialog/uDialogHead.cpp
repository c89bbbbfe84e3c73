/*
 * Finds a head's stem from its number, and finds paths on disk whose spelling differs in case.
 * HeadStemFromGame reads the head list through TGameFolder, parses it and uses the number as an
 * index into the entries; a missing list, number or name raises an Exception that says where it
 * looked. PathIgnoringCase needs no game data and walks the disk one part at a time.
 */
#include "dialog/uDialogHead.h"

#include <filesystem>
#include <string_view>

#include "base/DelphiFormat.h"
#include "base/Exceptions.h"
#include "base/Platform.h"
#include "base/StringUtils.h"
#include "gamedata/uGameFolder.h"
#include "gamedata/uHeadList.h"

namespace quorvane {

namespace fs = std::filesystem;

std::string HeadStemFromGame(const std::string& GameFolder, int32_t HeadNumber) {
    TGameFolder Game(GameFolder);
    const std::optional<std::vector<uint8_t>> Bytes = Game.ReadFile(HeadListPath);
    if (!Bytes) throw Exception(Format("No %s in %s", {HeadListPath, GameFolder}));
    const std::string Source = Game.SourceOf(HeadListPath);
    const std::vector<THeadEntry> Heads =
        ParseHeadList(std::string_view(reinterpret_cast<const char*>(Bytes->data()), Bytes->size()), Source);
    // The sign is tested before the cast, since a negative number would turn into a huge index.
    if (HeadNumber < 0 || static_cast<size_t>(HeadNumber) >= Heads.size())
        throw Exception(Format("Head %d is not in %s (it lists heads 0 to %d)",
                               {HeadNumber, Source, static_cast<int64_t>(Heads.size()) - 1}));
    const std::string& Stem = Heads[static_cast<size_t>(HeadNumber)].Stem;
    if (Stem.empty()) throw Exception(Format("Head %d has no name in %s", {HeadNumber, Source}));
    return Stem;
}

std::string PathIgnoringCase(const std::string& Root, const std::vector<std::string>& Parts) {
    fs::path Path = PathFromUtf8(Root);
    for (const std::string& Part : Parts) {
        fs::path Next = Path / PathFromUtf8(Part);
        std::error_code Ec;
        // The folder is listed only when the given spelling does not exist. If nothing matches or
        // the listing fails, Next keeps the given spelling, so the result may name a path still to
        // be created.
        if (!fs::exists(Next, Ec)) {
            const std::string Wanted = LowerCaseAscii(Part);
            for (fs::directory_iterator It(Path, Ec), End; !Ec && It != End; It.increment(Ec))
                if (LowerCaseAscii(PathToUtf8(It->path().filename())) == Wanted) {
                    Next = It->path();
                    break;
                }
        }
        Path = Next;
    }
    return PathToUtf8(Path);
}

}  // namespace quorvane
