/*
 * Parses the command line and runs the one subcommand it names. Each subcommand fills its own
 * argument struct, which parsing writes through references and a run function then reads.
 * Generation flags pass through one shared struct that becomes engine options, so the commands
 * that generate treat them alike. Results go to the output stream and errors and warnings to the
 * error stream, and exit codes separate usage errors, failures and interruption. The run functions
 * shown turn the exceptions of file reading and of the engine into error lines at the points where
 * they expect them.
 */
#include "cli/uCliApp.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <ostream>

#include "analysis/uLanguageRules.h"
#include "audio/uRecordingReader.h"
#include "base/AtomicSave.h"
#include "base/DelphiFormat.h"
#include "base/FileIdentity.h"
#include "base/PathRules.h"
#include "base/Platform.h"
#include "base/Streams.h"
#include "base/StringUtils.h"
#include "base/TextFile.h"
#include "base/Version.h"
#include "cli/uBatchProgress.h"
#include "cli/uConvertCommand.h"
#include "cli/uDialogCommand.h"
#include "cli/uFrameExport.h"
#include "cli/uPreviewCommand.h"
#include "cli/uWordsCommand.h"
#include "engine/uBatch.h"
#include "engine/uCompatibilityOptions.h"
#include "engine/uGenerateJob.h"
#include "engine/uLipGenerator.h"
#include "engine/uRecordingPipeline.h"

namespace quorvane {

namespace {

// The generation flags that generate, batch and frames share.
struct TGenFlags {
    // The initial values here are also the defaults shown in the help, because capture_default_str
    // reads them when the option is added. Changing one changes both.
    int32_t Fps = 12;
    double Threshold = compat::ThresholdDefault;  // kept for compatibility
    bool NoNormalize = false;
    bool DebugReport = false;
    std::string Mode = "standard";
    bool Acm = false;
    double AcmStep = 0;  // 0: not given
    double AcmBits = 0;  // 0: not given
    std::string Lang = "auto";

    [[nodiscard]] TLipGenOptions ToOptions() const {
        TLipGenOptions Options;
        Options.FPS = Fps;
        Options.Threshold = Threshold;
        // The flag is phrased as a negative on the command line and the option as a positive.
        Options.Normalize = !NoNormalize;
        // Whatever is not "aligned" means standard; the check on --mode has already refused other
        // words.
        Options.Mode = Mode == "aligned" ? gmAligned : gmStandard;
        Options.WriteAcm = Acm;
        Options.AcmQuality = AcmQualityFrom(AcmStep, AcmBits);
        // A text that names no language falls back to automatic choice instead of failing here;
        // --lang itself accepts just the listed codes.
        Options.Language = LanguageFromText(Lang).value_or(lgAuto);
        return Options;
    }
};

// What the text does in each mode, on the one help line of --text and --text-file.
constexpr const char* ModeNote =
    " (--mode aligned follows the voice and the text; the standard text-guided mode spreads the letters evenly)";

// The option keeps a reference to Flags.Fps and writes to it during parsing, so Flags must outlive
// the parse. The same holds for the other functions that add flags.
void AddFpsFlag(CLI::App& Cmd, TGenFlags& Flags) {
    Cmd.add_option("--fps", Flags.Fps, "Lip frames per second: 10, 12 or 15")
        ->check(CLI::IsMember({10, 12, 15}))
        ->capture_default_str();
}

void AddLanguageFlag(CLI::App& Cmd, TGenFlags& Flags) {
    Cmd.add_option("--lang", Flags.Lang,
                   "Language of the dialogue text for the aligned mode: auto (decided from the text), en, de, fr, es, "
                   "it, pl, cs or ru")
        ->check(CLI::IsMember({"auto", "en", "de", "fr", "es", "it", "pl", "cs", "ru"}))
        ->capture_default_str();
}

// The full set for generate and batch. The frames command adds a smaller set itself, and the flags
// it leaves out keep their defaults when ToOptions reads them.
void AddGenerationFlags(CLI::App& Cmd, TGenFlags& Flags) {
    AddFpsFlag(Cmd, Flags);
    Cmd.add_option("--threshold", Flags.Threshold, compat::ThresholdHelp)
        ->check(FiniteNumber())
        ->check(CLI::Range(0.0, 1.0))
        ->capture_default_str();
    Cmd.add_flag("--no-normalize", Flags.NoNormalize, "Do not normalise the recording to full scale first");
    Cmd.add_option("--mode", Flags.Mode,
                   "standard: mouth states from the sound, or from the text when one is given; aligned: the text's "
                   "sounds placed where they are heard (without text, the voice alone), rest in the pauses")
        ->check(CLI::IsMember({"standard", "aligned"}))
        ->capture_default_str();
    AddLanguageFlag(Cmd, Flags);
    Cmd.add_flag("--debug-report", Flags.DebugReport, "Also write the LIP file's debug report beside it as .debug.txt");
}

// Game-ready files: the ACM beside the LIP file, both named as the game looks speech up.
void AddAcmFlags(CLI::App& Cmd, TGenFlags& Flags) {
    CLI::Option* Acm = Cmd.add_flag(
        "--acm", Flags.Acm,
        "Also write the game's ACM speech beside the LIP file (NAME.ACM, the name the LIP file asks for); the LIP "
        "file is made from exactly the samples in it. Without -o the files are named NAME.LIP and NAME.ACM after "
        "the recording (upper case, at most 8 characters)");
    // Steps and bits stay 0 unless given, which AcmQualityFrom receives as "not given".
    const TAcmQualityOptions Quality = AddAcmQualityOptions(Cmd, Flags.AcmStep, Flags.AcmBits, false);
    // The quality options are usage errors without --acm, so they cannot be given and then go
    // unused.
    Quality.Step->needs(Acm);
    Quality.Bits->needs(Acm);
}

// Shortest text that reads back as the same double.
std::string ExactNumber(double Value) {
    // 64 characters are ample: the shortest exact form of a double, sign and exponent included,
    // takes at most 24. 0.1 comes out as "0.1", not as a long row of digits.
    char Buffer[64];
    const auto End = std::to_chars(Buffer, Buffer + sizeof Buffer, Value).ptr;
    return std::string(Buffer, End);
}

std::string FullPath(const std::string& Path) {
    std::error_code Ec;
    // Works for files that do not exist, as the path is completed from the current folder and its
    // dots are resolved as text: in /v, "out/../a.lip" becomes "/v/a.lip". If the current folder
    // cannot be found, the path is shown as given.
    const auto Absolute = std::filesystem::absolute(PathFromUtf8(Path), Ec);
    return Ec ? Path : PathToUtf8(Absolute.lexically_normal());
}

// ---- generate ----

// What generate and info tell of a file that is no recording before the
// readers try it: a folder, or a LIP file (which no conversion makes a
// recording of, so the readers' advice to convert it would mislead).
std::string NotRecordingMessage(TLipGenerator& Engine, const std::string& FileName) {
    try {
        // Reuses the wording of the path check by turning its exception into the returned message.
        CheckFileToRead(FileName);
    } catch (const std::exception& E) {
        return E.what();
    }
    const TLipFormat Kind = Engine.DetectLipFormat(FileName);
    // An empty answer means no objection; the recording readers then judge the file themselves.
    if (Kind == lfUnknown) return std::string();
    // The number in "LIP V%d" is the enumerator's own value, so the values of TLipFormat must keep
    // matching the format versions.
    return Format(
        "Invalid or unsupported WAV format: %s is a LIP file (LIP V%d), not a recording; give the WAV or ACM "
        "recording it goes with (validate and export read LIP files)",
        {FileName, static_cast<int32_t>(Kind)});
}

struct TGenerateArgs {
    std::string Input;
    std::string Output;
    // Kept apart from Text so that --text "" differs from no --text at all. RunCli sets it from
    // the option's count once parsing is done.
    bool HasText = false;
    std::string Text;
    std::string TextFile;
    TGenFlags Flags;
};

int RunGenerate(const TGenerateArgs& A, std::ostream& Out, std::ostream& Err) {
    TLipGenerator Engine;
    // Checked before the job is set up, so a wrong kind of input ends here with nothing generated.
    if (const std::string Message = NotRecordingMessage(Engine, A.Input); !Message.empty()) {
        Err << "error: " << Message << '\n';
        return ExitFailure;
    }
    Engine.SetOptions(A.Flags.ToOptions());
    TGenerateJob Job;
    Job.Input = A.Input;
    // An explicit -o wins, then the game's naming when --acm is given, and otherwise the extension
    // is swapped: voice.wav gives voice.lip.
    Job.Output = !A.Output.empty() ? A.Output : A.Flags.Acm ? GameLipPathFor(A.Input) : ChangeFileExt(A.Input, ".lip");
    // Set just when the name was derived under --acm; with -o the user chose the name, and the job
    // is not told of a source for it.
    if (A.Output.empty() && A.Flags.Acm) Job.NamedAfter = A.Input;
    Job.HasText = A.HasText;
    Job.Text = A.Text;
    Job.TextFile = A.TextFile;
    Job.DebugReport = A.Flags.DebugReport;
    const TLipGenResult R = RunGenerateJob(Engine, Job);
    if (!R.Success) {
        Err << "error: " << R.ErrorMessage << '\n';
        // Gives scripts a way to tell a cancelled run from one that failed.
        return R.Interrupted ? ExitInterrupted : ExitFailure;
    }
    // The closing bracket is printed separately so the language can be slipped in before it. Under
    // lgAuto no language is named.
    Out << Format(
               "LIP file generated successfully: %s (frames: %d, duration: %.3f seconds, processing time: %.3f "
               "seconds",
               {R.OutputFile, R.FrameCount, R.Duration, R.ProcessingTime})
        << (R.Language == lgAuto ? std::string() : Format(", language: %s", {std::string(LanguageName(R.Language))}))
        << ")\n";
    // An ACM recording is its own game-ready ACM: kept, not written.
    if (!R.AcmFile.empty())
        Out << Format(
                   SameFile(R.AcmFile, A.Input) ? "ACM file kept: %s (the recording itself)" : "ACM file written: %s",
                   {R.AcmFile})
            << '\n';
    // Built from the path the job was given, with the full path shown so the report can be found
    // from any folder.
    if (A.Flags.DebugReport) Out << Format("Debug info saved to: %s", {FullPath(DebugReportPath(Job.Output))}) << '\n';
    for (const std::string& W : R.Warnings) Err << "warning: " << W << '\n';
    return ExitSuccess;
}

// ---- batch ----

struct TBatchArgs {
    std::vector<std::string> Sources;
    // 0 means not given and leaves the number to DefaultBatchWorkers. A user cannot type it, as -j
    // accepts 1 to 256.
    int32_t Jobs = 0;
    bool Recursive = false;
    std::string Report;
    TGenFlags Flags;
};

int RunBatchCommand(const TBatchArgs& A, std::ostream& Out, std::ostream& Err, bool Terminal) {
    std::vector<TBatchItem> Items;
    try {
        std::vector<std::string> Skipped;
        // Collects everything before any work starts, so a bad list or folder ends the command
        // without a single file generated. Skipped inputs are just warnings.
        Items = CollectBatchItems(A.Sources, A.Recursive, A.Flags.Acm, &Skipped);
        for (const std::string& W : Skipped) Err << "warning: " << W << '\n';
    } catch (const std::exception& E) {
        Err << "error: " << E.what() << '\n';
        return ExitFailure;
    }
    TBatchSettings Settings;
    Settings.Options = A.Flags.ToOptions();
    Settings.Workers = A.Jobs > 0 ? A.Jobs : DefaultBatchWorkers();
    Settings.DebugReport = A.Flags.DebugReport;

    const auto Start = std::chrono::steady_clock::now();
    // With no items the terminal display is turned off; otherwise a full bar for 0 of 0 would be
    // drawn.
    TBatchProgress Progress(Err, Terminal && !Items.empty(), Items.size());
    // The lambda holds a reference to Progress, which lives until after RunBatch has returned.
    // ItemFinished takes no lock, so this relies on the callbacks coming one at a time.
    const std::vector<TLipGenResult> Results =
        RunBatch(Items, Settings, [&](size_t, const TLipGenResult& R) { Progress.ItemFinished(R); });
    Progress.Finish();
    // Taken after the last item but before the report is written, so saving does not count as
    // batch time.
    const double Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();

    const TBatchSummary Summary = SummarizeBatch(Results, Wall);
    // An interrupted batch is not called complete; it gets its own line on the error stream
    // further down.
    if (Summary.Interrupted == 0) Out << BatchSummaryLine(Summary) << '\n';
    if (!A.Report.empty()) {
        try {
            const std::string Json = BatchReportJson(Results, Summary);
            // The JSON goes out as raw bytes, because SaveTextFile would convert its UTF-8 to the
            // 8-bit code page. The report is written for interrupted batches too, and if that
            // fails, ExitFailure takes precedence over ExitInterrupted.
            SaveBytesAtomically(A.Report, std::vector<uint8_t>(Json.begin(), Json.end()));
        } catch (const std::exception& E) {
            Err << "error: " << E.what() << '\n';
            return ExitFailure;
        }
    }
    if (Summary.Interrupted > 0) {
        Err << BatchInterruptedLine(Summary) << '\n';
        return ExitInterrupted;
    }
    // One failed item is enough for a failure code, even if the others succeeded.
    return Summary.Failed > 0 ? ExitFailure : ExitSuccess;
}

// ---- frames ----

struct TFramesArgs {
    std::string Input;
    bool HasText = false;
    std::string Text;
    std::string TextFile;
    std::string Format = "tsv";
    TGenFlags Flags;
};

int RunFrames(const TFramesArgs& A, std::ostream& Out, std::ostream& Err) {
    try {
        // The text option wins over the file, and with neither the text is empty. The parser
        // refuses both together.
        const std::string Text = A.HasText ? A.Text : A.TextFile.empty() ? std::string() : ReadTextFile(A.TextFile);
        const TGenerationPreview Preview = PreviewGeneration(A.Input, Text, A.Flags.ToOptions());
        // Phonemes are printed when the preview holds them, and plain frames otherwise. The same
        // --format choice applies to both.
        if (Preview.Phonemes)
            Out << (A.Format == "json" ? PhonemesToJson(*Preview.Phonemes) : PhonemesToTsv(*Preview.Phonemes));
        else
            Out << (A.Format == "json" ? FramesToJson(Preview.Frames) : FramesToTsv(Preview.Frames));
        const std::vector<std::string>& Warnings = Preview.Warnings;
        // Warnings stay off the output stream, so the TSV or JSON there can be piped into another
        // program.
        for (const std::string& W : Warnings) Err << "warning: " << W << '\n';
        return ExitSuccess;
    } catch (const std::exception& E) {
        Err << "error: " << E.what() << '\n';
        return ExitFailure;
    }
}

// ---- validate, compare, export, info ----

// The engine takes a missing file or a folder for one of unknown format; on
// the command line that hides a mistyped path.
void RequireFile(const std::string& FileName) { CheckFileToRead(FileName); }

int RunValidate(const std::string& LipFile, std::ostream& Out, std::ostream& Err) {
    try {
        RequireFile(LipFile);
        // The file is read once, and the checks below all work on this loaded copy.
        const TLoadedLip Lip = ReadLipFile(LipFile);
        TLipGenerator Engine;
        const bool Passed = Engine.ValidateLipFile(Lip);
        Out << (Passed ? "LIP file validation: PASSED" : "LIP file validation: FAILED") << '\n';
        if (const std::string Reason = Engine.NotLipFileReason(Lip); !Reason.empty())
            Err << "error: " << Reason << '\n';
        // Stays true for formats other than V2, which have no game check: a V1 file that passes
        // validation succeeds without a "Game check" line.
        bool Clean = true;
        if (Lip.Format == lfV2) {
            const std::vector<std::string> Problems = Engine.CheckLipFileForGame(Lip);
            Clean = Problems.empty();
            if (Clean) Out << "Game check: PASSED\n";
            for (const std::string& P : Problems) Out << "Game check: " << P << '\n';
        }
        // Both checks count: a V2 file that is valid but has one game problem prints PASSED for
        // validation and still ends with a failure code.
        return Passed && Clean ? ExitSuccess : ExitFailure;
    } catch (const std::exception& E) {
        Err << "error: " << E.what() << '\n';
        return ExitFailure;
    }
}

int RunCompare(const std::string& A, const std::string& B, std::ostream& Out, std::ostream& Err) {
    try {
        TLipGenerator Engine;
        // The exit code tells whether the comparison ran, not whether the files match; a script
        // must read the text for that.
        Out << Engine.CompareFiles(A, B);
        return ExitSuccess;
    } catch (const std::exception& E) {
        Err << "error: " << E.what() << '\n';
        return ExitFailure;
    }
}

// When RunExport gets this, exactly one of Json, Debug and Hex is set: the options exclude each
// other, and RunCli refuses the command when none is given.
struct TExportArgs {
    std::string LipFile;
    bool Json = false;
    bool Debug = false;
    bool Hex = false;
    std::string Output;
};

int RunExport(const TExportArgs& A, std::ostream& Out, std::ostream& Err) {
    try {
        RequireFile(A.LipFile);
        const TLoadedLip Lip = ReadLipFile(A.LipFile);
        TLipGenerator Engine;
        const TLipFormat Kind = Lip.Format;
        // Hex is the last case without a test of its own, which relies on one of the three flags
        // being set.
        const std::string Text = A.Json    ? Engine.ExportToJSON(Lip)
                                 : A.Debug ? Engine.ExportDebugInfo(Lip)
                                           : Engine.ExportHexDump(Lip);
        // The engine answers an unknown format (and a hex dump of LIP V1) with an error text,
        // which is shown as it comes; the exit code tells a script.
        if (Kind != lfV2 && (Kind != lfV1 || A.Hex)) {
            // Adds a line break just when the engine's text lacks one, so the prompt or the next
            // output starts on a fresh line.
            Out << Text << (Text.ends_with('\n') ? "" : "\n");
            if (Kind == lfUnknown) Err << "error: " << Engine.NotLipFileReason(Lip) << '\n';
            return ExitFailure;
        }
        // Standard output gets the engine's text unchanged, whereas the file below goes through
        // SaveTextFile with its CR LF breaks and 8-bit encoding.
        if (A.Output.empty()) {
            Out << Text;
            return ExitSuccess;
        }
        const char* Role = A.Json ? "JSON file" : A.Debug ? "debug report" : "hex dump";
        // Must come before the save: if -o named the LIP file being read, the export would replace
        // it.
        if (const std::string Clash = OutputClash({{"LIP file", A.LipFile}}, {{Role, A.Output}}); !Clash.empty())
            throw Exception(Clash);
        SaveTextFile(A.Output, Text);
        const std::string Saved = FullPath(A.Output);
        Out << (A.Json    ? Format("JSON exported to: %s", {Saved})
                : A.Debug ? Format("Debug info saved to: %s", {Saved})
                          : Format("Hex dump saved to: %s", {Saved}))
            << '\n';
        return ExitSuccess;
    } catch (const std::exception& E) {
        Err << "error: " << E.what() << '\n';
        return ExitFailure;
    }
}

int RunInfo(const std::string& WavFile, std::ostream& Out, std::ostream& Err) {
    TLipGenerator Engine;
    TAudioInfo Info;
    // An objection skips the readers and is placed in Info, so the listing below has the same
    // lines for every outcome.
    if (std::string Message = NotRecordingMessage(Engine, WavFile); !Message.empty())
        Info.ErrorMessage = std::move(Message);
    else
        Info = Engine.GetAudioInfo(WavFile);
    // Printed on failure as well, so a script finds the same keys each time; the error then also
    // appears on the error stream.
    Out << "Success: " << (Info.Success ? "true" : "false") << '\n'
        << "ErrorMessage: " << Info.ErrorMessage << '\n'
        << "FileName: " << Info.FileName << '\n'
        << "Duration: " << ExactNumber(Info.Duration) << '\n'
        << "SampleRate: " << Info.SampleRate << '\n'
        << "BitsPerSample: " << Info.BitsPerSample << '\n'
        << "Channels: " << Info.Channels << '\n'
        << "Format: " << Info.Format << '\n';
    // The game's speech is counted in samples (its LIP files give 2 x samples).
    if (Info.Format == "ACM") Out << "Samples: " << std::llround(Info.Duration * Info.SampleRate) << '\n';
    for (const std::string& W : Info.Warnings) Err << "warning: " << W << '\n';
    if (Info.Success) return ExitSuccess;
    Err << "error: " << Info.ErrorMessage << '\n';
    return ExitFailure;
}

}  // namespace

// For options whose number must be finite: "nan" and "inf" parse as doubles, and NaN answers false
// to every ordering test, so a range check by itself is no sure guard. An empty return value tells
// the parser the text is accepted.
CLI::Validator FiniteNumber() {
    return CLI::Validator(
        [](const std::string& Text) {
            double Value = 0;
            // What does not parse is left to the option's own conversion error.
            if (!CLI::detail::lexical_cast(Text, Value) || std::isfinite(Value)) return std::string();
            return "Value " + Text + " is not a finite number";
        },
        "");
}

int RunCli(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err, bool StdErrIsTerminal) {
    CLI::App App{"Makes lip-sync (LIP) files for the talking heads of Fallout 1 and 2 from voice recordings.",
                 "quorvane-cli"};
    App.set_version_flag("--version", std::string("quorvane-cli ") + QuorvaneVersion);
    // Exactly one subcommand must be given, and the last line of this function depends on that.
    App.require_subcommand(1);
    App.fallthrough(false);
    // On Windows the parser would take "/speech/voice.wav" for an option; a
    // path may begin with a slash there too. Subcommands inherit this setting.
    App.allow_windows_style_options(false);

    // These structs are locals that the options refer to, so they must stay in scope through both
    // the parse and the dispatch at the end.
    TGenerateArgs Gen;
    CLI::App* GenCmd = App.add_subcommand("generate", "Generate a LIP file from a recording (WAV or the game's ACM)");
    GenCmd
        ->add_option("INPUT", Gen.Input,
                     "WAV recording (PCM or float, any channels; best mono 16-bit 22050 Hz) or ACM speech file")
        ->required();
    GenCmd->add_option("-o,--output", Gen.Output, "LIP file to write (default: INPUT with the extension .lip)");
    auto* GenText =
        GenCmd->add_option("--text", Gen.Text, std::string("Dialogue text spoken in the recording") + ModeNote);
    auto* GenTextFile =
        GenCmd->add_option("--text-file", Gen.TextFile, std::string("File holding the dialogue text") + ModeNote);
    GenText->excludes(GenTextFile);
    AddGenerationFlags(*GenCmd, Gen.Flags);
    AddAcmFlags(*GenCmd, Gen.Flags);

    TBatchArgs Batch;
    CLI::App* BatchCmd = App.add_subcommand(
        "batch",
        "Generate many LIP files: a TSV list (input<TAB>output[<TAB>textfile[<TAB>language]]), a folder of WAV files "
        "and ACM files without a WAV file of the same name (each written beside its input; a .txt of the same name "
        "is its text) or recordings");
    BatchCmd->add_option("SOURCES", Batch.Sources, "LIST.tsv, DIR or INPUT.wav / INPUT.acm ...")->required();
    BatchCmd->add_option("-j,--jobs", Batch.Jobs, "Parallel workers (default: the number of cores)")
        ->check(CLI::Range(1, 256));
    BatchCmd->add_flag("-r,--recursive", Batch.Recursive, "Also take recordings from subfolders");
    BatchCmd->add_option("--report", Batch.Report, "Write a JSON report of every item to this file");
    AddGenerationFlags(*BatchCmd, Batch.Flags);
    AddAcmFlags(*BatchCmd, Batch.Flags);

    TFramesArgs Frames;
    CLI::App* FramesCmd = App.add_subcommand("frames", "Print the lip frames a generation would write");
    FramesCmd->add_option("INPUT", Frames.Input, "WAV or ACM recording")->required();
    AddFpsFlag(*FramesCmd, Frames.Flags);
    auto* FramesText = FramesCmd->add_option("--text", Frames.Text, "Dialogue text spoken in the recording");
    auto* FramesTextFile = FramesCmd->add_option("--text-file", Frames.TextFile, "File holding the dialogue text");
    FramesText->excludes(FramesTextFile);
    // Just the flags that change what frames prints are offered here, so --threshold,
    // --debug-report and --acm are unknown to this command.
    FramesCmd->add_flag("--no-normalize", Frames.Flags.NoNormalize, "Do not normalise the recording first");
    AddLanguageFlag(*FramesCmd, Frames.Flags);
    FramesCmd
        ->add_option("--mode", Frames.Flags.Mode,
                     "standard: the lip frames; aligned: the phonemes generate --mode aligned writes (time, code, "
                     "head frame, mouth state, duration)")
        ->check(CLI::IsMember({"standard", "aligned"}))
        ->capture_default_str();
    FramesCmd->add_option("--format", Frames.Format, "Output format")
        ->check(CLI::IsMember({"tsv", "json"}))
        ->capture_default_str();

    std::string ValidateFile;
    CLI::App* ValidateCmd =
        App.add_subcommand("validate", "Check a LIP file (and, for LIP V2, what the game needs to play it)");
    ValidateCmd->add_option("FILE", ValidateFile, "LIP file")->required();

    std::string CompareA, CompareB;
    CLI::App* CompareCmd = App.add_subcommand("compare", "Compare the formats of two LIP files");
    CompareCmd->add_option("A", CompareA, "First LIP file")->required();
    CompareCmd->add_option("B", CompareB, "Second LIP file")->required();

    TExportArgs Export;
    CLI::App* ExportCmd = App.add_subcommand("export", "Export a LIP file as JSON, debug text or (LIP V2) hex dump");
    ExportCmd->add_option("FILE", Export.LipFile, "LIP file")->required();
    auto* ExportJson = ExportCmd->add_flag("--json", Export.Json, "JSON");
    auto* ExportDebug = ExportCmd->add_flag("--debug", Export.Debug, "Debug text");
    auto* ExportHex = ExportCmd->add_flag("--hex", Export.Hex, "Hex dump of a LIP V2 file");
    // Two lines cover all three pairs, because an exclusion works in both directions.
    ExportJson->excludes(ExportDebug)->excludes(ExportHex);
    ExportDebug->excludes(ExportHex);
    ExportCmd->add_option("-o,--output", Export.Output, "Write to this text file instead of standard output");

    std::string InfoFile;
    CLI::App* InfoCmd = App.add_subcommand("info", "Show the facts of a WAV or ACM file as a generation reads it");
    InfoCmd->add_option("INPUT", InfoFile, "WAV or ACM file")->required();

    TConvertArgs Convert;
    // The functions that add commands return the subcommand, which the dispatch below needs in
    // order to ask whether it was the one given.
    CLI::App* ConvertCmd = AddConvertCommand(App, Convert);

    TMsgCheckArgs MsgCheck;
    CLI::App* MsgCheckCmd = AddMsgCheckCommand(App, MsgCheck);
    TDialogArgs Dialog;
    CLI::App* DialogCmd = AddDialogCommand(App, Dialog);
    TPreviewArgs Preview;
    CLI::App* PreviewCmd = AddPreviewCommand(App, Preview);
    TWordsArgs Words;
    CLI::App* WordsCmd = AddWordsCommand(App, Words);

    // The pointers borrow the strings in Args, which outlive the parse. The first element is taken
    // as the program's name, so Args must begin with it.
    std::vector<const char*> Argv;
    Argv.reserve(Args.size());
    for (const std::string& A : Args) Argv.push_back(A.c_str());
    try {
        App.parse(static_cast<int>(Argv.size()), Argv.data());
        // Excluding options can forbid two at once but not demand one, so that half of the rule is
        // checked here. Thrown inside the try, it ends as a usage error like the parser's own.
        if (ExportCmd->parsed() && !Export.Json && !Export.Debug && !Export.Hex)
            throw CLI::ValidationError("export: one of --json, --debug or --hex is required");
        // The counts are known once the parse is done, so this cannot move above it.
        Gen.HasText = GenText->count() > 0;
        Frames.HasText = FramesText->count() > 0;
    } catch (const CLI::Success& E) {
        // Help and version requests arrive as exceptions of this kind. They derive from CLI::Error
        // too, so this handler must come first or --help would be reported as an error.
        return App.exit(E, Out, Err);
    } catch (const CLI::Error& E) {
        Err << "error: " << E.what() << '\n' << "Run with --help for more information.\n";
        return ExitUsage;
    }

    if (GenCmd->parsed()) return RunGenerate(Gen, Out, Err);
    if (BatchCmd->parsed()) return RunBatchCommand(Batch, Out, Err, StdErrIsTerminal);
    if (FramesCmd->parsed()) return RunFrames(Frames, Out, Err);
    if (ValidateCmd->parsed()) return RunValidate(ValidateFile, Out, Err);
    if (CompareCmd->parsed()) return RunCompare(CompareA, CompareB, Out, Err);
    if (ExportCmd->parsed()) return RunExport(Export, Out, Err);
    if (ConvertCmd->parsed()) return RunConvert(Convert, Out, Err);
    if (MsgCheckCmd->parsed()) return RunMsgCheck(MsgCheck, Out, Err);
    if (DialogCmd->parsed()) return RunDialog(Dialog, Out, Err, StdErrIsTerminal);
    if (PreviewCmd->parsed()) return RunPreview(Preview, Out, Err);
    if (WordsCmd->parsed()) return RunWords(Words, Out, Err);
    // Reached just for info, the one subcommand not tested above. A new subcommand needs its own
    // test before this line, or it would run info with an empty file name.
    return RunInfo(InfoFile, Out, Err);
}

}  // namespace quorvane
