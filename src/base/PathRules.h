#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// The name part of a path: what follows its last folder delimiter (on
// Windows also a drive colon), or the whole path when it has none.
[[nodiscard]] std::string ExtractFileName(std::string_view Path);

// Replaces the extension (from the last dot of the name part on) with
// NewExt, or appends NewExt when the name part has no dot.
[[nodiscard]] std::string ChangeFileExt(std::string_view Path, std::string_view NewExt);

// The extension of the name part (from its last dot on) with its letters in
// lower case; empty when the name has no dot or only a leading one: ".wav"
// names a file without extension, as std::filesystem takes it.
[[nodiscard]] std::string LowerFileExt(std::string_view Path);
// Whether Path's extension is Ext (".wav"), letters compared without case.
[[nodiscard]] bool HasFileExt(std::string_view Path, std::string_view Ext);

// The files opened by their names: recordings (.wav, .acm) and LIP files.
[[nodiscard]] bool IsRecordingFileName(std::string_view Path);
[[nodiscard]] bool IsLipFileName(std::string_view Path);

// Whether C ends a folder part of a path on this system.
[[nodiscard]] bool IsPathDelimiter(char C);

}  // namespace quorvane
