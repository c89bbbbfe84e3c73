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

// Whether C ends a folder part of a path on this system.
[[nodiscard]] bool IsPathDelimiter(char C);

}  // namespace quorvane
