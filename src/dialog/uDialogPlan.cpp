/*
 * Decides, before a dialogue batch runs, what each voiced line will be made from and which lines
 * cannot be made. PlanDialog takes the message file's entries and the paths from ScanRecordings,
 * matches them by lower-case stem, and records a refusal, a shared pair or a doubtful take on the
 * line. MarkUpToDate then compares each line's LineStamp and file times with the stamps of an
 * earlier run, and LineToMake gives the final answer, so it should be asked after both.
 * ReadDialogStamps and DialogStampsText are the two directions of the stamp file.
 */
#include "dialog/uDialogPlan.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "base/DelphiFormat.h"
#include "base/Exceptions.h"
#include "base/PathRules.h"
#include "base/Platform.h"
#include "base/StringUtils.h"
#include "base/TextFile.h"
#include "dialog/uSpeechNames.h"

namespace quorvane {

namespace fs = std::filesystem;

namespace {

// Folder and extension are dropped, so "takes/ABC01.WAV" gives "abc01". PlanDialog's lookup key
// must be lower-cased the same way or no recording is found.
std::string StemKey(const std::string& Path) { return LowerCaseAscii(PathToUtf8(PathFromUtf8(Path).stem())); }

// The text's characters, not its bytes.
int64_t CharacterCount(const std::string& Utf8) {
    // Bytes of the form 10xxxxxx continue a character and are not counted.
    int64_t N = 0;
    for (const char C : Utf8)
        if ((static_cast<uint8_t>(C) & 0xC0) != 0x80) ++N;
    return N;
}

// The 64-bit FNV-1a hash; the product wraps, which is well defined for an unsigned type. Changing
// it changes every stamp, so pairs made earlier would no longer count as current.
uint64_t Fnv1a(std::string_view Bytes, uint64_t Hash = 14695981039346656037ULL) {
    for (const char C : Bytes) {
        Hash ^= static_cast<uint8_t>(C);
        Hash *= 1099511628211ULL;
    }
    return Hash;
}

}  // namespace

std::vector<std::string> ScanRecordings(const std::string& Folder, bool Recursive) {
    std::vector<std::string> Found;
    std::error_code Ec;
    const fs::path Root = PathFromUtf8(Folder);
    if (!fs::is_directory(Root, Ec)) throw Exception(Format("Cannot read the folder %s (not a folder)", {Folder}));
    // Uses an error code of its own, so a file that cannot be examined is passed over without
    // disturbing the Ec that the loops test. A folder named like a recording is passed over too.
    auto Take = [&](const fs::directory_entry& E) {
        std::error_code FileEc;
        if (!E.is_regular_file(FileEc)) return;
        const std::string Path = PathToUtf8(E.path());
        if (IsRecordingFileName(Path)) Found.push_back(Path);
    };
    if (Recursive) {
        fs::recursive_directory_iterator It(Root, fs::directory_options::skip_permission_denied, Ec);
        if (Ec) throw Exception(Format("Cannot read the folder %s (%s)", {Folder, Ec.message()}));
        for (fs::recursive_directory_iterator End; It != End; It.increment(Ec)) {
            if (Ec) break;
            Take(*It);
        }
    } else {
        fs::directory_iterator It(Root, Ec);
        if (Ec) throw Exception(Format("Cannot read the folder %s (%s)", {Folder, Ec.message()}));
        for (fs::directory_iterator End; It != End; It.increment(Ec)) {
            if (Ec) break;
            Take(*It);
        }
    }
    // Directory iteration has no fixed order; sorting gives the same plan, and the same messages,
    // on each run.
    std::sort(Found.begin(), Found.end());
    return Found;
}

std::string WrongTakeReason(const std::string& Text, double Seconds) {
    const int64_t Chars = CharacterCount(Trim(Text));
    // Blank text gives no length to compare with, so such a line is never called a wrong take.
    if (Chars == 0) return std::string();
    const double Spoken = static_cast<double>(Chars) / SpokenCharactersPerSecond;
    // Pauses, sighs and slow delivery stretch a line; no delivery makes it three times as long and more.
    if (Seconds > 3 * Spoken + 2 || Seconds * 3 < Spoken - 1)
        return Format(
            "the recording lasts %.1f seconds, its text of %d characters about %.1f when spoken: a likely "
            "wrong take",
            {Seconds, Chars, Spoken});
    return std::string();
}

// The checks on a line run in a fixed order: its name, its recording, a clash with an earlier
// line, then the take's length. Each runs only while Refusal is empty, so the first reason found
// is the one reported. Refused lines stay in the plan.
TDialogPlan PlanDialog(const TMsgFile& Msg, const std::vector<std::string>& Recordings, const std::string& SpeechFolder,
                       const TDurationOf& DurationOf) {
    TDialogPlan Plan;
    Plan.SpeechFolder = SpeechFolder;

    // A .wav is the source of an .acm of its name; two files of one kind for one name are ambiguous.
    std::map<std::string, std::vector<std::string>> ByStem;
    for (const std::string& R : Recordings) ByStem[StemKey(R)].push_back(R);
    // Descending order puts ".wav" before ".acm", so Paths[0] is the source to use and two files
    // of one kind stand side by side.
    for (auto& [Stem, Paths] : ByStem)
        std::stable_sort(Paths.begin(), Paths.end(),
                         [](const std::string& A, const std::string& B) { return LowerFileExt(A) > LowerFileExt(B); });

    std::set<std::string> Named;
    std::map<std::string, size_t> ByName;  // NAME -> first line of it
    for (const TMsgEntry& E : Msg.Entries()) {
        if (E.Audio.empty()) {
            Plan.TextOnly.push_back(E.Number);
            continue;
        }
        TDialogLine L;
        L.Number = E.Number;
        L.Line = E.Line;
        L.Audio = E.Audio;
        L.Text = E.Text;
        const TSpeechName N = SpeechNameFor(E.Audio);
        L.Name = N.Name;
        L.Refusal = N.Refusal;
        L.Warnings = N.Warnings;
        if (E.GenderAmbiguous)
            L.Warnings.emplace_back("gender markup and no recorded side chosen: made with the male side");
        const std::string Key = LowerCaseAscii(N.Base);
        // Noted even when the line is refused, so that its recordings are not also listed as named
        // by no line.
        Named.insert(Key);
        if (L.Refusal.empty()) {
            L.LipFile = PathToUtf8(PathFromUtf8(SpeechFolder) / PathFromUtf8(L.Name + ".LIP"));
            L.AcmFile = PathToUtf8(PathFromUtf8(SpeechFolder) / PathFromUtf8(L.Name + ".ACM"));
            if (const auto Found = ByStem.find(Key); Found != ByStem.end()) {
                const std::vector<std::string>& Paths = Found->second;
                // After the sort, equal kinds in the first two places mean there is no single best
                // file. One .wav with one .acm passes, and the .wav is taken.
                if (Paths.size() > 1 && LowerFileExt(Paths[0]) == LowerFileExt(Paths[1]))
                    L.Refusal = Format("two recordings for it: %s and %s", {Paths[0], Paths[1]});
                else
                    L.Recording = Paths[0];
            }
        }
        if (L.Refusal.empty()) {
            // ByName stores an index and not a pointer, because Plan.Lines may move its elements
            // as it grows.
            if (const auto First = ByName.find(L.Name); First != ByName.end()) {
                TDialogLine& Other = Plan.Lines[First->second];
                // Sharing a pair needs both the same audio stem and the same text. Otherwise two
                // different speeches would write the same files, and both lines are refused.
                if (LowerCaseAscii(Other.Audio.substr(0, Other.Audio.find('.'))) == Key && Other.Text == L.Text) {
                    L.SameAs = Other.Number;
                } else {
                    const std::string Clash =
                        Format("name clash: {%d}{%s} (line %d) and {%d}{%s} (line %d) both become %s.ACM and %s.LIP",
                               {Other.Number, Other.Audio, Other.Line, L.Number, L.Audio, L.Line, L.Name, L.Name});
                    L.Refusal = Clash;
                    // A reason the earlier line already has, such as a previous clash, is kept.
                    if (Other.Refusal.empty()) Other.Refusal = Clash;
                }
            } else {
                // The line is appended only at the end of this pass, so the present size is the
                // index it will get.
                ByName.emplace(L.Name, Plan.Lines.size());
            }
        }
        // Measuring a recording comes last and only for lines that would be made from it. An empty
        // DurationOf turns the check off.
        if (L.Refusal.empty() && L.SameAs < 0 && !L.Recording.empty() && DurationOf) {
            try {
                L.WrongTake = WrongTakeReason(L.Text, DurationOf(L.Recording));
            } catch (const std::exception&) {
                // The run reports what is wrong with the recording.
            }
        }
        Plan.Lines.push_back(std::move(L));
    }
    for (const auto& [Stem, Paths] : ByStem)
        if (!Named.contains(Stem))
            for (const std::string& P : Paths) Plan.Unnamed.push_back(P);
    // The paths were gathered stem by stem, which mixes folders; this restores path order.
    std::sort(Plan.Unnamed.begin(), Plan.Unnamed.end());
    return Plan;
}

// UpToDate is false until MarkUpToDate has run, so before that call a current pair still counts as
// one to make.
bool LineToMake(const TDialogLine& Line) {
    return Line.Refusal.empty() && !Line.Recording.empty() && Line.SameAs < 0 && !Line.UpToDate;
}

// The recording enters by its lower-case file name and size, not its folder or content: moving the
// folder keeps the stamp, while a new take of the same size is left to the time check in
// MarkUpToDate. A size that cannot be read counts as 0.
std::string LineStamp(const TDialogLine& Line, const std::string& Settings) {
    std::error_code Ec;
    const auto Size = fs::file_size(PathFromUtf8(Line.Recording), Ec);
    const std::string Key = Settings + '\n' + Line.Audio + '\n' + Line.Text + '\n' +
                            LowerCaseAscii(ExtractFileName(Line.Recording)) + '\n' +
                            std::to_string(Ec ? 0 : static_cast<uint64_t>(Size));
    return Format("%.16x", {static_cast<int64_t>(Fnv1a(Key))});
}

TDialogStamps ReadDialogStamps(const std::string& FileName) {
    TDialogStamps Stamps;
    std::string Text;
    try {
        Text = LoadTextFile(FileName);
    } catch (const std::exception&) {
        // No stamps means that MarkUpToDate finds nothing current, so an unreadable file costs
        // work but does not stop a run.
        return Stamps;
    }
    for (const std::string& Line : SplitLines(Text)) {
        const size_t Tab = Line.find('\t');
        // Lines without a tab, such as the heading that DialogStampsText writes, are passed over.
        if (Tab != std::string::npos) Stamps[Line.substr(0, Tab)] = Line.substr(Tab + 1);
    }
    return Stamps;
}

std::string DialogStampsText(const TDialogStamps& Stamps) {
    // The heading must stay free of tabs, or ReadDialogStamps would take it for a stamp.
    std::string Text = "# Quorvane: what each speech pair here was made from; delete it to make every pair again\n";
    for (const auto& [Name, Stamp] : Stamps) {
        Text += Name;
        Text += '\t';
        Text += Stamp;
        Text += '\n';
    }
    return Text;
}

void MarkUpToDate(TDialogPlan& Plan, const TDialogStamps& Stamps, const std::string& Settings) {
    for (TDialogLine& L : Plan.Lines) {
        L.UpToDate = false;
        // The same conditions as in LineToMake: a line that would not be made is not marked as
        // kept either.
        if (!L.Refusal.empty() || L.Recording.empty() || L.SameAs >= 0) continue;
        const auto Stored = Stamps.find(L.Name);
        if (Stored == Stamps.end() || Stored->second != LineStamp(L, Settings)) continue;
        std::error_code Ec;
        const auto Source = fs::last_write_time(PathFromUtf8(L.Recording), Ec);
        if (Ec) continue;
        bool Newer = true;
        for (const std::string& Out : {L.LipFile, L.AcmFile}) {
            std::error_code OutEc;
            const auto Made = fs::last_write_time(PathFromUtf8(Out), OutEc);
            // Both files must exist and be at least as new as the recording; an equal time passes.
            // A missing file sets OutEc and so clears Newer.
            Newer = Newer && !OutEc && Made >= Source;
        }
        L.UpToDate = Newer;
    }
}

}  // namespace quorvane
