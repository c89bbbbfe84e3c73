#pragma once

// Whether two names name one file, whatever their spelling: "./voice.wav",
// "voice.WAV" on a folder that ignores case, a symbolic link, a hard link.

#include <filesystem>
#include <string>

namespace quorvane {

// The file a name ends at once symbolic links in its last part are followed
// (their targets taken from the link's folder); the name itself when it is no
// link. False after too many links (a loop).
[[nodiscard]] bool FollowLinks(const std::filesystem::path& Name, std::filesystem::path& Target);

// Whether names in an existing folder are looked up without regard to case:
// always on Windows; elsewhere probed with a name of the folder spelled in
// the other case.
[[nodiscard]] bool FolderIgnoresCase(const std::filesystem::path& Folder);

// A text equal for every name of one file: the file's identity (device and
// file number) when it exists; else its folder's identity and its name (case
// folded where the folder ignores case); else its absolute, normalised path.
[[nodiscard]] std::string FileIdentityKey(const std::string& FileName);

// A text equal for every spelling of one name: links in its last part
// followed, its folder's identity and the name (case folded where the folder
// ignores case); else its absolute, normalised path. Unlike FileIdentityKey
// it stays the same when the file is replaced by a new one of that name.
[[nodiscard]] std::string FileNameKey(const std::string& FileName);

// Whether A and B name one file (by FileIdentityKey).
[[nodiscard]] bool SameFile(const std::string& A, const std::string& B);

// The recording of the LIP file's name in its folder, its name and extension
// in any case: NAME.wav before NAME.acm, and of several spellings the one
// closest to the LIP file's; empty when there is none.
[[nodiscard]] std::string RecordingBesideLip(const std::string& LipFile);

}  // namespace quorvane
