/*
 * Reads the loose head list of a game folder and gives the stem for a head number.
 * HeadStemFromGame locates the file with FindHeadList, which tries two places through
 * PathIgnoringCase, loads it, and indexes the stems that ReadHeadList returns. The position of a
 * stem is its head number, so the parser must return an entry for blank lines as well.
 */
#include "dialog/uHeadList.h"

#include <filesystem>

#include "base/DelphiFormat.h"
#include "base/Exceptions.h"
#include "base/Platform.h"
#include "base/StringUtils.h"
#include "base/TextFile.h"

namespace quorvane {

namespace fs = std::filesystem;

namespace {

// fgets into a 200-byte buffer: a longer line is read as several.
constexpr size_t HeadLineBuffer = 199;
constexpr size_t HeadStemMax = 12;

}  // namespace

// Each pass takes one buffer's worth: up to a line feed, or 199 bytes when none comes sooner. A
// line that starts with a separator yields an empty stem, which keeps the numbers of the heads
// after it.
std::vector<std::string> ReadHeadList(std::string_view Bytes) {
    std::vector<std::string> Stems;
    size_t Pos = 0;
    while (Pos < Bytes.size()) {
        size_t End = Pos;
        while (End < Bytes.size() && End - Pos < HeadLineBuffer && Bytes[End] != '\n') ++End;
        // The line feed is taken along only if the buffer has room. After exactly 199 bytes it is
        // left for the next pass, which reads it as an empty line and so uses up a head number.
        if (End < Bytes.size() && Bytes[End] == '\n' && End - Pos < HeadLineBuffer) ++End;
        const std::string_view Line = Bytes.substr(Pos, End - Pos);
        const size_t Cut = Line.find_first_of(" ,;\t\r\n");
        // Cut is npos when the line has no separator; the minimum then falls back to the line's
        // length or the 12-character limit.
        Stems.emplace_back(Line.substr(0, std::min({Cut, Line.size(), HeadStemMax})));
        Pos = End;
    }
    return Stems;
}

std::string PathIgnoringCase(const std::string& Root, const std::vector<std::string>& Parts) {
    fs::path Path = PathFromUtf8(Root);
    for (const std::string& Part : Parts) {
        fs::path Next = Path / PathFromUtf8(Part);
        std::error_code Ec;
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

std::string FindHeadList(const std::string& GameFolder) {
    for (const std::vector<std::string>& Parts : {std::vector<std::string>{"data", "art", "heads", "heads.lst"},
                                                  std::vector<std::string>{"art", "heads", "heads.lst"}}) {
        std::string Path = PathIgnoringCase(GameFolder, Parts);
        std::error_code Ec;
        // PathIgnoringCase returns a path even when nothing exists there, hence this test. The
        // copy below data is tried first and wins when both exist.
        if (fs::is_regular_file(PathFromUtf8(Path), Ec)) return Path;
    }
    return std::string();
}

std::string HeadStemFromGame(const std::string& GameFolder, int32_t HeadNumber) {
    const std::string List = FindHeadList(GameFolder);
    if (List.empty()) throw Exception(Format("No loose art/heads/heads.lst in %s", {GameFolder}));
    const std::string Bytes = LoadTextFile(List);
    const std::vector<std::string> Stems = ReadHeadList(Bytes);
    if (HeadNumber < 0 || static_cast<size_t>(HeadNumber) >= Stems.size())
        throw Exception(Format("Head %d is not in %s (it lists heads 0 to %d)",
                               {HeadNumber, List, static_cast<int64_t>(Stems.size()) - 1}));
    // An empty stem is refused here because ReadHeadList keeps blank lines as entries.
    if (Stems[static_cast<size_t>(HeadNumber)].empty())
        throw Exception(Format("Head %d has no name in %s", {HeadNumber, List}));
    return Stems[static_cast<size_t>(HeadNumber)];
}

}  // namespace quorvane
