/*
 * Turns file names into text keys, so that two names are compared by comparing two strings. A key
 * is built after the links in the name's last part are followed, from the best evidence the system
 * gives: the file's own numbers, else its folder's numbers plus the name, else the plain path. The
 * prefixes "file", "in" and "path" keep keys of different kinds from matching by accident. Nothing
 * is cached, so a key describes the disk at the moment of the call. The search for a recording
 * works apart from the keys: it lists one folder and ranks what it finds.
 */
#include "base/FileIdentity.h"

#include <optional>
#include <tuple>

#include "base/PathRules.h"
#include "base/Platform.h"
#include "base/StringUtils.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace quorvane {

namespace fs = std::filesystem;

namespace {

constexpr int MaxLinkHops = 40;

// The system's identity of an existing file or folder (links followed).
std::optional<std::string> IdentityOf(const fs::path& Path) {
#ifdef _WIN32
    // An access of 0 asks for no data, only for the file's attributes, and full sharing lets the
    // open succeed beside other users of the file. FILE_FLAG_BACKUP_SEMANTICS is what allows a
    // folder to be opened, which NameKey depends on.
    const HANDLE H = CreateFileW(Path.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (H == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION Info{};
    const BOOL Ok = GetFileInformationByHandle(H, &Info);
    CloseHandle(H);
    if (!Ok) return std::nullopt;
    return std::to_string(Info.dwVolumeSerialNumber) + ":" + std::to_string(Info.nFileIndexHigh) + ":" +
           std::to_string(Info.nFileIndexLow);
#else
    struct stat St {};
    if (::stat(Path.c_str(), &St) != 0) return std::nullopt;
    return std::to_string(static_cast<unsigned long long>(St.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(St.st_ino));
#endif
}

// The result is upper case on Windows and lower case elsewhere, so it is fit only for comparing
// with other results of this function, not for showing or opening.
std::string FoldCase(const std::string& Name) {
#ifdef _WIN32
    std::wstring Wide = Utf8ToWide(Name);
    if (!Wide.empty()) CharUpperBuffW(Wide.data(), static_cast<DWORD>(Wide.size()));
    return WideToUtf8(Wide);
#else
    return LowerCaseAscii(Name);
#endif
}

#ifndef _WIN32
// Name with its ASCII letters in the other case; empty when it has none.
std::string SwappedCase(const std::string& Name) {
    // "Voice1.wav" becomes "vOICE1.WAV". The bytes of multi-byte UTF-8 characters lie outside both
    // ranges and pass unchanged.
    std::string Swapped = Name;
    bool Letters = false;
    for (char& C : Swapped) {
        if (C >= 'a' && C <= 'z') {
            C = static_cast<char>(C - 'a' + 'A');
            Letters = true;
        } else if (C >= 'A' && C <= 'Z') {
            C = static_cast<char>(C - 'A' + 'a');
            Letters = true;
        }
    }
    return Letters ? Swapped : std::string();
}

// Whether the folder finds Name (one of its entries) spelled in the other case
// as the same entry; nullopt when Name has no letters to swap.
std::optional<bool> LookupIgnoresCase(const fs::path& Folder, const std::string& Name) {
    const std::string Swapped = SwappedCase(Name);
    if (Swapped.empty()) return std::nullopt;
    // lstat looks at the entries themselves, so two links that lead to one file are not taken for
    // one entry.
    struct stat A {};
    struct stat B {};
    if (::lstat((Folder / Name).c_str(), &A) != 0) return std::nullopt;
    if (::lstat((Folder / Swapped).c_str(), &B) != 0) return false;
    // Both spellings can exist side by side as separate entries where case matters; only equal
    // device and inode numbers show that one entry answered to both.
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}
#endif

}  // namespace

bool FollowLinks(const fs::path& Name, fs::path& Target) {
    Target = Name;
    for (int Hops = 0; Hops < MaxLinkHops; ++Hops) {
        std::error_code Ec;
        if (!fs::is_symlink(fs::symlink_status(Target, Ec)) || Ec) return true;
        const fs::path Link = fs::read_symlink(Target, Ec);
        if (Ec) return true;
        // A relative link counts from the folder that holds it: "/a/link" containing "b/x.wav"
        // leads to "/a/b/x.wav".
        Target = Link.is_absolute() ? Link : Target.parent_path() / Link;
    }
    return false;
}

bool FolderIgnoresCase(const fs::path& Folder) {
#ifdef _WIN32
    (void)Folder;
    return true;
#else
    // A few entries settle it; a folder of names without letters asks its own name.
    std::error_code Ec;
    int Looked = 0;
    for (fs::directory_iterator It(Folder, Ec), End; !Ec && It != End && Looked < 16; It.increment(Ec), ++Looked)
        if (const auto Answer = LookupIgnoresCase(Folder, PathToUtf8(It->path().filename()))) return *Answer;
    // The path is made absolute because a name such as "." has no letters to swap and no parent to
    // look in.
    const fs::path Absolute = fs::absolute(Folder, Ec).lexically_normal();
    if (Ec || !Absolute.has_parent_path()) return false;
    // A trailing slash leaves an empty last part, so the folder's name is then found one step up.
    const fs::path Own = Absolute.filename().empty() ? Absolute.parent_path() : Absolute;
    // The root has no name in a parent folder to probe and is taken to respect case.
    if (Own == Own.root_path()) return false;
    return LookupIgnoresCase(Own.parent_path(), PathToUtf8(Own.filename())).value_or(false);
#endif
}

namespace {

fs::path LinkTarget(const std::string& FileName) {
    fs::path Target;
    // After a loop Target holds whichever link the count stopped at, so the name as given is used
    // instead.
    if (!FollowLinks(PathFromUtf8(FileName), Target)) Target = PathFromUtf8(FileName);
    return Target;
}

std::string NameKey(const fs::path& Target) {
    std::error_code Ec;
    fs::path Full = fs::absolute(Target, Ec);
    if (Ec) Full = Target;
    Full = Full.lexically_normal();
    // Without this "/a/b/" would have an empty name and a different key from "/a/b".
    if (Full.filename().empty()) Full = Full.parent_path();
    const fs::path Folder = Full.parent_path();
    const std::string Name = PathToUtf8(Full.filename());
    // The folder's numbers stand in for its path, so different routes to one folder still give one
    // key, for example "in 2049:77 voice.wav".
    if (const auto FolderId = IdentityOf(Folder))
        return "in " + *FolderId + " " + (FolderIgnoresCase(Folder) ? FoldCase(Name) : Name);
#ifdef _WIN32
    return "path " + FoldCase(PathToUtf8(Full));
#else
    return "path " + PathToUtf8(Full);
#endif
}

}  // namespace

std::string FileIdentityKey(const std::string& FileName) {
    const fs::path Target = LinkTarget(FileName);
    if (const auto Id = IdentityOf(Target)) return "file " + *Id;
    return NameKey(Target);
}

std::string FileNameKey(const std::string& FileName) { return NameKey(LinkTarget(FileName)); }

bool SameFile(const std::string& A, const std::string& B) { return FileIdentityKey(A) == FileIdentityKey(B); }

std::string RecordingBesideLip(const std::string& LipFile) {
    const fs::path Lip = PathFromUtf8(LipFile);
    const std::string Stem = PathToUtf8(Lip.stem());
    const fs::path Folder = Lip.has_parent_path() ? Lip.parent_path() : fs::path(".");
    // WAV first; then the stem as the LIP file spells it; then a lower-case extension.
    using TRank = std::tuple<bool, bool, bool, std::string>;
    std::optional<TRank> Best;
    std::error_code Ec;
    for (fs::directory_iterator It(Folder, Ec), End; !Ec && It != End; It.increment(Ec)) {
        const std::string Name = PathToUtf8(It->path().filename());
        const std::string Ext = LowerFileExt(Name);
        std::error_code FileEc;
        if (!IsRecordingFileName(Name) || !It->is_regular_file(FileEc)) continue;
        const std::string NameStem = Name.substr(0, Name.size() - Ext.size());
        if (LowerCaseAscii(NameStem) != LowerCaseAscii(Stem)) continue;
        // Tuples compare from left to right and false sorts before true, so the smallest rank is
        // the best. For "voice.lip", "voice.WAV" is (false, false, true) and beats "Voice.wav"
        // with (false, true, false), and both beat "voice.acm", which starts with true. The name
        // comes last so that a tie does not depend on the order of the listing.
        const TRank Rank{Ext == ".acm", NameStem != Stem, Name.substr(NameStem.size()) != Ext, Name};
        if (!Best || Rank < *Best) Best = Rank;
    }
    if (!Best) return {};
    // A LIP name without a folder gets a bare recording name back; the "." above serves only the
    // listing.
    return Lip.has_parent_path() ? PathToUtf8(Lip.parent_path() / PathFromUtf8(std::get<3>(*Best)))
                                 : std::get<3>(*Best);
}

}  // namespace quorvane
