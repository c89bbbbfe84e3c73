/*
 * Finds and reads game files by searching an ordered list of archives and loose folders, where the
 * first source that has a path wins. The constructor settles that order once, from the archives
 * present and their format. Existence checks, origin queries and reads then go through the one
 * Lookup, so they agree on which source answers. Loose files are looked up on disk at each call,
 * so changes there show without reopening.
 */
#include "gamedata/uGameFolder.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "base/DelphiFormat.h"
#include "base/Exceptions.h"
#include "base/Platform.h"
#include "base/Streams.h"
#include "base/StringUtils.h"

namespace quorvane {

namespace fs = std::filesystem;

// One place to search. Either Archive is set, or it is null and LooseFolder names the folder;
// Lookup and ReadFile tell the two apart by testing Archive. Name is for display: the constructor
// gives folders a trailing backslash.
struct TGameFolder::TSource {
    std::string Name;
    std::unique_ptr<TDatArchive> Archive;  // or a folder of loose files:
    std::string LooseFolder;
    // Fallout 1 keeps critter art in its own database.
    enum class TScope : uint8_t { skAll, skCritters, skNotCritters } Scope = TScope::skAll;
};

namespace {

// The entries of a folder by lower-case name (the first of names that differ only in case).
std::map<std::string, fs::path> FolderEntries(const fs::path& Folder) {
    std::map<std::string, fs::path> Entries;
    std::error_code Ec;
    // The error_code forms end the loop on a failure instead of throwing, so a folder that is
    // missing or cannot be listed has no entries.
    for (fs::directory_iterator It(Folder, Ec), End; !Ec && It != End; It.increment(Ec))
        Entries.emplace(LowerCaseAscii(PathToUtf8(It->path().filename())), It->path());
    return Entries;
}

bool IsFolder(const fs::path& P) {
    std::error_code Ec;
    return fs::is_directory(P, Ec);
}

bool IsCritterArt(std::string_view GamePath) { return GamePathKey(GamePath).starts_with("art\\critters\\"); }

// A loose Fallout 2 file may be gzip-compressed; the engine reads it through zlib.
std::vector<uint8_t> Gunzip(const std::vector<uint8_t>& In, const std::string& FileName) {
    z_stream Z{};
    // 15 is the largest window, and adding 16 makes zlib expect a gzip header and trailer in place
    // of its own.
    if (inflateInit2(&Z, 15 + 16) != Z_OK) throw EGameDataError(FileName + ": zlib cannot be started");
    std::vector<uint8_t> Out;
    Z.next_in = const_cast<uint8_t*>(In.data());  // NOLINT(cppcoreguidelines-pro-type-const-cast): zlib's API
    Z.avail_in = static_cast<uInt>(In.size());
    int Result = Z_OK;
    while (Result == Z_OK) {
        if (Out.size() >= DatMaxEntrySize) break;
        const size_t Done = Out.size();
        Out.resize(std::min<size_t>(DatMaxEntrySize, Done + 65536));
        Z.next_out = Out.data() + Done;
        Z.avail_out = static_cast<uInt>(Out.size() - Done);
        Result = inflate(&Z, Z_NO_FLUSH);
        // Cuts the buffer back to what was written: with 65536 bytes done and 100 more produced,
        // 131072 - 65436 leaves 65636.
        Out.resize(Out.size() - Z.avail_out);
    }
    inflateEnd(&Z);
    // Result is still Z_OK when the size limit stopped the loop, and Z_BUF_ERROR when the input
    // ends early.
    if (Result != Z_STREAM_END) throw EGameDataError(FileName + ": the gzip data is damaged");
    return Out;
}

std::vector<uint8_t> ReadLoose(const std::string& FileName) {
    try {
        return ReadFileBytes(FileName, DatMaxEntrySize);
    } catch (const EFTooLargeError& E) {
        throw EGameDataError(
            Format("%s: %d bytes, more than the %d a game file may have", {FileName, E.Size(), DatMaxEntrySize}));
    } catch (const EFReadError&) {
        throw EGameDataError(FileName + ": cannot be read");
    }
}

}  // namespace

std::string FindLooseFile(const std::string& Folder, std::string_view GamePath) {
    const std::string Key = GamePathKey(GamePath);
    fs::path At = PathFromUtf8(Folder);
    size_t Start = 0;
    // Goes down one folder per part, listing each to match names without regard to case, so a call
    // costs a directory listing for every level.
    while (Start < Key.size()) {
        const size_t End = std::min(Key.find('\\', Start), Key.size());
        const std::string Part = Key.substr(Start, End - Start);
        Start = End + 1;
        if (Part.empty() || Part == ".") continue;
        if (Part == "..") return {};
        const auto Entries = FolderEntries(At);
        const auto It = Entries.find(Part);
        if (It == Entries.end()) return {};
        At = It->second;
    }
    std::error_code Ec;
    // A path that ends on a folder is no match; this also covers an empty path, which leaves At on
    // Folder itself.
    return fs::is_regular_file(At, Ec) ? PathToUtf8(At) : std::string();
}

TGameFolder::TGameFolder(const std::string& Folder) : FFolder(Folder) {
    fs::path Root = PathFromUtf8(Folder);
    // A trailing separator leaves the last component empty; dropping it lets Root.filename() below
    // yield the folder's name for display.
    if (!Root.has_filename()) Root = Root.parent_path();
    if (!IsFolder(Root)) throw EGameDataError("Game folder not found: " + Folder);
    const auto Entries = FolderEntries(Root);
    const auto Archive = [&](const std::string& Name) -> std::unique_ptr<TSource> {
        const auto It = Entries.find(Name);
        if (It == Entries.end() || IsFolder(It->second)) return nullptr;
        auto S = std::make_unique<TSource>();
        S->Name = PathToUtf8(It->second.filename());
        S->Archive = TDatArchive::Open(PathToUtf8(It->second));
        return S;
    };
    auto Master = Archive("master.dat");
    auto Critter = Archive("critter.dat");
    std::vector<std::unique_ptr<TSource>> Patches;
    // Highest number first, because Lookup stops at the first hit and a higher patch must hide a
    // lower one. 7 is padded to patch007.dat.
    for (int N = 999; N >= 0; --N) {
        const std::string Digits = std::to_string(N);
        if (auto P = Archive("patch" + std::string(3 - Digits.size(), '0') + Digits + ".dat"))
            Patches.push_back(std::move(P));
    }
    auto F2Res = Archive("f2_res.dat");
    std::unique_ptr<TSource> Data;
    if (const auto It = Entries.find("data"); It != Entries.end() && IsFolder(It->second)) {
        Data = std::make_unique<TSource>();
        Data->Name = PathToUtf8(It->second.filename()) + "\\";
        Data->LooseFolder = PathToUtf8(It->second);
    }
    const bool AnyArchive = Master || Critter || !Patches.empty() || F2Res;
    if (!AnyArchive) {
        // A mod's data folder alone, or a game folder with its data folder only.
        static const char* const DataParts[] = {"art", "sound", "text", "proto", "scripts", "maps", "color.pal"};
        // One of these names directly inside means that the given folder is itself the data
        // folder; it then replaces a data subfolder found above.
        if (std::any_of(std::begin(DataParts), std::end(DataParts),
                        [&](const char* D) { return Entries.contains(D); })) {
            Data = std::make_unique<TSource>();
            Data->Name = PathToUtf8(Root.filename()) + "\\";
            Data->LooseFolder = Folder;
        }
        if (!Data)
            throw EGameDataError(Folder +
                                 " holds neither the game's archives (master.dat, critter.dat) nor its data (art, "
                                 "sound, text)");
        FSources.push_back(std::move(Data));
        return;
    }
    bool Dat1 = false, Dat2 = false;
    for (const auto* S : {Master.get(), Critter.get(), F2Res.get()})
        if (S) (S->Archive->ArchiveFormat() == TDatFormat::dfFallout1 ? Dat1 : Dat2) = true;
    for (const auto& S : Patches) (S->Archive->ArchiveFormat() == TDatFormat::dfFallout1 ? Dat1 : Dat2) = true;
    if (Dat1 && Dat2) throw EGameDataError(Folder + " mixes Fallout 1 and Fallout 2 archives");
    FGame = Dat1 ? TGameVersion::gvFallout1 : TGameVersion::gvFallout2;
    if (FGame == TGameVersion::gvFallout1) {
        // Two databases, each its loose folder before its archive.
        if (Data) {
            FSources.push_back(std::move(Data));
        }
        if (Master) {
            // Without the scopes, critter art in master.dat would be found first and critter.dat
            // never asked for it.
            Master->Scope = TSource::TScope::skNotCritters;
            FSources.push_back(std::move(Master));
        }
        if (Critter) {
            Critter->Scope = TSource::TScope::skCritters;
            FSources.push_back(std::move(Critter));
        }
        return;
    }
    // From here on the push order is the search order: f2_res.dat, patches from high to low, the
    // data folder, then the two base archives.
    if (F2Res) FSources.push_back(std::move(F2Res));
    for (auto& P : Patches) FSources.push_back(std::move(P));
    if (Data) FSources.push_back(std::move(Data));
    if (Critter) FSources.push_back(std::move(Critter));
    if (Master) FSources.push_back(std::move(Master));
    // Last, the path relative to the game's own folder.
    auto Own = std::make_unique<TSource>();
    Own->Name = PathToUtf8(Root.filename()) + "\\";
    Own->LooseFolder = Folder;
    FSources.push_back(std::move(Own));
}

// Defined here because destroying FSources needs the complete TSource, which the header only
// declares.
TGameFolder::~TGameFolder() = default;

std::vector<std::string> TGameFolder::SourceNames() const {
    std::vector<std::string> Names;
    Names.reserve(FSources.size());
    for (const auto& S : FSources) Names.push_back(S->Name);
    return Names;
}

std::vector<std::string> TGameFolder::Warnings() const {
    std::vector<std::string> All;
    for (const auto& S : FSources)
        if (S->Archive) All.insert(All.end(), S->Archive->Warnings().begin(), S->Archive->Warnings().end());
    return All;
}

// Gives the first source that holds GamePath, or null. LoosePath may be null and is written only
// for a hit in a loose folder. The pointer belongs to FSources and lives no longer than this
// object.
const TGameFolder::TSource* TGameFolder::Lookup(std::string_view GamePath, std::string* LoosePath) const {
    const bool Critters = IsCritterArt(GamePath);
    for (const auto& S : FSources) {
        if ((S->Scope == TSource::TScope::skCritters && !Critters) ||
            (S->Scope == TSource::TScope::skNotCritters && Critters))
            continue;
        if (S->Archive) {
            if (S->Archive->Find(GamePath)) return S.get();
        } else if (std::string Loose = FindLooseFile(S->LooseFolder, GamePath); !Loose.empty()) {
            if (LoosePath) *LoosePath = std::move(Loose);
            return S.get();
        }
    }
    return nullptr;
}

bool TGameFolder::Exists(std::string_view GamePath) const { return Lookup(GamePath, nullptr) != nullptr; }

std::string TGameFolder::SourceOf(std::string_view GamePath) const {
    std::string Loose;
    const TSource* S = Lookup(GamePath, &Loose);
    if (!S) return {};
    return S->Archive ? S->Name : Loose;
}

std::optional<std::vector<uint8_t>> TGameFolder::ReadFile(std::string_view GamePath) {
    std::string Loose;
    const TSource* S = Lookup(GamePath, &Loose);
    if (!S) return std::nullopt;
    // Lookup returned this archive because Find succeeded, so the result is dereferenced without
    // another test.
    if (S->Archive) return S->Archive->Read(*S->Archive->Find(GamePath));
    std::vector<uint8_t> Bytes = ReadLoose(Loose);
    // 1F 8B is the gzip signature. A folder of unknown version is treated like Fallout 2; for
    // Fallout 1 the bytes are returned as stored.
    if (FGame != TGameVersion::gvFallout1 && Bytes.size() >= 2 && Bytes[0] == 0x1F && Bytes[1] == 0x8B)
        return Gunzip(Bytes, Loose);
    return Bytes;
}

}  // namespace quorvane
