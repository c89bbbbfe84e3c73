// The words subcommand, run in-process: the words of a line on a LIP file's phonemes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "base/DelphiFormat.h"
#include "cli/uWordsCommand.h"
#include "engine/uWordFinder.h"
#include "support/LipBytes.h"
#include "support/TempDir.h"

using namespace quorvane;

namespace {

// Each test gets a fresh temporary folder with line.lip in it and runs the command through Run.
class WordsCommand : public testing::Test {
protected:
    // Nine codes need ten markers, the last being the end at 30870, or 0.7 seconds. Codes 32, 5,
    // 17 run from 4410 to 13230, which gives "Map" 0.100 to 0.300; codes 29, 2, 17 run from 17640
    // to 26019, which gives "ship" 0.400 to 0.590. A change here changes the expected texts below.
    void SetUp() override {
        // "Map" and "ship" with rest around them (the game's positions, 44100 a second); "boot" is not there.
        Temp.Write("line.lip", test::GameLipV2Bytes({0, 32, 5, 17, 0, 29, 2, 17, 0},
                                                    {0, 4410, 6615, 11025, 13230, 17640, 21168, 23814, 26019, 30870}));
    }
    std::string File(const std::string& Name) const { return Temp.File(Name); }

    // Puts the subcommand's name before the arguments, so the cases list only what follows it.
    static test::TCliResult Run(const std::vector<std::string>& Args) {
        std::vector<std::string> Full = {"words"};
        Full.insert(Full.end(), Args.begin(), Args.end());
        return test::RunCliWith(Full);
    }

    test::TTempDir Temp;
};

const char* const Text = "Map, boot ship.";
// A word that is not found keeps its row with both times empty, so the rows still match the words
// of the text one for one. Punctuation is left out.
const char* const Tsv = "0.100\t0.300\tMap\n\t\tboot\n0.400\t0.590\tship\n";
// The same result as JSON: a missing time is null, and numbers carry no trailing zeros, 0.59 where
// the TSV has 0.590.
const char* const Json = R"([
  {
    "start": 0.1,
    "end": 0.3,
    "word": "Map"
  },
  {
    "start": null,
    "end": null,
    "word": "boot"
  },
  {
    "start": 0.4,
    "end": 0.59,
    "word": "ship"
  }
]
)";
// Words are counted from 1 here. The warning goes to standard error, so the standard output stays
// readable for programs.
const char* const NotPlaced = "warning: word 2, \"boot\", is not on the LIP file's phonemes; it has no time\n";

TEST_F(WordsCommand, PrintsEachWordWithItsTimesAndWarnsAboutWordsNotThere) {
    // The byte order mark FF FE announces UTF-16 with the low byte first.
    std::string Utf16Text = "\xFF\xFE";
    // The text is plain ASCII, so each character becomes its own byte and a zero byte. The braces
    // build a string of two characters; appending the literal "\0" would add nothing.
    for (const char C : std::string(Text)) Utf16Text += std::string{C, '\0'};
    Temp.Write("line.txt", test::TBytes(Utf16Text.begin(), Utf16Text.end()));
    struct TCase {
        std::vector<std::string> Args;
        std::string Out;
    } const Cases[] = {
        {{File("line.lip"), "--text", Text}, Tsv},
        {{File("line.lip"), "--text", Text, "--format", "tsv", "--lang", "en"}, Tsv},
        {{File("line.lip"), "--text-file", File("line.txt")}, Tsv},
        {{File("line.lip"), "--text", Text, "--format", "json"}, Json},
    };
    for (const TCase& C : Cases) {
        const test::TCliResult R = Run(C.Args);
        EXPECT_EQ(R.Code, 0) << C.Args.back();
        EXPECT_EQ(R.Out, C.Out) << C.Args.back();
        // A word without a place is no failure: the exit code is 0, and the warning is the same in
        // both formats.
        EXPECT_EQ(R.Err, NotPlaced) << C.Args.back();
    }
    // Seconds keep a full stop in any locale: programs read them.
    const char Kept = DefaultFormatSettings().DecimalSeparator;
    // This setting is shared by the whole process, and the command runs inside it, so the old
    // value is put back right after the run.
    DefaultFormatSettings().DecimalSeparator = ',';
    const test::TCliResult Comma = Run({File("line.lip"), "--text", Text});
    DefaultFormatSettings().DecimalSeparator = Kept;
    EXPECT_EQ(Comma.Out, Tsv);
}

// The language reads the text as the aligned mode reads it in that language:
// numbers become its words.
TEST_F(WordsCommand, TheLanguageChoosesTheReading) {
    // The same file is loaded here so that the expected rows can be computed with FindWords
    // directly.
    TFalloutLipFileV2 Lip;
    Lip.LoadFromFile(File("line.lip"));
    struct TCase {
        const char* Lang;
        TLanguage Language;
        size_t Lines;
    } const Cases[] = {{"en", lgEnglish, 2}, {"de", lgGerman, 1}, {"auto", lgEnglish, 2}};
    // English reads 21 as two words and German as one, and "auto" must give the English reading
    // for these bare digits.
    for (const TCase& C : Cases) {
        const test::TCliResult R = Run({File("line.lip"), "--text", "21", "--lang", C.Lang});
        EXPECT_EQ(R.Code, 0) << C.Lang;
        EXPECT_EQ(R.Out, WordsToTsv(FindWords("21", C.Language, PhonemeTrackOf(Lip)).Words)) << C.Lang;
        // The count is checked apart from the comparison above, which would also hold if FindWords
        // ignored the language.
        EXPECT_EQ(static_cast<size_t>(std::count(R.Out.begin(), R.Out.end(), '\n')), C.Lines) << C.Lang;
    }
}

TEST_F(WordsCommand, FilesItCannotUseAndMisuse) {
    Temp.Write("voice.wav", test::SpeechWav(0.1));
    Temp.Write("old.lip", test::LipV1Bytes({.Duration = 83, .Frames = {{0, 2, 100}}}));
    test::TBytes Cut = test::LipV2Bytes(test::VoiceLip());
    // Cut within the data: the header stays whole and calls for 97 bytes, so the message can name
    // both sizes.
    Cut.resize(50);
    Temp.Write("cut.lip", Cut);
    std::filesystem::create_directories(Temp.Path() / "folder.lip");
    // The recording lasts 0.7 seconds, so the limit is 60 * 0.7 + 200 = 242 characters, and 300
    // are too many.
    const std::string Long(300, 'a');
    // Exit code 1 stands for files or text that cannot be used, 2 for a wrong command line; the
    // latter also points to --help. This test never writes line.txt, so giving both text options
    // must be refused without reading it.
    struct TCase {
        std::vector<std::string> Args;
        int Code;
        std::string Err;
    } const Cases[] = {
        {{File("none.lip"), "--text", Text}, 1, "error: File not found: " + File("none.lip") + "\n"},
        {{File("folder.lip"), "--text", Text}, 1, "error: " + File("folder.lip") + " is a folder, not a file\n"},
        {{File("voice.wav"), "--text", Text},
         1,
         "error: " + File("voice.wav") +
             " is not a LIP file: it begins with 52 49 46 46 (\"RIFF\"), as a WAV recording does; LIP V2 files begin "
             "with 00 00 00 02 or 02 00 00 00, LIP V1 files with \"LIP\"\n"},
        {{File("old.lip"), "--text", Text},
         1,
         "error: " + File("old.lip") +
             " is a LIP V1 file: it keeps mouth states, not the phonemes words are found on\n"},
        {{File("cut.lip"), "--text", Text},
         1,
         "error: Cannot read marker data: " + File("cut.lip") +
             " ends after 50 bytes; its header calls for 5 phonemes and 6 markers, 97 bytes\n"},
        {{File("line.lip"), "--text-file", File("none.txt")}, 1, "error: File not found: " + File("none.txt") + "\n"},
        {{File("line.lip"), "--text", Long},
         1,
         "error: The dialogue text has 300 characters, far more than a recording of 0.700 seconds can speak (at "
         "most 242: 60 a second and 200 more). Check that the text belongs to the recording.\n"},
        {{File("line.lip")},
         2,
         "error: words: one of --text or --text-file is required\nRun with --help for more information.\n"},
        {{File("line.lip"), "--text", Text, "--text-file", File("line.txt")},
         2,
         "error: --text excludes --text-file\nRun with --help for more information.\n"},
        {{File("line.lip"), "--text", Text, "--format", "xml"},
         2,
         "error: --format: xml not in {tsv,json}\nRun with --help for more information.\n"},
        {{File("line.lip"), "--text", Text, "--lang", "xx"},
         2,
         "error: --lang: xx not in {auto,en,de,fr,es,it,pl,cs,ru}\nRun with --help for more information.\n"},
    };
    const char Kept = DefaultFormatSettings().DecimalSeparator;
    // One expected message contains "0.700 seconds", so the separator is fixed for the loop and
    // put back after it.
    DefaultFormatSettings().DecimalSeparator = '.';
    for (const TCase& C : Cases) {
        const test::TCliResult R = Run(C.Args);
        EXPECT_EQ(R.Code, C.Code) << C.Err;
        // Whatever the failure, no partial result may reach standard output.
        EXPECT_EQ(R.Out, "") << C.Err;
        EXPECT_EQ(R.Err, C.Err);
    }
    DefaultFormatSettings().DecimalSeparator = Kept;
}

}  // namespace
