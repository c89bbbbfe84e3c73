/*
 * Parses the head list into entries whose position is the head number, and finds an entry by that
 * number or by name. A blank line therefore still makes an entry, with an empty stem, or the heads
 * after it would be renumbered.
 */
#include "gamedata/uHeadList.h"

#include <algorithm>

#include "base/DelphiFormat.h"
#include "base/StringUtils.h"
#include "gamedata/uDatArchive.h"

namespace quorvane {

namespace {

constexpr size_t EngineLineBuffer = 200;
constexpr size_t StemLimit = 12;

// atoi: leading blanks, a sign, digits; anything else ends the number.
int32_t LeadingNumber(std::string_view Text) {
    size_t P = 0;
    while (P < Text.size() && (Text[P] == ' ' || Text[P] == '\t')) ++P;
    bool Negative = false;
    if (P < Text.size() && (Text[P] == '-' || Text[P] == '+')) Negative = Text[P++] == '-';
    int64_t Value = 0;
    // Capping at each step keeps a long run of digits from overflowing: the largest value before
    // the cap is 1,000,000 x 10 + 9.
    for (; P < Text.size() && Text[P] >= '0' && Text[P] <= '9'; ++P)
        Value = std::min<int64_t>(Value * 10 + (Text[P] - '0'), 1'000'000);
    return static_cast<int32_t>(Negative ? -Value : Value);
}

}  // namespace

std::vector<THeadEntry> ParseHeadList(std::string_view Bytes, const std::string& Name) {
    if (Bytes.find('\0') != std::string_view::npos) throw EGameDataError(Name + ": holds a NUL byte; it is no text");
    std::vector<THeadEntry> Heads;
    size_t Start = 0;
    while (Start < Bytes.size()) {
        const size_t Break = Bytes.find('\n', Start);
        // The line break belongs to the line and counts towards the limit: 198 characters and a
        // break just fit. A break at the very end of the text starts no further entry.
        const size_t End = Break == std::string_view::npos ? Bytes.size() : Break + 1;
        const std::string_view Line = Bytes.substr(Start, End - Start);
        if (Line.size() > EngineLineBuffer - 1)
            throw EGameDataError(Format("%s: line %d is longer than the %d bytes the game reads at once",
                                        {Name, Heads.size() + 1, EngineLineBuffer - 1}));
        THeadEntry H;
        H.Number = static_cast<int32_t>(Heads.size());
        H.Stem = std::string(Line.substr(0, std::min(Line.find_first_of(" ,;\t\r\n"), Line.size())));
        if (H.Stem.size() > StemLimit) H.Stem.resize(StemLimit);
        if (const size_t Comma = Line.find(','); Comma != std::string_view::npos)
            H.FidgetCount = LeadingNumber(Line.substr(Comma + 1));
        Heads.push_back(std::move(H));
        Start = End;
    }
    return Heads;
}

// Text that converts to a number is never tried as a stem. The result points into Heads, so it is
// valid only while that vector is unchanged.
const THeadEntry* FindHead(const std::vector<THeadEntry>& Heads, std::string_view StemOrNumber) {
    int32_t Number = 0;
    if (TryStrToInt(StemOrNumber, Number)) {
        if (Number >= 0 && static_cast<size_t>(Number) < Heads.size()) return &Heads[static_cast<size_t>(Number)];
        return nullptr;
    }
    const std::string Key = LowerCaseAscii(StemOrNumber);
    // Blank lines are passed over, so an empty search finds nothing; of equal stems the first
    // wins.
    const auto It = std::find_if(Heads.begin(), Heads.end(),
                                 [&](const THeadEntry& H) { return !H.Stem.empty() && LowerCaseAscii(H.Stem) == Key; });
    return It == Heads.end() ? nullptr : &*It;
}

}  // namespace quorvane
