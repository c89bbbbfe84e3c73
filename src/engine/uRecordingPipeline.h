#pragma once

// A recording on its way to a generation's inputs, in the steps every front
// end shares: read, prepared as the analysis takes it (the ACM start rule,
// normalising), encoded as the game's speech, and the frames a generation
// would write. The window, the editor and the command line call these
// instead of repeating them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/uAcmEncoder.h"
#include "audio/uAudioBuffer.h"
#include "audio/uRecordingReader.h"
#include "base/AtomicSave.h"
#include "engine/uLipGenerator.h"
#include "lipformat/uFalloutLipFormatV2.h"

namespace quorvane {

// The buffer as a generation analyses it: an ACM's start burst silenced, then
// normalised on request.
void PrepareForAnalysis(TAudioBuffer& Buffer, TRecordingKind Kind, bool Normalize);

// A copy of a loaded buffer prepared as above, the loaded one left as it is.
[[nodiscard]] std::unique_ptr<TAudioBuffer> PreparedCopy(const TAudioBuffer& Buffer, TRecordingKind Kind,
                                                         bool Normalize);

// The recording as the game's speech: mono, 22050 Hz, encoded at Quality.
struct TSpeechAcm : TAcmEncodeResult {
    int64_t SampleCount = 0;  // what the file decodes to, leading silence included
};
[[nodiscard]] TSpeechAcm EncodeSpeechAcm(const TAudioBuffer& Buffer, const TAcmQuality& Quality);

// A recording file as the game's ACM speech: an ACM as it is (encoding it
// again would only lose quality), any other recording encoded.
struct TAcmExport {
    std::vector<uint8_t> Bytes;
    std::vector<std::string> Warnings;
};
[[nodiscard]] TAcmExport RecordingAsAcm(const std::string& FileName, const TAcmQuality& Quality);

// A recording file as mono 16-bit WAV at its own rate, its samples as read (not normalised).
[[nodiscard]] std::vector<uint8_t> RecordingAsWav(const std::string& FileName);

// What a generation of Input would write, without writing it: the standard
// mode's lip frames, or the aligned mode's phonemes (Phonemes), and every
// warning the reading gave.
struct TGenerationPreview {
    TLipFrameArray Frames;                        // standard mode
    std::unique_ptr<TFalloutLipFileV2> Phonemes;  // aligned mode
    std::vector<std::string> Warnings;
};
// What one generation runs with, handed to it whole: nothing of it outlives
// the call, so no generation depends on what an earlier one left behind.
struct TGenerationSettings {
    TLipGenOptions Options;  // Options.DialogText: the generation's text, used as it stands
    bool TextGiven = false;  // the text came with the call (the debug log says so)
    TProgressEvent OnProgress;
    // The audio analyzer's frames at Options.FPS; unset: TAudioAnalyzer's.
    std::function<TLipFrameArray(const TAudioBuffer&)> Analyze;
};

// The frames the standard mode writes for this text: text-guided, or the
// audio analyzer's for a blank text. Failures propagate.
[[nodiscard]] TLipFrameArray StandardFrames(const TAudioBuffer& Buffer, const std::string& DialogText,
                                            const TGenerationSettings& Settings);

// A recording file's generation: options checked, the recording read and
// prepared, its LIP file (with WriteAcm also its ACM) added to Outputs, not
// yet in place. Never raises: every failure ends in the result.
[[nodiscard]] TGeneratedLip GenerateLipFromFile(TAtomicSaveSet& Outputs, const std::string& InputWav,
                                                const std::string& OutputLip, const TGenerationSettings& Settings);
// The generation from a prepared buffer, its ProcessingTime counted from StartTime. Never raises.
[[nodiscard]] TGeneratedLip GenerateLipFromBuffer(TAtomicSaveSet& Outputs, const TAudioBuffer& Buffer,
                                                  const std::string& OutputLip, const TGenerationSettings& Settings,
                                                  std::chrono::steady_clock::time_point StartTime);

// What a generation would warn about a recording of this layout, rate and
// length: the game plays mono 16-bit speech at 22050 Hz, and a recording
// shorter than a lip frame shows no movement.
void AddRecordingWarnings(std::vector<std::string>& Warnings, int32_t Channels, int32_t Bits, bool IsFloat,
                          int32_t SampleRate, double Duration, int32_t FPS);

[[nodiscard]] TGenerationPreview PreviewGeneration(const std::string& Input, const std::string& DialogText,
                                                   const TLipGenOptions& Options);

}  // namespace quorvane
