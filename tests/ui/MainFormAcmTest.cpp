// The window and the game's ACM speech: loading it, Write ACM, Export ACM and Export WAV.

#include <gmock/gmock.h>

#include <filesystem>
#include <set>

#include "MainFormFixture.h"
#include "audio/uAcmDecoder.h"
#include "audio/uAcmEncoder.h"
#include "base/PathRules.h"
#include "engine/uGenerateJob.h"
#include "lipformat/uFalloutLipFormatV2.h"
#include "ui/uMainFormTexts.h"

namespace quorvane::testing {
namespace {

using ::testing::HasSubstr;

class MainFormAcm : public MainFormFixture {
protected:
    // A line whose first 1024 samples are silent, so the encoder adds nothing before it.
    std::vector<int16_t> Line() const {
        std::vector<int16_t> S = SpeechLikeSamples(22050, 1.0);
        for (size_t I = 0; I < 1024 && I < S.size(); ++I) S[I] = 0;
        return S;
    }
    std::string WriteAcm(const std::string& Name) { return Dir.Write(Name, TAcmEncoder().Encode(Line()).Bytes); }
};

TEST_F(MainFormAcm, LoadTakesAcmFilesByDialogDropAndRecentFiles) {
    const std::string Acm = WriteAcm("line.acm");
    View.DialogAnswers.push_back(Acm);
    Form->actLoadWavExecute();
    ASSERT_EQ(View.DialogCalls.size(), 1u);
    EXPECT_EQ(
        View.DialogCalls[0].Request.Filter,
        "Recordings (*.wav *.acm)|*.wav;*.acm|WAV files (*.wav)|*.wav|ACM files (*.acm)|*.acm|All files (*.*)|*.*");
    ASSERT_NE(Form->Recording(), nullptr);
    EXPECT_EQ(Form->Recording()->Kind, TRecordingKind::rkAcm);
    EXPECT_EQ(Form->AudioBuffer()->SampleCount(), 22050);
    EXPECT_EQ(View.RecordingInfo.SampleRate, "22050 Hz");
    EXPECT_EQ(View.RecordingInfo.Channels, Format(texts::ChannelsValue, {1}));
    EXPECT_EQ(View.Output, Dir.Path("line.lip"));
    EXPECT_EQ(Form->RecentFiles().front(), Acm);
    EXPECT_TRUE(View.IsEnabled(maExportAcm));
    EXPECT_TRUE(View.IsEnabled(maExportWav));

    Form->actNewExecute();
    EXPECT_EQ(Form->Recording(), nullptr);
    EXPECT_FALSE(View.IsEnabled(maExportAcm));
    Form->FilesDropped({Acm});
    EXPECT_NE(Form->Recording(), nullptr);

    // A damaged file is refused with the decoder's reason, naming it.
    const std::string Bad = Dir.Write("bad.acm", {'n', 'o', 't', ' ', 'a', 'c', 'm', 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Form->LoadWavFile(Bad);
    ASSERT_FALSE(View.ErrorBoxes.empty());
    EXPECT_EQ(View.ErrorBoxes.back(),
              Format(texts::ErrorLoadingWav, {"Invalid ACM file " + Bad + ": no ACM signature (97 28 03 01)"}));
    EXPECT_EQ(Form->Recording(), nullptr);
}

TEST_F(MainFormAcm, ALipFileFindsItsAcmRecordingBesideIt) {
    WriteAcm("line.acm");
    const std::string Lip = Dir.Path("line.lip");
    Form->LoadWavFile(Dir.Path("line.acm"));
    Form->GenerateLipFile();
    Form->actNewExecute();
    Form->LoadLipFile(Lip);
    ASSERT_NE(Form->Recording(), nullptr);
    EXPECT_EQ(Form->Recording()->Kind, TRecordingKind::rkAcm);
    EXPECT_THAT(View.Status(), HasSubstr("with its recording line.acm"));
}

TEST_F(MainFormAcm, WriteAcmMakesGenerateWriteTheGamePairAndIsKept) {
    EXPECT_FALSE(View.OptionsShown.WriteAcm);
    const std::string Wav = WriteWav("voice.wav", Line());
    Form->LoadWavFile(Wav);
    View.OptionsShown.WriteAcm = true;
    Form->GenerateLipFile();
    EXPECT_TRUE(View.ErrorBoxes.empty());
    const std::string Acm = Dir.Path("VOICE.ACM");
    ASSERT_TRUE(std::filesystem::exists(Acm));
    EXPECT_THAT(View.StatusHistory, ::testing::Contains(HasSubstr("ACM file written: " + Acm)));
    EXPECT_EQ(View.Status(), "Ready - wrote VOICE.LIP and VOICE.ACM");
    EXPECT_EQ(View.Output, Dir.Path("VOICE.LIP"));
    TFalloutLipFileV2 Lip;
    ASSERT_TRUE(Lip.LoadFromFile(Dir.Path("VOICE.LIP")));
    EXPECT_EQ(Lip.Header().ACMFileLength, 2 * TAcmDecoder::FromFile(Acm).Header().SampleCount);

    // Written by this window: a second run replaces both without a question.
    Form->GenerateLipFile();
    EXPECT_TRUE(View.Questions.empty());

    // Kept for the next run, which asks before replacing an ACM it did not write.
    Form->FormClose();
    EXPECT_EQ(Settings.ReadText("Options/WriteAcm"), "1");
    TFakeMainFormView NextView;
    Form = std::make_unique<TMainFormLogic>(NextView, &Settings);
    EXPECT_TRUE(NextView.OptionsShown.WriteAcm);
    Form->LoadWavFile(Wav);
    NextView.YesNoAnswers.push_back(false);
    Form->GenerateLipFile();
    EXPECT_EQ(NextView.Questions,
              std::vector<std::string>{"These 2 files exist already:\r\nVOICE.LIP\r\nVOICE.ACM\r\nReplace them?"});
    EXPECT_EQ(NextView.Status(), "Nothing generated: the existing files were kept.");
    // Only the ACM there: asked about it by its name.
    std::filesystem::remove(Dir.Path("VOICE.LIP"));
    NextView.YesNoAnswers.push_back(false);
    Form->GenerateLipFile();
    EXPECT_EQ(NextView.Questions.back(), "Replace VOICE.ACM?");
    EXPECT_EQ(NextView.Status(), "Nothing generated: VOICE.ACM was kept.");
    Form.reset();  // before NextView goes
}

// With Write ACM the window writes what "quorvane-cli generate --acm" writes:
// the pair under the game's name (at most 8 characters, capitals) in Output
// LIP's folder, so the game finds the LIP file that belongs to the ACM.
TEST_F(MainFormAcm, WriteAcmNamesThePairAsTheCommandLineDoes) {
    const struct {
        const char* Name;
        const char* Recording;
        const char* OutputLip;  // empty: as proposed by the load
        const char* Lip;
        const char* Acm;
    } Cases[] = {
        {"long name", "Longer_voice_name.wav", "", "LONGER_V.LIP", "LONGER_V.ACM"},
        {"output typed into another folder", "hak101.wav", "out/Custom_line.lip", "out/CUSTOM_L.LIP",
         "out/CUSTOM_L.ACM"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        View.MessageBoxes.clear();
        const std::string Wav = WriteWav(C.Recording, Line());
        Form->LoadWavFile(Wav);
        std::string Named = Wav;
        if (*C.OutputLip) {
            std::filesystem::create_directories(Dir.Path("out"));
            View.SetOutputLip(Dir.Path(C.OutputLip));
            Named = Dir.Path(C.OutputLip);
        }
        const std::string Proposed = View.Output;
        View.OptionsShown.WriteAcm = true;
        Form->GenerateLipFile();
        ASSERT_TRUE(View.ErrorBoxes.empty()) << View.ErrorBoxes.front();
        EXPECT_FALSE(std::filesystem::exists(Proposed));
        EXPECT_EQ(View.Output, Dir.Path(C.Lip));

        // The command line's --acm run: its job, in a folder of its own with the same names.
        const std::string Folder = std::string("cli-") + C.Recording;
        const std::string CliWav =
            Dir.Write(Folder + "/" + ChangeFileExt(ExtractFileName(Named), ".wav"), WavBytes({}, Pcm16(Line())));
        TLipGenerator Engine;
        TLipGenOptions Options = Engine.Options();
        Options.WriteAcm = true;
        Options.Mode = gmAligned;
        Engine.SetOptions(Options);
        TGenerateJob Job;
        Job.Input = CliWav;
        Job.Output = GameLipPathFor(CliWav);
        Job.NamedAfter = CliWav;
        const TLipGenResult Cli = RunGenerateJob(Engine, Job);
        ASSERT_TRUE(Cli.Success) << Cli.ErrorMessage;
        EXPECT_EQ(ExtractFileName(Cli.OutputFile), ExtractFileName(C.Lip));
        EXPECT_EQ(TTempFolder::Read(Dir.Path(C.Lip)), TTempFolder::Read(Cli.OutputFile));
        EXPECT_EQ(TTempFolder::Read(Dir.Path(C.Acm)), TTempFolder::Read(Cli.AcmFile));

        // Said by name: the name's warning in the status line, the pair in the box.
        ASSERT_EQ(View.MessageBoxes.size(), 1u);
        EXPECT_THAT(View.MessageBoxes[0], ::testing::StartsWith("Wrote " + ExtractFileName(C.Lip) + " and " +
                                                                ExtractFileName(C.Acm) + ".\r\n"));
        for (const std::string& Warning : Cli.Warnings) EXPECT_THAT(View.MessageBoxes[0], HasSubstr(Warning));
        EXPECT_THAT(View.Status(), HasSubstr("longer than 8 characters"));
    }
    // A folder and no name gives no game name: refused as it stands, nothing written beside it.
    View.SetOutputLip(Dir.Path("out") + "/");
    View.ErrorBoxes.clear();
    Form->GenerateLipFile();
    EXPECT_EQ(View.ErrorBoxes.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(Dir.Path("out/.LIP")));
    EXPECT_FALSE(std::filesystem::exists(Dir.Path("out/.ACM")));
}

// Process Batch names each pair as Generate does; an entry whose game names an
// earlier entry writes already is refused, as the command line's batch does.
TEST_F(MainFormAcm, ProcessBatchWritesTheGamePairsAndRefusesClashingNames) {
    const std::string Long = WriteWav("Longer_voice_name.wav", Line());
    const std::string Other = WriteWav("Longer_voice_take2.wav", Line());
    const std::string Short = WriteWav("hak101.wav", Line());
    for (const std::string& Wav : {Long, Short, Other}) Form->AddToBatch(Wav, ChangeFileExt(Wav, ".lip"));
    View.OptionsShown.WriteAcm = true;
    Form->btnProcessBatchClick();
    // By the names the folder lists: on Windows hak101.lip is HAK101.LIP too.
    std::set<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir.test::TTempDir::Path()))
        Names.insert(Entry.path().filename().string());
    for (const char* Written : {"LONGER_V.LIP", "LONGER_V.ACM", "HAK101.LIP", "HAK101.ACM"})
        EXPECT_TRUE(Names.contains(Written)) << Written;
    for (const char* NotWritten : {"Longer_voice_name.lip", "hak101.lip", "Longer_voice_take2.lip"})
        EXPECT_FALSE(Names.contains(NotWritten)) << NotWritten;
    ASSERT_EQ(View.MessageBoxes.size(), 1u);
    const std::string Summary = View.MessageBoxes[0];
    EXPECT_THAT(Summary, ::testing::StartsWith("Batch processing finished: 2 done, 1 failed.\r\n"));
    EXPECT_THAT(Summary, HasSubstr("Longer_voice_name.wav: wrote LONGER_V.LIP and LONGER_V.ACM\r\n"));
    EXPECT_THAT(Summary, HasSubstr("hak101.wav: wrote HAK101.LIP and HAK101.ACM\r\n"));
    EXPECT_THAT(Summary, HasSubstr("Longer_voice_take2.wav: " + Dir.Path("LONGER_V.LIP") + " is also written for " +
                                   Long + "; give the recordings different names"));
    EXPECT_TRUE(View.Choices.empty());
}

TEST_F(MainFormAcm, ExportsTheLoadedRecordingAsAcmOrWav) {
    const std::string Wav = WriteWav("voice.wav", Line());
    Form->LoadWavFile(Wav);
    const std::string Acm = Dir.Path("out.acm");
    View.DialogAnswers.push_back(Acm);
    Form->actExportAcmExecute();
    ASSERT_EQ(View.DialogCalls.size(), 1u);
    EXPECT_EQ(View.DialogCalls[0].Request.Filter, "ACM files (*.acm)|*.acm|All files (*.*)|*.*");
    EXPECT_EQ(View.DialogCalls[0].Request.FileName, Dir.Path("VOICE.ACM"));
    EXPECT_EQ(View.Status(), "ACM file exported to: " + Acm);
    const std::vector<int16_t> Decoded = TAcmDecoder::FromFile(Acm).Decode();
    EXPECT_EQ(Decoded.size(), Line().size());

    // The ACM back as WAV: exactly its decoded samples, though the window normalised its buffer.
    Form->LoadWavFile(Acm);
    const std::string Back = Dir.Path("back.wav");
    View.DialogAnswers.push_back(Back);
    Form->actExportWavExecute();
    EXPECT_EQ(View.Status(), "WAV file exported to: " + Back);
    const std::string Bytes = TTempFolder::Read(Back);
    ASSERT_EQ(Bytes.size(), 44 + 2 * Decoded.size());
    for (size_t I = 0; I < Decoded.size(); ++I)
        ASSERT_EQ(static_cast<int16_t>(static_cast<uint8_t>(Bytes[44 + 2 * I]) |
                                       (static_cast<uint8_t>(Bytes[45 + 2 * I]) << 8)),
                  Decoded[I])
            << I;

    // Exported as ACM, an ACM is copied as it is.
    const std::string Copy = Dir.Path("copy.acm");
    View.DialogAnswers.push_back(Copy);
    Form->actExportAcmExecute();
    EXPECT_EQ(TTempFolder::Read(Copy), TTempFolder::Read(Acm));

    // Nothing loaded: said, nothing asked.
    Form->actNewExecute();
    const size_t Calls = View.DialogCalls.size();
    Form->actExportWavExecute();
    EXPECT_EQ(View.DialogCalls.size(), Calls);
    EXPECT_EQ(View.ErrorBoxes.back(), texts::NoRecording);
}

}  // namespace
}  // namespace quorvane::testing
