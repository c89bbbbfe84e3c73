#pragma once

// The generation engine: a WAV recording (optionally with its dialogue text)
// becomes a LIP V2 file the game can play; plus the file services around it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/uAlignedLipSync.h"
#include "analysis/uLanguage.h"
#include "analysis/uLanguageRules.h"
#include "analysis/uSignalAnalysis.h"
#include "audio/uAcmEncoder.h"
#include "audio/uAudioBuffer.h"
#include "audio/uWavReader.h"
#include "base/AtomicSave.h"
#include "lipformat/uAnyLipFile.h"
#include "lipformat/uFalloutLipFormat.h"
#include "lipformat/uFalloutLipFormatV2.h"

namespace quorvane {

// How the mouth is worked out: the standard generation (from the sound, or
// text-guided when DialogText is set), or aligned: the text's sounds placed
// on the voice as the game's own phonemes, rest in the pauses.
enum TLipGenMode : uint8_t {
    gmStandard = 0,
    gmAligned = 1,
};

// Which generation makes the lip sync.
enum TGenerationKind : uint8_t {
    gkSound = 0,       // the audio analyzer: the sound alone
    gkTextGuided = 1,  // the standard mode's text-guided frames
    gkAligned = 2,     // the aligned mode (with blank text, on the voice alone)
};

// How much dialogue text a recording may come with. Fast speech runs at about
// 15 characters (letters, spaces, punctuation) a second and a game line at a
// few hundred characters, so no spoken line comes near these; what goes beyond
// is another text than the recording's, and the aligned mode's work grows with
// the square of a text that long.
inline constexpr int32_t DialogTextCharactersPerSecond = 60;  // four times fast speech
inline constexpr int32_t DialogTextSpareCharacters = 200;     // for short lines and their punctuation
// A LIP file holds at most 10000 phonemes (LipV2MaxPhonemes), the sounds of
// about 12000 characters of text: a longer text can never be written.
inline constexpr int32_t MaxDialogTextCharacters = 20000;

// Raises Exception when a dialogue text has more characters than the limits
// above allow a recording of Duration seconds.
void CheckDialogTextLength(std::string_view DialogText, double Duration);
// The aligned mode's reading of a dialogue text (ReadDialogText), checked the
// same way again as spoken: numbers said as words make many sounds of few
// characters, and the sounds count against the same limits, at most
// LipV2MaxPhonemes in all.
[[nodiscard]] TTextReading ReadDialogTextFor(std::string_view DialogText, TLanguage Language, double Duration);

// Whether a dialogue text holds more than blanks and control characters.
[[nodiscard]] bool HasDialogText(std::string_view DialogText);
// The one place that decides which generation runs for a mode and a text: the
// aligned mode always aligns; the standard mode follows the text when it has
// one, else the sound alone.
[[nodiscard]] TGenerationKind ChooseGeneration(TLipGenMode Mode, std::string_view DialogText);

struct TLipGenOptions {
    int32_t FPS = 12;
    double Threshold = 0.08;  // checked, logged; the analysis keeps its own
    bool Normalize = true;
    bool IncludeExtendedData = false;  // carried for the caller
    double MinSilenceDuration = 0.1;   // carried for the caller
    double MinPhonemeDuration = 0.05;  // carried for the caller
    bool DebugMode = false;
    std::string DialogText;  // non-blank: generations from a buffer are text-guided
    TLipGenMode Mode = gmStandard;
    // A file generation also writes the game's ACM speech beside the LIP file
    // (see AcmPathForLip), and the LIP file is made from its decoded samples.
    bool WriteAcm = false;
    TAcmQuality AcmQuality;       // for a recording that is not an ACM already
    TLanguage Language = lgAuto;  // the aligned mode's language of DialogText; lgAuto: decided from the text
};

struct TLipGenResult {
    bool Success = false;
    std::string ErrorMessage;
    std::string InputFile;
    std::string OutputFile;
    double Duration = 0;        // seconds, of the written LIP V2 file
    int32_t FrameCount = 0;     // lip frames generated (phonemes written, in the aligned mode)
    double ProcessingTime = 0;  // seconds
    std::vector<std::string> Warnings;
    std::string AcmFile;  // the ACM file written beside the LIP file; empty for none
    // The language the aligned mode read the dialogue text in; lgAuto when
    // no text was read (the standard mode, or a blank text).
    TLanguage Language = lgAuto;
    // Nothing was written because a cancel was requested (see CancelRequested).
    bool Interrupted = false;
    // The aligned mode's placement of the dialogue text's words, in samples of
    // the recording as generated; empty in the standard mode.
    std::vector<TWordSpan> Words;
};

// A generation's result with the LIP file it made, as written: the debug
// report of a generation is made from these bytes, not from a file read back.
struct TGeneratedLip {
    TLipGenResult Result;
    std::vector<uint8_t> LipBytes;  // empty unless Result.Success
};

// The debug report of a LIP V2 file's bytes, the file called FileName.
[[nodiscard]] std::string LipV2DebugInfo(const std::vector<uint8_t>& LipBytes, const std::string& FileName);

using TProgressEvent = std::function<void(int32_t Progress, const std::string& Status)>;

struct TAudioInfo {
    bool Success = false;
    std::string ErrorMessage;
    std::string FileName;  // name part only
    double Duration = 0;
    int32_t SampleRate = 0;
    int32_t BitsPerSample = 0;
    int32_t Channels = 0;
    std::string Format;                 // "PCM", "IEEE float" or "ACM"
    std::vector<std::string> Warnings;  // what a generation from the file would warn about the recording
};

struct TGenerationSettings;

// The engine the window and the command line ask: each call takes what it
// runs with (its options, its text, its LIP file) and hands it to the
// pipeline (uRecordingPipeline), so nothing one call does reaches the next.
// Options and OnProgress are the only state; separate engines may run on
// separate threads.
class TLipGenerator {
public:
    TLipGenerator() = default;
    virtual ~TLipGenerator() = default;
    TLipGenerator(const TLipGenerator&) = delete;
    TLipGenerator& operator=(const TLipGenerator&) = delete;

    // ---- Generation: never raises; every failure ends in the result ----
    // GenerateFromFile, GenerateFromFileWithText, GenerateFromBuffer,
    // BatchProcess and the path forms of ValidateLipFile and ExportToJSON are
    // the engine's documented interface; the front ends go through
    // GenerateInto (RunGenerateJob) and the forms on a loaded LIP file.
    TLipGenResult GenerateFromFile(const std::string& InputWav, const std::string& OutputLip);
    // With this text (trimmed) in place of the options' DialogText.
    TLipGenResult GenerateFromFileWithText(const std::string& InputWav, const std::string& OutputLip,
                                           const std::string& DialogText);
    // The file generation for a dialogue text as the user gave it: with the
    // text when it has one (see HasDialogText), else from the sound alone.
    TLipGenResult Generate(const std::string& InputWav, const std::string& OutputLip, const std::string& DialogText);
    // As Generate, but the files (the LIP file; with WriteAcm the ACM) are
    // added to Outputs and not yet in place: the caller adds its own and
    // commits, so that all are replaced together or none. Before anything is
    // read, no output may be the recording or another output; an ACM
    // recording that is its own ACM stays as it is (a WAV file of that name
    // is refused).
    TGeneratedLip GenerateInto(TAtomicSaveSet& Outputs, const std::string& InputWav, const std::string& OutputLip,
                               const std::string& DialogText);
    // ProcessingTime counts from the call's own start.
    TLipGenResult GenerateFromBuffer(const TAudioBuffer& Buffer, const std::string& OutputLip);
    // The audio analyzer's frames, whatever DialogText holds; failures propagate.
    [[nodiscard]] TLipFrameArray GenerateLipFrames(const TAudioBuffer& Buffer);

    // ---- File services: failures propagate (GetAudioInfo excepted) ----
    // On a file named by path, read once (ReadLipFile; a missing file is one
    // of unknown format), or on a LIP file the caller read already.
    // By the first four bytes (LIP V2 in either byte order).
    [[nodiscard]] TLipFormat DetectLipFormat(const std::string& FileName);
    [[nodiscard]] std::string ExportDebugInfo(const std::string& LipFile);
    [[nodiscard]] std::string ExportDebugInfo(const TLoadedLip& Lip) const;
    [[nodiscard]] std::string ExportToJSON(const std::string& LipFile);
    [[nodiscard]] std::string ExportToJSON(const TLoadedLip& Lip) const;
    // The bytes a save of the loaded LIP V2 file would write; an error text for other formats.
    [[nodiscard]] std::string ExportHexDump(const TLoadedLip& Lip) const;
    // The formats of two LIP files, both loaded: a file that is missing, a
    // folder, no LIP file or damaged raises an error that names it (the
    // first file is judged before the second).
    [[nodiscard]] std::string CompareFiles(const std::string& LipFile1, const std::string& LipFile2);
    [[nodiscard]] std::string CompareFiles(const TLoadedLip& Lip1, const TLoadedLip& Lip2) const;
    // Why a file holds no LIP file, told by its first bytes ("%s is not a LIP
    // file: it begins with ..."); empty for a LIP file of either format.
    [[nodiscard]] std::string NotLipFileReason(const TLoadedLip& Lip) const;
    [[nodiscard]] bool ValidateLipFile(const std::string& LipFile);
    [[nodiscard]] bool ValidateLipFile(const TLoadedLip& Lip) const;
    // What the game would stumble over in a LIP V2 file; empty for other formats.
    [[nodiscard]] std::vector<std::string> CheckLipFileForGame(const TLoadedLip& Lip) const;
    // Raises Exception "Input and Output lists must have same count" on unequal counts.
    std::vector<TLipGenResult> BatchProcess(const std::vector<std::string>& InputList,
                                            const std::vector<std::string>& OutputList);
    [[nodiscard]] TAudioInfo GetAudioInfo(const std::string& WavFile);

    // ---- Properties ----
    [[nodiscard]] TLipGenOptions Options() const { return FOptions; }
    void SetOptions(const TLipGenOptions& Value) { FOptions = Value; }
    [[nodiscard]] const TProgressEvent& OnProgress() const { return FOnProgress; }
    void SetOnProgress(TProgressEvent Value) { FOnProgress = std::move(Value); }

protected:
    // The audio analyzer's frames for the engine's FPS; overridable so the
    // handling of an empty analysis can be exercised.
    [[nodiscard]] virtual TLipFrameArray AnalyzeBuffer(const TAudioBuffer& Buffer);

private:
    // What one call runs with: the engine's options, with the call's text when it gives one.
    [[nodiscard]] TGenerationSettings SettingsFor(const std::string* DialogText);
    // Puts a generation's files in place; a failure fails the result.
    static void CommitInto(TAtomicSaveSet& Outputs, TLipGenResult& Result);

    TLipGenOptions FOptions;
    TProgressEvent FOnProgress;
};

// The voice file name the game looks up for a LIP file: the output's name
// part without its extension, letters outside ASCII written in Latin letters
// (ä -> A, ж -> ZH; other characters outside ASCII as _), upper-cased, its
// first 8 characters.
[[nodiscard]] std::string AcmNameForOutput(const std::string& OutputLip);
// The ACM file a LIP file asks for, in the LIP file's folder: NAME.ACM.
[[nodiscard]] std::string AcmPathForLip(const std::string& OutputLip);
// Where a game-ready LIP file for a recording goes: beside it, named as the
// game looks speech up (voice.wav -> VOICE.LIP).
[[nodiscard]] std::string GameLipPathFor(const std::string& Recording);
// A file a generation reads or writes, with what it is to the user ("recording", "LIP file").
struct TTaskFile {
    std::string Role;
    std::string FileName;
};
// The first output that is one of the inputs or an output before it (see
// SameFile), as "The ACM file "X" would replace the LIP file "Y"; choose
// another output file"; empty when there is none.
[[nodiscard]] std::string OutputClash(const std::vector<TTaskFile>& Inputs, const std::vector<TTaskFile>& Outputs);

// What the game may not find about speech files named after this file's name part.
[[nodiscard]] std::vector<std::string> GameNameWarnings(const std::string& FileName);

}  // namespace quorvane
