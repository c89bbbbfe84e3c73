/*
 * Reads a message file of {number}{audio}{text} entries and reports, with line and column, what
 * the game would stumble over. TMsgScanner cuts the bytes into fields and remembers where each
 * stored byte came from. LoadFromBytes first collects raw entries up to the first fatal problem,
 * then settles the code page for the whole file, and only then resolves gender markup, decodes the
 * text and merges repeated numbers. Entries end up in number order and problems in file order;
 * each load replaces both.
 */
#include "dialog/uMsgFile.h"

#include <limits>
#include <map>

#include "base/DelphiFormat.h"
#include "base/Exceptions.h"
#include "base/Platform.h"
#include "base/Streams.h"
#include "base/TextFile.h"

namespace quorvane {

namespace {

// frEof means the bytes ran out before a field opened, which is the normal end of a file;
// frUnterminated means they ran out inside one.
enum TFieldResult : uint8_t { frOk, frEof, frMismatch, frUnterminated, frTooLong };

struct TPlace {
    int32_t Line = 1;
    int32_t Column = 1;
};

struct TField {
    std::string Bytes;
    TPlace Open;                       // the '{'
    std::vector<TPlace> JoinedBreaks;  // line breaks dropped between two non-blank bytes
    std::vector<TPlace> BracePlaces;   // '{' kept inside the field
    std::vector<TPlace> BytePlaces;    // of each stored byte (for the decoding warnings)
};

constexpr const char* StopsHere = ": the game stops loading the file here";

// The bytes as the game's text-mode reader hands them over: CR LF is one LF
// (the archives and the original games on Windows do so); a lone CR is data.
class TMsgScanner {
public:
    // Keeps a view and no copy, so the bytes must outlive the scanner.
    explicit TMsgScanner(std::string_view Bytes) : FBytes(Bytes) {}

    [[nodiscard]] TPlace Place() const { return FPlace; }

    // False at the end of the bytes, with C left as it was. Columns count bytes, not characters.
    bool Next(char& C) {
        if (FPos >= FBytes.size()) return false;
        C = FBytes[FPos++];
        if (C == '\r' && FPos < FBytes.size() && FBytes[FPos] == '\n') {
            C = FBytes[FPos++];
            ++FPlace.Column;
        }
        if (C == '\n') {
            ++FPlace.Line;
            FPlace.Column = 1;
        } else {
            ++FPlace.Column;
        }
        return true;
    }

    // Whatever stands before the '{' is skipped as comment, except a '}', which is an error. On
    // frMismatch, Open holds the place of that '}', so callers can report Open for each failure
    // inside an entry.
    TFieldResult ReadField(TField& Field) {
        Field = TField();
        char C = 0;
        for (;;) {
            // Taken before Next, which moves the place past the byte it returns.
            const TPlace At = FPlace;
            if (!Next(C)) return frEof;
            if (C == '}') {
                Field.Open = At;
                return frMismatch;
            }
            if (C == '{') {
                Field.Open = At;
                break;
            }
        }
        bool AfterBreak = false;
        for (;;) {
            const TPlace At = FPlace;
            if (!Next(C)) return frUnterminated;
            if (C == '}') return frOk;
            if (C == '\n') {
                // "good", a break and "bye" become "goodbye", so the break is noted. With a space
                // before "bye" the words stay apart and the note is withdrawn below.
                if (!Field.Bytes.empty() && static_cast<uint8_t>(Field.Bytes.back()) > ' ') {
                    AfterBreak = true;
                    Field.JoinedBreaks.push_back(At);
                }
                continue;
            }
            // Only a break with text on both sides runs words together.
            if (AfterBreak && static_cast<uint8_t>(C) <= ' ') Field.JoinedBreaks.pop_back();
            AfterBreak = false;
            if (C == '{') Field.BracePlaces.push_back(At);
            Field.Bytes += C;
            Field.BytePlaces.push_back(At);
            // Tested after the byte is stored: a field of exactly MsgFieldMaxBytes passes and one
            // more byte fails.
            if (Field.Bytes.size() > static_cast<size_t>(MsgFieldMaxBytes)) return frTooLong;
        }
    }

private:
    std::string_view FBytes;
    size_t FPos = 0;
    TPlace FPlace;
};

// [+-]?[0-9]* and not empty; "+" and "-" alone read as 0, as atoi reads them.
bool ParseNumber(const std::string& Field, int64_t& Value) {
    if (Field.empty()) return false;
    size_t I = (Field[0] == '+' || Field[0] == '-') ? 1 : 0;
    const bool Negative = Field[0] == '-';
    int64_t V = 0;
    for (; I < Field.size(); ++I) {
        if (Field[I] < '0' || Field[I] > '9') return false;
        // V stops growing once it passes the 32-bit maximum, so any number of digits is accepted
        // without overflow. The result is then inexact but still out of range, which LoadFromBytes
        // detects.
        if (V <= std::numeric_limits<int32_t>::max()) V = V * 10 + (Field[I] - '0');
    }
    Value = Negative ? -V : V;
    return true;
}

std::string Shown(const std::string& Field) {
    // Long fields are not worth repeating whole.
    std::string S = Field.size() > 40 ? Field.substr(0, 40) + "..." : Field;
    return IsValidUtf8(S) ? S : Windows1252ToUtf8(S);
}

bool HasHighBytes(std::string_view Bytes) {
    // The cast matters: where char is signed, a high byte is negative and would never compare as
    // 0x80 or more.
    for (const char C : Bytes)
        if (static_cast<uint8_t>(C) >= 0x80) return true;
    return false;
}

}  // namespace

// "Yes, <sir^madam>." gives "Yes, madam." for gsFemale and "Yes, sir." for any other side,
// gsUnknown included. It works on raw bytes, before decoding.
std::string ResolveGenderMarkup(std::string_view Text, TGenderSide Side, bool* HadMarkup) {
    if (HadMarkup) *HadMarkup = false;
    std::string Out;
    Out.reserve(Text.size());
    size_t I = 0;
    while (I < Text.size()) {
        const size_t Open = Text.find('<', I);
        if (Open == std::string_view::npos) break;
        const size_t Caret = Text.find('^', Open + 1);
        const size_t Close = Text.find('>', Open + 1);
        const size_t NextOpen = Text.find('<', Open + 1);
        // Only a whole <a^b> with nothing nested counts as markup.
        if (Caret == std::string_view::npos || Close == std::string_view::npos || Caret > Close ||
            (NextOpen != std::string_view::npos && NextOpen < Close)) {
            // A '<' that opens no markup is copied as text and the search resumes right behind it,
            // so in "<a <b^c>" the inner part is still resolved: the male side gives "<a b".
            Out.append(Text.substr(I, Open + 1 - I));
            I = Open + 1;
            continue;
        }
        if (HadMarkup) *HadMarkup = true;
        Out.append(Text.substr(I, Open - I));
        if (Side == gsFemale)
            Out.append(Text.substr(Caret + 1, Close - Caret - 1));
        else
            Out.append(Text.substr(Open + 1, Caret - Open - 1));
        I = Close + 1;
    }
    Out.append(Text.substr(std::min(I, Text.size())));
    return Out;
}

std::string FormatMsgProblem(const std::string& FileName, const TMsgProblem& Problem) {
    return Format("%s:%d:%d: %s", {FileName, Problem.Line, Problem.Column, Problem.Message});
}

// Also true when there are no problems at all, as for an empty file; warnings do not count.
bool TMsgFile::LoadsInGame() const {
    for (const TMsgProblem& P : FProblems)
        if (P.Fatal) return false;
    return true;
}

// Loading leaves one entry for each number, so the first match is the only one. The pointer goes
// into FEntries and must not be used after another load.
const TMsgEntry* TMsgFile::Find(int32_t Number) const {
    for (const TMsgEntry& E : FEntries)
        if (E.Number == Number) return &E;
    return nullptr;
}

// The size limit applies while reading, before anything is parsed. Read errors are raised again as
// Exception with the file's name in the message.
void TMsgFile::LoadFromFile(const std::string& FileName, const TMsgReadOptions& Options) {
    CheckFileToRead(FileName);
    std::vector<uint8_t> Bytes;
    try {
        // The game's own largest files are a few hundred kilobytes.
        Bytes = ReadFileBytes(FileName, MsgFileMaxBytes);
    } catch (const EFTooLargeError& E) {
        throw Exception(Format("%s is not a message file: %d bytes is far beyond any dialogue", {FileName, E.Size()}));
    } catch (const EFReadError&) {
        throw Exception(Format("Cannot read file %s", {FileName}));
    }
    LoadFromBytes(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()), Options);
}

// A fatal problem ends the scan but not the load: entries read completely before it are still
// decoded and kept, and LoadsInGame tells that the file was cut short.
void TMsgFile::LoadFromBytes(std::string_view Bytes, const TMsgReadOptions& Options) {
    FEntries.clear();
    FProblems.clear();
    FCodePage = Options.CodePage;
    const auto Problem = [&](TPlace At, bool Fatal, std::string Message) {
        FProblems.push_back({At.Line, At.Column, Fatal, std::move(Message)});
    };

    struct TRead {
        TField Number, Audio, Text;
    };
    std::vector<TRead> Reads;
    TMsgScanner Scanner(Bytes);
    for (;;) {
        TRead R;
        TFieldResult Result = Scanner.ReadField(R.Number);
        if (Result == frEof) break;
        const char* Missing = nullptr;
        // Follows the field being read, so the shared checks below report the place of the one
        // that failed.
        TField* Failed = &R.Number;
        if (Result == frOk) {
            Failed = &R.Audio;
            Result = Scanner.ReadField(R.Audio);
            // The file ended between two fields of an entry, which is fatal, unlike an end before
            // the number field.
            if (Result == frEof) Missing = "audio";
        }
        if (Result == frOk) {
            Failed = &R.Text;
            Result = Scanner.ReadField(R.Text);
            if (Result == frEof) Missing = "text";
        }
        if (Missing) {
            Problem(R.Number.Open, true,
                    Format("the file ends before this entry's %s field%s", {std::string(Missing), StopsHere}));
            break;
        }
        if (Result == frMismatch) {
            Problem(Failed->Open, true, std::string("'}' outside a field") + StopsHere);
            break;
        }
        if (Result == frUnterminated) {
            Problem(Failed->Open, true, std::string("this field is never closed with '}'") + StopsHere);
            break;
        }
        if (Result == frTooLong) {
            Problem(Failed->Open, true, Format("field longer than %d bytes%s", {MsgFieldMaxBytes, StopsHere}));
            break;
        }
        int64_t Value = 0;
        // The number is checked only after all three fields were read, so a broken audio or text
        // field is reported first. The value is parsed again below, when the entry is built.
        if (!ParseNumber(R.Number.Bytes, Value)) {
            Problem(R.Number.Open, true,
                    Format("number field \"%s\" is not a number (an optional + or - and digits only)%s",
                           {Shown(R.Number.Bytes), StopsHere}));
            break;
        }
        Reads.push_back(std::move(R));
    }

    // The code page: chosen, or UTF-8 when the texts hold it.
    bool AnyHigh = false;
    for (const TRead& R : Reads) AnyHigh = AnyHigh || HasHighBytes(R.Text.Bytes) || HasHighBytes(R.Audio.Bytes);
    // Without high bytes in the fields the text reads the same in each page, so neither a switch
    // nor a warning is needed. The validity test covers the whole file, comments included.
    if (Options.DetectUtf8 && AnyHigh && IsValidUtf8(Bytes)) {
        FCodePage = cpUtf8;
        Problem({1, 1}, false,
                Format("the file is UTF-8: read as UTF-8, but the game shows its letters as mojibake (save it in %s)",
                       {std::string(CodePageName(Options.CodePage))}));
    }

    std::map<int32_t, size_t> ByNumber;  // index into FEntries
    for (const TRead& R : Reads) {
        int64_t Value = 0;
        (void)ParseNumber(R.Number.Bytes, Value);
        if (R.Number.Bytes == "+" || R.Number.Bytes == "-")
            Problem(R.Number.Open, false, Format("number field \"%s\" is read as 0", {R.Number.Bytes}));
        if (Value > std::numeric_limits<int32_t>::max() || Value < std::numeric_limits<int32_t>::min()) {
            Problem(R.Number.Open, false,
                    Format("number %s is outside the 32-bit range: the game's value for it is undefined",
                           {Shown(R.Number.Bytes)}));
            // Clamped so that the cast below keeps its sign and size: 99999999999 becomes
            // 2147483647.
            Value = Value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
        }
        // The number field is left out: a '{' inside it has already failed ParseNumber.
        for (const TField* F : {&R.Audio, &R.Text}) {
            for (const TPlace& At : F->BracePlaces)
                Problem(At, false,
                        "'{' inside a field is kept as a character; if it was meant to open a field, every field "
                        "after it is shifted");
            for (const TPlace& At : F->JoinedBreaks)
                Problem(At, false,
                        "the line break inside this field is dropped: the words on either side run "
                        "together without a space");
        }
        TMsgEntry E;
        E.Number = static_cast<int32_t>(Value);
        E.Line = R.Number.Open.Line;
        E.Column = R.Number.Open.Column;
        E.Audio = R.Audio.Bytes;
        E.RawText = R.Text.Bytes;
        // Only a warning; the entry keeps its full text for the speech.
        if (E.RawText.size() > static_cast<size_t>(MsgReplyWindowBytes))
            Problem(R.Text.Open, false,
                    Format("text of %d bytes: the reply window shows only its first %d",
                           {static_cast<int64_t>(E.RawText.size()), MsgReplyWindowBytes}));
        bool Markup = false;
        // Can run before decoding because '<', '^' and '>' are ASCII and have the same byte in
        // each supported page. Only the chosen side is decoded, so undefined bytes in the other
        // side raise no warning.
        const std::string Spoken = ResolveGenderMarkup(E.RawText, Options.Gender, &Markup);
        E.GenderAmbiguous = Markup && Options.Gender == gsUnknown;
        if (E.GenderAmbiguous)
            Problem(R.Text.Open, false,
                    "gender markup <male^female> and no recorded side chosen: the male side is taken as spoken");
        const TDecodedText Decoded = DecodeCodePage(Spoken, FCodePage);
        E.Text = Decoded.Utf8;
        if (!Decoded.Undefined.empty()) {
            // Placed at the first such byte of the raw text.
            TPlace At = R.Text.Open;
            // The place comes from the raw text, since markup removal and decoding have shifted
            // the positions in Spoken and E.Text.
            for (size_t I = 0; I < R.Text.Bytes.size(); ++I)
                if (static_cast<uint8_t>(R.Text.Bytes[I]) == Decoded.Undefined.front()) {
                    At = R.Text.BytePlaces[I];
                    break;
                }
            std::string List;
            for (const uint8_t B : Decoded.Undefined)
                List += (List.empty() ? "" : ", ") + Format("0x%.2x", {static_cast<int32_t>(B)});
            Problem(At, false,
                    Format("%s has no character for byte %s: read as U+FFFD (choose the file's code page with "
                           "--encoding)",
                           {std::string(CodePageName(FCodePage)), List}));
        }
        if (const auto Old = ByNumber.find(E.Number); Old != ByNumber.end()) {
            Problem(R.Number.Open, false,
                    Format("number %d again (first at line %d): the game keeps this later entry",
                           {E.Number, FEntries[Old->second].Line}));
            // Replaced in its old slot, so the index held in ByNumber stays right.
            FEntries[Old->second] = std::move(E);
        } else {
            ByNumber.emplace(E.Number, FEntries.size());
            FEntries.push_back(std::move(E));
        }
    }
    std::vector<TMsgEntry> Sorted;
    Sorted.reserve(FEntries.size());
    // The map runs in ascending number order and holds each index once, so no entry is moved from
    // twice.
    for (const auto& [Number, Index] : ByNumber) Sorted.push_back(std::move(FEntries[Index]));
    FEntries = std::move(Sorted);
    // In file order, as a compiler lists them.
    std::stable_sort(FProblems.begin(), FProblems.end(), [](const TMsgProblem& A, const TMsgProblem& B) {
        return A.Line != B.Line ? A.Line < B.Line : A.Column < B.Column;
    });
}

}  // namespace quorvane
