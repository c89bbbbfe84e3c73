/*
 * Checks a dialogue's message file and makes the speech pairs its lines ask for. Both subcommands
 * read the file through the same options, so they judge it alike. The dialog run turns the message
 * file and the found recordings into a plan, drops lines whose stamps show them up to date, and
 * hands the rest to the batch engine. Each written pair is read back before its line is stamped,
 * and the stamp file is what lets the next run keep it. The summary, the JSON report and the exit
 * code are then drawn from the plan together with the per-line results.
 */
#include "cli/uDialogCommand.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>

#include "analysis/uLanguageRules.h"
#include "audio/uRecordingReader.h"
#include "base/AtomicSave.h"
#include "base/DelphiFormat.h"
#include "base/FileIdentity.h"
#include "base/Platform.h"
#include "base/TextFile.h"
#include "base/Version.h"
#include "cli/uBatchProgress.h"
#include "cli/uCliApp.h"
#include "cli/uConvertCommand.h"
#include "dialog/uDialogHead.h"
#include "dialog/uDialogPlan.h"
#include "dialog/uMsgFile.h"
#include "dialog/uSpeechNames.h"
#include "engine/uBatch.h"
#include "engine/uLipGenerator.h"
#include "lipformat/uFalloutLipFormatV2.h"

namespace quorvane {

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> LanguageChoices = {"auto", "en", "de", "fr", "es", "it", "pl", "cs", "ru"};

// Shared by msg-check and dialog. The strings are bound by reference, so they have to live until
// parsing is over, and an option left out keeps the value its string already has.
void AddReadingOptions(CLI::App& Cmd, std::string& Encoding, std::string& Lang, std::string& Gender) {
    Cmd.add_option("--lang", Lang,
                   "Language of the edition: chooses the code page (pl, cs: Windows-1250; ru: Windows-1251; else "
                   "Windows-1252) and the aligned mode's language")
        ->check(CLI::IsMember(LanguageChoices))
        ->capture_default_str();
    Cmd.add_option("--encoding", Encoding,
                   "Code page of the file's text: cp1250, cp1251, cp1252 or utf-8 (default: the --lang edition's; "
                   "valid UTF-8 is then read as UTF-8 with a warning)")
        ->check([](const std::string& Text) {
            // A validator answers an empty string to accept a value and a message to refuse it.
            return CodePageFromText(Text) ? std::string()
                                          : "Unknown code page " + Text + " (cp1250, cp1251, cp1252, utf-8)";
        });
    Cmd.add_option("--gender", Gender, "The side of <male^female> markup that was recorded")
        ->check(CLI::IsMember({"male", "female"}));
}

// Turns the option texts into reading options. A named encoding is final, while an empty one takes
// the language's code page and turns UTF-8 detection on: "pl" without an encoding reads as
// Windows-1250 unless the bytes prove to be UTF-8. The encoding is dereferenced without a test,
// because the option's check has already refused unknown names; a caller that skips the parser has
// to keep to known ones.
TMsgReadOptions ReadOptions(const std::string& Encoding, const std::string& Lang, const std::string& Gender) {
    TMsgReadOptions Options;
    Options.CodePage =
        Encoding.empty() ? CodePageForLanguage(LanguageFromText(Lang).value_or(lgAuto)) : *CodePageFromText(Encoding);
    Options.DetectUtf8 = Encoding.empty();
    // Without --gender the side stays unknown instead of falling back to one of the two.
    Options.Gender = Gender == "male" ? gsMale : Gender == "female" ? gsFemale : gsUnknown;
    return Options;
}

// Each problem as compilers write theirs; then the verdict of a file the game cannot load.
void PrintProblems(const std::string& FileName, const TMsgFile& Msg, std::ostream& Out) {
    for (const TMsgProblem& P : Msg.Problems()) {
        // The prefix goes on a copy, so the problems held by Msg keep their plain message, which
        // the JSON report formats again later.
        TMsgProblem Shown = P;
        Shown.Message = std::string(P.Fatal ? "error: " : "warning: ") + P.Message;
        Out << FormatMsgProblem(FileName, Shown) << '\n';
    }
    if (Msg.LoadsInGame()) return;
    Out << Format(
               "%s: the game cannot load this file: the first reply of the dialogue ends the game (fallout2-ce "
               "exits, fallout1-ce crashes), and the entries after the error show as \"Error\"",
               {FileName})
        << '\n';
}

// An audio field's bytes as text (a field the game cannot use may hold any byte).
std::string AudioText(const std::string& Audio) { return IsValidUtf8(Audio) ? Audio : Windows1252ToUtf8(Audio); }

std::string Where(const TDialogLine& L) { return Format("line %d {%d}{%s}", {L.Line, L.Number, AudioText(L.Audio)}); }

// Everything on the command line that changes the content of a pair, as one text that goes into
// each line's stamp. A different version, language, gender or quality gives a different text, so
// pairs made under the old one no longer match. An option that alters the output has to be added
// here, or old pairs would pass as up to date; the number of workers or the report path does not
// belong in it.
std::string SettingsStamp(const TDialogArgs& A) {
    return Format("quorvane %s|aligned|lang=%s|gender=%s|acm-step=%g|acm-bits=%g",
                  {std::string(QuorvaneVersion), A.Lang, A.Gender, A.AcmStep, A.AcmBits});
}

// What the game check says of a written pair; empty when it plays.
std::string CheckWrittenPair(const TDialogLine& L) {
    // Loads the file from disk again instead of relying on the engine's result, so what is judged
    // is what the game will find.
    TFalloutLipFileV2 Lip;
    if (!Lip.LoadFromFile(L.LipFile)) return Format("%s does not read back as a LIP V2 file", {L.LipFile});
    const std::vector<std::string> Problems = Lip.GameCheck();
    if (!Problems.empty()) return "game check: " + Problems.front();
    const auto& Field = Lip.Header().ACMFileName;
    // The name field has a fixed size and may be filled to its last byte without a terminator,
    // hence the bounded length.
    const std::string Name(Field.data(), strnlen(Field.data(), Field.size()));
    // The LIP file names its sound itself, so a pair with a different name inside would not belong
    // together even if both files are sound.
    if (Name != L.Name) return Format("the LIP file asks for %s.ACM, not %s.ACM", {Name, L.Name});
    return std::string();
}

}  // namespace

CLI::App* AddMsgCheckCommand(CLI::App& App, TMsgCheckArgs& Args) {
    CLI::App* Cmd = App.add_subcommand(
        "msg-check", "Check a dialogue message file (.msg) as the game reads it: line:column of every problem");
    Cmd->add_option("MSG", Args.MsgFile, "Message file, e.g. text/english/dialog/NAME.msg")->required();
    AddReadingOptions(*Cmd, Args.Encoding, Args.Lang, Args.Gender);
    return Cmd;
}

CLI::App* AddDialogCommand(CLI::App& App, TDialogArgs& Args) {
    CLI::App* Cmd = App.add_subcommand(
        "dialog",
        "Make every speech pair of a dialogue: for each line of a .msg file with an audio field, NAME.ACM and NAME.LIP "
        "in DATA_DIR/sound/speech/HEAD from its recording and its text (aligned mode)");
    Cmd->add_option("MSG", Args.MsgFile, "Message file of the dialogue")->required();
    Cmd->add_option("--recordings", Args.Recordings, "Folder of the recordings, AUDIO.wav or AUDIO.acm (any case)")
        ->required();
    Cmd->add_option("--out", Args.Out, "The game's data folder; the pairs go to sound/speech/HEAD below it")
        ->required();
    CLI::Option* Head = Cmd->add_option("--head", Args.Head, "The talking head's stem from heads.lst, e.g. elder");
    CLI::Option* HeadNumber =
        Cmd->add_option("--head-number", Args.HeadNumber, "The head's number (its line in art/heads/heads.lst, from 0)")
            ->check(CLI::Range(0, 100000));
    CLI::Option* Game = Cmd->add_option("--game", Args.Game,
                                        "Game folder (its archives, or a data folder) holding art/heads/heads.lst");
    Head->excludes(HeadNumber);
    // A number means something only with a heads.lst to look it up in, while a stem given by
    // --head needs no game folder. Giving neither passes the parser and is refused in RunDialog.
    HeadNumber->needs(Game);
    AddReadingOptions(*Cmd, Args.Encoding, Args.Lang, Args.Gender);
    Cmd->add_option("-j,--jobs", Args.Jobs, "Parallel workers (default: the number of cores)")
        ->check(CLI::Range(1, 256));
    Cmd->add_flag("-r,--recursive", Args.Recursive, "Also look for recordings in subfolders");
    Cmd->add_option("--report", Args.Report, "Write a JSON report of every line to this file");
    Cmd->add_flag("--dry-run", Args.DryRun, "List what would be made and every problem; write nothing");
    Cmd->add_flag("--force", Args.Force, "Make every pair again, also those up to date");
    (void)AddAcmQualityOptions(*Cmd, Args.AcmStep, Args.AcmBits, false);
    return Cmd;
}

// Answers 1 both for a file that cannot be read and for one the game cannot load. Warnings alone
// are printed and still give 0.
int RunMsgCheck(const TMsgCheckArgs& Args, std::ostream& Out, std::ostream& Err) {
    TMsgFile Msg;
    try {
        Msg.LoadFromFile(Args.MsgFile, ReadOptions(Args.Encoding, Args.Lang, Args.Gender));
    } catch (const std::exception& E) {
        Err << "error: " << E.what() << '\n';
        return ExitFailure;
    }
    PrintProblems(Args.MsgFile, Msg, Out);
    if (!Msg.LoadsInGame()) return ExitFailure;
    int64_t Speech = 0;
    // Counts the entries with an audio field, whether or not that field is usable.
    for (const TMsgEntry& E : Msg.Entries()) Speech += E.Audio.empty() ? 0 : 1;
    Out << Format("%s: %d entries, %d with speech (%s); the game loads it",
                  {Args.MsgFile, static_cast<int64_t>(Msg.Entries().size()), Speech,
                   std::string(CodePageName(Msg.CodePage()))})
        << '\n';
    return ExitSuccess;
}

// Goes through plan, batch, check, stamps and summary in that order. Errors up to the creation of
// the speech folder end the run before any pair is written; after that a failing line is only
// recorded, and the others go on.
int RunDialog(const TDialogArgs& A, std::ostream& Out, std::ostream& Err, bool Terminal) {
    TMsgFile Msg;
    std::string Stem = A.Head;
    TDialogPlan Plan;
    try {
        // A negative number stands for "not given", since 0 is a valid head. When both are present
        // the stem is used and the game folder is not read.
        if (Stem.empty() && A.HeadNumber < 0)
            throw Exception("Name the head: --head STEM, or --head-number N --game DIR");
        if (Stem.empty()) Stem = HeadStemFromGame(A.Game, A.HeadNumber);
        if (const std::string Problem = HeadStemProblem(Stem); !Problem.empty()) throw Exception(Problem);
        Msg.LoadFromFile(A.MsgFile, ReadOptions(A.Encoding, A.Lang, A.Gender));
        // Problems go to the error stream here, as standard output carries the results of the run;
        // in msg-check they are the result.
        PrintProblems(A.MsgFile, Msg, Err);
        if (!Msg.LoadsInGame()) return ExitFailure;
        const std::string SpeechFolder = PathIgnoringCase(A.Out, {"sound", "speech", Stem});
        // The pairs made before are no recordings, even when the data folder lies among them.
        std::vector<std::string> Recordings = ScanRecordings(A.Recordings, A.Recursive);
        // Only the direct parent folder is compared, so a file in a subfolder of the speech folder
        // stays among the recordings.
        std::erase_if(Recordings, [&](const std::string& R) {
            return SameFile(PathToUtf8(PathFromUtf8(R).parent_path()), SpeechFolder);
        });
        // The plan gets the durations through a callback that loads the whole recording, so each
        // call costs a full read of that file.
        Plan = PlanDialog(Msg, Recordings, SpeechFolder,
                          [](const std::string& R) { return LoadRecording(R).Buffer->Duration(); });
    } catch (const std::exception& E) {
        Err << "error: " << E.what() << '\n';
        return ExitFailure;
    }
    const std::string Settings = SettingsStamp(A);
    const std::string StampFile = PathToUtf8(PathFromUtf8(Plan.SpeechFolder) / DialogStampFileName);
    // Read even with --force, because the file is written back whole and the stamps of lines not
    // made this time have to survive. Without --force they also decide which lines are marked up
    // to date.
    TDialogStamps Stamps = ReadDialogStamps(StampFile);
    if (!A.Force) MarkUpToDate(Plan, Stamps, Settings);

    std::vector<TBatchItem> Items;
    std::vector<size_t> ItemLine;
    for (size_t I = 0; I < Plan.Lines.size(); ++I) {
        const TDialogLine& L = Plan.Lines[I];
        if (!LineToMake(L)) continue;
        TBatchItem Item;
        Item.Input = L.Recording;
        Item.Output = L.LipFile;
        Item.HasText = true;
        Item.Text = L.Text;
        Items.push_back(std::move(Item));
        ItemLine.push_back(I);
    }

    // These three are indexed by plan line, not by batch item, and sized for the whole plan, so
    // the summary can look up any line, also one that was never in the batch.
    std::vector<std::string> Failed(Plan.Lines.size());
    std::vector<char> Made(Plan.Lines.size(), 0);
    std::vector<std::vector<std::string>> RunWarnings(Plan.Lines.size());
    bool Interrupted = false;
    double Wall = 0;
    double AudioSeconds = 0;
    if (A.DryRun) {
        for (const TDialogLine& L : Plan.Lines)
            if (LineToMake(L))
                Out << Format("would make %s.ACM + %s.LIP from %s (%s)", {L.Name, L.Name, L.Recording, Where(L)})
                    << '\n';
    } else if (!Items.empty()) {
        std::error_code Ec;
        // A folder that already exists is no error here.
        fs::create_directories(PathFromUtf8(Plan.SpeechFolder), Ec);
        if (Ec) {
            Err << "error: " << Format("Cannot create the folder %s (%s)", {Plan.SpeechFolder, Ec.message()}) << '\n';
            return ExitFailure;
        }
        TBatchSettings S;
        S.Options.Mode = gmAligned;
        S.Options.WriteAcm = true;
        S.Options.AcmQuality = AcmQualityFrom(A.AcmStep, A.AcmBits);
        S.Options.Language = LanguageFromText(A.Lang).value_or(lgAuto);
        // 0 jobs means the option was not given.
        S.Workers = A.Jobs > 0 ? A.Jobs : DefaultBatchWorkers();
        const auto Start = std::chrono::steady_clock::now();
        TBatchProgress Progress(Err, Terminal, Items.size());
        const std::vector<TLipGenResult> Results =
            RunBatch(Items, S, [&](size_t, const TLipGenResult& R) { Progress.ItemFinished(R); });
        Progress.Finish();
        // Covers the batch alone, without planning or reading the pairs back; the steady clock is
        // not moved by changes of the system time.
        Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        for (size_t K = 0; K < Results.size(); ++K) {
            // Relies on the results coming in the order of Items.
            const size_t I = ItemLine[K];
            const TLipGenResult& R = Results[K];
            Interrupted = Interrupted || R.Interrupted;
            RunWarnings[I] = R.Warnings;
            if (!R.Success) {
                Failed[I] = R.ErrorMessage;
                // A stamp from an earlier run must not outlive a failure, or the next run could
                // take the line for up to date.
                Stamps.erase(Plan.Lines[I].Name);
                continue;
            }
            // The engine's success is not enough: a pair that fails the game check counts as
            // failed and loses its stamp as well.
            if (const std::string Problem = CheckWrittenPair(Plan.Lines[I]); !Problem.empty()) {
                Failed[I] = Problem;
                Stamps.erase(Plan.Lines[I].Name);
                continue;
            }
            // Set only for a pair that was written and passed the check, so made, stamped and
            // counted in the audio seconds always go together.
            Made[I] = 1;
            AudioSeconds += R.Duration;
            Stamps[Plan.Lines[I].Name] = LineStamp(Plan.Lines[I], Settings);
        }
        try {
            // Written once after the batch, also after an interrupt, so the pairs finished before
            // it are kept by the next run. A failure here is only a warning, as the pairs
            // themselves are already on disk.
            SaveTextFile(StampFile, DialogStampsText(Stamps));
        } catch (const std::exception& E) {
            Err << "warning: " << E.what() << " (the next run makes every pair again)\n";
        }
    }

    // The summary and every line that needs attention.
    int64_t NMade = 0, NKept = 0, NFailed = 0, NRefused = 0, NMissing = 0, NWrong = 0;
    nlohmann::ordered_json Lines = nlohmann::ordered_json::array();
    for (size_t I = 0; I < Plan.Lines.size(); ++I) {
        const TDialogLine& L = Plan.Lines[I];
        std::string Status;
        std::string Message;
        // The first matching case gives the status, so the order matters: a refused line is never
        // reported as lacking a recording, and a dry run still shows kept lines as kept. The chain
        // has to agree with LineToMake, because a line it skips that gets past these tests would
        // end up as failed with an empty message.
        if (!L.Refusal.empty()) {
            Status = "refused";
            Message = L.Refusal;
            ++NRefused;
            Out << "refused: " << Where(L) << ": " << L.Refusal << '\n';
        } else if (L.SameAs >= 0) {
            Status = "same";
            Message = Format("the same speech as {%d}", {L.SameAs});
        } else if (L.Recording.empty()) {
            Status = "no recording";
            ++NMissing;
            Out << "no recording: " << Where(L) << Format(" (%s.wav or %s.acm)", {L.Name, L.Name}) << '\n';
        } else if (L.UpToDate) {
            Status = "kept";
            ++NKept;
        } else if (A.DryRun) {
            Status = "to make";
        } else if (Made[I]) {
            Status = "made";
            ++NMade;
        } else {
            Status = "failed";
            Message = Failed[I];
            ++NFailed;
            Out << "failed: " << Where(L) << ": " << Failed[I] << '\n';
        }
        // A suspicion beside the status, not a status of its own: a line can be made and still be
        // listed and counted here.
        if (!L.WrongTake.empty()) {
            ++NWrong;
            Out << "wrong take?: " << Where(L) << ": " << L.WrongTake << '\n';
        }
        // The report gets the plan's warnings first, then those of the run.
        std::vector<std::string> Warnings = L.Warnings;
        Warnings.insert(Warnings.end(), RunWarnings[I].begin(), RunWarnings[I].end());
        for (const std::string& W : L.Warnings) Err << "warning: " << Where(L) << ": " << W << '\n';
        nlohmann::ordered_json J;
        J["number"] = L.Number;
        J["line"] = L.Line;
        J["audio"] = AudioText(L.Audio);
        J["name"] = L.Name;
        J["text"] = L.Text;
        J["recording"] = L.Recording;
        J["lip"] = L.LipFile;
        J["acm"] = L.AcmFile;
        // The status words are part of the report's format, so programs that read it depend on
        // their spelling.
        J["status"] = Status;
        J["message"] = Message;
        J["wrongTake"] = L.WrongTake;
        J["warnings"] = Warnings;
        Lines.push_back(J);
    }
    for (const std::string& R : Plan.Unnamed) Out << "no line names: " << R << '\n';
    if (!Plan.TextOnly.empty()) {
        std::string Numbers;
        // Joins the numbers with commas, the first without one: 101 and 205 become "101, 205".
        for (const int32_t N : Plan.TextOnly) Numbers += (Numbers.empty() ? "" : ", ") + std::to_string(N);
        Out << "text only (no audio field): " << Numbers << '\n';
    }
    // The counts need not add up to the number of lines: those that share another line's speech
    // have no counter, nor do the ones a dry run would make.
    Out << Format(
               "Dialogue %s -> %s: %d made, %d kept, %d failed, %d refused, %d without recording, %d recordings "
               "no line names, %d likely wrong takes, %d text only%s",
               {A.MsgFile, Plan.SpeechFolder, NMade, NKept, NFailed, NRefused, NMissing,
                static_cast<int64_t>(Plan.Unnamed.size()), NWrong, static_cast<int64_t>(Plan.TextOnly.size()),
                std::string(A.DryRun ? " (dry run: nothing written)" : "")})
        << '\n';

    if (!A.Report.empty()) {
        // The ordered JSON type writes the keys in the order they are set here.
        nlohmann::ordered_json Report;
        Report["msg"] = A.MsgFile;
        Report["head"] = Stem;
        Report["speechFolder"] = Plan.SpeechFolder;
        Report["encoding"] = CodePageName(Msg.CodePage());
        Report["dryRun"] = A.DryRun;
        Report["made"] = NMade;
        Report["kept"] = NKept;
        Report["failed"] = NFailed;
        Report["refused"] = NRefused;
        Report["withoutRecording"] = NMissing;
        Report["wrongTakes"] = NWrong;
        Report["audioSeconds"] = AudioSeconds;
        Report["wallTime"] = Wall;
        nlohmann::ordered_json Problems = nlohmann::ordered_json::array();
        // Formatted from the originals, so these texts lack the "error: " or "warning: " that the
        // console output puts before the message.
        for (const TMsgProblem& P : Msg.Problems()) Problems.push_back(FormatMsgProblem(A.MsgFile, P));
        Report["problems"] = Problems;
        Report["lines"] = Lines;
        Report["unnamedRecordings"] = Plan.Unnamed;
        Report["textOnly"] = Plan.TextOnly;
        try {
            // JSON is UTF-8 on every system, never the ANSI code page of text files.
            const std::string Json =
                Report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
            SaveBytesAtomically(A.Report, std::vector<uint8_t>(Json.begin(), Json.end()));
        } catch (const std::exception& E) {
            Err << "error: " << E.what() << '\n';
            // A report that cannot be written answers 1 even after an interrupt, as this return
            // comes first.
            return ExitFailure;
        }
    }
    // An interrupt outranks failed lines, so callers can tell a stopped run from one that went
    // wrong.
    if (Interrupted) return ExitInterrupted;
    // Missing recordings, unnamed recordings and likely wrong takes are reported but leave the
    // exit code at 0.
    return NFailed > 0 || NRefused > 0 ? ExitFailure : ExitSuccess;
}

}  // namespace quorvane
