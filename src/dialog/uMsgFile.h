#pragma once

// A script's message file (text\<language>\dialog\NAME.msg) read byte for
// byte as the game reads it: {number}{audio}{text} entries, and every place
// where the game would stop loading it or show something other than meant.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/uCodePage.h"

namespace quorvane {

// The game shows "<male text^female text>" as the side that fits the player.
enum TGenderSide : uint8_t {
    gsUnknown = 0,  // not chosen: the male side, the line listed as ambiguous
    gsMale = 1,
    gsFemale = 2,
};

struct TMsgProblem {
    int32_t Line = 0;    // 1-based
    int32_t Column = 0;  // 1-based, in bytes
    // The game cannot load the file past this point.
    bool Fatal = false;
    std::string Message;
};

struct TMsgEntry {
    int32_t Number = 0;
    int32_t Line = 0;  // where the number field opens
    int32_t Column = 0;
    std::string Audio;    // the field's bytes, line breaks removed
    std::string RawText;  // the text field's bytes as the game keeps them
    // The text as spoken: gender markup resolved, decoded to UTF-8.
    std::string Text;
    bool GenderAmbiguous = false;  // held gender markup and no side was chosen
};

struct TMsgReadOptions {
    TCodePage CodePage = cpWindows1252;
    // Text bytes that are valid UTF-8 (and not plain ASCII) are taken as UTF-8,
    // with a warning: the code page was not chosen, only implied.
    bool DetectUtf8 = true;
    TGenderSide Gender = gsUnknown;
};

inline constexpr int32_t MsgFieldMaxBytes = 1023;
inline constexpr int32_t MsgReplyWindowBytes = 899;
inline constexpr int64_t MsgFileMaxBytes = 64LL * 1024 * 1024;

// The whole file as the game loads it: entries in number order, a later
// entry of an equal number replacing the earlier one; after a fatal problem
// only the entries before it (the game keeps those).
class TMsgFile {
public:
    void LoadFromBytes(std::string_view Bytes, const TMsgReadOptions& Options = {});
    // Raises Exception when the file cannot be read.
    void LoadFromFile(const std::string& FileName, const TMsgReadOptions& Options = {});

    [[nodiscard]] const std::vector<TMsgEntry>& Entries() const { return FEntries; }
    [[nodiscard]] const std::vector<TMsgProblem>& Problems() const { return FProblems; }
    // No fatal problem: the game loads every entry.
    [[nodiscard]] bool LoadsInGame() const;
    [[nodiscard]] TCodePage CodePage() const { return FCodePage; }
    [[nodiscard]] const TMsgEntry* Find(int32_t Number) const;

private:
    std::vector<TMsgEntry> FEntries;
    std::vector<TMsgProblem> FProblems;
    TCodePage FCodePage = cpWindows1252;
};

// "<male^female>" read as one side (gsUnknown: the male side); HadMarkup tells whether any was met.
[[nodiscard]] std::string ResolveGenderMarkup(std::string_view Text, TGenderSide Side, bool* HadMarkup = nullptr);

// "NAME.msg:12:5: message", as compilers name places.
[[nodiscard]] std::string FormatMsgProblem(const std::string& FileName, const TMsgProblem& Problem);

}  // namespace quorvane
