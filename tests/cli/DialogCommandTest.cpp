// Whole dialogues on the command line: msg-check, and dialog from a message
// file built in the test and recordings from the test's own WAV builder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliRun.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Drives msg-check and dialog in-process on message files and recordings that the tests write into
// a temporary folder. Put and Recording lay out the input, Dialog builds the usual argument list,
// and Speech names where a finished file should lie. Generated runs generate on one recording and
// text, which gives the bytes that a pair made by the batch must equal. Several tests run the
// command more than once on the same folder, so the order of runs and edits within a test decides
// what is made and what is kept.
class DialogCommand : public testing::Test {
protected:
    // The bytes go to disk unconverted, so a test can hold text in Windows-1251 or a lone byte
    // such as 0xE9. Writing a name again replaces the message file, which is how a text is changed
    // between two runs. The returned path is also the one the expected messages begin with.
    std::string Put(const std::string& Name, const std::string& Bytes) const {
        fs::create_directories((Temp.Path() / Name).parent_path());
        return Temp.Write(Name, test::TBytes(Bytes.begin(), Bytes.end()));
    }
    // Named as the folder scan names it (the system's own separators).
    std::string Recording(const std::string& Name, double Seconds, uint32_t Seed) const {
        fs::create_directories(Temp.Path() / "rec");
        test::WriteBytes(Temp.Path() / "rec" / Name, test::SpeechWav(Seconds, 22050, Seed));
        return test::Utf8Text(Temp.Path() / "rec" / Name);
    }
    // The path is the --out folder, then sound/speech, then the head given by Dialog. It holds for
    // the head elder alone, so a test that uses another head needs a path of its own.
    std::string Speech(const std::string& Name) const { return Temp.File("data/sound/speech/elder/" + Name); }
    static test::TCliResult Run(const std::vector<std::string>& Args) { return test::RunCliWith(Args); }
    // The order of the list matters: index 5 is the value of --out, and
    // PairsMadeBeforeAreNoRecordings overwrites it by that index. Extra options go after the fixed
    // ones so that the index stays put.
    std::vector<std::string> Dialog(const std::string& Msg, std::vector<std::string> More = {}) const {
        std::vector<std::string> Args = {
            "dialog", Msg, "--recordings", Temp.File("rec"), "--out", Temp.File("data"), "--head", "elder", "-j", "2"};
        Args.insert(Args.end(), More.begin(), More.end());
        return Args;
    }
    // The pair generate makes of one recording and text, in a folder of its own.
    std::pair<test::TBytes, test::TBytes> Generated(const std::string& Rec, const std::string& Text,
                                                    const std::string& Name, const std::string& Lang) const {
        fs::create_directories(Temp.Path() / "single");
        const std::string Lip = Temp.File("single/" + Name + ".LIP");
        // The options must match what dialog uses for a line, or the byte comparison would fail
        // for reasons that have nothing to do with the batch. Lang is passed as "auto" where the
        // dialog run named no language.
        const auto R = Run({"generate", Rec, "-o", Lip, "--mode", "aligned", "--acm", "--text", Text, "--lang", Lang});
        // An EXPECT is used because an ASSERT returns without a value, which does not compile in a
        // function that returns a pair.
        EXPECT_EQ(R.Code, 0) << R.Err;
        return {test::ReadBytes(Lip), test::ReadBytes(Temp.File("single/" + Name + ".ACM"))};
    }

    test::TTempDir Temp;
};

TEST_F(DialogCommand, MsgCheckNamesEveryProblemAndTheGamesVerdict) {
    const std::string Good =
        Put("good.msg", "{100}{}{Bye.}\r\n{101}{Gen_1}{Hello \r\nthere.}\r\n{101}{Gen_2}{Hi.}\r\n");
    auto R = Run({"msg-check", Good});
    EXPECT_EQ(R.Code, 0);
    EXPECT_EQ(R.Out, Good + ":4:1: warning: number 101 again (first at line 2): the game keeps this later entry\n" +
                         Good + ": 2 entries, 1 with speech (Windows-1252); the game loads it\n");

    const std::string Bad = Put("bad.msg", "{100}{}{Bye.}\n# a comment } with a brace\n{101}{Gen_1}{Hello.}\n");
    R = Run({"msg-check", Bad});
    EXPECT_EQ(R.Code, 1);
    EXPECT_EQ(R.Out, Bad + ":2:13: error: '}' outside a field: the game stops loading the file here\n" + Bad +
                         ": the game cannot load this file: the first reply of the dialogue ends the game (fallout2-ce "
                         "exits, fallout1-ce crashes), and the entries after the error show as \"Error\"\n");

    // The edition's code page follows --lang unless --encoding names one.
    const std::string Ru = Put("ru.msg", "{1}{A}{\xCF\xF0\xE8\xE2\xE5\xF2\x98}");
    // The field starts after the seven characters of "{1}{A}{" and six letters follow, so byte
    // 0x98 stands in column 14. Windows-1252 does have a character for that byte, so the same file
    // passes without a warning once --encoding overrides the language.
    R = Run({"msg-check", Ru, "--lang", "ru"});
    EXPECT_EQ(R.Out, Ru +
                         ":1:14: warning: Windows-1251 has no character for byte 0x98: read as U+FFFD (choose the "
                         "file's code page with --encoding)\n" +
                         Ru + ": 1 entries, 1 with speech (Windows-1251); the game loads it\n");
    R = Run({"msg-check", Ru, "--encoding", "cp1252"});
    EXPECT_EQ(R.Out, Ru + ": 1 entries, 1 with speech (Windows-1252); the game loads it\n");
    // An unknown code page is a usage error with code 2, while the missing file below is a failure
    // with code 1.
    R = Run({"msg-check", Ru, "--encoding", "koi8"});
    EXPECT_EQ(R.Code, 2);

    R = Run({"msg-check", Temp.File("none.msg")});
    EXPECT_EQ(R.Code, 1);
    EXPECT_THAT(R.Err, HasSubstr("none.msg"));
}

TEST_F(DialogCommand, MakesEveryPairOfAnEnglishDialogueAndRedoesOnlyWhatChanged) {
    const std::string Hello = "Hello, youngster. Cabbot said you wanted to talk.";
    const std::string Water = "Keep your water close.";
    const std::string Msg = Put("text/english/dialog/maxson.msg",
                                "{105}{}{That's all. Thanks.}\r\n"
                                "{106}{Gen_1}{" +
                                    Hello +
                                    "}\r\n"
                                    "# a comment line between entries\r\n"
                                    "{107}{gen_2.acm}{" +
                                    Water +
                                    "}\r\n"
                                    "{108}{Gen_3}{Nobody recorded this one.}\r\n");
    // The recordings differ from the audio fields in letter case, GEN_1.WAV against Gen_1, and
    // must still be found. The third file matches no entry and is listed without failing the run.
    const std::string Rec1 = Recording("GEN_1.WAV", 3.0, 1);
    const std::string Rec2 = Recording("gen_2.wav", 1.6, 2);
    const std::string Extra = Recording("old_take.wav", 1.0, 3);
    const std::string Report = Temp.File("report.json");

    auto R = Run(Dialog(Msg, {"--report", Report}));
    EXPECT_EQ(R.Code, 0) << R.Out << R.Err;
    // The printed folder uses the system's own separators, so it is built from path parts and not
    // taken from Speech.
    const std::string Folder = test::Utf8Text(Temp.Path() / "data" / "sound" / "speech" / "elder");
    EXPECT_EQ(R.Out,
              "no recording: line 5 {108}{Gen_3} (GEN_3.wav or GEN_3.acm)\n"
              "no line names: " +
                  Extra +
                  "\n"
                  "text only (no audio field): 105\n"
                  "Dialogue " +
                  Msg + " -> " + Folder +
                  ": 2 made, 0 kept, 0 failed, 0 refused, 1 without "
                  "recording, 1 recordings no line names, 0 likely wrong takes, 1 text only\n");
    // Byte for byte what generate makes of the same recording and text.
    const auto [Lip1, Acm1] = Generated(Rec1, Hello, "GEN_1", "auto");
    EXPECT_EQ(test::ReadBytes(Speech("GEN_1.LIP")), Lip1);
    EXPECT_EQ(test::ReadBytes(Speech("GEN_1.ACM")), Acm1);
    const auto [Lip2, Acm2] = Generated(Rec2, Water, "GEN_2", "auto");
    EXPECT_EQ(test::ReadBytes(Speech("GEN_2.LIP")), Lip2);
    const auto Check = Run({"validate", Speech("GEN_2.LIP")});
    EXPECT_EQ(Check.Out, "LIP file validation: PASSED\nGame check: PASSED\n");

    const auto J = nlohmann::json::parse(test::ReadText(Report));
    EXPECT_EQ(J["head"], "elder");
    EXPECT_EQ(J["made"], 2);
    EXPECT_EQ(J["withoutRecording"], 1);
    // Lines lists the entries with an audio field, in file order; 105 appears under textOnly
    // instead. The size is asserted first because the checks below index up to 2.
    ASSERT_EQ(J["lines"].size(), 3u);
    EXPECT_EQ(J["lines"][0]["number"], 106);
    EXPECT_EQ(J["lines"][0]["status"], "made");
    EXPECT_EQ(J["lines"][0]["text"], Hello);
    EXPECT_EQ(J["lines"][1]["name"], "GEN_2");
    EXPECT_EQ(J["lines"][2]["status"], "no recording");
    EXPECT_EQ(J["unnamedRecordings"], nlohmann::json::array({Extra}));
    EXPECT_EQ(J["textOnly"], nlohmann::json::array({105}));

    // Again: nothing changed, nothing made.
    R = Run(Dialog(Msg));
    EXPECT_THAT(R.Out, HasSubstr(": 0 made, 2 kept, 0 failed"));
    // A new take of one line: only that line.
    Recording("gen_2.wav", 1.7, 4);
    // Rec2 names the file just rewritten. Its time is set two seconds past that of the finished
    // LIP file, so the new take counts as newer even where the file system keeps coarse times or
    // both writes fall close together.
    fs::last_write_time(Rec2, fs::last_write_time(Speech("GEN_2.LIP")) + std::chrono::seconds(2));
    R = Run(Dialog(Msg));
    EXPECT_THAT(R.Out, HasSubstr(": 1 made, 1 kept, 0 failed"));
    // A changed text: only that line.
    Put("text/english/dialog/maxson.msg", "{106}{Gen_1}{" + Hello + "}{107}{gen_2}{Keep your water closer.}");
    R = Run(Dialog(Msg));
    EXPECT_THAT(R.Out, HasSubstr(": 1 made, 1 kept, 0 failed"));
    EXPECT_EQ(test::ReadBytes(Speech("GEN_2.LIP")), Generated(Rec2, "Keep your water closer.", "GEN_2", "auto").first);
    R = Run(Dialog(Msg, {"--force"}));
    EXPECT_THAT(R.Out, HasSubstr(": 2 made, 0 kept, 0 failed"));
}

TEST_F(DialogCommand, ReadsARussianDialogueInWindows1251) {
    // "Привет, путник." and "Держи воду при себе." in Windows-1251.
    const std::string Greeting = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEF\xF3\xF2\xED\xE8\xEA.";
    const std::string Water = "\xC4\xE5\xF0\xE6\xE8 \xE2\xEE\xE4\xF3 \xEF\xF0\xE8 \xF1\xE5\xE1\xE5.";
    // The file holds Windows-1251 bytes while the expected strings below are UTF-8. The report
    // must carry the converted text, and the LIP file must equal what generate makes when it is
    // handed the UTF-8 text directly.
    const std::string Msg =
        Put("text/russian/dialog/elder.msg", "{1}{RU_1}{" + Greeting + "}\r\n{2}{RU_2}{" + Water + "}\r\n");
    const std::string Rec1 = Recording("ru_1.wav", 1.4, 5);
    Recording("ru_2.wav", 1.8, 6);
    const std::string Report = Temp.File("ru.json");
    // No --encoding is given, so the Windows-1251 named in the report follows from --lang ru.
    const auto R = Run(Dialog(Msg, {"--lang", "ru", "--report", Report}));
    EXPECT_EQ(R.Code, 0) << R.Out << R.Err;
    EXPECT_THAT(R.Out, HasSubstr(": 2 made, 0 kept"));
    const auto J = nlohmann::json::parse(test::ReadText(Report));
    EXPECT_EQ(J["encoding"], "Windows-1251");
    EXPECT_EQ(J["lines"][0]["text"], "Привет, путник.");
    EXPECT_EQ(J["lines"][1]["text"], "Держи воду при себе.");
    EXPECT_EQ(test::ReadBytes(Speech("RU_1.LIP")), Generated(Rec1, "Привет, путник.", "RU_1", "ru").first);
}

TEST_F(DialogCommand, RefusesNamesAndFilesTheGameCannotUse) {
    // Entry 4 alone has a usable name. Entries 1 and 2 become the same file name once case and
    // extension are dropped, entry 3 is 16 bytes long where 15 fit, and entry 5 holds a byte
    // outside ASCII.
    const std::string Msg = Put("names.msg",
                                "{1}{Gen_1}{Hello.}\n{2}{GEN_1.acm}{Goodbye.}\n{3}{Greeting_Long_12}{x}\n"
                                "{4}{Ok}{Fine.}\n{5}{caf\xE9}{x}\n");
    Recording("gen_1.wav", 1.0, 1);
    Recording("ok.wav", 1.0, 2);
    auto R = Run(Dialog(Msg));
    EXPECT_EQ(R.Code, 1);
    // Both clashing lines get the same text and both are refused; neither wins by coming first, so
    // no GEN_1.LIP may exist afterwards.
    const std::string Clash =
        "name clash: {1}{Gen_1} (line 1) and {2}{GEN_1.acm} (line 2) both become GEN_1.ACM and GEN_1.LIP";
    EXPECT_THAT(R.Out, HasSubstr("refused: line 1 {1}{Gen_1}: " + Clash + "\n"));
    EXPECT_THAT(R.Out, HasSubstr("refused: line 2 {2}{GEN_1.acm}: " + Clash + "\n"));
    EXPECT_THAT(R.Out, HasSubstr("refused: line 3 {3}{Greeting_Long_12}: audio name \"Greeting_Long_12\" has 16 "
                                 "bytes: the game copies it into a 16-byte buffer and overflows it (15 at most)\n"));
    EXPECT_THAT(R.Out, HasSubstr("refused: line 5 {5}{café}: audio name \"café\" holds the byte 0xE9, which a DOS "
                                 "file name cannot hold\n"));
    // Four refusals do not stop the good line from being made, but they do turn the exit code into
    // 1.
    EXPECT_THAT(R.Out, HasSubstr(": 1 made, 0 kept, 0 failed, 4 refused"));
    EXPECT_FALSE(fs::exists(Speech("GEN_1.LIP")));
    EXPECT_TRUE(fs::exists(Speech("OK.LIP")));

    // A file the game cannot load stops the batch before anything is made.
    const std::string Broken = Put("broken.msg", "{10}{Ok}{Fine.}\n{11}{Gen_1}{never closed\n");
    // The first run left OK.LIP in this folder. Without the removal, the last check could not tell
    // whether the broken file had made anything.
    fs::remove_all(Temp.Path() / "data");
    R = Run(Dialog(Broken));
    EXPECT_EQ(R.Code, 1);
    // The column points at the brace that opens the unclosed field: {11} takes columns 1 to 4 and
    // {Gen_1} 5 to 11, so it is 12. Entry 10 is complete and has a recording, yet it is not made
    // either.
    EXPECT_THAT(R.Err, HasSubstr(Broken + ":2:12: error: this field is never closed with '}': the game stops "
                                          "loading the file here\n"));
    EXPECT_FALSE(fs::exists(Temp.Path() / "data"));
}

TEST_F(DialogCommand, DryRunListsAndWritesNothing) {
    const std::string Msg = Put("d.msg", "{1}{Gen_1}{Hello there, how are you today?}\n{2}{Gen_2}{Hi.}\n");
    const std::string Rec = Recording("gen_1.wav", 2.5, 1);
    // Nine seconds for the three characters of "Hi." is far beyond the estimate of about 0.2,
    // while 2.5 seconds for the 31 characters of the other line raises no remark.
    Recording("gen_2.wav", 9.0, 2);
    const std::string Report = Temp.File("dry.json");
    const auto R = Run(Dialog(Msg, {"--dry-run", "--report", Report}));
    EXPECT_EQ(R.Code, 0) << R.Err;
    EXPECT_THAT(R.Out, HasSubstr("would make GEN_1.ACM + GEN_1.LIP from " + Rec + " (line 1 {1}{Gen_1})\n"));
    EXPECT_THAT(R.Out, HasSubstr("wrong take?: line 2 {2}{Gen_2}: the recording lasts 9.0 seconds, its text of 3 "
                                 "characters about 0.2 when spoken: a likely wrong take\n"));
    EXPECT_THAT(R.Out, HasSubstr("1 likely wrong takes, 0 text only (dry run: nothing written)\n"));
    EXPECT_FALSE(fs::exists(Temp.Path() / "data"));
    // The report is written even in a dry run, outside the data folder. A likely wrong take is a
    // remark, not a refusal, so its line still says it would be made.
    EXPECT_EQ(nlohmann::json::parse(test::ReadText(Report))["lines"][1]["status"], "to make");
}

TEST_F(DialogCommand, PairsMadeBeforeAreNoRecordings) {
    // The data folder inside the recordings folder, searched with -r.
    const std::string Msg = Put("p.msg", "{1}{Gen_1}{Hello.}\n");
    const std::string Rec = Recording("gen_1.wav", 1.0, 1);
    auto Args = Dialog(Msg, {"-r"});
    // Index 5 is the value after --out. The finished files now land below rec, where the recursive
    // search can reach them.
    Args[5] = Temp.File("rec/data");
    auto R = Run(Args);
    EXPECT_EQ(R.Code, 0) << R.Err;
    EXPECT_THAT(R.Out, HasSubstr(": 1 made, 0 kept, 0 failed, 0 refused, 0 without recording, 0 recordings no line"));
    // The recording gone: its line has none, and its pair stays as it is.
    fs::remove(Rec);
    // GEN_1.ACM from the first run lies in the searched tree and its name fits the line. It must
    // be neither taken as the recording nor counted as a recording that no line names.
    R = Run(Args);
    EXPECT_EQ(R.Code, 0) << R.Out;
    EXPECT_THAT(R.Out, HasSubstr(": 0 made, 0 kept, 0 failed, 0 refused, 1 without recording, 0 recordings no line"));
}

TEST_F(DialogCommand, TakesTheHeadFromTheGamesHeadList) {
    // Head numbers count from 0, so 3 is the fourth entry, elder, and the name ends at the first
    // comma. Number 9 lies past the four entries and fails.
    Put("game/data/art/heads/heads.lst", "reser\r\nmrcus,3,3,3\r\nmyron,3,3,3\r\nelder,3,3,3\r\n");
    const std::string Msg = Put("h.msg", "{1}{Gen_1}{Hello.}\n");
    Recording("gen_1.wav", 1.0, 1);
    // The argument list is written out here because Dialog would add --head elder, and the head
    // has to come from the list.
    auto R = Run({"dialog", Msg, "--recordings", Temp.File("rec"), "--out", Temp.File("data"), "--head-number", "3",
                  "--game", Temp.File("game")});
    EXPECT_EQ(R.Code, 0) << R.Err;
    EXPECT_TRUE(fs::exists(Speech("GEN_1.ACM")));
    R = Run({"dialog", Msg, "--recordings", Temp.File("rec"), "--out", Temp.File("data"), "--head-number", "9",
             "--game", Temp.File("game")});
    EXPECT_EQ(R.Code, 1);
    EXPECT_THAT(R.Err, HasSubstr("error: Head 9 is not in "));
    R = Run({"dialog", Msg, "--recordings", Temp.File("rec"), "--out", Temp.File("data")});
    EXPECT_EQ(R.Err, "error: Name the head: --head STEM, or --head-number N --game DIR\n");
    R = Run({"dialog", Msg, "--recordings", Temp.File("rec"), "--out", Temp.File("data"), "--head-number", "3"});
    EXPECT_EQ(R.Code, 2);
}

}  // namespace
}  // namespace quorvane
