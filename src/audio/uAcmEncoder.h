#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

// How the encoder trades size for quality.
enum class TAcmQualityKind : uint8_t {
    qkStep,  // one amplitude step for every block: error RMS about 0.8 x step
    // The smallest constant step whose file fits Value bits per sample in blocks
    // with sound and 1 in quiet ones (peak at most QuietLevel), so pauses neither
    // earn the speech bits nor take any. The game's files have about 4.
    qkBitsPerSample,
};

struct TAcmQuality {
    TAcmQualityKind Kind = TAcmQualityKind::qkBitsPerSample;
    double Value = 5.6;
};

// What Encode made, and what the caller must know to keep a LIP file in step.
struct TAcmEncodeResult {
    std::vector<uint8_t> Bytes;
    // Zero samples put before the recording because it does not start near-silent;
    // the file decodes to LeadingSilence + the input's length samples.
    int32_t LeadingSilence = 0;
    std::vector<std::string> Warnings;
    int32_t Step = 0;  // the constant step used (single blocks may differ to stay decodable)
};

// Writes mono 22050 Hz 16-bit samples as a plain ACM file shaped like the
// game's speech: 7 levels, 16 rows, the true sample count, channel field 1,
// the last byte flushed. Every block stays decodable by all known decoders.
class TAcmEncoder {
public:
    static constexpr int32_t Levels = 7;
    static constexpr int32_t Rows = 16;
    static constexpr int32_t SampleRate = 22050;
    // The decoder's zero start state damages sound in about the first 4 x 2^Levels samples.
    static constexpr int32_t QuietStart = 512;
    // The loudest sample still counted as near-silence at the start.
    static constexpr int32_t QuietLevel = 32;

    TAcmEncoder() = default;
    explicit TAcmEncoder(TAcmQuality Quality) : FQuality(Quality) {}

    // Raises EAcmError for an empty recording or a quality out of range.
    [[nodiscard]] TAcmEncodeResult Encode(const std::vector<int16_t>& Samples) const;

    [[nodiscard]] const TAcmQuality& Quality() const { return FQuality; }
    void SetQuality(const TAcmQuality& Value) { FQuality = Value; }

private:
    TAcmQuality FQuality;
};

}  // namespace quorvane
