/*
 * The tests take a .msg dialogue through the window's import and, in two of them, on through the
 * batch. The import asks for the file, the folder of recordings, the data folder and the head's
 * name, pairs lines with recordings by audio name, whatever the letter case, and queues each pair
 * with the line's text. Processing the batch then writes LIP and ACM files to sound/speech and the
 * head's folder below the data folder. Recordings and language must be in place before Import is
 * called, because it matches and decodes at once. A successful import shows its summary as the
 * first message box, so a batch run after it reports in the second.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "DialogueFiles.h"
#include "MainFormFixture.h"
#include "base/Platform.h"
#include "engine/uGenerateJob.h"

namespace quorvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A modder's layout: DATA/text/LANGUAGE/dialog/test.msg and a folder of recordings named as the audio fields.
class MainFormDialogue : public MainFormFixture {
protected:
    // The bytes go to disk unconverted, so a text in a Russian code page stays as it is. A second
    // call for the same language writes to the same path and so replaces the file.
    std::string Msg(const std::string& Bytes, const std::string& Language = "english") {
        return Dir.Write("data/text/" + Language + "/dialog/test.msg", TBytes(Bytes.begin(), Bytes.end()));
    }
    void Record(const std::string& Name, double Seconds) { (void)Dir.Write("rec/" + Name, test::SpeechWav(Seconds)); }
    // Import with the folders the dialogs propose and head elder.
    void Import(const std::string& MsgFile) {
        // The answers are used up in the order of the dialogs: the dialogue file, the recordings,
        // the data folder.
        View.DialogAnswers = {MsgFile, Dir.Path("rec"), Dir.Path("data")};
        View.TextAnswers = {"elder"};
        Form->actImportDialogExecute();
    }
    [[nodiscard]] static TBytes Bytes(const std::string& File) { return test::ReadBytes(test::Utf8Path(File)); }
    // The enum value is stored as the drop-down's choice as it stands, so the order of TLanguage
    // and that of the drop-down's entries must agree.
    void ChooseLanguage(TLanguage Language) { View.OptionsShown.LanguageChoice = Language; }
    // Gives the place where a pair lands when the import ran with the data folder and the head
    // that Import answers.
    [[nodiscard]] std::string Speech(const std::string& Name) const {
        return Dir.Path("data/sound/speech/elder/" + Name);
    }
};

TEST_F(MainFormDialogue, QueuesEachLineWithItsTextAndNamesWhatCannotBeMade) {
    Record("gen_1.wav", 1.0);
    Record("GEN_2.wav", 1.2);
    // This name merely begins like that of a line. Matching takes the whole name, so the recording
    // must turn up as one that no line names.
    Record("gen_2_take1.wav", 1.0);
    const std::string File = Msg(EnglishDialogue());
    Import(File);

    // The dialogs: the file, the recordings (proposed: the file's folder), the data folder (proposed: the one the
    // file lies in), the head.
    ASSERT_EQ(View.DialogCalls.size(), 3u);
    EXPECT_EQ(View.DialogCalls[0].Request.Filter, "Dialogue files (*.msg)|*.msg|All files (*.*)|*.*");
    EXPECT_EQ(View.DialogCalls[1].Request.FileName, Dir.Path("data/text/english/dialog"));
    EXPECT_EQ(View.DialogCalls[2].Request.FileName, Dir.Path("data"));
    ASSERT_EQ(View.TextQuestions.size(), 1u);
    // The first part of the pair is the question and the second the proposed answer. The path is
    // built through the path type so that its separators are those of the platform.
    EXPECT_EQ(View.TextQuestions[0].first,
              "The talking head's name as art/heads/heads.lst lists it (e.g. elder).\r\nThe pairs go to " +
                  PathToUtf8(PathFromUtf8(Dir.Path("data")) / "sound" / "speech"));

    // The recording keeps the letter case it has on disk, while the LIP name is put in capitals:
    // gen_1.wav gives GEN_1.LIP.
    EXPECT_THAT(View.BatchItems, ElementsAre("gen_1.wav -> GEN_1.LIP: Hello, youngster.",
                                             "GEN_2.wav -> GEN_2.LIP: Keep your water close."));
    // Gen_1 and Gen_2 are queued, Gen_3 has no recording, Far_too_long is refused, and
    // gen_2_take1.wav is the recording left over.
    const std::string Summary = "Dialogue test.msg -> " +
                                PathToUtf8(PathFromUtf8(Dir.Path("data")) / "sound" / "speech" / "elder") +
                                ": 2 queued, 1 without recording, 1 refused, 1 recordings no line names, 1 text only";
    EXPECT_EQ(View.Status(), Summary);
    ASSERT_EQ(View.MessageBoxes.size(), 1u);
    // The box repeats the status line and then gives the details. Far_too_long has 12 characters
    // where 8 are allowed, and its first eight make FAR_TOO_.ACM.
    EXPECT_EQ(View.MessageBoxes[0], Summary +
                                        "\r\nno recording: line 4 {108}{Gen_3} (GEN_3.wav or GEN_3.acm)"
                                        "\r\nrefused: line 5 {109}{Far_too_long}: audio name \"Far_too_long\" is "
                                        "longer than 8 characters before any dot: the game looks for FAR_TOO_.ACM "
                                        "(shorten it to 8 characters)\r\nno line names: gen_2_take1.wav\r\n");
    // The import runs the enable rules itself, so the batch can be started right after it.
    EXPECT_TRUE(View.IsEnabled(maProcessBatch));
    EXPECT_EQ(Form->ImportedDialogueFile(), File);
    // The Lip Editor shows this head for the dialogue's lines.
    EXPECT_EQ(Form->ImportedDialogueHead(), "elder");
}

TEST_F(MainFormDialogue, ProcessBatchMakesTheGamesPairsFromEachLinesTextAsTheAlignedModeDoes) {
    Record("gen_1.wav", 1.0);
    Record("GEN_2.wav", 1.2);
    Import(Msg(EnglishDialogue()));
    // The window's own mode and Write ACM play no part for a dialogue's lines.
    View.OptionsShown.AlignToText = false;
    View.OptionsShown.WriteAcm = false;
    Form->btnProcessBatchClick();
    // The first box is the summary of the import, the second that of the batch.
    ASSERT_EQ(View.MessageBoxes.size(), 2u);
    EXPECT_THAT(View.MessageBoxes[1], HasSubstr("Batch processing finished: 2 done, 0 failed."));

    // Byte for byte what one generation makes with the line's text in the aligned mode.
    struct {
        const char* Recording;
        const char* Name;
        const char* Text;
    } const Lines[] = {{"gen_1.wav", "GEN_1", "Hello, youngster."}, {"GEN_2.wav", "GEN_2", "Keep your water close."}};
    for (const auto& L : Lines) {
        // A fresh engine with default options serves as reference, so nothing the window has set
        // can leak into the expected files.
        TLipGenerator Engine;
        TLipGenOptions Options = Engine.Options();
        Options.Mode = gmAligned;
        Options.WriteAcm = true;
        Engine.SetOptions(Options);
        TGenerateJob Job;
        Job.Input = Dir.Path(std::string("rec/") + L.Recording);
        // The reference goes to another folder under the same file name, because the name of the
        // voice file is stored inside the LIP file and a different one would change the bytes.
        Job.Output = Dir.Path(std::string("ref/") + L.Name + ".LIP");
        Job.HasText = true;
        Job.Text = L.Text;
        std::filesystem::create_directories(test::Utf8Path(Dir.Path("ref")));
        ASSERT_TRUE(RunGenerateJob(Engine, Job).Success) << L.Name;
        EXPECT_EQ(Bytes(Speech(std::string(L.Name) + ".LIP")), Bytes(Job.Output)) << L.Name;
        EXPECT_EQ(Bytes(Speech(std::string(L.Name) + ".ACM")), Bytes(Dir.Path(std::string("ref/") + L.Name + ".ACM")))
            << L.Name;
    }
    // Without its text the line would be placed otherwise: the text was used.
    TLipGenerator Engine;
    TLipGenOptions Options = Engine.Options();
    Options.Mode = gmAligned;
    Engine.SetOptions(Options);
    TGenerateJob Job;
    Job.Input = Dir.Path("rec/gen_1.wav");
    // Again a folder of its own and the same name, so that the missing text is what can make the
    // two files differ.
    Job.Output = Dir.Path("ref/notext/GEN_1.LIP");
    // The job is told that it has a text, but Text is not filled in, so the aligned mode runs
    // without words to place.
    Job.HasText = true;
    std::filesystem::create_directories(test::Utf8Path(Dir.Path("ref/notext")));
    ASSERT_TRUE(RunGenerateJob(Engine, Job).Success);
    EXPECT_NE(Bytes(Speech("GEN_1.LIP")), Bytes(Job.Output));
}

TEST_F(MainFormDialogue, ARussianFileIsReadInTheCodePageOfTheChosenLanguage) {
    Record("gen_1.wav", 1.0);
    Record("gen_2.wav", 1.0);
    // The language has to be chosen before the import, since the file's bytes are decoded there
    // and the batch list already shows the result.
    ChooseLanguage(lgRussian);
    Import(Msg(RussianDialogue(), "russian"));
    EXPECT_THAT(View.BatchItems,
                ElementsAre("gen_1.wav -> GEN_1.LIP: Привет, путник.", "gen_2.wav -> GEN_2.LIP: Береги воду."));
    EXPECT_EQ(Form->ImportedDialogueLanguage(), lgRussian);
    Form->btnProcessBatchClick();
    ASSERT_EQ(View.MessageBoxes.size(), 2u);
    EXPECT_THAT(View.MessageBoxes[1], HasSubstr("Batch processing finished: 2 done, 0 failed."));
    // The engine warns of letters that the chosen language does not know. That no such warning
    // appears shows that the text was also processed in a language with Cyrillic letters.
    EXPECT_THAT(View.MessageBoxes[1], ::testing::Not(HasSubstr("Unknown characters")));
    EXPECT_TRUE(FileExists(Speech("GEN_2.LIP")));
}

TEST_F(MainFormDialogue, AFileTheGameCannotLoadAndABadHeadAreRefusedBeforeAnythingIsQueued) {
    Record("gen_1.wav", 1.0);
    // The brace in the second line is its 13th character, hence 2:13 in the message. Text between
    // the fields may hold no closing brace, even in what looks like a comment.
    const std::string Bad = Msg("{100}{}{Bye.}\n# a comment } with a brace\n{101}{Gen_1}{Hello.}\n");
    View.DialogAnswers = {Bad};
    Form->actImportDialogExecute();
    ASSERT_EQ(View.ErrorBoxes.size(), 1u);
    EXPECT_EQ(View.ErrorBoxes[0], "Cannot import the dialogue: the game cannot load it:\r\n" + Bad +
                                      ":2:13: error: '}' outside a field: the game stops loading the file here");
    EXPECT_EQ(View.DialogCalls.size(), 1u);  // nothing more was asked

    View.DialogAnswers = {Msg(EnglishDialogue()), Dir.Path("rec"), Dir.Path("data")};
    // A head of one blank counts as empty, so the answer is trimmed before it is checked.
    View.TextAnswers = {" "};
    Form->actImportDialogExecute();
    ASSERT_EQ(View.ErrorBoxes.size(), 2u);
    EXPECT_EQ(View.ErrorBoxes[1], "Cannot import the dialogue: the head's name is empty");
    EXPECT_TRUE(View.BatchItems.empty());
    // A refused import must not leave folders behind in the data folder either.
    EXPECT_FALSE(std::filesystem::exists(test::Utf8Path(Dir.Path("data/sound"))));
}

TEST_F(MainFormDialogue, ImportedAgainItsLinesAreReplacedNotQueuedTwice) {
    Record("gen_1.wav", 1.0);
    // This entry is added by hand for the same recording. It has another output and does not
    // belong to the dialogue, so both imports must leave it alone.
    Form->AddToBatch(Dir.Path("rec/gen_1.wav"), Dir.Path("rec/gen_1.lip"));
    Import(Msg(EnglishDialogue()));
    // Msg overwrites test.msg, so the second import reads the same path with a new text. That path
    // is how its earlier lines are known.
    Import(Msg("{106}{Gen_1}{Hello again.}\r\n"));
    EXPECT_THAT(View.BatchItems, ElementsAre("gen_1.wav -> gen_1.lip", "gen_1.wav -> GEN_1.LIP: Hello again."));
    // The head is proposed as last typed.
    EXPECT_EQ(View.TextQuestions.back().second, "elder");
}

}  // namespace
}  // namespace quorvane::testing
