#pragma once

// One entry point for "a recording": a WAV file or the game's ACM speech,
// told apart by content (the extension .acm decides for a file that is
// neither), loaded as one mono channel.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/uAudioBuffer.h"

namespace quorvane {

enum class TRecordingKind : uint8_t {
    rkWav,
    rkAcm,
};

// The game plays speech at this rate whatever an ACM header says.
inline constexpr int32_t GameSpeechRate = 22050;
// Interplay's encoder left a burst near sample 128 at the start of every
// shipped speech file; the analysis takes this many decoded samples as silence.
inline constexpr int32_t AcmStartArtefactSamples = 256;

struct TRecording {
    TRecordingKind Kind = TRecordingKind::rkWav;
    std::unique_ptr<TAudioBuffer> Buffer;  // mono, at SampleRate, not normalised
    std::string FormatName;                // "PCM", "IEEE float", "ACM", ...
    int32_t SampleRate = 0;                // of the samples in Buffer
    int32_t BitsPerSample = 0;             // of the file's samples
    int32_t Channels = 0;                  // of the file (1 for ACM: the game plays speech mono)
    int64_t SampleCount = 0;               // per channel
    double Duration = 0;                   // seconds
    std::vector<std::string> Warnings;     // what was odd but readable
    std::vector<uint8_t> AcmBytes;         // the file as read, for an ACM
};

// An ACM by its signature, or by the extension .acm when the file is too short or unreadable.
[[nodiscard]] bool IsAcmRecording(const std::string& FileName);
// The same rule on a file's bytes (its first four decide).
[[nodiscard]] TRecordingKind RecordingKindOf(std::span<const uint8_t> Bytes, const std::string& FileName);

// Every byte of a recording file, read once. Raises "File not found: %s" as
// the reader its name suggests does (EAcmError for .acm, else EWavReadError);
// open failures propagate.
[[nodiscard]] std::vector<uint8_t> ReadRecordingFile(const std::string& FileName);

// Reads the file once (ReadRecordingFile), then as LoadRecordingFromBytes.
[[nodiscard]] TRecording LoadRecording(const std::string& FileName);
// A recording file's bytes, told apart by RecordingKindOf and decoded; raises
// the WAV reader's EWavReadError or the ACM decoder's EAcmError, both naming FileName.
[[nodiscard]] TRecording LoadRecordingFromBytes(std::vector<uint8_t> Bytes, const std::string& FileName);

// Mono 16-bit samples decoded from an ACM as a buffer at the game's rate.
[[nodiscard]] std::unique_ptr<TAudioBuffer> BufferFromSpeechSamples(const std::vector<int16_t>& Samples);

// The recording as the ACM encoder takes it: resampled to 22050 Hz, rounded to
// 16 bits (clipped at full scale).
[[nodiscard]] std::vector<int16_t> SpeechSamplesFor(const TAudioBuffer& Buffer);

// The buffer's samples at its own rate, rounded to 16 bits (clipped at full scale).
[[nodiscard]] std::vector<int16_t> SixteenBitSamples(const TAudioBuffer& Buffer);

// A canonical 44-byte-header WAV file of mono 16-bit PCM.
[[nodiscard]] std::vector<uint8_t> MonoWavBytes(const std::vector<int16_t>& Samples, uint32_t SampleRate);

// Sets the first AcmStartArtefactSamples samples to 0 (for the analysis only).
void SilenceAcmStart(TAudioBuffer& Buffer);

}  // namespace quorvane
