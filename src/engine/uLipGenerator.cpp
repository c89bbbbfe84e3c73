#include "engine/uLipGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "analysis/uLanguageRules.h"
#include "analysis/uTextFolding.h"
#include "audio/uAcmDecoder.h"
#include "audio/uRecordingReader.h"
#include "base/DelphiFormat.h"
#include "base/FileIdentity.h"
#include "base/PathRules.h"
#include "base/Platform.h"
#include "base/Rounding.h"
#include "base/Streams.h"
#include "base/StringUtils.h"
#include "base/TextFile.h"
#include "engine/uRecordingPipeline.h"

namespace quorvane {

namespace {

constexpr const char* NoFramesMessage =
    "No lip frames could be generated. Check your transcription text and audio input.";
constexpr int32_t GameSampleRate = 22050;
constexpr size_t AcmNameLength = 8;

constexpr const char* UnknownFailureMessage = "Unknown failure";

std::string FailureMessage(const std::exception& E) { return E.what(); }

// Duration, FrameCount and ProcessingTime only mean something for a written file.
void MarkFailed(TLipGenResult& Result, const std::string& Message) {
    Result.Success = false;
    Result.ErrorMessage = Message;
    Result.Duration = 0;
    Result.FrameCount = 0;
    Result.ProcessingTime = 0;
    Result.Warnings.clear();
    Result.Language = lgAuto;
    Result.Words.clear();
}

// The game's speech files are found by DOS-style names.
bool IsGameNameChar(unsigned char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' || C == '-';
}

// The game opens NAME.ACM with the bytes of the LIP file's name field, so a
// name outside ASCII would be mojibake to it: letters are written as their base
// letters (ä -> A, ж -> ZH), other characters outside ASCII as _.
std::string AsciiGameName(const std::string& Name) {
    std::string Out;
    Out.reserve(Name.size());
    for (const char32_t C : DecodeText(Name)) {
        if (C < 0x80) {
            Out += static_cast<char>(C);
            continue;
        }
        const std::u32string Base = BaseLetters(C);
        if (Base.empty()) Out += '_';
        for (const char32_t B : Base) Out += static_cast<char>(B);
    }
    return Out;
}

bool IsAscii(const std::string& Text) {
    return std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// The folder part with its trailing delimiter, as the path spells it.
std::string FolderPart(const std::string& Path) { return Path.substr(0, Path.size() - ExtractFileName(Path).size()); }

std::string OutputBaseName(const std::string& OutputLip) { return ChangeFileExt(ExtractFileName(OutputLip), ""); }

// The voice files the game plays are mono 16-bit PCM at 22050 Hz; one warning
// names what the recording is instead.
void AddRecordingWarnings(std::vector<std::string>& Warnings, int32_t Channels, int32_t Bits, bool IsFloat,
                          int32_t SampleRate, double Duration, int32_t FPS) {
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
    if (FPS > 0 && Duration < 1.0 / FPS)
        Warnings.push_back(
            Format("The recording lasts %.3f seconds, less than one lip frame (1/%d second); the LIP file cannot show "
                   "the mouth moving.",
                   {Duration, FPS}));
}

// Shortest text that reads back as the same double, with a full stop: nan and inf as such.
std::string ShortestNumber(double Value) {
    char Buffer[64];
    const auto End = std::to_chars(Buffer, Buffer + sizeof Buffer, Value).ptr;
    return std::string(Buffer, End);
}

// Why a file that exists is no LIP file, told by its first bytes.
std::string NotLipFileMessage(const std::string& FileName) {
    TFileStream Stream(FileName, TFileMode::fmOpenRead);
    uint8_t B[12] = {};
    const int64_t Got = Stream.Read(B, sizeof B);
    const std::string Intro = Format("%s is not a LIP file: ", {FileName});
    if (Got <= 0) return Intro + "it is empty";
    if (Got < 4) return Intro + Format(Got == 1 ? "it holds only %d byte" : "it holds only %d bytes", {Got});
    std::string Start = Format("%2.2x %2.2x %2.2x %2.2x", {B[0], B[1], B[2], B[3]});
    if (std::all_of(B, B + 4, [](uint8_t C) { return C >= 0x20 && C < 0x7F; }))
        Start += Format(" (\"%s\")", {std::string(reinterpret_cast<const char*>(B), 4)});
    std::string Kind;
    if (std::memcmp(B, "RIFF", 4) == 0 && Got >= 12 && std::memcmp(B + 8, "WAVE", 4) == 0)
        Kind = ", as a WAV recording does";
    else if (std::memcmp(B, AcmSignature, 4) == 0)
        Kind = ", as an ACM recording does";
    return Intro + "it begins with " + Start + Kind +
           "; LIP V2 files begin with 00 00 00 02 or 02 00 00 00, LIP V1 files with \"LIP\"";
}

// A load failure that does not say which file it is about gets the name in front.
[[noreturn]] void RethrowNamingFile(const ELipReadError& E, const std::string& FileName) {
    if (E.Message().find(FileName) != std::string::npos) throw E;
    throw ELipReadError(FileName + ": " + E.Message());
}

}  // namespace

namespace {

// Characters (code points) of a UTF-8 text, counted by their lead bytes.
size_t CharacterCount(std::string_view Text) {
    size_t Count = 0;
    for (const char C : Text)
        if ((static_cast<unsigned char>(C) & 0xC0) != 0x80) ++Count;
    return Count;
}

int64_t DialogTextLimit(double Duration) {
    const double PerDuration = std::max(0.0, Duration) * DialogTextCharactersPerSecond + DialogTextSpareCharacters;
    return static_cast<int64_t>(std::min<double>(PerDuration, MaxDialogTextCharacters));
}

}  // namespace

void CheckDialogTextLength(std::string_view DialogText, double Duration) {
    const auto Count = static_cast<int64_t>(CharacterCount(Trim(DialogText)));
    if (Count > MaxDialogTextCharacters)
        throw Exception(
            Format("The dialogue text has %d characters; at most %d are read.", {Count, MaxDialogTextCharacters}));
    if (Count > DialogTextLimit(Duration))
        throw Exception(Format(
            "The dialogue text has %d characters, far more than a recording of %.3f seconds can speak (at "
            "most %d: %d a second and %d more). Check that the text belongs to the recording.",
            {Count, Duration, DialogTextLimit(Duration), DialogTextCharactersPerSecond, DialogTextSpareCharacters}));
}

TTextReading ReadDialogTextFor(std::string_view DialogText, TLanguage Language, double Duration) {
    CheckDialogTextLength(DialogText, Duration);
    TTextReading Reading = ReadDialogText(DialogText, Language);
    int64_t Sounds = 0;
    for (const TSpokenWord& Word : Reading.Words) Sounds += static_cast<int64_t>(Word.Sounds.size());
    if (Sounds > static_cast<int64_t>(LipV2MaxPhonemes))
        throw Exception(
            Format("The dialogue text read aloud (numbers as words) has %d speech sounds; a LIP file "
                   "holds at most %d phonemes. Split the recording into shorter lines.",
                   {Sounds, static_cast<int32_t>(LipV2MaxPhonemes)}));
    if (Sounds > DialogTextLimit(Duration))
        throw Exception(
            Format("The dialogue text read aloud (numbers as words) has %d speech sounds, far more than "
                   "a recording of %.3f seconds can speak (at most %d). Check that the text belongs to "
                   "the recording, or write long numbers in words.",
                   {Sounds, Duration, DialogTextLimit(Duration)}));
    return Reading;
}

bool HasDialogText(std::string_view DialogText) { return !Trim(DialogText).empty(); }

TGenerationKind ChooseGeneration(TLipGenMode Mode, std::string_view DialogText) {
    if (Mode == gmAligned) return gkAligned;
    return HasDialogText(DialogText) ? gkTextGuided : gkSound;
}

std::string AcmNameForOutput(const std::string& OutputLip) {
    return UpperCaseAscii(AsciiGameName(OutputBaseName(OutputLip))).substr(0, AcmNameLength);
}

std::string AcmPathForLip(const std::string& OutputLip) {
    return FolderPart(OutputLip) + AcmNameForOutput(OutputLip) + ".ACM";
}

std::string GameLipPathFor(const std::string& Recording) {
    return FolderPart(Recording) + AcmNameForOutput(Recording) + ".LIP";
}

std::vector<std::string> GameNameWarnings(const std::string& FileName) {
    std::vector<std::string> Warnings;
    const std::string Name = OutputBaseName(FileName);
    const std::string Acm = AcmNameForOutput(FileName);
    if (!IsAscii(Name))
        Warnings.push_back(
            Format("The file name \"%s\" holds characters the game cannot look up; they are written in Latin "
                   "letters, so this file asks for %s.ACM.",
                   {Name, Acm}));
    if (AsciiGameName(Name).size() > AcmNameLength)
        Warnings.push_back(
            Format("The file name \"%s\" is longer than 8 characters; the game looks speech files up by "
                   "8-character names, so this file asks for %s.ACM.",
                   {Name, Acm}));
    bool Plain = true;
    for (const char C : Name) {
        const auto U = static_cast<unsigned char>(C);
        Plain = Plain && (U >= 0x80 || IsGameNameChar(U));
    }
    if (!Plain)
        Warnings.push_back(
            Format("The file name \"%s\" holds characters other than letters, digits, _ and -; the game may not "
                   "find %s.ACM.",
                   {Name, Acm}));
    return Warnings;
}

std::string OutputClash(const std::vector<TTaskFile>& Inputs, const std::vector<TTaskFile>& Outputs) {
    std::vector<std::pair<std::string, const TTaskFile*>> Seen;
    Seen.reserve(Inputs.size() + Outputs.size());
    for (const TTaskFile& In : Inputs) Seen.emplace_back(FileIdentityKey(In.FileName), &In);
    for (const TTaskFile& Out : Outputs) {
        const std::string Key = FileIdentityKey(Out.FileName);
        for (const auto& [SeenKey, File] : Seen)
            if (SeenKey == Key)
                return Format("The %s \"%s\" would replace the %s \"%s\"; choose another output file",
                              {Out.Role, Out.FileName, File->Role, File->FileName});
        Seen.emplace_back(Key, &Out);
    }
    return {};
}

TLipGenerator::TLipGenerator()
    : FLipFile(std::make_unique<TFalloutLipFile>()), FLipFileV2(std::make_unique<TFalloutLipFileV2>()) {}

TLipGenerator::~TLipGenerator() {
    FLipFile.reset();
    FLipFileV2.reset();
    FAudioBuffer.reset();
}

// ---- Generation ----

void TLipGenerator::CommitInto(TAtomicSaveSet& Outputs, TLipGenResult& Result) {
    if (!Result.Success) return;
    try {
        Outputs.Commit();
    } catch (const std::exception& E) {
        MarkFailed(Result, FailureMessage(E));
        Result.AcmFile.clear();
    }
}

TLipGenResult TLipGenerator::GenerateFromFile(const std::string& InputWav, const std::string& OutputLip) {
    TAtomicSaveSet Outputs;
    TLipGenResult Result = RunFileGeneration(Outputs, InputWav, OutputLip, nullptr);
    CommitInto(Outputs, Result);
    return Result;
}

TLipGenResult TLipGenerator::GenerateFromFileWithText(const std::string& InputWav, const std::string& OutputLip,
                                                      const std::string& DialogText) {
    TAtomicSaveSet Outputs;
    TLipGenResult Result = RunFileGeneration(Outputs, InputWav, OutputLip, &DialogText);
    CommitInto(Outputs, Result);
    return Result;
}

TLipGenResult TLipGenerator::GenerateInto(TAtomicSaveSet& Outputs, const std::string& InputWav,
                                          const std::string& OutputLip, const std::string& DialogText) {
    return HasDialogText(DialogText) ? RunFileGeneration(Outputs, InputWav, OutputLip, &DialogText)
                                     : RunFileGeneration(Outputs, InputWav, OutputLip, nullptr);
}

std::string TLipGenerator::GeneratedDebugInfo() const {
    TFalloutLipFileV2 Lip;
    TMemoryStream Bytes(FGeneratedLip);
    Lip.LoadFromStream(Bytes);
    Lip.SetFileName(FGeneratedLipName);
    return Lip.ExportDebugInfo();
}

TLipGenResult TLipGenerator::Generate(const std::string& InputWav, const std::string& OutputLip,
                                      const std::string& DialogText) {
    return HasDialogText(DialogText) ? GenerateFromFileWithText(InputWav, OutputLip, DialogText)
                                     : GenerateFromFile(InputWav, OutputLip);
}

TLipGenResult TLipGenerator::GenerateFromBuffer(const TAudioBuffer& Buffer, const std::string& OutputLip) {
    TAtomicSaveSet Outputs;
    TLipGenResult Result = RunBufferGeneration(Outputs, Buffer, OutputLip, std::chrono::steady_clock::now());
    CommitInto(Outputs, Result);
    return Result;
}

TLipFrameArray TLipGenerator::GenerateLipFrames(const TAudioBuffer& Buffer) { return AnalyzeBuffer(Buffer); }

TLipFrameArray TLipGenerator::GenerateStandardFrames(const TAudioBuffer& Buffer, const std::string& DialogText) {
    if (ChooseGeneration(gmStandard, DialogText) == gkTextGuided)
        return GenerateTextGuidedFrames(DialogText, Buffer, FOptions.FPS);
    return AnalyzeBuffer(Buffer);
}

TLipGenResult TLipGenerator::RunFileGeneration(TAtomicSaveSet& Outputs, const std::string& InputWav,
                                               const std::string& OutputLip, const std::string* DialogText) {
    LogDebug((DialogText ? "Starting text-guided generation from file: " : "Starting generation from file: ") +
             InputWav);
    TLipGenResult Result;
    Result.InputFile = InputWav;
    Result.OutputFile = OutputLip;
    FProcessingStartTime = std::chrono::steady_clock::now();
    std::vector<uint8_t> AcmBytes;
    const std::string AcmFile = FOptions.WriteAcm ? AcmPathForLip(OutputLip) : std::string();
    // An ACM recording is its own game-ready ACM: kept as it is.
    const bool AcmIsInput = FOptions.WriteAcm && SameFile(AcmFile, InputWav);
    try {
        CheckOptions();
        std::vector<TTaskFile> Writes{{"LIP file", OutputLip}};
        if (FOptions.WriteAcm && !AcmIsInput) Writes.push_back({"ACM file", AcmFile});
        if (const std::string Clash = OutputClash({{"recording", InputWav}}, Writes); !Clash.empty())
            throw Exception(Clash);
        DoProgress(10, "Loading WAV...");
        FAudioBuffer.reset();
        FReadWarnings.clear();
        TRecording Recording = LoadRecording(InputWav);
        DoProgress(30, "Buffering audio...");
        FReadWarnings = Recording.Warnings;
        const bool FromAcm = Recording.Kind == TRecordingKind::rkAcm;
        if (AcmIsInput && !FromAcm)
            throw Exception(
                Format("The ACM file \"%s\" would replace the recording \"%s\", which is a WAV file, not ACM "
                       "speech; give the recording the extension .wav or choose another output file",
                       {AcmFile, InputWav}));
        if (FOptions.WriteAcm && FromAcm) {
            // Copied as it is: encoding it again would only lose quality.
            AcmBytes = std::move(Recording.AcmBytes);
        } else if (FOptions.WriteAcm) {
            DoProgress(35, "Encoding ACM...");
            const TSpeechAcm Encoded = EncodeSpeechAcm(*Recording.Buffer, FOptions.AcmQuality);
            AcmBytes = Encoded.Bytes;
            FReadWarnings.insert(FReadWarnings.end(), Encoded.Warnings.begin(), Encoded.Warnings.end());
            // What the game will play, to the sample, leading silence included.
            Recording.Buffer = BufferFromSpeechSamples(TAcmDecoder(AcmBytes, AcmPathForLip(OutputLip)).Decode());
        }
        FAudioBuffer = std::move(Recording.Buffer);
        if (FOptions.Normalize) DoProgress(40, "Normalizing...");
        PrepareForAnalysis(*FAudioBuffer, Recording.Kind, FOptions.Normalize);
        if (DialogText) FOptions.DialogText = Trim(*DialogText);
    } catch (const std::exception& E) {
        Result.Success = false;
        Result.ErrorMessage = FailureMessage(E);
        return Result;
    } catch (...) {
        Result.Success = false;
        Result.ErrorMessage = UnknownFailureMessage;
        return Result;
    }
    Result = RunBufferGeneration(Outputs, *FAudioBuffer, OutputLip, FProcessingStartTime);
    Result.InputFile = InputWav;
    // What the reader found odd in the file comes first.
    if (Result.Success) Result.Warnings.insert(Result.Warnings.begin(), FReadWarnings.begin(), FReadWarnings.end());
    if (Result.Success && FOptions.WriteAcm) {
        try {
            if (!AcmIsInput) Outputs.AddBytes(AcmFile, AcmBytes);
            Result.AcmFile = AcmFile;
        } catch (const std::exception& E) {
            MarkFailed(Result, FailureMessage(E));
        }
    }
    if (DialogText) FOptions.DialogText.clear();
    return Result;
}

TLipGenResult TLipGenerator::RunBufferGeneration(TAtomicSaveSet& Outputs, const TAudioBuffer& Buffer,
                                                 const std::string& OutputLip,
                                                 std::chrono::steady_clock::time_point StartTime) {
    LogDebug("Starting generation from buffer to: " + OutputLip);
    TLipGenResult Result;
    Result.OutputFile = OutputLip;
    try {
        CheckDialogTextLength(FOptions.DialogText, Buffer.Duration());
        DoProgress(60, "Analyzing signal...");
        int32_t Generated;
        TTextReading Reading;
        Reading.Language = lgAuto;
        if (ChooseGeneration(FOptions.Mode, FOptions.DialogText) == gkAligned) {
            if (HasDialogText(FOptions.DialogText)) {
                Reading = ReadDialogTextFor(FOptions.DialogText, FOptions.Language, Buffer.Duration());
                LogDebug("Dialog text language: " + std::string(LanguageName(Reading.Language)));
            }
            // Timed phonemes go straight into the file: no frame grid in between.
            TAlignedLipSync Aligned = GenerateAligned(Buffer, Reading.Words);
            DoProgress(80, "Saving LIP V2...");
            FLipFileV2->FromPhonemeSegments(Aligned.Segments, AcmNameForOutput(OutputLip), Buffer.Duration());
            Result.Words = std::move(Aligned.Words);
            Generated = FLipFileV2->PhonemeCount();
        } else {
            const TLipFrameArray Frames = GenerateStandardFrames(Buffer, FOptions.DialogText);
            if (Frames.empty()) {
                Result.ErrorMessage = NoFramesMessage;
                return Result;
            }
            DoProgress(80, "Saving LIP V2...");
            FLipFileV2->FromLipFrames(Frames, AcmNameForOutput(OutputLip), Buffer.Duration());
            Generated = RangeChecked<int32_t>(Frames.size());
        }
        // More would make a file that no reader, ours included, loads.
        if (FLipFileV2->PhonemeCount() > static_cast<int32_t>(LipV2MaxPhonemes))
            throw Exception(
                Format("The LIP file would hold %d phonemes; it can hold at most %d. Split the "
                       "recording into shorter lines.",
                       {FLipFileV2->PhonemeCount(), static_cast<int32_t>(LipV2MaxPhonemes)}));
        TMemoryStream Lip;
        FLipFileV2->SaveToStream(Lip);
        FLipFileV2->SetFileName(OutputLip);
        FGeneratedLip.clear();
        Outputs.AddBytes(OutputLip, Lip.Bytes());
        FGeneratedLip = Lip.Bytes();
        FGeneratedLipName = OutputLip;
        Result.Success = true;
        Result.FrameCount = Generated;
        Result.Duration = FLipFileV2->GetDuration();
        Result.ProcessingTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - StartTime).count();
        AddWarnings(Result, Buffer, OutputLip);
        Result.Language = Reading.Language;
        Result.Warnings.insert(Result.Warnings.end(), Reading.Warnings.begin(), Reading.Warnings.end());
        DoProgress(100, "Done.");
    } catch (const std::exception& E) {
        MarkFailed(Result, FailureMessage(E));
    } catch (...) {
        MarkFailed(Result, UnknownFailureMessage);
    }
    return Result;
}

void TLipGenerator::AddWarnings(TLipGenResult& Result, const TAudioBuffer& Buffer, const std::string& OutputLip) {
    for (std::string& W : GameNameWarnings(OutputLip)) Result.Warnings.push_back(std::move(W));
    AddRecordingWarnings(Result.Warnings, Buffer.Channels(), Buffer.BitsPerSample(), Buffer.Format() == pfFloat,
                         Buffer.SampleRate(), Buffer.Duration(), FOptions.FPS);
    for (const std::string& Problem : FLipFileV2->GameCheck()) Result.Warnings.push_back(Problem);
}

// ---- Helpers ----

void TLipGenerator::DoProgress(int32_t Progress, const std::string& Status) {
    if (FOnProgress) FOnProgress(Progress, Status);
}

void TLipGenerator::LogDebug(const std::string& Message) {
    if (FOptions.DebugMode) DebugOutput("LipGen Debug: " + Message);
}

void TLipGenerator::CheckOptions() {
    const bool FpsOk = FOptions.FPS == 10 || FOptions.FPS == 12 || FOptions.FPS == 15;
    const bool ThresholdOk = FOptions.Threshold >= 0 && FOptions.Threshold <= 1;
    if (FpsOk && ThresholdOk) return;
    LogDebug(Format("Option validation failed (FPS: %d, Threshold: %.3f)", {FOptions.FPS, FOptions.Threshold}));
    if (!FpsOk)
        throw Exception(
            Format("Invalid generator options: the frame rate is %d; it must be 10, 12 or 15", {FOptions.FPS}));
    throw Exception(Format("Invalid generator options: the threshold is %s; it must be from 0 to 1",
                           {ShortestNumber(FOptions.Threshold)}));
}

TLipFrameArray TLipGenerator::AnalyzeBuffer(const TAudioBuffer& Buffer) {
    const TAudioAnalyzer Analyzer(Buffer.SampleRate());
    return Analyzer.GenerateLipFrames(Buffer, FOptions.FPS);
}

// ---- File services ----

TLipFormat TLipGenerator::DetectLipFormat(const std::string& FileName) { return quorvane::DetectLipFormat(FileName); }

std::string TLipGenerator::ExportDebugInfo(const std::string& LipFile) {
    switch (LoadLipFileOfDetectedFormat(LipFile, FLipFile.get(), FLipFileV2.get())) {
        case lfV2:
            return FLipFileV2->ExportDebugInfo();
        case lfV1:
            return FLipFile->ExportDebugInfo();
        default:
            return "Error: Unknown LIP format.";
    }
}

std::string TLipGenerator::ExportToJSON(const std::string& LipFile) {
    switch (LoadLipFileOfDetectedFormat(LipFile, FLipFile.get(), FLipFileV2.get())) {
        case lfV2:
            return FLipFileV2->ExportToJSON();
        case lfV1:
            return FLipFile->ExportToJSON();
        default:
            return "{\"error\": \"Unknown LIP format\"}";
    }
}

std::string TLipGenerator::ExportHexDump(const std::string& LipFile) {
    switch (LoadLipFileOfDetectedFormat(LipFile, nullptr, FLipFileV2.get())) {
        case lfV2:
            return FLipFileV2->ExportHexDump();
        case lfV1:
            return "Error: A hex dump is made of LIP V2 files only.";
        default:
            return "Error: Unknown LIP format.";
    }
}

std::string TLipGenerator::NotLipFileReason(const std::string& FileName) {
    CheckFileToRead(FileName);
    return DetectLipFormat(FileName) == lfUnknown ? NotLipFileMessage(FileName) : std::string();
}

TLipFormat TLipGenerator::LoadForCompare(const std::string& LipFile) {
    if (const std::string Reason = NotLipFileReason(LipFile); !Reason.empty()) throw ELipReadError(Reason);
    try {
        return LoadLipFileOfDetectedFormat(LipFile, FLipFile.get(), FLipFileV2.get());
    } catch (const ELipReadError& E) {
        RethrowNamingFile(E, LipFile);
    }
}

namespace {

// What two LIP files hold, side by side: one entry per phoneme (LIP V2) or
// frame (LIP V1), its start and its code (mouth state for LIP V1).
struct TComparedLip {
    std::vector<uint8_t> Bytes;
    std::vector<double> Starts;
    std::vector<int32_t> Codes;   // LIP V2 only
    std::vector<int32_t> States;  // the mouth states, of either format
};

TComparedLip CompareEntries(const std::string& FileName, TLipFormat Kind, const TFalloutLipFile& V1,
                            const TFalloutLipFileV2& V2) {
    TComparedLip C;
    C.Bytes = ReadFileBytes(FileName);
    const TLipFrameArray Frames = Kind == lfV2 ? V2.ToLipFrames() : V1.ToLipFrames();
    for (size_t I = 0; I < Frames.size(); ++I) {
        C.Starts.push_back(Frames[I].Time);
        C.States.push_back(static_cast<int32_t>(Frames[I].MouthState));
        if (Kind == lfV2) C.Codes.push_back(V2.GetPhoneme(static_cast<int32_t>(I)).Code);
    }
    return C;
}

// How the contents differ: the counts, the first entry that differs and the
// largest difference in start time.
std::vector<std::string> ContentDifferences(const TComparedLip& A, const TComparedLip& B, bool Codes) {
    if (A.Bytes == B.Bytes) return {"The files are identical."};
    const char* Entry = Codes ? "phoneme" : "frame";
    const char* Value = Codes ? "code" : "mouth state";
    const std::vector<int32_t>& ValuesA = Codes ? A.Codes : A.States;
    const std::vector<int32_t>& ValuesB = Codes ? B.Codes : B.States;
    const auto ValueText = [Codes](int32_t V) {
        return Codes ? std::to_string(V) : MouthStateToString(static_cast<TMouthState>(V));
    };
    std::vector<std::string> Lines;
    Lines.push_back(Format("Contents differ: %d %ss against %d.", {ValuesA.size(), Entry, ValuesB.size()}));
    const size_t Common = std::min(ValuesA.size(), ValuesB.size());
    // Starts within half a millisecond are the same moment to the game.
    constexpr double SameMoment = 0.0005;
    size_t First = Common;
    double Largest = 0;
    size_t LargestAt = 0;
    for (size_t I = 0; I < Common; ++I) {
        const double Apart = std::fabs(A.Starts[I] - B.Starts[I]);
        if (First == Common && (ValuesA[I] != ValuesB[I] || Apart > SameMoment)) First = I;
        if (Apart > Largest) {
            Largest = Apart;
            LargestAt = I;
        }
    }
    if (First < Common)
        Lines.push_back(ValuesA[First] != ValuesB[First]
                            ? Format("First difference: %s %d at %.3f s, %s %s against %s.",
                                     {Entry, First + 1, A.Starts[First], Value, ValueText(ValuesA[First]),
                                      ValueText(ValuesB[First])})
                            : Format("First difference: %s %d starts at %.3f s against %.3f s.",
                                     {Entry, First + 1, A.Starts[First], B.Starts[First]}));
    else if (ValuesA.size() != ValuesB.size())
        Lines.push_back(Format("First difference: %s %d, which only one file has.", {Entry, Common + 1}));
    else
        Lines.push_back(
            Format("The %ss and their times are the same; the files differ in their other fields.", {Entry}));
    if (Largest > SameMoment)
        Lines.push_back(Format("Largest timing difference: %.3f s (%s %d).", {Largest, Entry, LargestAt + 1}));
    return Lines;
}

}  // namespace

std::string TLipGenerator::CompareFiles(const std::string& LipFile1, const std::string& LipFile2) {
    // Loading the second file replaces the first's content in the engine's LIP objects.
    const TLipFormat Format1 = LoadForCompare(LipFile1);
    const TComparedLip First = CompareEntries(LipFile1, Format1, *FLipFile, *FLipFileV2);
    const TLipFormat Format2 = LoadForCompare(LipFile2);
    const TComparedLip Second = CompareEntries(LipFile2, Format2, *FLipFile, *FLipFileV2);
    // Two files of one name are told apart by their folders.
    const bool SameName = ExtractFileName(LipFile1) == ExtractFileName(LipFile2);
    std::vector<std::string> Lines{
        Format("Comparing %s (V%d) and %s (V%d)",
               {SameName ? LipFile1 : ExtractFileName(LipFile1), static_cast<int32_t>(Format1),
                SameName ? LipFile2 : ExtractFileName(LipFile2), static_cast<int32_t>(Format2)}),
        Format1 == Format2 ? "File formats match." : "Warning: File formats differ."};
    for (std::string& Line : ContentDifferences(First, Second, Format1 == lfV2 && Format2 == lfV2))
        Lines.push_back(std::move(Line));
    return JoinLines(Lines);
}

bool TLipGenerator::ValidateLipFile(const std::string& LipFile) {
    switch (LoadLipFileOfDetectedFormat(LipFile, FLipFile.get(), FLipFileV2.get())) {
        case lfV2:
            return FLipFileV2->IsValid();
        case lfV1:
            return FLipFile->IsValid();
        default:
            return false;
    }
}

std::vector<std::string> TLipGenerator::CheckLipFileForGame(const std::string& LipFile) {
    if (LoadLipFileOfDetectedFormat(LipFile, nullptr, FLipFileV2.get()) != lfV2) return {};
    return FLipFileV2->GameCheck();
}

std::vector<TLipGenResult> TLipGenerator::BatchProcess(const std::vector<std::string>& InputList,
                                                       const std::vector<std::string>& OutputList) {
    if (InputList.size() != OutputList.size()) throw Exception("Input and Output lists must have same count");
    const int32_t Count = RangeChecked<int32_t>(InputList.size());
    std::vector<TLipGenResult> Results(InputList.size());
    for (int32_t I = 0; I < Count; ++I) {
        DoProgress(RoundToInt32(static_cast<long double>(I) / Count * 100),
                   "Batch processing: " + ExtractFileName(InputList[I]));
        Results[I] = GenerateFromFile(InputList[I], OutputList[I]);
    }
    DoProgress(100, "Batch complete.");
    return Results;
}

TAudioInfo TLipGenerator::GetAudioInfo(const std::string& WavFile) {
    TAudioInfo Info;
    try {
        if (IsAcmRecording(WavFile)) {
            // Decoded whole: what a generation refuses is refused here alike.
            const TRecording Recording = LoadRecording(WavFile);
            Info.Success = true;
            Info.FileName = ExtractFileName(WavFile);
            Info.SampleRate = Recording.SampleRate;
            Info.Duration = Recording.Duration;
            Info.BitsPerSample = Recording.BitsPerSample;
            Info.Channels = Recording.Channels;
            Info.Format = Recording.FormatName;
            Info.Warnings = Recording.Warnings;
            AddRecordingWarnings(Info.Warnings, Info.Channels, Info.BitsPerSample, false, Info.SampleRate,
                                 Info.Duration, FOptions.FPS);
            return Info;
        }
        const TWavReader Reader(WavFile);
        Info.Success = true;
        Info.FileName = ExtractFileName(WavFile);
        // The checks of a load, in its order: what a generation refuses is refused here alike.
        Reader.CheckFormat();
        Info.SampleRate = Reader.SampleRate();
        Info.Duration = Reader.Duration();
        Info.BitsPerSample = Reader.BitsPerSample();
        Info.Channels = Reader.Channels();
        Info.Format = Reader.FormatName();
        Info.Warnings = Reader.Warnings();
        AddRecordingWarnings(Info.Warnings, Info.Channels, Info.BitsPerSample, Info.Format == "IEEE float",
                             Info.SampleRate, Info.Duration, FOptions.FPS);
    } catch (const std::exception& E) {
        Info.Success = false;
        Info.ErrorMessage = FailureMessage(E);
    } catch (...) {
        Info.Success = false;
        Info.ErrorMessage = UnknownFailureMessage;
    }
    return Info;
}

}  // namespace quorvane
