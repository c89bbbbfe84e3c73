/*
 * Turns a recording into the bytes of a LIP file, and optionally of an ACM speech file, and queues
 * both in a save set that the caller commits. A file generation checks the options and output
 * names, loads the recording, settles which samples to analyse, prepares them, then hands the
 * buffer to the buffer generation, which picks the aligned or standard path and builds the LIP
 * file in memory. Both turn exceptions raised in their working steps into a failed result, whereas
 * the preview and the export helpers let them propagate. Settings arrive as a parameter and no
 * state is kept between calls.
 */
#include "engine/uRecordingPipeline.h"

#include <charconv>

#include "analysis/uAlignedLipSync.h"
#include "audio/uAcmDecoder.h"
#include "base/DelphiFormat.h"
#include "base/FileIdentity.h"
#include "base/Platform.h"
#include "base/Rounding.h"
#include "base/StringUtils.h"

namespace quorvane {

namespace {

constexpr const char* NoFramesMessage =
    "No lip frames could be generated. Check your transcription text and audio input.";
constexpr const char* UnknownFailureMessage = "Unknown failure";
// Used only for the comparison in AddRecordingWarnings; the message texts there spell out 22050
// themselves, so a change here has to be made in them too.
constexpr int32_t GameSampleRate = 22050;

// Duration, FrameCount and ProcessingTime only mean something for a written file.
void MarkFailed(TLipGenResult& Result, const std::string& Message) {
    // The file names stay, so a failed result still tells which files it was about. Warnings are
    // dropped because they describe a written file.
    Result.Success = false;
    Result.ErrorMessage = Message;
    Result.Duration = 0;
    Result.FrameCount = 0;
    Result.ProcessingTime = 0;
    Result.Warnings.clear();
    Result.Language = lgAuto;
    Result.Words.clear();
}

// Shortest text that reads back as the same double, with a full stop: nan and inf as such.
std::string ShortestNumber(double Value) {
    // The shortest form of a double needs at most 24 characters, so the conversion cannot run out
    // of room. to_chars writes no terminating zero, which is why the string is built from the end
    // pointer.
    char Buffer[64];
    const auto End = std::to_chars(Buffer, Buffer + sizeof Buffer, Value).ptr;
    return std::string(Buffer, End);
}

// Calling an empty std::function throws, so the test is what makes the callback optional.
void DoProgress(const TGenerationSettings& Settings, int32_t Progress, const std::string& Status) {
    if (Settings.OnProgress) Settings.OnProgress(Progress, Status);
}

void LogDebug(const TGenerationSettings& Settings, const std::string& Message) {
    if (Settings.Options.DebugMode) DebugOutput("LipGen Debug: " + Message);
}

// Raises Exception "Invalid generator options: ..." naming the option and its value.
void CheckOptions(const TGenerationSettings& Settings) {
    const TLipGenOptions& O = Settings.Options;
    const bool FpsOk = O.FPS == 10 || O.FPS == 12 || O.FPS == 15;
    // A NaN fails both comparisons and is therefore rejected like any value out of range.
    const bool ThresholdOk = O.Threshold >= 0 && O.Threshold <= 1;
    if (FpsOk && ThresholdOk) return;
    LogDebug(Settings, Format("Option validation failed (FPS: %d, Threshold: %.3f)", {O.FPS, O.Threshold}));
    // With both options wrong only the frame rate is reported; the throw below is reached only
    // when the threshold alone is bad.
    if (!FpsOk)
        throw Exception(Format("Invalid generator options: the frame rate is %d; it must be 10, 12 or 15", {O.FPS}));
    // The value is given in its shortest exact form because rounding could hide the mistake:
    // 1.0001 shown with three decimals would read 1.000, which looks allowed.
    throw Exception(Format("Invalid generator options: the threshold is %s; it must be from 0 to 1",
                           {ShortestNumber(O.Threshold)}));
}

// A supplied Analyze receives only the buffer, so it has to know the frame rate already; the
// default analyzer gets it from the options.
TLipFrameArray AnalyzerFrames(const TAudioBuffer& Buffer, const TGenerationSettings& Settings) {
    if (Settings.Analyze) return Settings.Analyze(Buffer);
    return TAudioAnalyzer(Buffer.SampleRate()).GenerateLipFrames(Buffer, Settings.Options.FPS);
}

}  // namespace

void AddRecordingWarnings(std::vector<std::string>& Warnings, int32_t Channels, int32_t Bits, bool IsFloat,
                          int32_t SampleRate, double Duration, int32_t FPS) {
    // At most one of the two format warnings is added. Mono 16-bit PCM at 22050 Hz gets none, the
    // same layout at 44100 Hz gets the short one about the rate, and any other layout gets the
    // longer one, which names the rate as well.
    if (Channels == 1 && Bits == 16 && !IsFloat) {
        if (SampleRate != GameSampleRate)
            Warnings.push_back(
                Format("The recording's sample rate is %d Hz; the game plays speech at 22050 Hz, so make the ACM file "
                       "from a 22050 Hz recording.",
                       {SampleRate}));
    } else {
        const std::string Layout = Channels == 1   ? std::string("mono")
                                   : Channels == 2 ? std::string("stereo")
                                                   : Format("%d-channel", {Channels});
        Warnings.push_back(
            Format("The recording is %s %d-bit %s at %d Hz; the game plays speech from mono 16-bit 22050 Hz files, so "
                   "make the ACM file from a mono 16-bit 22050 Hz recording.",
                   {Layout, Bits, IsFloat ? "float" : "PCM", SampleRate}));
    }
    // At 12 frames a second the limit is about 0.083 seconds: a recording of 0.080 seconds is
    // warned about, one of 0.090 is not. Without the test for a positive FPS, a rate of 0 would
    // make the limit infinite and warn about every recording.
    if (FPS > 0 && Duration < 1.0 / FPS)
        Warnings.push_back(
            Format("The recording lasts %.3f seconds, less than one lip frame (1/%d second); the LIP file cannot show "
                   "the mouth moving.",
                   {Duration, FPS}));
}

TLipFrameArray StandardFrames(const TAudioBuffer& Buffer, const std::string& DialogText,
                              const TGenerationSettings& Settings) {
    // The mode is passed as a constant, so the choice depends on the text alone, and the text is
    // the parameter, not the one in Settings.Options.
    if (ChooseGeneration(gmStandard, DialogText) == gkTextGuided)
        return GenerateTextGuidedFrames(DialogText, Buffer, Settings.Options.FPS);
    return AnalyzerFrames(Buffer, Settings);
}

TGeneratedLip GenerateLipFromBuffer(TAtomicSaveSet& Outputs, const TAudioBuffer& Buffer, const std::string& OutputLip,
                                    const TGenerationSettings& Settings,
                                    std::chrono::steady_clock::time_point StartTime) {
    const TLipGenOptions& Options = Settings.Options;
    LogDebug(Settings, "Starting generation from buffer to: " + OutputLip);
    TGeneratedLip Generated;
    TLipGenResult& Result = Generated.Result;
    Result.OutputFile = OutputLip;
    try {
        // Checked inside the try, so a text that is too long ends as a failed result, and before
        // any analysis, so no work is spent on it. It applies to both modes.
        CheckDialogTextLength(Options.DialogText, Buffer.Duration());
        DoProgress(Settings, 60, "Analyzing signal...");
        int32_t Count;
        TTextReading Reading;
        Reading.Language = lgAuto;
        // A new object for each file: nothing of another file reaches this one's header.
        TFalloutLipFileV2 Lip;
        // Each branch fills Lip and sets Count, phonemes here and frames in the other; the limit
        // check, saving and warnings below are shared. With a blank text Reading.Words stays empty
        // and the alignment runs without words.
        if (ChooseGeneration(Options.Mode, Options.DialogText) == gkAligned) {
            if (HasDialogText(Options.DialogText)) {
                Reading = ReadDialogTextFor(Options.DialogText, Options.Language, Buffer.Duration());
                LogDebug(Settings, "Dialog text language: " + std::string(LanguageName(Reading.Language)));
            }
            // Timed phonemes go straight into the file: no frame grid in between.
            TAlignedLipSync Aligned = GenerateAligned(Buffer, Reading.Words);
            DoProgress(Settings, 80, "Saving LIP V2...");
            Lip.FromPhonemeSegments(Aligned.Segments, AcmNameForOutput(OutputLip), Buffer.Duration());
            Result.Words = std::move(Aligned.Words);
            Count = Lip.PhonemeCount();
        } else {
            const TLipFrameArray Frames = StandardFrames(Buffer, Options.DialogText, Settings);
            // Success is still false and nothing has been added to Outputs, so returning here
            // already is a complete failure result.
            if (Frames.empty()) {
                Result.ErrorMessage = NoFramesMessage;
                return Generated;
            }
            DoProgress(Settings, 80, "Saving LIP V2...");
            Lip.FromLipFrames(Frames, AcmNameForOutput(OutputLip), Buffer.Duration());
            Count = RangeChecked<int32_t>(Frames.size());
        }
        // More would make a file that no reader, ours included, loads.
        if (Lip.PhonemeCount() > static_cast<int32_t>(LipV2MaxPhonemes))
            throw Exception(
                Format("The LIP file would hold %d phonemes; it can hold at most %d. Split the "
                       "recording into shorter lines.",
                       {Lip.PhonemeCount(), static_cast<int32_t>(LipV2MaxPhonemes)}));
        // The file is built in memory first, so a failure while saving leaves Outputs without it.
        // The queued bytes and LipBytes come from the same stream and are identical.
        TMemoryStream Bytes;
        Lip.SaveToStream(Bytes);
        Outputs.AddBytes(OutputLip, Bytes.Bytes());
        Generated.LipBytes = Bytes.Bytes();
        // Set only after the file was queued. An exception from the steps that follow still undoes
        // it through MarkFailed.
        Result.Success = true;
        Result.FrameCount = Count;
        Result.Duration = Lip.GetDuration();
        Result.ProcessingTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - StartTime).count();
        for (std::string& W : GameNameWarnings(OutputLip)) Result.Warnings.push_back(std::move(W));
        // The buffer is what gets judged: when a file generation has encoded a WAV as ACM, these
        // values describe the decoded speech, not the original recording.
        AddRecordingWarnings(Result.Warnings, Buffer.Channels(), Buffer.BitsPerSample(), Buffer.Format() == pfFloat,
                             Buffer.SampleRate(), Buffer.Duration(), Options.FPS);
        for (const std::string& Problem : Lip.GameCheck()) Result.Warnings.push_back(Problem);
        Result.Language = Reading.Language;
        Result.Warnings.insert(Result.Warnings.end(), Reading.Warnings.begin(), Reading.Warnings.end());
        DoProgress(Settings, 100, "Done.");
    } catch (const std::exception& E) {
        MarkFailed(Result, E.what());
        // Keeps the rule that LipBytes is empty unless the result is a success.
        Generated.LipBytes.clear();
    } catch (...) {
        MarkFailed(Result, UnknownFailureMessage);
        Generated.LipBytes.clear();
    }
    return Generated;
}

TGeneratedLip GenerateLipFromFile(TAtomicSaveSet& Outputs, const std::string& InputWav, const std::string& OutputLip,
                                  const TGenerationSettings& Settings) {
    const TLipGenOptions& Options = Settings.Options;
    LogDebug(Settings,
             (Settings.TextGiven ? "Starting text-guided generation from file: " : "Starting generation from file: ") +
                 InputWav);
    TGeneratedLip Failed;
    Failed.Result.InputFile = InputWav;
    Failed.Result.OutputFile = OutputLip;
    // Taken before the recording is loaded, so ProcessingTime includes reading and encoding.
    const auto StartTime = std::chrono::steady_clock::now();
    std::vector<uint8_t> AcmBytes;
    std::vector<std::string> ReadWarnings;
    std::unique_ptr<TAudioBuffer> Buffer;
    const std::string AcmFile = Options.WriteAcm ? AcmPathForLip(OutputLip) : std::string();
    // An ACM recording is its own game-ready ACM: kept as it is.
    const bool AcmIsInput = Options.WriteAcm && SameFile(AcmFile, InputWav);
    try {
        CheckOptions(Settings);
        std::vector<TTaskFile> Writes{{"LIP file", OutputLip}};
        // When the recording is its own ACM it is left out of the writes; otherwise the clash
        // check would refuse it for replacing the recording.
        if (Options.WriteAcm && !AcmIsInput) Writes.push_back({"ACM file", AcmFile});
        if (const std::string Clash = OutputClash({{"recording", InputWav}}, Writes); !Clash.empty())
            throw Exception(Clash);
        DoProgress(Settings, 10, "Loading WAV...");
        TRecording Recording = LoadRecording(InputWav);
        DoProgress(Settings, 30, "Buffering audio...");
        ReadWarnings = Recording.Warnings;
        const bool FromAcm = Recording.Kind == TRecordingKind::rkAcm;
        // The kind comes from what the reader found, not from the file name, so a WAV file named
        // like the ACM output is caught here before anything is queued.
        if (AcmIsInput && !FromAcm)
            throw Exception(
                Format("The ACM file \"%s\" would replace the recording \"%s\", which is a WAV file, not ACM "
                       "speech; give the recording the extension .wav or choose another output file",
                       {AcmFile, InputWav}));
        if (Options.WriteAcm && FromAcm) {
            // Copied as it is: encoding it again would only lose quality.
            AcmBytes = std::move(Recording.AcmBytes);
        } else if (Options.WriteAcm) {
            DoProgress(Settings, 35, "Encoding ACM...");
            const TSpeechAcm Encoded = EncodeSpeechAcm(*Recording.Buffer, Options.AcmQuality);
            AcmBytes = Encoded.Bytes;
            ReadWarnings.insert(ReadWarnings.end(), Encoded.Warnings.begin(), Encoded.Warnings.end());
            // What the game will play, to the sample, leading silence included.
            Recording.Buffer = BufferFromSpeechSamples(TAcmDecoder(AcmBytes, AcmFile).Decode());
        }
        Buffer = std::move(Recording.Buffer);
        if (Options.Normalize) DoProgress(Settings, 40, "Normalizing...");
        // Recording.Kind still tells what was read, not what the buffer now holds: a WAV that was
        // encoded and decoded above does not get the ACM start silenced.
        PrepareForAnalysis(*Buffer, Recording.Kind, Options.Normalize);
    } catch (const std::exception& E) {
        Failed.Result.ErrorMessage = E.what();
        return Failed;
    } catch (...) {
        Failed.Result.ErrorMessage = UnknownFailureMessage;
        return Failed;
    }
    // Needs no try of its own, since the buffer generation catches its failures and reports them
    // in the result.
    TGeneratedLip Generated = GenerateLipFromBuffer(Outputs, *Buffer, OutputLip, Settings, StartTime);
    TLipGenResult& Result = Generated.Result;
    Result.InputFile = InputWav;
    // What the reader found odd in the file comes first.
    if (Result.Success) Result.Warnings.insert(Result.Warnings.begin(), ReadWarnings.begin(), ReadWarnings.end());
    // The ACM is queued only after the LIP file succeeded, so a failed analysis does not add a
    // speech file on its own. AcmFile is reported even when the recording already is that ACM and
    // nothing is added for it.
    if (Result.Success && Options.WriteAcm) {
        try {
            if (!AcmIsInput) Outputs.AddBytes(AcmFile, AcmBytes);
            Result.AcmFile = AcmFile;
        } catch (const std::exception& E) {
            MarkFailed(Result, E.what());
            Generated.LipBytes.clear();
        }
    }
    return Generated;
}

void PrepareForAnalysis(TAudioBuffer& Buffer, TRecordingKind Kind, bool Normalize) {
    // Has to come before normalising, or the start burst would still be in the samples that
    // Normalize works on. The buffer is changed in place; use PreparedCopy to keep the loaded one.
    if (Kind == TRecordingKind::rkAcm) SilenceAcmStart(Buffer);
    if (Normalize) Buffer.Normalize();
}

std::unique_ptr<TAudioBuffer> PreparedCopy(const TAudioBuffer& Buffer, TRecordingKind Kind, bool Normalize) {
    // The last index is inclusive, so 1000 samples are copied as 0 to 999. An empty buffer has no
    // such index and gives a null pointer, which callers have to expect.
    std::unique_ptr<TAudioBuffer> Copy =
        Buffer.SampleCount() > 0 ? Buffer.ExtractSegment(0, Buffer.SampleCount() - 1) : nullptr;
    if (Copy) PrepareForAnalysis(*Copy, Kind, Normalize);
    return Copy;
}

TSpeechAcm EncodeSpeechAcm(const TAudioBuffer& Buffer, const TAcmQuality& Quality) {
    const std::vector<int16_t> Samples = SpeechSamplesFor(Buffer);
    TSpeechAcm Speech;
    // Assigns only the encoder's part of the result through its base type; SampleCount is filled
    // in afterwards.
    static_cast<TAcmEncodeResult&>(Speech) = TAcmEncoder(Quality).Encode(Samples);
    // For example, 22050 samples with a leading silence of 100 make 22150.
    Speech.SampleCount = static_cast<int64_t>(Samples.size()) + Speech.LeadingSilence;
    return Speech;
}

TAcmExport RecordingAsAcm(const std::string& FileName, const TAcmQuality& Quality) {
    TRecording Source = LoadRecording(FileName);
    TAcmExport Export;
    // Quality plays no part for an ACM, and Warnings stays empty; for other recordings it holds
    // what the encoder reported, not what the reader did.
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
    // PrepareForAnalysis is not called, so an ACM's start is not silenced here either.
    return MonoWavBytes(SixteenBitSamples(*Source.Buffer), static_cast<uint32_t>(Source.SampleRate));
}

TGenerationPreview PreviewGeneration(const std::string& Input, const std::string& DialogText,
                                     const TLipGenOptions& Options) {
    TRecording Recording = LoadRecording(Input);
    TAudioBuffer& Buffer = *Recording.Buffer;
    // The recording was loaded for this call alone, so it can be changed in place without a copy.
    PrepareForAnalysis(Buffer, Recording.Kind, Options.Normalize);
    TGenerationSettings Settings;
    // The text to preview is the DialogText parameter; the one inside Options is not used. Analyze
    // stays unset, so a blank text in standard mode goes to the default analyzer.
    Settings.Options = Options;
    TGenerationPreview Preview;
    Preview.Warnings = Recording.Warnings;
    const std::string Text = Trim(DialogText);
    CheckDialogTextLength(DialogText, Buffer.Duration());
    if (Options.Mode == gmAligned) {
        // Built as the generation builds the file; the name and the frame rate do not change the phonemes.
        TTextReading Reading;
        if (HasDialogText(Text)) Reading = ReadDialogTextFor(Text, Options.Language, Buffer.Duration());
        Preview.Phonemes = std::make_unique<TFalloutLipFileV2>();
        Preview.Phonemes->FromPhonemeSegments(GenerateAlignedSegments(Buffer, Reading.Words), "", Buffer.Duration());
        Preview.Warnings.insert(Preview.Warnings.end(), Reading.Warnings.begin(), Reading.Warnings.end());
    } else {
        Preview.Frames = StandardFrames(Buffer, Text, Settings);
    }
    return Preview;
}

}  // namespace quorvane
