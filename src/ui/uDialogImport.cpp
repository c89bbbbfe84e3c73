/*
 * Turns a message file and a folder of recordings into a list of recording, LIP file and text,
 * with notes on what had to be left out. ImportDialogue reads the file through ReadDialogueFile,
 * lets PlanDialog match lines with recordings, then sorts the planned lines into items, counts and
 * notes. The last two functions work backwards from a path: from a message file to its data
 * folder, and from a LIP file to its entry.
 */
#include "ui/uDialogImport.h"

#include <filesystem>

#include "base/DelphiFormat.h"
#include "base/Exceptions.h"
#include "base/FileIdentity.h"
#include "base/PathRules.h"
#include "base/Platform.h"
#include "base/StringUtils.h"
#include "base/TextFile.h"
#include "dialog/uCodePage.h"
#include "dialog/uDialogHead.h"
#include "dialog/uSpeechNames.h"

namespace quorvane {

namespace {

// An audio field's bytes as text (a field the game cannot use may hold any byte).
std::string AudioText(const std::string& Audio) { return IsValidUtf8(Audio) ? Audio : Windows1252ToUtf8(Audio); }

std::string Where(const TDialogLine& L) { return Format("line %d {%d}{%s}", {L.Line, L.Number, AudioText(L.Audio)}); }

}  // namespace

std::unique_ptr<TMsgFile> ReadDialogueFile(const std::string& MsgFile, TLanguage Language) {
    TMsgReadOptions Options;
    Options.CodePage = CodePageForLanguage(Language);
    auto Msg = std::make_unique<TMsgFile>();
    Msg->LoadFromFile(MsgFile, Options);
    for (const TMsgProblem& P : Msg->Problems())
        if (P.Fatal) {
            // A copy takes the prefix; the list in Msg stays as it was read. The first fatal
            // problem ends the read, and others are left to the caller.
            TMsgProblem Shown = P;
            Shown.Message = "error: " + P.Message;
            throw Exception(Format(DialogueNotLoaded, {FormatMsgProblem(MsgFile, Shown)}));
        }
    return Msg;
}

TDialogImport ImportDialogue(const std::string& MsgFile, const std::string& RecordingsFolder,
                             const std::string& DataFolder, const std::string& Head, TLanguage Language) {
    // The head is checked before any file is read, as it becomes a folder name below.
    if (const std::string Problem = HeadStemProblem(Head); !Problem.empty()) throw Exception(Problem);
    const std::unique_ptr<TMsgFile> Msg = ReadDialogueFile(MsgFile, Language);
    const std::string SpeechFolder = PathIgnoringCase(DataFolder, {"sound", "speech", Head});
    // The pairs made before are no recordings, even when the data folder lies among them.
    std::vector<std::string> Recordings = ScanRecordings(RecordingsFolder, false);
    std::erase_if(Recordings, [&](const std::string& R) {
        return SameFile(PathToUtf8(PathFromUtf8(R).parent_path()), SpeechFolder);
    });
    const TDialogPlan Plan = PlanDialog(*Msg, Recordings, SpeechFolder);

    TDialogImport Import;
    Import.MsgFile = MsgFile;
    Import.SpeechFolder = Plan.SpeechFolder;
    Import.Language = Language;
    // ReadDialogueFile has already raised on a fatal problem, so those left here are warnings.
    for (const TMsgProblem& P : Msg->Problems()) {
        TMsgProblem Shown = P;
        Shown.Message = "warning: " + P.Message;
        Import.Notes.push_back(FormatMsgProblem(ExtractFileName(MsgFile), Shown));
    }
    Import.Items.reserve(Plan.Lines.size());
    for (const TDialogLine& L : Plan.Lines) {
        // The order of the tests matters: a refused line without a recording counts as refused and
        // not as missing too.
        if (!L.Refusal.empty()) {
            ++Import.Refused;
            Import.Notes.push_back("refused: " + Where(L) + ": " + L.Refusal);
        } else if (L.SameAs >= 0) {
            // Skips the warnings loop below as well, so such a line leaves neither an item nor a
            // note.
            continue;
        } else if (L.Recording.empty()) {
            ++Import.Missing;
            Import.Notes.push_back("no recording: " + Where(L) + Format(" (%s.wav or %s.acm)", {L.Name, L.Name}));
        } else {
            Import.Items.push_back({L.Recording, L.LipFile, L.Text});
        }
        for (const std::string& W : L.Warnings) Import.Notes.push_back("warning: " + Where(L) + ": " + W);
    }
    for (const std::string& R : Plan.Unnamed) Import.Notes.push_back("no line names: " + ExtractFileName(R));
    Import.Unnamed = static_cast<int32_t>(Plan.Unnamed.size());
    // These are only counted; unlike the unnamed recordings they get no notes.
    Import.TextOnly = static_cast<int32_t>(Plan.TextOnly.size());
    return Import;
}

// For DATA/text/english/dialog/a.msg, Dialog is DATA/text/english/dialog and Text is DATA/text,
// which gives DATA. The language folder between them may have any name.
std::string DataFolderOfMessageFile(const std::string& MsgFile) {
    const std::filesystem::path Dialog = PathFromUtf8(MsgFile).parent_path();
    const std::filesystem::path Text = Dialog.parent_path().parent_path();
    if (LowerCaseAscii(PathToUtf8(Dialog.filename())) != "dialog" ||
        LowerCaseAscii(PathToUtf8(Text.filename())) != "text")
        return {};
    return PathToUtf8(Text.parent_path());
}

// Both sides are compared in upper case and without extension, and the first match in file order
// wins. The result points to an entry of Msg, so Msg must outlive it.
const TMsgEntry* DialogueEntryForLip(const TMsgFile& Msg, const std::string& LipFile) {
    const std::string Stem = UpperCaseAscii(ChangeFileExt(ExtractFileName(LipFile), ""));
    if (Stem.empty()) return nullptr;
    for (const TMsgEntry& E : Msg.Entries()) {
        if (E.Audio.empty()) continue;
        const TSpeechName Name = SpeechNameFor(E.Audio);
        if (Name.Refusal.empty() && Name.Name == Stem) return &E;
    }
    return nullptr;
}

}  // namespace quorvane
