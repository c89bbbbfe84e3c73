#include "engine/uRecordingPipeline.h"

#include "analysis/uAlignedLipSync.h"
#include "base/StringUtils.h"

namespace quorvane {

void PrepareForAnalysis(TAudioBuffer& Buffer, TRecordingKind Kind, bool Normalize) {
    if (Kind == TRecordingKind::rkAcm) SilenceAcmStart(Buffer);
    if (Normalize) Buffer.Normalize();
}

std::unique_ptr<TAudioBuffer> PreparedCopy(const TAudioBuffer& Buffer, TRecordingKind Kind, bool Normalize) {
    std::unique_ptr<TAudioBuffer> Copy =
        Buffer.SampleCount() > 0 ? Buffer.ExtractSegment(0, Buffer.SampleCount() - 1) : nullptr;
    if (Copy) PrepareForAnalysis(*Copy, Kind, Normalize);
    return Copy;
}

TSpeechAcm EncodeSpeechAcm(const TAudioBuffer& Buffer, const TAcmQuality& Quality) {
    const std::vector<int16_t> Samples = SpeechSamplesFor(Buffer);
    TSpeechAcm Speech;
    static_cast<TAcmEncodeResult&>(Speech) = TAcmEncoder(Quality).Encode(Samples);
    Speech.SampleCount = static_cast<int64_t>(Samples.size()) + Speech.LeadingSilence;
    return Speech;
}

TAcmExport RecordingAsAcm(const std::string& FileName, const TAcmQuality& Quality) {
    TRecording Source = LoadRecording(FileName);
    TAcmExport Export;
    if (Source.Kind == TRecordingKind::rkAcm) {
        Export.Bytes = std::move(Source.AcmBytes);
        return Export;
    }
    TSpeechAcm Encoded = EncodeSpeechAcm(*Source.Buffer, Quality);
    Export.Bytes = std::move(Encoded.Bytes);
    Export.Warnings = std::move(Encoded.Warnings);
    return Export;
}

std::vector<uint8_t> RecordingAsWav(const std::string& FileName) {
    const TRecording Source = LoadRecording(FileName);
    return MonoWavBytes(SixteenBitSamples(*Source.Buffer), static_cast<uint32_t>(Source.SampleRate));
}

TGenerationPreview PreviewGeneration(const std::string& Input, const std::string& DialogText,
                                     const TLipGenOptions& Options) {
    TRecording Recording = LoadRecording(Input);
    TAudioBuffer& Buffer = *Recording.Buffer;
    PrepareForAnalysis(Buffer, Recording.Kind, Options.Normalize);
    TLipGenerator Engine;
    Engine.SetOptions(Options);
    TGenerationPreview Preview;
    Preview.Warnings = Recording.Warnings;
    const std::string Text = Trim(DialogText);
    CheckDialogTextLength(DialogText, Buffer.Duration());
    if (Options.Mode == gmAligned) {
        // Built as the generation builds the file; the name and the frame rate do not change the phonemes.
        TTextReading Reading;
        if (HasDialogText(Text)) Reading = ReadDialogTextFor(Text, Engine.Options().Language, Buffer.Duration());
        Preview.Phonemes = std::make_unique<TFalloutLipFileV2>();
        Preview.Phonemes->FromPhonemeSegments(GenerateAlignedSegments(Buffer, Reading.Words), "", Buffer.Duration());
        Preview.Warnings.insert(Preview.Warnings.end(), Reading.Warnings.begin(), Reading.Warnings.end());
    } else {
        Preview.Frames = Engine.GenerateStandardFrames(Buffer, Text);
    }
    return Preview;
}

}  // namespace quorvane
