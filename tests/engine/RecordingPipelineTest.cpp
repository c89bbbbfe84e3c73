/*
 * Checks the recording pipeline on synthetic speech written to a temporary directory, comparing
 * each result with one built from smaller steps. The first test pins down what PreparedCopy
 * changes and what it leaves alone. The preview test then uses PreparedCopy to build its expected
 * frames, so a failure there may start in the preparation. Exports are compared byte for byte, and
 * the aligned preview is held against a lip file that the generator really writes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/uAcmDecoder.h"
#include "audio/uRecordingReader.h"
#include "engine/uRecordingPipeline.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

namespace quorvane {
namespace {

using test::TTempDir;

// Takes the largest absolute sample, so a negative swing counts as much as a positive one; an
// empty buffer gives 0.
double Peak(const TAudioBuffer& Buffer) {
    double Peak = 0;
    for (int32_t I = 0; I < Buffer.SampleCount(); ++I) Peak = std::max(Peak, std::abs(Buffer.Samples(I)));
    return Peak;
}

// The ACM start rule applies to ACM speech only; normalising on request; the copy leaves the loaded buffer alone.
TEST(RecordingPipelineTest, PreparesAsTheAnalysisTakesIt) {
    TTempDir Dir;
    const std::string Wav = Dir.Write("v.wav", test::SpeechWav(0.5, 22050, 3));
    struct TCase {
        TRecordingKind Kind;
        bool Normalize;
    } const Cases[] = {{TRecordingKind::rkWav, false},
                       {TRecordingKind::rkWav, true},
                       {TRecordingKind::rkAcm, false},
                       {TRecordingKind::rkAcm, true}};
    for (const TCase& Case : Cases) {
        const TRecording Loaded = LoadRecording(Wav);
        // A known non-zero start means that a zero found there in the copy comes from the ACM
        // start rule, not from quiet speech. Both probes below fall inside this stretch only while
        // AcmStartArtefactSamples is under 300.
        for (int32_t I = 0; I < 300; ++I) Loaded.Buffer->SetSamples(I, 0.01);
        const double LoadedPeak = Peak(*Loaded.Buffer);
        // Were the source already this loud, the peak check on the copy could not tell a
        // normalised case from an untouched one.
        ASSERT_LT(LoadedPeak, 0.99);
        const std::unique_ptr<TAudioBuffer> Copy = PreparedCopy(*Loaded.Buffer, Case.Kind, Case.Normalize);
        ASSERT_TRUE(Copy);
        ASSERT_EQ(Copy->SampleCount(), Loaded.Buffer->SampleCount());
        const bool Acm = Case.Kind == TRecordingKind::rkAcm;
        // The two probes fix the edge of the cleared start: the last sample inside it is zero for
        // rkAcm alone, and the next one survives for both kinds.
        EXPECT_EQ(Copy->Samples(AcmStartArtefactSamples - 1) == 0, Acm);
        EXPECT_NE(Copy->Samples(AcmStartArtefactSamples), 0);
        EXPECT_EQ(Peak(*Copy) > 0.99, Case.Normalize);
        // The peak may lie far from the start, so sample 0 is checked too, to catch clearing done
        // in the loaded buffer.
        EXPECT_EQ(Loaded.Buffer->Samples(0), 0.01);
        EXPECT_EQ(Peak(*Loaded.Buffer), LoadedPeak);
    }
    TAudioBuffer Empty;
    // With no samples the result is a null pointer, even with the ACM rule and normalising both
    // asked for.
    EXPECT_FALSE(PreparedCopy(Empty, TRecordingKind::rkAcm, true));
}

// An ACM is exported as it is; a WAV is encoded to what the game plays, its
// length counted with the leading silence; WAV export keeps the samples as read.
TEST(RecordingPipelineTest, ExportsARecordingAsAcmOrWav) {
    TTempDir Dir;
    const std::string Wav = Dir.Write("v.wav", test::SpeechWav(0.5, 44100, 5));
    const TRecording Loaded = LoadRecording(Wav);
    const TSpeechAcm Speech = EncodeSpeechAcm(*Loaded.Buffer, TAcmQuality{});
    EXPECT_EQ(static_cast<int64_t>(TAcmDecoder(Speech.Bytes, "v.acm").Decode().size()), Speech.SampleCount);
    EXPECT_EQ(Speech.SampleCount,
              static_cast<int64_t>(SpeechSamplesFor(*Loaded.Buffer).size()) + Speech.LeadingSilence);

    const TAcmExport FromWav = RecordingAsAcm(Wav, TAcmQuality{});
    EXPECT_EQ(FromWav.Bytes, Speech.Bytes);
    EXPECT_EQ(FromWav.Warnings, Speech.Warnings);
    const std::string Acm = Dir.Write("v.acm", test::TBytes(Speech.Bytes.begin(), Speech.Bytes.end()));
    // The quality passed here must have no effect: an ACM source comes back byte for byte, without
    // warnings.
    const TAcmExport FromAcm = RecordingAsAcm(Acm, TAcmQuality{TAcmQualityKind::qkStep, 1000});
    EXPECT_EQ(FromAcm.Bytes, Speech.Bytes);
    EXPECT_TRUE(FromAcm.Warnings.empty());

    EXPECT_EQ(RecordingAsWav(Wav), MonoWavBytes(SixteenBitSamples(*Loaded.Buffer), 44100));
}

// The preview is what the generation writes: the standard frames of the
// prepared buffer, or the aligned mode's phonemes with the reading's warnings.
TEST(RecordingPipelineTest, PreviewsTheGeneration) {
    TTempDir Dir;
    const std::string Wav = Dir.Write("v.wav", test::SpeechWav(1.0, 22050, 7));
    TLipGenOptions Options;
    const TGenerationPreview Standard = PreviewGeneration(Wav, "", Options);
    EXPECT_FALSE(Standard.Phonemes);
    const TRecording Loaded = LoadRecording(Wav);
    // Normalising is on here because the preview has to match frames made from a normalised copy.
    const std::unique_ptr<TAudioBuffer> Prepared = PreparedCopy(*Loaded.Buffer, Loaded.Kind, true);
    TLipGenerator Engine;
    // A blank text: the audio analyzer's frames.
    const TLipFrameArray Expected = Engine.GenerateLipFrames(*Prepared);
    ASSERT_EQ(Standard.Frames.size(), Expected.size());
    for (size_t I = 0; I < Expected.size(); ++I) EXPECT_EQ(Standard.Frames[I].MouthState, Expected[I].MouthState) << I;

    const std::string Lip = Dir.File("v.lip");
    Options.Mode = gmAligned;
    Options.Language = lgEnglish;
    // The padding around the text must not matter: the run below gets the trimmed text and has to
    // agree on phoneme count and warnings.
    const TGenerationPreview Aligned = PreviewGeneration(Wav, "  Many maps 42.  ", Options);
    ASSERT_TRUE(Aligned.Phonemes);
    // The engine has run with its default options so far, so the aligned mode and language must be
    // set before Generate.
    Engine.SetOptions(Options);
    const TLipGenResult Result = Engine.Generate(Wav, Lip, "Many maps 42.");
    ASSERT_TRUE(Result.Success) << Result.ErrorMessage;
    TFalloutLipFileV2 WrittenV2;
    ASSERT_TRUE(WrittenV2.LoadFromFile(Lip));
    EXPECT_EQ(Aligned.Phonemes->PhonemeCount(), WrittenV2.PhonemeCount());
    EXPECT_EQ(Aligned.Warnings, Result.Warnings);
}

}  // namespace
}  // namespace quorvane
