// Runs the built quorvane-cli and checks exit codes and what it prints.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../CommaLocale.h"
#include "base/Version.h"
#include "cli/uFrameExport.h"
#include "engine/uCompatibilityOptions.h"
#include "engine/uLipGenerator.h"
#include "support/LipBytes.h"
#include "support/TempDir.h"
#include "support/Throws.h"
#include "support/TooDeepFolder.h"
#include "support/WavBytes.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace quorvane {
namespace {

using test::TTempDir;
using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

// Drives the built command-line tool as a child process and compares its exit code, standard
// output, standard error and written files with fixed texts or with what the engine produces in
// this process. A test writes its inputs into the fixture's own folder, runs the tool with that
// folder as working directory, and gets code and captured output back in one value. Reference
// files come from the same generation done in process under the same file name. Captured output
// lands in one shared pair of files, so runs must follow one another. On Windows the tests are
// skipped, since the runs need a POSIX shell.
struct TRun {
    int Code = -1;
    std::string Out;
    std::string Err;
};

#ifndef _WIN32
// Wraps an argument in single quotes so that the shell passes spaces, brackets, exclamation marks
// and the like through unchanged. A single quote cannot stand inside such a string, so it closes
// the string, adds an escaped quote and opens a new one: it's becomes 'it'\''s'. An empty argument
// becomes '' and still arrives as an argument.
std::string Quote(const std::string& Arg) {
    std::string Q = "'";
    for (const char C : Arg) Q += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Q + "'";
}
#endif

// Runs the tool in Folder, by default with a neutral locale (a full stop in numbers).
TRun RunTool(const std::vector<std::string>& Args, const std::filesystem::path& Folder,
             const std::string& Locale = "C") {
    // On Windows this value is returned untouched, with Code -1 and both texts empty.
    TRun Run;
#ifdef _WIN32
    (void)Args;
    (void)Folder;
    (void)Locale;
#else
    // Static, so one folder serves the runs of the whole process, and the next run overwrites its
    // two files; they are read back below before returning. It lies apart from the tested folder,
    // so a batch over that folder does not meet the captured output.
    static TTempDir Capture;
    // The && keeps the tool from starting in the wrong folder when cd fails. LC_ALL stands before
    // the tool's path and so holds for that one command, leaving this process's environment alone.
    // As cd comes first, a relative tool path would be looked up from Folder.
    std::string Command = "cd " + Quote(Folder.string()) + " && LC_ALL=" + Quote(Locale) + " " + Quote(QUORVANE_CLI);
    for (const std::string& A : Args) Command += " " + Quote(A);
    // The two streams go to separate files so that tests can tell results from messages. Input
    // comes from /dev/null, so a tool that tried to read it would meet the end of file instead of
    // waiting for a terminal.
    Command += " >" + Quote(Capture.File("out")) + " 2>" + Quote(Capture.File("err")) + " </dev/null";
    const int Status = std::system(Command.c_str());
    // On POSIX std::system returns a wait status, not the exit code, so 2 has to be unpacked with
    // the macros. A shell that did not exit normally gives -1. A tool killed by a signal usually
    // shows as 128 plus the signal's number, for example 139 for signal 11, which matches none of
    // the codes expected here.
    Run.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    Run.Out = test::ReadText(Capture.File("out"));
    Run.Err = test::ReadText(Capture.File("err"));
#endif
    return Run;
}

// GoogleTest builds a new fixture object for each test, so no test sees another's files and the
// same names, such as voice.wav, can be used again and again.
class CliTest : public ::testing::Test {
protected:
    // A skip raised in SetUp also keeps the test body from running, so the bodies need no guard of
    // their own unless they use POSIX parts directly.
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "runs the tool through a POSIX shell";
#endif
    }
    // The test's folder is the working directory, so relative names in Args are found there, and
    // messages that repeat a name show it as short as it was given.
    TRun Run(const std::vector<std::string>& Args) { return RunTool(Args, Dir.Path()); }

    // The same generation in this process, written under the same name elsewhere.
    test::TBytes EngineOutput(const std::string& Wav, const std::string& Name, const std::string* Text = nullptr,
                              TLipGenMode Mode = gmStandard, TLanguage Language = lgAuto) {
        // A subfolder keeps the reference from overwriting the tool's own output, which is often
        // read after this call. The base name has to stay the same because the file stores it:
        // under another name the bytes would differ though the speech is the same.
        std::filesystem::create_directories(Dir.Path() / "expected");
        const std::string Lip = (Dir.Path() / "expected" / Name).string();
        TLipGenerator Engine;
        // Starts from the engine's own defaults and changes just the mode and the language, so a
        // comparison also checks that the tool's defaults agree with the engine's.
        TLipGenOptions Options = Engine.Options();
        Options.Mode = Mode;
        Options.Language = Language;
        Engine.SetOptions(Options);
        // A null Text takes the path without any text; a pointer to a string takes the text-guided
        // one, even if the string were empty.
        const TLipGenResult R =
            Text ? Engine.GenerateFromFileWithText(Wav, Lip, *Text) : Engine.GenerateFromFile(Wav, Lip);
        // EXPECT, not ASSERT: the ASSERT macros return without a value and so cannot be used in a
        // function that returns bytes.
        EXPECT_TRUE(R.Success) << R.ErrorMessage;
        return test::ReadBytes(Lip);
    }

    TTempDir Dir;
};

// ---- Usage ----

TEST_F(CliTest, UsageErrorsExitWithTwoAndAShortMessage) {
    // None of the named files exists in the test's folder. The refusal must therefore come from
    // checking the arguments; had the tool gone on to open a.wav, it would have failed with code 1
    // and a message about a missing file.
    struct TCase {
        std::vector<std::string> Args;
        std::string FirstLine;
    } const Cases[] = {
        {{}, "error: A subcommand is required"},
        {{"generate"}, "error: INPUT is required"},
        {{"generate", "a.wav", "b.wav"}, "error: The following argument was not expected: b.wav"},
        {{"generate", "a.wav", "--fps", "11"}, "error: --fps: 11 not in {10,12,15}"},
        {{"generate", "a.wav", "--threshold", "2"}, "error: --threshold: Value 2 not in range 0.000000 to 1.000000"},
        {{"generate", "a.wav", "--text", "x", "--text-file", "y"}, "error: --text excludes --text-file"},
        {{"batch", "-j", "0", "a.wav"}, "error: --jobs: Value 0 not in range 1 to 256"},
        {{"frames", "a.wav", "--format", "xml"}, "error: --format: xml not in {tsv,json}"},
        {{"export", "a.lip"}, "error: export: one of --json, --debug or --hex is required"},
        {{"export", "a.lip", "--json", "--hex"}, "error: --json excludes --hex"},
        {{"compare", "a.lip"}, "error: B is required"},
        {{"generate", "a.wav", "--mode", "fast"}, "error: --mode: fast not in {standard,aligned}"},
        {{"generate", "a.wav", "--lang", "xx"}, "error: --lang: xx not in {auto,en,de,fr,es,it,pl,cs,ru}"},
        {{"batch", "a.wav", "--lang", "german"}, "error: --lang: german not in {auto,en,de,fr,es,it,pl,cs,ru}"},
        {{"frames", "a.wav", "--lang", "EN"}, "error: --lang: EN not in {auto,en,de,fr,es,it,pl,cs,ru}"},
        // A range lets nan through; numbers must be finite.
        {{"generate", "a.wav", "--threshold", "nan"}, "error: --threshold: Value nan is not a finite number"},
        {{"batch", "a.wav", "--threshold", "-NaN"}, "error: --threshold: Value -NaN is not a finite number"},
        {{"generate", "a.wav", "--threshold", "inf"}, "error: --threshold: Value inf is not a finite number"},
        {{"generate", "a.wav", "--acm", "--acm-bits", "nan"}, "error: --acm-bits: Value nan is not a finite number"},
        {{"batch", "a.wav", "--acm", "--acm-step", "nan"}, "error: --acm-step: Value nan is not a finite number"},
        {{"convert", "a.wav", "b.acm", "--bits", "nan"}, "error: --bits: Value nan is not a finite number"},
        {{"convert", "a.wav", "b.acm", "--step", "-inf"}, "error: --step: Value -inf is not a finite number"},
        {{"words", "a.lip"}, "error: words: one of --text or --text-file is required"},
        {{"words", "--text", "x"}, "error: LIP is required"},
        {{"words", "a.lip", "--text", "x", "--text-file", "y"}, "error: --text excludes --text-file"},
    };
    for (const TCase& C : Cases) {
        const TRun R = Run(C.Args);
        EXPECT_EQ(R.Code, 2) << C.FirstLine;
        // Compared in full, so a usage error prints two lines and no more: the reason and the
        // pointer to --help. Standard output stays empty, so a script that pipes it on receives
        // nothing it could take for a result.
        EXPECT_EQ(R.Err, C.FirstLine + "\nRun with --help for more information.\n");
        EXPECT_EQ(R.Out, "");
    }
}

TEST_F(CliTest, HelpOnEveryLevelAndTheVersion) {
    const TRun Top = Run({"--help"});
    EXPECT_EQ(Top.Code, 0);
    // The pattern wants a new line, two spaces, the subcommand, at least one space and a capital
    // letter. That is a line of the command list with a description after the name; a mention of
    // the word elsewhere does not match.
    for (const char* Sub : {"generate", "batch", "frames", "validate", "compare", "export", "info", "words"})
        EXPECT_THAT(Top.Out, ContainsRegex(std::string("\n  ") + Sub + " +[A-Z]")) << Sub;
    struct TCase {
        const char* Sub;
        const char* Mentions;
    } const Cases[] = {{"generate", "--text-file"}, {"batch", "--report"},   {"frames", "--format"},
                       {"validate", "FILE"},        {"compare", "B"},        {"export", "--hex"},
                       {"info", "INPUT"},           {"words", "--text-file"}};
    // Asks the subcommand's own help for an option or argument that belongs to it and for a usage
    // line with its name, so the general help printed in its place would fail.
    for (const TCase& C : Cases) {
        const TRun R = Run({C.Sub, "--help"});
        EXPECT_EQ(R.Code, 0) << C.Sub;
        EXPECT_THAT(R.Out, HasSubstr(C.Mentions)) << C.Sub;
        EXPECT_THAT(R.Out, HasSubstr(std::string("Usage: quorvane-cli ") + C.Sub)) << C.Sub;
    }
    const TRun V = Run({"--version"});
    EXPECT_EQ(V.Code, 0);
    // The whole output is compared with the constant the program is built with, so the expected
    // text follows a change of version by itself.
    EXPECT_EQ(V.Out, std::string("quorvane-cli ") + QuorvaneVersion + "\n");
}

// The help of --text and --text-file tells, on their own line, what the text does in each mode.
TEST_F(CliTest, TextHelpTellsWhatEachModeDoesWithTheText) {
    const TRun R = Run({"generate", "--help"});
    ASSERT_EQ(R.Code, 0);
    const std::string Note =
        "(--mode aligned follows the voice and the text; the standard text-guided mode spreads the letters evenly)";
    // The two leading spaces and the line break at the end are part of the expected text: they pin
    // the option and its note to the ends of their own lines. Other wrapping or an added word at
    // the end breaks the match.
    EXPECT_THAT(R.Out, HasSubstr("  --text TEXT Excludes: --text-file\n"));
    EXPECT_THAT(R.Out, HasSubstr("  Dialogue text spoken in the recording " + Note + "\n"));
    EXPECT_THAT(R.Out, HasSubstr("  --text-file TEXT Excludes: --text\n"));
    EXPECT_THAT(R.Out, HasSubstr("  File holding the dialogue text " + Note + "\n"));
    // The standard mode stays the default.
    EXPECT_THAT(R.Out, HasSubstr("--mode TEXT:{standard,aligned}=standard\n"));
}

// --threshold is kept for compatibility: its help says so, and no written file depends on it.
TEST_F(CliTest, ThresholdIsKeptForCompatibilityAndChangesNothing) {
    for (const char* Sub : {"generate", "batch"}) {
        const TRun R = Run({Sub, "--help"});
        ASSERT_EQ(R.Code, 0) << Sub;
        EXPECT_THAT(R.Out, HasSubstr(std::string("  ") + compat::ThresholdHelp + "\n")) << Sub;
    }
    // Checks the constant itself too. The loop above shows just that both helps print it, and
    // would still pass if its wording lost this promise.
    EXPECT_THAT(compat::ThresholdHelp, HasSubstr("Kept for compatibility: it changes nothing in the written files"));
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0));
    // One name: the file holds the name of its speech.
    const std::string Out = Dir.File("voice.lip");
    // The three runs write to one path, so the bytes are taken after each run, before the next one
    // overwrites the file.
    std::vector<test::TBytes> Written;
    // Both ends of the accepted range, 0 and 1, and a value between them.
    for (const char* Threshold : {"0", "0.08", "1"}) {
        const TRun R = Run({"generate", Wav, "-o", Out, "--threshold", Threshold});
        ASSERT_EQ(R.Code, 0) << R.Err;
        Written.push_back(test::ReadBytes(Out));
    }
    EXPECT_EQ(Written[1], Written[0]);
    EXPECT_EQ(Written[2], Written[0]);
}

// ---- generate ----

TEST_F(CliTest, GenerateWritesBesideTheInputAndPrintsOneSummaryLine) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0));
    const TRun R = Run({"generate", Wav});
    EXPECT_EQ(R.Code, 0) << R.Err;
    // The processing time differs from run to run, so it is matched by form, with three decimals.
    // The rest is fixed: a recording of 1.0 seconds gives 12 frames at the default rate of 12 a
    // second.
    EXPECT_THAT(R.Out, MatchesRegex(".*\\(frames: 12, duration: 1\\.000 seconds, processing time: [0-9]+\\.[0-9]{3} "
                                    "seconds\\)\n"));
    EXPECT_THAT(R.Out, StartsWith("LIP file generated successfully: " + Dir.File("voice.lip") + " (frames: 12,"));
    EXPECT_EQ(R.Err, "");
    // Without -o the output takes the input's folder and base name with the extension changed, so
    // voice.wav gives voice.lip. The bytes must equal those of an engine run with default options.
    EXPECT_EQ(test::ReadBytes(Dir.File("voice.lip")), EngineOutput(Wav, "voice.lip"));
}

TEST_F(CliTest, GenerateTakesTheTextAndWritesTheDebugReport) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0));
    // A UTF-8 byte-order mark, the letters Sss, and a Windows line end. The expected file below is
    // made from Sss alone, so the mark and the line end must both be gone before the text reaches
    // the engine.
    Dir.Write("line.txt", {0xEF, 0xBB, 0xBF, 'S', 's', 's', '\r', '\n'});
    const std::string Lip = Dir.File("out.lip");
    const TRun R = Run({"generate", Wav, "-o", Lip, "--text-file", "line.txt", "--debug-report"});
    EXPECT_EQ(R.Code, 0) << R.Err;
    const std::string Text = "Sss";
    EXPECT_EQ(test::ReadBytes(Lip), EngineOutput(Wav, "out.lip", &Text));
    // The report's name comes from the output, with .lip replaced: out.lip gives out.debug.txt.
    const std::string Debug = Dir.File("out.debug.txt");
    EXPECT_THAT(R.Out, HasSubstr("\nDebug info saved to: " + Debug + "\n"));
    // The report must hold what the engine exports for the finished file, so it describes the
    // bytes on disk.
    EXPECT_EQ(test::ReadText(Debug), TLipGenerator().ExportDebugInfo(Lip));

    // The same text given on the command line must lead to the same result as the text file. The
    // output has another name, so its reference is made anew under that name.
    const TRun Inline = Run({"generate", Wav, "-o", Dir.File("inline.lip"), "--text", "Sss"});
    EXPECT_EQ(Inline.Code, 0) << Inline.Err;
    EXPECT_EQ(test::ReadBytes(Dir.File("inline.lip")), EngineOutput(Wav, "inline.lip", &Text));
}

TEST_F(CliTest, GenerateAndBatchTakeTheAlignedMode) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0));
    // Not used by the generate call, which gets its text from --text; it waits for the batch
    // further down and holds the same words, so both can be checked against the same Text.
    Dir.Write("voice.txt", {'M', 'a', 'p', 's', '.'});
    const std::string Text = "Maps.";
    const TRun R = Run({"generate", Wav, "-o", "aligned.lip", "--mode", "aligned", "--text", Text});
    EXPECT_EQ(R.Code, 0) << R.Err;
    const test::TBytes Aligned = EngineOutput(Wav, "aligned.lip", &Text, gmAligned);
    EXPECT_EQ(test::ReadBytes(Dir.File("aligned.lip")), Aligned);
    // Shows that the two modes differ for this input. Without it the equality above would also
    // hold if --mode were accepted and then ignored.
    EXPECT_NE(Aligned, EngineOutput(Wav, "aligned.lip", &Text, gmStandard));

    // The batch finds voice.txt beside the recording.
    const TRun B = Run({"batch", "--mode", "aligned", Wav});
    EXPECT_EQ(B.Code, 0) << B.Err;
    // The reference is made with the text, so a batch that overlooked voice.txt would give other
    // bytes and fail here.
    EXPECT_EQ(test::ReadBytes(Dir.File("voice.lip")), EngineOutput(Wav, "voice.lip", &Text, gmAligned));
}

// --lang chooses the aligned mode's language; the summary line names the one read in.
TEST_F(CliTest, GenerateAndBatchTakeTheLanguage) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0));
    // Words that can be read in either language. Left to choose, the tool takes them as English,
    // so the French run below shows that --lang overrides that choice.
    const std::string Text = "Chat. Jour.";
    const TRun Auto = Run({"generate", Wav, "-o", "auto.lip", "--mode", "aligned", "--text", Text});
    EXPECT_EQ(Auto.Code, 0) << Auto.Err;
    EXPECT_THAT(Auto.Out, HasSubstr(" seconds, language: English)\n"));
    const TRun French = Run({"generate", Wav, "-o", "french.lip", "--mode", "aligned", "--lang", "fr", "--text", Text});
    EXPECT_EQ(French.Code, 0) << French.Err;
    EXPECT_THAT(French.Out, HasSubstr(" seconds, language: French)\n"));
    const test::TBytes Expected = EngineOutput(Wav, "french.lip", &Text, gmAligned, lgFrench);
    EXPECT_EQ(test::ReadBytes(Dir.File("french.lip")), Expected);
    // The language must change the file and not just the word in the summary line; otherwise the
    // check above would prove little.
    EXPECT_NE(test::ReadBytes(Dir.File("auto.lip")), Expected);
    // The standard mode reads no language and says none.
    const TRun Standard = Run({"generate", Wav, "-o", "standard.lip", "--lang", "fr", "--text", Text});
    EXPECT_THAT(Standard.Out, Not(HasSubstr("language")));

    // A list's fourth column overrides the batch's --lang for its line.
    Dir.Write("text.txt", {'C', 'h', 'a', 't', '.', ' ', 'J', 'o', 'u', 'r', '.'});
    // Both lines take the same recording and text. The first names fr in its fourth column, the
    // second has three columns and falls back to the batch's --lang en, so one run covers both the
    // override and the default.
    const std::string List = "voice.wav\tlist-fr.lip\ttext.txt\tfr\nvoice.wav\tlist-en.lip\ttext.txt\n";
    Dir.Write("list.tsv", test::TBytes(List.begin(), List.end()));
    const TRun B = Run({"batch", "--mode", "aligned", "--lang", "en", "list.tsv", "--report", "report.json"});
    EXPECT_EQ(B.Code, 0) << B.Err;
    EXPECT_EQ(test::ReadBytes(Dir.File("list-fr.lip")), EngineOutput(Wav, "list-fr.lip", &Text, gmAligned, lgFrench));
    EXPECT_EQ(test::ReadBytes(Dir.File("list-en.lip")), EngineOutput(Wav, "list-en.lip", &Text, gmAligned, lgEnglish));
    const test::TBytes Report = test::ReadBytes(Dir.File("report.json"));
    const std::string ReportText(Report.begin(), Report.end());
    // The report gives the language as its short code, while the summary line of generate spells
    // out the name. Both codes must appear, as the two lines of the list were read in different
    // languages.
    EXPECT_THAT(ReportText, HasSubstr("\"language\": \"fr\""));
    EXPECT_THAT(ReportText, HasSubstr("\"language\": \"en\""));
}

TEST_F(CliTest, GenerateHandsOnTheOptionsAndPrintsWarnings) {
    // The rate of 11025 Hz is chosen to raise the second warning below; the long output name
    // raises the first.
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0, 11025));
    const TRun R = Run({"generate", Wav, "-o", "a_long_name.lip", "--fps", "15", "--no-normalize"});
    // Warnings do not make the command fail: the file is written and the code stays 0.
    EXPECT_EQ(R.Code, 0) << R.Err;
    // 1.0 seconds at 15 frames a second make 15 frames where the default gives 12, so --fps has
    // reached the engine.
    EXPECT_THAT(R.Out, HasSubstr("(frames: 15, duration: 1.000 seconds"));
    // Compared as a whole, which also fixes the order of the warnings: the name first, then the
    // sample rate. The name has 11 characters; its first eight in capitals give A_LONG_N.
    EXPECT_EQ(R.Err,
              "warning: The file name \"a_long_name\" is longer than 8 characters; the game looks speech files up by "
              "8-character names, so this file asks for A_LONG_N.ACM.\n"
              "warning: The recording's sample rate is 11025 Hz; the game plays speech at 22050 Hz, so make the ACM "
              "file from a 22050 Hz recording.\n");
}

TEST_F(CliTest, GenerateFailuresPrintTheMessageAndExitWithOne) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(0.5));
    // Messages repeat the path as it was given: the relative names stay short, while bad.wav is
    // passed with its full path and shows it.
    struct TCase {
        std::vector<std::string> Args;
        std::string Err;
    } const Cases[] = {
        {{"generate", "missing.wav"}, "error: File not found: missing.wav\n"},
        {{"generate", Wav, "--text-file", "missing.txt"}, "error: File not found: missing.txt\n"},
        {{"generate", Dir.Write("bad.wav", {'R', 'I', 'F', 'X'})},
         "error: Invalid WAV file: cannot read header: " + Dir.File("bad.wav") +
             " ends after 4 bytes; a WAV header takes at least 44\n"},
    };
    // Code 1 stands for work that failed, as against 2 for a wrong command line. The message is
    // the whole of standard error, with no pointer to --help.
    for (const TCase& C : Cases) {
        const TRun R = Run(C.Args);
        EXPECT_EQ(R.Code, 1) << C.Err;
        EXPECT_EQ(R.Err, C.Err);
        EXPECT_EQ(R.Out, "");
    }
}

// Under a comma locale the summaries show the user's decimal separator, as
// every %.3f does; what scripts and programs read (the option values, frames,
// JSON) keeps a full stop.
TEST_F(CliTest, ACommaLocaleChangesTheSummariesOnly) {
    const test::TCommaLocale Locale;
    QUORVANE_REQUIRE_COMMA_LOCALE(Locale);
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0));
    // Hands the comma locale to the tool through LC_ALL, in place of the neutral one that Run
    // uses.
    auto RunComma = [&](const std::vector<std::string>& Args) { return RunTool(Args, Dir.Path(), Locale.Name()); };

    // The option is written with a full stop, which must be accepted although the user's locale
    // writes numbers with a comma.
    const TRun Gen = RunComma({"generate", Wav, "--threshold", "0.5"});
    EXPECT_EQ(Gen.Code, 0) << Gen.Err;
    EXPECT_THAT(Gen.Out, HasSubstr("(frames: 12, duration: 1,000 seconds, processing time: "));
    EXPECT_EQ(test::ReadBytes(Dir.File("voice.lip")), EngineOutput(Wav, "voice.lip"));
    // 1.5 is chosen with care. A parser following the locale would stop at the full stop and see
    // 1, which lies within the range from 0 to 1. The refusal that quotes 1.5 shows that the
    // number was read whole.
    const TRun Refused = RunComma({"generate", Wav, "--threshold", "1.5"});
    EXPECT_EQ(Refused.Code, 2);
    EXPECT_THAT(Refused.Err, StartsWith("error: --threshold: Value 1.5 not in range"));

    // Builds the expected frames in this process by the steps frames must take with default
    // options: load, normalise, generate.
    TWavReader Reader(Wav);
    const auto Buffer = Reader.LoadToBuffer();
    Buffer->Normalize();
    const TRun Tsv = RunComma({"frames", Wav});
    EXPECT_EQ(Tsv.Code, 0) << Tsv.Err;
    EXPECT_EQ(Tsv.Out, FramesToTsv(TLipGenerator().GenerateLipFrames(*Buffer)));
    // The comparison above would miss a comma that both sides wrote, so the text is searched for
    // one as well.
    EXPECT_EQ(Tsv.Out.find(','), std::string::npos);

    // A duration of 83 in the file is shown as 0.083 seconds. The JSON keeps the full stop for
    // programs, while the debug text, meant for people, follows the locale and shows 0,083.
    const std::string V1 = Dir.Write("v1.lip", test::LipV1Bytes({.Duration = 83, .Frames = {{0, 1, 10}}}));
    const TRun Json = RunComma({"export", "--json", V1});
    EXPECT_EQ(Json.Code, 0) << Json.Err;
    EXPECT_THAT(Json.Out, HasSubstr("\"duration\": 0.083,"));
    const TRun Debug = RunComma({"export", "--debug", V1});
    EXPECT_THAT(Debug.Out, HasSubstr("Duration: 0,083 seconds"));

    const TRun Batch = RunComma({"batch", Wav, "--report", "report.json"});
    EXPECT_EQ(Batch.Code, 0) << Batch.Err;
    EXPECT_THAT(Batch.Out, StartsWith("Batch complete: 1 done, 0 failed, 1,000 seconds of audio, "));
    // A number such as 1,000 is not valid JSON here, so the parse itself would already fail if the
    // locale leaked into the report.
    const nlohmann::json Report = nlohmann::json::parse(test::ReadText(Dir.File("report.json")));
    EXPECT_EQ(Report["audioSeconds"], 1.0);
    EXPECT_EQ(Report["items"][0]["duration"], 1.0);
}

// ---- frames ----

TEST_F(CliTest, FramesPrintsWhatTheGenerationWouldWrite) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0));
    TWavReader Reader(Wav);
    const auto Buffer = Reader.LoadToBuffer();
    // The tool normalises the recording by default, so the reference must do so too, or its frames
    // could come out different.
    Buffer->Normalize();
    const TLipFrameArray Expected = TLipGenerator().GenerateLipFrames(*Buffer);

    const TRun Tsv = Run({"frames", Wav});
    EXPECT_EQ(Tsv.Code, 0) << Tsv.Err;
    EXPECT_EQ(Tsv.Out, FramesToTsv(Expected));

    // The text has spaces around it and must still give one mouth shape throughout. At 10 frames a
    // second, 1.0 seconds make the 10 frames expected below.
    const TRun Json = Run({"frames", Wav, "--format", "json", "--fps", "10", "--text", "  zz  "});
    EXPECT_EQ(Json.Code, 0) << Json.Err;
    const nlohmann::json Frames = nlohmann::json::parse(Json.Out);
    // ASSERT, because Frames[3] is read further down and must exist.
    ASSERT_EQ(Frames.size(), 10u);
    for (const auto& F : Frames) EXPECT_EQ(F["mouthState"], "WideOpen");
    // In doubles 0.1 + 0.1 + 0.1 is 0.30000000000000004, not 0.3. The exact comparison therefore
    // fails if the start time is rounded or printed with too few digits.
    EXPECT_EQ(Frames[3]["time"].get<double>(), 0.1 + 0.1 + 0.1);  // the running sum, in full precision
    EXPECT_EQ(Frames[3]["duration"].get<double>(), 0.1);

    const TRun Missing = Run({"frames", "none.wav"});
    EXPECT_EQ(Missing.Code, 1);
    EXPECT_EQ(Missing.Err, "error: File not found: none.wav\n");
}

TEST_F(CliTest, FramesInAlignedModePrintsThePhonemesGenerateWrites) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0));
    // Three ways into the aligned mode: a text with spaces around it, no text at all, and a German
    // text with its language named. The second is an empty list, so the label below must not index
    // it.
    const std::vector<std::vector<std::string>> Variants = {
        {"--text", " Go south, stranger. "}, {}, {"--text", "Geh nach Süden!", "--lang", "de"}};
    for (const auto& Variant : Variants) {
        const std::string WithText = Variant.empty() ? "no text" : Variant[1];
        // One set of options goes to both generate and frames, so a difference between their
        // results can come from the commands alone.
        std::vector<std::string> Args = {"--mode", "aligned"};
        Args.insert(Args.end(), Variant.begin(), Variant.end());
        std::vector<std::string> Gen = {"generate", Wav, "-o", Dir.File("voice.lip")};
        Gen.insert(Gen.end(), Args.begin(), Args.end());
        // ASSERT, since the variants share one output path: after a failed run the file of the
        // previous variant would be loaded and compared instead.
        ASSERT_EQ(Run(Gen).Code, 0) << WithText;
        TFalloutLipFileV2 Written;
        ASSERT_TRUE(Written.LoadFromFile(Dir.File("voice.lip")));

        std::vector<std::string> Tsv = {"frames", Wav};
        Tsv.insert(Tsv.end(), Args.begin(), Args.end());
        const TRun R = Run(Tsv);
        EXPECT_EQ(R.Code, 0) << R.Err;
        // The expected rows come from the file generate wrote, so frames has to show the phonemes
        // as they are stored.
        EXPECT_EQ(R.Out, PhonemesToTsv(Written)) << WithText;

        Tsv.insert(Tsv.end(), {"--format", "json"});
        const TRun J = Run(Tsv);
        EXPECT_EQ(J.Code, 0) << J.Err;
        const nlohmann::json Rows = nlohmann::json::parse(J.Out);
        // The counts must agree before the loop below uses a row's index to fetch a phoneme from
        // the file.
        ASSERT_EQ(static_cast<int32_t>(Rows.size()), Written.PhonemeCount()) << WithText;
        ASSERT_GE(Rows.size(), 2u);
        EXPECT_EQ(Rows[0]["time"].get<double>(), 0.0);
        EXPECT_EQ(Rows[0]["code"], 0);  // rest before the voice
        for (size_t I = 0; I < Rows.size(); ++I) {
            const int32_t Code = Written.GetPhoneme(static_cast<int32_t>(I)).Code;
            EXPECT_EQ(Rows[I]["code"], Code);
            // The phoneme code is the index into the table of head frames. The built example
            // further down shows three entries: code 0 gives frame 0, code 32 gives 6 and code 8
            // gives 7.
            EXPECT_EQ(Rows[I]["headFrame"], PhonemeGameFrames[static_cast<size_t>(Code)]);
            EXPECT_EQ(Rows[I]["time"].get<double>(),
                      Written.GetMarker(static_cast<int32_t>(I)).SampleOffset / double{LipGamePositionsPerSecond});
        }
    }
    // The lips pressed together show as a closed mouth, rest too; a wide vowel as wide open.
    TFalloutLipFileV2 Built;
    // Each pair is a start in seconds and a phoneme code; a segment lasts until the next one
    // starts, and the last until 0.5. So code 8 runs from 0.2 to 0.4.
    Built.FromPhonemeSegments({{0.0, 0}, {0.1, 32}, {0.2, 8}, {0.4, 0}}, "", 0.5);
    // Numbers are printed with 17 significant digits, enough to get the same double back, so 0.1
    // shows as 0.10000000000000001. Four segments would need five markers, one per start and one
    // at the end. Cutting the last rest, 0.4 to 0.5, at 0.45 makes five rows and so six markers.
    EXPECT_EQ(PhonemesToTsv(Built),
              "time\tcode\theadFrame\tmouthState\tduration\n"
              "0\t0\t0\tClosed\t0.10000000000000001\n"
              "0.10000000000000001\t32\t6\tClosed\t0.10000000000000001\n"
              "0.20000000000000001\t8\t7\tWideOpen\t0.20000000000000001\n"
              // the game wants six markers: the last rest is cut in two
              "0.40000000000000002\t0\t0\tClosed\t0.049999999999999989\n"
              "0.45000000000000001\t0\t0\tClosed\t0.049999999999999989\n");
}

// ---- validate, compare, export, info ----

TEST_F(CliTest, ValidateShowsTheAnswerAndTheGameCheck) {
    // Three variants of one good file, with one thing wrong for the game in each. Byte order alone
    // leaves the file readable, so validation passes and just the game check fails.
    test::TLipV2Fields Little = test::VoiceLip();
    Little.BigEndian = false;
    test::TLipV2Fields HighCode = test::VoiceLip();
    // 50 lies above 41, the highest code the game knows. Both checks report it, and the game check
    // names the phoneme by its index, counted from 0.
    HighCode.Phonemes[2] = 50;
    test::TLipV2Fields BadMagic = test::VoiceLip();
    BadMagic.Magic = 0x1234;
    BadMagic.BigEndian = false;
    // The command succeeds when the file is valid and the game check, where there is one, passes.
    // Old V1 files get no game check line and still end with code 0. A file that cannot be read as
    // LIP fails with the reason on standard error.
    struct TCase {
        const char* Name;
        test::TBytes Bytes;
        int Code;
        std::string Out;
        std::string Err;
    } const Cases[] = {
        {"good.lip", test::LipV2Bytes(test::VoiceLip()), 0, "LIP file validation: PASSED\nGame check: PASSED\n", ""},
        {"little.lip", test::LipV2Bytes(Little), 1,
         "LIP file validation: PASSED\nGame check: The file is little-endian; the game reads only big-endian LIP "
         "files.\n",
         ""},
        {"code.lip", test::LipV2Bytes(HighCode), 1,
         "LIP file validation: FAILED\nGame check: Phoneme codes above 41: 1 (the first is phoneme 2, code 50); the "
         "game knows codes 0 to 41.\n",
         ""},
        {"v1.lip", test::LipV1Bytes({.Duration = 83, .Frames = {{0, 2, 100}}}), 0, "LIP file validation: PASSED\n", ""},
        {"text.lip",
         {'h', 'e', 'l', 'l', 'o'},
         1,
         "LIP file validation: FAILED\n",
         "error: " + Dir.File("text.lip") +
             " is not a LIP file: it begins with 68 65 6C 6C (\"hell\"); LIP V2 files begin with 00 00 00 02 or 02 00 "
             "00 00, LIP V1 files with \"LIP\"\n"},
        {"voice.wav", test::SpeechWav(0.1), 1, "LIP file validation: FAILED\n",
         "error: " + Dir.File("voice.wav") +
             " is not a LIP file: it begins with 52 49 46 46 (\"RIFF\"), as a WAV recording does; LIP V2 files begin "
             "with 00 00 00 02 or 02 00 00 00, LIP V1 files with \"LIP\"\n"},
        {"magic.lip", test::LipV2Bytes(BadMagic), 1, "", "error: Invalid LIP magic: $00001234\n"},
    };
    for (const TCase& C : Cases) {
        const TRun R = Run({"validate", Dir.Write(C.Name, C.Bytes)});
        EXPECT_EQ(R.Code, C.Code) << C.Name;
        // The streams are compared apart: the verdicts belong to standard output, the reason a
        // file could not be read to standard error.
        EXPECT_EQ(R.Out, C.Out) << C.Name;
        EXPECT_EQ(R.Err, C.Err) << C.Name;
    }
}

TEST_F(CliTest, EveryCommandNamesAMissingFileOrAFolder) {
    // A folder whose name ends in .lip, so the extension alone cannot make it pass for a file.
    std::filesystem::create_directories(Dir.Path() / "folder.lip");
    Dir.Write("voice.wav", test::SpeechWav(0.5));
    Dir.Write("good.lip", test::LipV2Bytes(test::VoiceLip()));
    struct TPath {
        const char* Path;
        std::string Error;
    } const Paths[] = {{"missing.lip", "error: File not found: missing.lip\n"},
                       {"folder.lip", "error: folder.lip is a folder, not a file\n"}};
    // Two bad paths against ten commands make 20 runs. The @ in a command marks where the bad path
    // goes, so that it is tried as input, as text file and on either side of compare, while the
    // other file of the command is good.
    for (const TPath& P : Paths)
        for (const std::vector<std::string>& Command : {std::vector<std::string>{"validate", "@"},
                                                        {"export", "@", "--json"},
                                                        {"export", "@", "--hex", "-o", "out.txt"},
                                                        {"generate", "@"},
                                                        {"generate", "voice.wav", "--text-file", "@"},
                                                        {"frames", "voice.wav", "--text-file", "@"},
                                                        {"compare", "@", "good.lip"},
                                                        {"compare", "good.lip", "@"},
                                                        {"words", "@", "--text", "Go"},
                                                        {"words", "good.lip", "--text-file", "@"}}) {
            // A copy, because the elements of the braced list are const and the same command is
            // needed again for the second path.
            std::vector<std::string> Args = Command;
            std::replace(Args.begin(), Args.end(), std::string("@"), std::string(P.Path));
            const TRun R = Run(Args);
            EXPECT_EQ(R.Code, 1) << Args[0] << " " << P.Path;
            EXPECT_EQ(R.Out, "") << Args[0] << " " << P.Path;
            EXPECT_EQ(R.Err, P.Error) << Args[0] << " " << P.Path;
        }
    // Checked after all the runs: neither an output named with -o nor the default one may be
    // created when an input cannot be read.
    EXPECT_FALSE(std::filesystem::exists(Dir.File("out.txt")));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("voice.lip")));

    // info prints its fields with the same message.
    const TRun Info = Run({"info", "folder.lip"});
    EXPECT_EQ(Info.Code, 1);
    EXPECT_EQ(Info.Out,
              "Success: false\nErrorMessage: folder.lip is a folder, not a file\nFileName: \nDuration: 0\n"
              "SampleRate: 0\nBitsPerSample: 0\nChannels: 0\nFormat: \n");
    EXPECT_EQ(Info.Err, "error: folder.lip is a folder, not a file\n");
}

// compare reads both files: one it cannot read fails the command by name.
TEST_F(CliTest, CompareFailsOnAFileItCannotRead) {
    Dir.Write("good.lip", test::LipV2Bytes(test::VoiceLip()));
    test::TBytes Cut = test::LipV2Bytes(test::VoiceLip());
    // The header stays whole and calls for 97 bytes, while the file stops at 50, within the marker
    // data. The damage thus shows by comparing the header's counts with the file's length.
    Cut.resize(50);
    Dir.Write("cut.lip", Cut);
    Dir.Write("voice.wav", test::SpeechWav(0.1));
    std::filesystem::create_directories(Dir.Path() / "one");
    std::filesystem::create_directories(Dir.Path() / "two");
    const std::string CutMessage =
        "error: Cannot read marker data: cut.lip ends after 50 bytes; its header calls for 5 phonemes and 6 markers, "
        "97 bytes\n";
    struct TCase {
        std::vector<std::string> Args;
        std::string Err;
    } const Cases[] = {
        {{"compare", "nosuch1.lip", "nosuch2.lip"}, "error: File not found: nosuch1.lip\n"},
        {{"compare", "one", "two"}, "error: one is a folder, not a file\n"},
        {{"compare", "cut.lip", "good.lip"}, CutMessage},
        {{"compare", "good.lip", "cut.lip"}, CutMessage},
        {{"compare", "good.lip", "voice.wav"},
         "error: voice.wav is not a LIP file: it begins with 52 49 46 46 (\"RIFF\"), as a WAV recording does; LIP V2 "
         "files begin with 00 00 00 02 or 02 00 00 00, LIP V1 files with \"LIP\"\n"},
    };
    for (const TCase& C : Cases) {
        const TRun R = Run(C.Args);
        EXPECT_EQ(R.Code, 1) << C.Err;
        EXPECT_EQ(R.Out, "") << C.Err;
        EXPECT_EQ(R.Err, C.Err);
    }
    const TRun Same = Run({"compare", "good.lip", "good.lip"});
    EXPECT_EQ(Same.Code, 0) << Same.Err;
    // The report ends its lines with CR LF on POSIX systems too; these are the engine's texts,
    // printed without converting the line ends.
    EXPECT_EQ(Same.Out,
              "Comparing good.lip (V2) and good.lip (V2)\r\nFile formats match.\r\nThe files are identical.\r\n");
}

// info and generate read recordings: a LIP file is named as one, with no
// conversion offered.
TEST_F(CliTest, InfoAndGenerateOnALipFileSayItIsOne) {
    Dir.Write("voice.lip", test::LipV2Bytes(test::VoiceLip()));
    Dir.Write("old.lip", test::LipV1Bytes({}));
    // The version in the message must be read from the file, so one file of each format is tried.
    for (const auto& [Name, Version] : {std::pair{"voice.lip", "2"}, std::pair{"old.lip", "1"}}) {
        const std::string Message = std::string("Invalid or unsupported WAV format: ") + Name +
                                    " is a LIP file (LIP V" + Version +
                                    "), not a recording; give the WAV or ACM recording it goes with (validate and "
                                    "export read LIP files)";
        const TRun R = Run({"info", Name});
        EXPECT_EQ(R.Code, 1);
        EXPECT_EQ(R.Out, "Success: false\nErrorMessage: " + Message +
                             "\nFileName: \nDuration: 0\nSampleRate: 0\nBitsPerSample: 0\nChannels: 0\nFormat: \n");
        EXPECT_EQ(R.Err, "error: " + Message + "\n");
        // ffmpeg cannot turn mouth data into a recording, so the advice given for other
        // unsupported inputs would mislead here.
        EXPECT_THAT(R.Out + R.Err, Not(HasSubstr("ffmpeg")));
        const TRun Generate = Run({"generate", Name, "-o", "new.lip"});
        EXPECT_EQ(Generate.Code, 1);
        // The two commands must give the same message; if one of them changes its check, this
        // comparison breaks.
        EXPECT_EQ(Generate.Err, R.Err);
        EXPECT_FALSE(std::filesystem::exists(Dir.File("new.lip")));
    }
}

// A text file that is no text, or far longer than the recording, is refused
// before anything is written.
TEST_F(CliTest, GenerateRefusesATextFileThatIsNoTextOrFarTooLong) {
    Dir.Write("voice.wav", test::SpeechWav(1.0));  // at most 260 characters
    // One character more than allowed: 1.0 seconds at 60 a second and 200 more make 260. It is the
    // shortest text that must be refused.
    const std::string Long(261, 'a');
    Dir.Write("long.txt", test::TBytes(Long.begin(), Long.end()));
    const std::string TooLong =
        "error: The dialogue text has 261 characters, far more than a recording of 1.000 seconds can speak (at most "
        "260: 60 a second and 200 more). Check that the text belongs to the recording.\n";
    // The last case passes the limit on characters with its 60 digits. Read aloud, each 7 becomes
    // the word seven with five speech sounds, and 60 times 5 gives 300, above 260. The limit is
    // therefore checked again after numbers are turned into words.
    struct TCase {
        std::vector<std::string> Args;
        std::string Err;
    } const Cases[] = {
        {{"generate", "voice.wav", "--text-file", "voice.wav"},
         "error: voice.wav is not a text file: it holds NUL characters, as binary files and UTF-16 text without a "
         "byte-order mark do\n"},
        {{"generate", "voice.wav", "--text-file", "long.txt"}, TooLong},
        {{"generate", "voice.wav", "--text-file", "long.txt", "--mode", "aligned"}, TooLong},
        {{"generate", "voice.wav", "--text", Long}, TooLong},
        {{"frames", "voice.wav", "--text-file", "long.txt"}, TooLong},
        {{"frames", "voice.wav", "--text", std::string(60, '7'), "--mode", "aligned"},
         "error: The dialogue text read aloud (numbers as words) has 300 speech sounds, far more than a recording of "
         "1.000 seconds can speak (at most 260). Check that the text belongs to the recording, or write long numbers "
         "in words.\n"},
    };
    for (const TCase& C : Cases) {
        const TRun R = Run(C.Args);
        EXPECT_EQ(R.Code, 1) << C.Err;
        EXPECT_EQ(R.Out, "") << C.Err;
        EXPECT_EQ(R.Err, C.Err);
    }
    // Several of the refused runs would have written this file by default, so its absence shows
    // that the refusal comes before any output.
    EXPECT_FALSE(std::filesystem::exists(Dir.File("voice.lip")));
}

TEST_F(CliTest, CompareAndExportPrintTheEnginesTexts) {
    const std::string V2 = Dir.Write("a.lip", test::LipV2Bytes(test::VoiceLip()));
    const std::string V1 = Dir.Write("b.lip", test::LipV1Bytes({.Duration = 83, .Frames = {{0, 1, 10}}}));
    // Four bytes that begin neither a V1 nor a V2 file.
    const std::string Unknown = Dir.Write("c.lip", {7, 7, 7, 7});
    TLipGenerator Engine;

    const TRun Cmp = Run({"compare", V2, V1});
    // Differing files are a result, not a failure: the code stays 0, so a script must read the
    // text to learn whether they match.
    EXPECT_EQ(Cmp.Code, 0);
    // The paths were given in full, yet the report shows bare file names. The frame in the message
    // is counted from 1, as its time of 0.000 s shows.
    EXPECT_EQ(Cmp.Out,
              "Comparing a.lip (V2) and b.lip (V1)\r\nWarning: File formats differ.\r\nContents differ: 5 frames "
              "against 1.\r\nFirst difference: frame 1 at 0.000 s, mouth state Closed against SmallOpen.\r\n");

    // The expected texts are made by the engine in this process from the same files. The last
    // three cases are refusals whose text comes on standard output, in JSON form when JSON was
    // asked for; there the exit code tells failure from success.
    struct TCase {
        std::vector<std::string> Args;
        int Code;
        std::string Out;
    } const Cases[] = {
        {{"export", "--json", V2}, 0, Engine.ExportToJSON(V2)},
        {{"export", "--debug", V2}, 0, Engine.ExportDebugInfo(V2)},
        {{"export", "--hex", V2}, 0, Engine.ExportHexDump(ReadLipFile(V2))},
        {{"export", "--json", V1}, 0, Engine.ExportToJSON(V1)},
        {{"export", "--debug", V1}, 0, Engine.ExportDebugInfo(V1)},
        {{"export", "--hex", V1}, 1, "Error: A hex dump is made of LIP V2 files only.\n"},
        {{"export", "--json", Unknown}, 1, "{\"error\": \"Unknown LIP format\"}\n"},
        {{"export", "--debug", Unknown}, 1, "Error: Unknown LIP format.\n"},
    };
    for (const TCase& C : Cases) {
        const TRun R = Run(C.Args);
        EXPECT_EQ(R.Code, C.Code) << C.Args[1] << " " << C.Args[2];
        EXPECT_EQ(R.Out, C.Out) << C.Args[1] << " " << C.Args[2];
    }

    // With -o the export goes to the file and standard output keeps one line that says where. The
    // relative a.json is reported with its full path.
    const TRun ToFile = Run({"export", "--json", V2, "-o", "a.json"});
    EXPECT_EQ(ToFile.Code, 0) << ToFile.Err;
    EXPECT_EQ(ToFile.Out, "JSON exported to: " + Dir.File("a.json") + "\n");
    EXPECT_EQ(test::ReadText(Dir.File("a.json")), Engine.ExportToJSON(V2));

    // Unlike an unknown format, a damaged V2 file is reported on standard error.
    test::TBytes Cut = test::LipV2Bytes(test::VoiceLip());
    Cut.resize(50);
    const TRun Damaged = Run({"export", "--debug", Dir.Write("cut.lip", Cut)});
    EXPECT_EQ(Damaged.Code, 1);
    EXPECT_THAT(Damaged.Err, ::testing::StartsWith("error: Cannot read marker data: " + Dir.File("cut.lip") +
                                                   " ends after 50 bytes; its header calls for "));
}

TEST_F(CliTest, InfoPrintsEveryFieldAndFailsWhenTheHeaderCannotBeRead) {
    test::TWavFields Fields;
    Fields.SampleRate = 11025;
    Fields.Bits = 8;
    // One byte is one sample here, so 5513 / 11025 gives 0.50004535... seconds, a length that no
    // short rounding shows right. 128 is the middle of unsigned 8-bit audio and so silence.
    Fields.Data = test::TBytes(5513, 128);
    const TRun Good = Run({"info", Dir.Write("eight.wav", test::WavBytes(Fields))});
    EXPECT_EQ(Good.Code, 0);
    EXPECT_EQ(Good.Out,
              "Success: true\nErrorMessage: \nFileName: eight.wav\nDuration: 0.5000453514739229\nSampleRate: 11025\n"
              "BitsPerSample: 8\nChannels: 1\nFormat: PCM\n");
    // Format, sample size and rate are put together in one warning. A recording that the game
    // would not play directly can still be read, so the code stays 0.
    EXPECT_EQ(Good.Err,
              "warning: The recording is mono 8-bit PCM at 11025 Hz; the game plays speech from mono 16-bit 22050 Hz "
              "files, so make the ACM file from a mono 16-bit 22050 Hz recording.\n");

    const TRun Missing = Run({"info", "none.wav"});
    EXPECT_EQ(Missing.Code, 1);
    EXPECT_EQ(Missing.Out,
              "Success: false\nErrorMessage: File not found: none.wav\nFileName: \nDuration: 0\nSampleRate: 0\n"
              "BitsPerSample: 0\nChannels: 0\nFormat: \n");
    EXPECT_EQ(Missing.Err, "error: File not found: none.wav\n");

    // What generate refuses, info refuses with the same message.
    Dir.Write("alaw.wav", test::WavBytes({.Bits = 8, .AudioFormat = 6}, test::TBytes(4000, 0xD5)));
    const TRun Info = Run({"info", "alaw.wav"});
    const TRun Generate = Run({"generate", "alaw.wav"});
    EXPECT_EQ(Info.Code, 1);
    EXPECT_EQ(Generate.Code, 1);
    EXPECT_EQ(Info.Err, Generate.Err);
    // The advice repeats the name given and can be run as it stands. It writes to a new name,
    // alaw-pcm.wav, so the source is not overwritten.
    EXPECT_EQ(Info.Err,
              "error: Invalid or unsupported WAV format: alaw.wav holds A-law compressed audio (format tag 0x0006); "
              "only uncompressed PCM and float WAV files are read. Convert it first, for example: ffmpeg -i "
              "\"alaw.wav\" -ac 1 -ar 22050 -c:a pcm_s16le \"alaw-pcm.wav\"\n");
}

// Files as sox, ffmpeg and espeak-ng write them: the same audio in another
// layout makes the same LIP file as its plain mono 16-bit copy, and what
// cannot be read is refused by name.
TEST_F(CliTest, RealFilesFromSoxFfmpegAndEspeak) {
#ifdef _WIN32
    GTEST_SKIP() << "drives the tools through a POSIX shell";
#else
    // The shell's command -v fails for a tool that is not installed, and the && chain passes that
    // on, so one missing tool skips the test instead of failing it.
    if (std::system("command -v sox >/dev/null && command -v ffmpeg >/dev/null && command -v espeak-ng >/dev/null") !=
        0)
        GTEST_SKIP() << "needs sox, ffmpeg and espeak-ng";
    // An ASSERT inside a lambda leaves the lambda, not the test: after a failed command the checks
    // that follow still run and may report more failures.
    const auto Shell = [&](const std::string& Command) {
        ASSERT_EQ(std::system(("cd " + Quote(Dir.Path().string()) + " && " + Command + " 2>/dev/null").c_str()), 0)
            << Command;
    };
    // The output has the same name for each input, because the name is stored in the file and
    // would otherwise make equal speech differ. A folder per input keeps the outputs apart. VOICE
    // fits into eight characters, so no warning about the name mixes with those under test.
    const auto Lip = [&](const std::string& Wav, TRun* Result = nullptr) {
        std::filesystem::create_directories(Dir.Path() / (Wav + ".out"));
        const TRun R = Run({"generate", Wav, "-o", Wav + ".out/VOICE.lip"});
        EXPECT_EQ(R.Code, 0) << Wav << ": " << R.Err;
        if (Result) *Result = R;
        return test::ReadBytes(Dir.Path() / (Wav + ".out") / "VOICE.lip");
    };
    // Splits standard error at its line breaks. Text after the last break is dropped, so a message
    // without one would not be counted: "a\nb\n" gives two lines.
    const auto Warnings = [](const TRun& R) {
        std::vector<std::string> Lines;
        for (size_t At = 0, End; (End = R.Err.find('\n', At)) != std::string::npos; At = End + 1)
            Lines.push_back(R.Err.substr(At, End - At));
        return Lines;
    };
    const std::string GameFormat =
        "the game plays speech from mono 16-bit 22050 Hz files, so make the ACM file from a mono 16-bit 22050 Hz "
        "recording.";

    // A voice from espeak-ng, piped as it comes: a placeholder data size.
    Shell("espeak-ng --stdout 'Keep your water close, stranger.' | cat > espeak.wav");
    // sox reads the audio and writes a new file with the true sizes. This mono 16-bit copy is the
    // measure for all the layouts below.
    Shell("sox espeak.wav plain.wav");
    TRun Espeak;
    const test::TBytes Expected = Lip("plain.wav");
    // Two unreadable outputs could both come back empty and compare equal, which would make the
    // comparisons below pass without showing anything.
    ASSERT_FALSE(Expected.empty());
    EXPECT_EQ(Lip("espeak.wav", &Espeak), Expected);
    // Exactly one warning is allowed: the audio itself already has the game's format, so the
    // header's size is the one thing to mention. ASSERT, as the next check takes the first
    // element.
    ASSERT_EQ(Warnings(Espeak).size(), 1u) << Espeak.Err;
    EXPECT_THAT(Warnings(Espeak)[0], MatchesRegex("warning: the header claims 2147479552 bytes of audio, [0-9]+ are "
                                                  "present"));
    const TRun Frames = Run({"frames", "espeak.wav"});
    EXPECT_EQ(Frames.Code, 0);
    EXPECT_EQ(Frames.Err, Espeak.Err);  // frames reads the file as generate does

    struct TLayout {
        const char* Name;
        const char* Command;
        // Compared as a beginning, because the piped file's warning goes on with the number of
        // bytes present, which depends on the voice made.
        std::string Warning;  // empty: none
    } const Layouts[] = {
        {"ffmpeg.wav", "ffmpeg -i plain.wav ffmpeg.wav", ""},
        {"ffmpeg-pipe.wav", "ffmpeg -i plain.wav -f wav - | cat > ffmpeg-pipe.wav",
         "warning: the header claims 4294967295 bytes of audio, "},
        {"ffmpeg-rf64.wav", "ffmpeg -i plain.wav -rf64 always ffmpeg-rf64.wav", ""},
        {"ffmpeg-f64.wav", "ffmpeg -i plain.wav -c:a pcm_f64le ffmpeg-f64.wav",
         "warning: The recording is mono 64-bit float at 22050 Hz; " + GameFormat},
        {"sox-24.wav", "sox plain.wav -b 24 sox-24.wav",
         "warning: The recording is mono 24-bit PCM at 22050 Hz; " + GameFormat},
        {"sox-float.wav", "sox plain.wav -e float -b 32 sox-float.wav",
         "warning: The recording is mono 32-bit float at 22050 Hz; " + GameFormat},
        {"sox-stereo.wav", "sox plain.wav -c 2 sox-stereo.wav",
         "warning: The recording is stereo 16-bit PCM at 22050 Hz; " + GameFormat},
        {"sox-pipe.wav", "sox plain.wav -t wav - | cat > sox-pipe.wav", ""},
    };
    for (const TLayout& L : Layouts) {
        Shell(L.Command);
        TRun R;
        // The whole files are compared, so stereo, 24-bit and float samples must lead to exactly
        // the mouth data of the plain copy.
        EXPECT_EQ(Lip(L.Name, &R), Expected) << L.Name;
        if (L.Warning.empty())
            EXPECT_EQ(R.Err, "") << L.Name;
        else
            EXPECT_THAT(R.Err, StartsWith(L.Warning)) << L.Name;
        // info must give the same warnings as generate, so a user can learn them without writing a
        // file.
        const TRun Info = Run({"info", L.Name});
        EXPECT_EQ(Info.Code, 0) << L.Name;
        EXPECT_EQ(Info.Err, R.Err) << L.Name;
    }

    // What stays unreadable says what it is and how to convert it.
    struct TRefused {
        const char* Name;
        const char* Command;
        // The part of the message that follows the file name. For compressed audio inside a WAV
        // file it names the codec and its tag, for another kind of file the kind itself.
        std::string What;
    } const Refused[] = {
        {"alaw.wav", "sox plain.wav -e a-law alaw.wav", "holds A-law compressed audio (format tag 0x0006)"},
        {"adpcm.wav", "sox plain.wav -e ima-adpcm adpcm.wav", "holds IMA ADPCM compressed audio (format tag 0x0011)"},
        {"mp3.wav", "ffmpeg -i plain.wav -c:a libmp3lame -f wav mp3.wav",
         "holds MP3 compressed audio (format tag 0x0055)"},
        {"voice.mp3", "ffmpeg -i plain.wav voice.mp3", "is an MP3 file, not a WAV file."},
        {"voice.ogg", "ffmpeg -i plain.wav voice.ogg", "is an Ogg file (Vorbis or Opus), not a WAV file."},
        {"voice.flac", "ffmpeg -i plain.wav voice.flac", "is a FLAC file, not a WAV file."},
        {"voice.aiff", "sox plain.wav voice.aiff", "is an AIFF file, not a WAV file."},
    };
    for (const TRefused& F : Refused) {
        Shell(F.Command);
        const TRun R = Run({"generate", F.Name});
        EXPECT_EQ(R.Code, 1) << F.Name;
        EXPECT_THAT(R.Err,
                    StartsWith("error: Invalid or unsupported WAV format: " + std::string(F.Name) + " " + F.What))
            << F.Name;
        // Checks the advice up to the input's name; what follows it depends on the file.
        EXPECT_THAT(R.Err, HasSubstr("Convert it first, for example: ffmpeg -i \"" + std::string(F.Name) + "\""));
        EXPECT_EQ(Run({"info", F.Name}).Err, R.Err) << F.Name;
    }
#endif
}

// ---- batch ----

TEST_F(CliTest, BatchOfAFolderGoesOnPastABrokenItemAndReportsEveryItem) {
    Dir.Write("a.wav", test::SpeechWav(1.0, 22050, 1));
    const std::string B = Dir.Write("b.wav", test::SpeechWav(0.5, 22050, 2));
    // Lies beside b.wav under the same base name, so the batch takes it as that recording's text.
    Dir.Write("b.txt", {'z', 'z', '\n'});
    // Readable characters, and more than the 44 bytes a WAV header needs. A shorter file would be
    // refused for its length and not reach the check that tells text from audio.
    Dir.Write("broken.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e', ' ', 'f', 'i', 'l', 'e', '!',
                             '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!',
                             '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!'});
    // The extension in capitals must be found as well.
    Dir.Write("c.WAV", test::SpeechWav(1.5, 22050, 3));
    // No recording belongs to this text, so it must not count as an item: the progress below runs
    // to 4, not 5.
    Dir.Write("notes.txt", {'x'});

    const TRun R = Run({"batch", "-j", "2", Dir.Path().string(), "--report", "report.json"});
    // One failed item is enough for code 1, though the other three were written.
    EXPECT_EQ(R.Code, 1);
    // 1.0, 0.5 and 1.5 seconds make 3.000; the broken file adds nothing to the sum.
    EXPECT_THAT(R.Out, MatchesRegex("Batch complete: 3 done, 1 failed, 3\\.000 seconds of audio, [0-9]+\\.[0-9]{3} "
                                    "seconds wall time\n"));
    // One line per finished item, in finishing order.
    EXPECT_THAT(R.Err, HasSubstr("] FAILED " + Dir.File("broken.wav") + ": Invalid or unsupported WAV format: " +
                                 Dir.File("broken.wav") + " holds text, not audio. Choose the recording itself.\n"));
    EXPECT_THAT(R.Err, HasSubstr("] OK " + B + " -> " + Dir.File("b.lip") + " (6 frames, 0.500 seconds)\n"));
    // With two workers any item may finish first, so the counters are looked for without tying
    // them to a file. All four must appear, the failed item's included.
    for (const char* Count : {"[1/4] ", "[2/4] ", "[3/4] ", "[4/4] "}) EXPECT_THAT(R.Err, HasSubstr(Count));

    const std::string Text = "zz";
    // The line break at the end of b.txt is not part of the text, so the reference is made from zz
    // alone.
    EXPECT_EQ(test::ReadBytes(Dir.File("b.lip")), EngineOutput(B, "b.lip", &Text));
    EXPECT_TRUE(std::filesystem::exists(Dir.File("a.lip")));
    EXPECT_TRUE(std::filesystem::exists(Dir.File("c.lip")));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("broken.lip")));

    const nlohmann::json Report = nlohmann::json::parse(test::ReadText(Dir.File("report.json")));
    EXPECT_EQ(Report["done"], 3);
    EXPECT_EQ(Report["failed"], 1);
    EXPECT_EQ(Report["audioSeconds"], 3.0);
    ASSERT_EQ(Report["items"].size(), 4u);
    std::vector<std::string> Inputs;
    for (const auto& Item : Report["items"]) Inputs.push_back(Item["input"]);
    // The report lists the items by input name and not as they finished, so it reads the same
    // however the workers share the files.
    EXPECT_THAT(Inputs, ElementsAre(Dir.File("a.wav"), B, Dir.File("broken.wav"), Dir.File("c.WAV")));
    const auto& Broken = Report["items"][2];
    EXPECT_EQ(Broken["output"], Dir.File("broken.lip"));
    EXPECT_EQ(Broken["success"], false);
    EXPECT_EQ(Broken["message"], "Invalid or unsupported WAV format: " + Dir.File("broken.wav") +
                                     " holds text, not audio. Choose the recording itself.");
    // A failed item keeps its fields, with 0 frames, so a reader needs no special case to find
    // them.
    EXPECT_EQ(Broken["frames"], 0);
    const auto& First = Report["items"][0];
    EXPECT_EQ(First["success"], true);
    EXPECT_EQ(First["message"], "");
    EXPECT_EQ(First["frames"], 12);
    EXPECT_EQ(First["duration"], 1.0);
    // Without warnings the field is an empty array, not left out.
    EXPECT_EQ(First["warnings"], nlohmann::json::array());
}

TEST_F(CliTest, BatchOfAListGivesTheSameFilesOnOneOrTwoWorkers) {
    std::filesystem::create_directories(Dir.Path() / "in");
    // The lengths run from 0.5 to 1.5 seconds in steps of 0.25 and add up to the 5.000 seconds
    // checked below. Unequal lengths also make it likelier that two workers finish out of order.
    for (int I = 0; I < 5; ++I)
        Dir.Write("in/v" + std::to_string(I) + ".wav", test::SpeechWav(0.5 + 0.25 * I, 22050, I + 10));
    Dir.Write("in/v2.txt", {'s', 'h', 'e'});
    // The list also holds what must be read past: a line beginning with #, an empty line, and one
    // line end in CR LF, placed after a text file's name, where a leftover CR would spoil the
    // path.
    const std::string List =
        "# input, output, text\n"
        "in/v0.wav\tone/v0.lip\n"
        "in/v1.wav\tone/v1.lip\n\n"
        "in/v2.wav\tone/v2.lip\tin/v2.txt\r\n"
        "in/v3.wav\tone/v3.lip\n"
        "in/v4.wav\tone/v4.lip\n";
    Dir.Write("list.tsv", test::TBytes(List.begin(), List.end()));
    std::filesystem::create_directories(Dir.Path() / "one");
    std::filesystem::create_directories(Dir.Path() / "two");

    // Run from another folder: the list's paths are taken from the list's folder.
    const TRun One = RunTool({"batch", "-j", "1", Dir.File("list.tsv")}, Dir.Path() / "in");
    EXPECT_EQ(One.Code, 0) << One.Err;
    EXPECT_THAT(One.Out, StartsWith("Batch complete: 5 done, 0 failed, 5.000 seconds of audio, "));
    // Moves the first run's files away so that the second can write to the same listed paths under
    // the same names. From here on, two holds the files of one worker and one those of two
    // workers.
    for (int I = 0; I < 5; ++I)
        std::filesystem::rename(Dir.Path() / "one" / ("v" + std::to_string(I) + ".lip"),
                                Dir.Path() / "two" / ("v" + std::to_string(I) + ".lip"));
    const TRun Two = RunTool({"batch", "-j", "2", Dir.File("list.tsv")}, Dir.Path() / "in");
    EXPECT_EQ(Two.Code, 0) << Two.Err;
    for (int I = 0; I < 5; ++I) {
        const std::string Name = "v" + std::to_string(I) + ".lip";
        EXPECT_EQ(test::ReadBytes(Dir.Path() / "one" / Name), test::ReadBytes(Dir.Path() / "two" / Name)) << Name;
    }
    const std::string Text = "she";
    // Checks against the engine that the text column was used. Equal files from both runs would
    // not show that, as both could have left the text out.
    EXPECT_EQ(test::ReadBytes(Dir.Path() / "one" / "v2.lip"), EngineOutput(Dir.File("in/v2.wav"), "v2.lip", &Text));
}

// A subfolder that cannot be read is skipped with a warning; the others are processed.
TEST_F(CliTest, BatchOfAFolderTreeSkipsAnUnreadableSubfolder) {
#ifndef _WIN32
    std::filesystem::create_directories(Dir.Path() / "lines" / "a");
    Dir.Write("lines/a/one.wav", test::SpeechWav(0.5));
    Dir.Write("lines/two.wav", test::SpeechWav(0.5));
    // A local object, so it is destroyed before the fixture's folder that contains it.
    const test::TTooDeepFolder Deep(Dir.Path() / "lines" / "a");
    const TRun R = Run({"batch", "-r", "-j", "1", Dir.File("lines")});
    // A folder that cannot be read gives a warning, not a failed item, so the code stays 0.
    EXPECT_EQ(R.Code, 0) << R.Err;
    EXPECT_THAT(R.Out, StartsWith("Batch complete: 2 done, 0 failed, 1.000 seconds of audio, "));
    // The reason in brackets is the system's own wording, which stays English because the tool
    // runs under the C locale.
    EXPECT_THAT(R.Err, StartsWith("warning: Cannot read the folder " + Deep.FirstUnreadable() +
                                  " (File name too long); its recordings are skipped\n"));
    // This recording lies in the same folder as the start of the unreadable branch, so the walk
    // must go on there and not drop the whole folder.
    EXPECT_TRUE(std::filesystem::exists(Dir.File("lines/a/one.lip")));
    EXPECT_TRUE(std::filesystem::exists(Dir.File("lines/two.lip")));
#endif
}

// Notepad's "Unicode" list: UTF-16 with a byte-order mark.
TEST_F(CliTest, BatchOfAUtf16List) {
    Dir.Write("grüße.wav", test::SpeechWav(0.5));
    const std::u16string List = u"grüße.wav\tstraße.lip\r\n";
    // The bytes FF FE mark UTF-16 with the low byte first, the order the loop below writes.
    test::TBytes Bytes{0xFF, 0xFE};
    for (const char16_t U : List) {
        // Low byte, then high byte: ü is U+00FC and becomes FC 00. These zero bytes are the kind
        // that get a file without a mark refused as binary, so the mark must be looked at first.
        Bytes.push_back(static_cast<uint8_t>(U & 0xFF));
        Bytes.push_back(static_cast<uint8_t>(U >> 8));
    }
    Dir.Write("list.tsv", Bytes);
    const TRun R = Run({"batch", "list.tsv"});
    EXPECT_EQ(R.Code, 0) << R.Err;
    EXPECT_THAT(R.Out, StartsWith("Batch complete: 1 done, 0 failed, 0.500 seconds of audio, "));
    // The name must come out of the conversion as the same file name this test uses, although the
    // tool runs under the C locale.
    EXPECT_TRUE(std::filesystem::exists(Dir.File("straße.lip")));
}

TEST_F(CliTest, BatchRefusesAMalformedListAndFailsOnAMissingFile) {
    const std::string List = "a.wav\ta.lip\njust-one-field\n";
    Dir.Write("bad.tsv", test::TBytes(List.begin(), List.end()));
    const TRun Bad = Run({"batch", "bad.tsv"});
    EXPECT_EQ(Bad.Code, 1);
    EXPECT_EQ(Bad.Err, "error: bad.tsv, line 2: expected input<TAB>output[<TAB>textfile[<TAB>language]]\n");
    EXPECT_EQ(Bad.Out, "");

    const std::string Wav = Dir.Write("ok.wav", test::SpeechWav(0.5));
    // Unlike a malformed list, a missing recording fails as an item of its own: the other file is
    // still processed, the summary is printed, and the code becomes 1.
    const TRun Files = Run({"batch", Wav, "gone.wav"});
    EXPECT_EQ(Files.Code, 1);
    EXPECT_THAT(Files.Err, HasSubstr("] FAILED gone.wav: File not found: gone.wav\n"));
    EXPECT_THAT(Files.Out, StartsWith("Batch complete: 1 done, 1 failed, 0.500 seconds of audio, "));
}

}  // namespace
}  // namespace quorvane
