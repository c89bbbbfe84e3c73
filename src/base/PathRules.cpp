/*
 * Takes paths apart as plain text, scanning from the end, and sorts files by their extension
 * without asking the file system. The extension tests all go through LowerFileExt, so they share
 * its view of what an extension is.
 */
#include "base/PathRules.h"

#include "base/StringUtils.h"

namespace quorvane {

bool IsPathDelimiter(char C) {
#ifdef _WIN32
    return C == '\\' || C == '/' || C == ':';
#else
    return C == '/' || C == '\\';
#endif
}

std::string ExtractFileName(std::string_view Path) {
    size_t Start = Path.size();
    while (Start > 0 && !IsPathDelimiter(Path[Start - 1])) --Start;
    return std::string(Path.substr(Start));
}

std::string ChangeFileExt(std::string_view Path, std::string_view NewExt) {
    // The scan stops at the first dot or delimiter from the end, so in "a.b/c" the folder's dot is
    // left alone and NewExt is appended.
    size_t I = Path.size();
    while (I > 0 && Path[I - 1] != '.' && !IsPathDelimiter(Path[I - 1])) --I;
    if (I > 0 && Path[I - 1] == '.') return std::string(Path.substr(0, I - 1)) + std::string(NewExt);
    return std::string(Path) + std::string(NewExt);
}

std::string LowerFileExt(std::string_view Path) {
    const std::string Name = ExtractFileName(Path);
    const size_t Dot = Name.rfind('.');
    // In ".." the last dot is at index 1, so the test for a leading dot does not cover it.
    if (Dot == std::string::npos || Dot == 0 || Name == "..") return {};
    return LowerCaseAscii(std::string_view(Name).substr(Dot));
}

bool HasFileExt(std::string_view Path, std::string_view Ext) { return LowerFileExt(Path) == LowerCaseAscii(Ext); }

bool IsRecordingFileName(std::string_view Path) {
    const std::string Ext = LowerFileExt(Path);
    return Ext == ".wav" || Ext == ".acm";
}

bool IsLipFileName(std::string_view Path) { return HasFileExt(Path, ".lip"); }

}  // namespace quorvane
