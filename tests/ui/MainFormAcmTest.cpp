// The window and the game's ACM speech: loading it, Write ACM, Export ACM and Export WAV.

#include <gmock/gmock.h>

#include <filesystem>

#include "MainFormFixture.h"
#include "audio/uAcmDecoder.h"
#include "audio/uAcmEncoder.h"
#include "lipformat/uFalloutLipFormatV2.h"
#include "ui/uMainFormTexts.h"

namespace quorvane::testing {
namespace {

using enum TControlId;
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
    EXPECT_EQ(Text(lblAudioSampleRateVal), "22050 Hz");
    EXPECT_EQ(Text(lblChannelsVal), Format(texts::ChannelsValue, {1}));
    EXPECT_EQ(Text(edtOutputFile), Dir.Path("line.lip"));
    EXPECT_EQ(Form->RecentFiles().front(), Acm);
    EXPECT_TRUE(View.IsEnabled(actExportAcm));
    EXPECT_TRUE(View.IsEnabled(actExportWav));

    Form->actNewExecute();
    EXPECT_EQ(Form->Recording(), nullptr);
    EXPECT_FALSE(View.IsEnabled(actExportAcm));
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
    EXPECT_THAT(Text(sbMain), HasSubstr("with its recording line.acm"));
}

TEST_F(MainFormAcm, WriteAcmMakesGenerateWriteTheAcmBesideTheLipFileAndIsKept) {
    EXPECT_FALSE(View.Checked(chkWriteAcm));
    const std::string Wav = WriteWav("voice.wav", Line());
    Form->LoadWavFile(Wav);
    View.SetChecked(chkWriteAcm, true);
    Form->GenerateLipFile();
    EXPECT_TRUE(View.ErrorBoxes.empty());
    const std::string Acm = Dir.Path("VOICE.ACM");
    ASSERT_TRUE(std::filesystem::exists(Acm));
    EXPECT_THAT(View.StatusHistory, ::testing::Contains(HasSubstr("ACM file written: " + Acm)));
    TFalloutLipFileV2 Lip;
    ASSERT_TRUE(Lip.LoadFromFile(Dir.Path("voice.lip")));
    EXPECT_EQ(Lip.Header().ACMFileLength, 2 * TAcmDecoder::FromFile(Acm).Header().SampleCount);

    // Written by this window: a second run replaces both without a question.
    Form->GenerateLipFile();
    EXPECT_TRUE(View.Questions.empty());

    // Kept for the next run, which asks before replacing an ACM it did not write.
    Form->FormClose();
    EXPECT_EQ(Settings.ReadText("Options/WriteAcm"), "1");
    TFakeMainFormView NextView;
    Form = std::make_unique<TMainFormLogic>(NextView, &Settings);
    EXPECT_TRUE(NextView.Checked(chkWriteAcm));
    Form->LoadWavFile(Wav);
    NextView.YesNoAnswers.push_back(false);
    Form->GenerateLipFile();
    ASSERT_EQ(NextView.Questions.size(), 1u);
    EXPECT_THAT(NextView.Questions[0], HasSubstr("VOICE.ACM"));
    Form.reset();  // before NextView goes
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
    EXPECT_EQ(Text(sbMain), "ACM file exported to: " + Acm);
    const std::vector<int16_t> Decoded = TAcmDecoder::FromFile(Acm).Decode();
    EXPECT_EQ(Decoded.size(), Line().size());

    // The ACM back as WAV: exactly its decoded samples, though the window normalised its buffer.
    Form->LoadWavFile(Acm);
    const std::string Back = Dir.Path("back.wav");
    View.DialogAnswers.push_back(Back);
    Form->actExportWavExecute();
    EXPECT_EQ(Text(sbMain), "WAV file exported to: " + Back);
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
