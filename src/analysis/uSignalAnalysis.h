#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/uAudioBuffer.h"

namespace quorvane {

// ---- Lip frames and mouth states: the vocabulary every layer shares ----

// Ordinals are stored in LIP V1 files and order the majority filter's ties.
enum TMouthState : uint8_t {
    msClosed = 0,
    msSmallOpen = 1,
    msMediumOpen = 2,
    msWideOpen = 3,
};

struct TLipFrame {
    double Time = 0;  // seconds from the start of the recording
    TMouthState MouthState = msClosed;
    double Intensity = 0;  // 0 to 1
    double Duration = 0;   // seconds; the frame covers [Time, Time + Duration)
};

struct TPointF {
    float X = 0;
    float Y = 0;
};

using TLipFrameArray = std::vector<TLipFrame>;
using TDoubleArray = std::vector<double>;
using TPointFArray = std::vector<TPointF>;
using TMouthStateArray = std::vector<TMouthState>;

[[nodiscard]] std::string MouthStateToString(TMouthState State);
[[nodiscard]] uint8_t MouthStateToByte(TMouthState State);
[[nodiscard]] TMouthState IntToMouthState(int32_t Value);

// ---- Envelope detector ----

// One-pole amplitude follower: rises with the attack time constant, decays
// toward zero with the release time constant, one value per sample.
class TEnvelopeDetector {
public:
    explicit TEnvelopeDetector(int32_t sampleRate);

    // Advances by one sample; a changed AttackTime or ReleaseTime takes effect here.
    double ProcessSample(double sample);
    // The envelope of a whole buffer, starting from 0.
    [[nodiscard]] TDoubleArray ProcessBuffer(const TAudioBuffer& buffer);
    // The same envelope read only at the given ascending sample indices (each
    // within the buffer), followed up to the last of them.
    [[nodiscard]] TDoubleArray ProcessBufferAt(const TAudioBuffer& buffer, const std::vector<int32_t>& Indices);
    void Reset() { FCurrentEnvelope = 0; }

    [[nodiscard]] double AttackTime() const { return FAttackTime; }
    void SetAttackTime(double Value) { FAttackTime = Value; }
    [[nodiscard]] double ReleaseTime() const { return FReleaseTime; }
    void SetReleaseTime(double Value) { FReleaseTime = Value; }
    // Kept for callers; the detector never reads it.
    [[nodiscard]] double Threshold() const { return FThreshold; }
    void SetThreshold(double Value) { FThreshold = Value; }

private:
    [[nodiscard]] double CalculateCoefficient(double time) const;

    double FAttackTime = 0.01;
    double FReleaseTime = 0.1;
    int32_t FSampleRate;
    double FCurrentEnvelope = 0;
    double FThreshold = 0.05;
};

// ---- Audio analyzer ----

// Turns a recording into lip frames of equal length: a mouth state per frame
// from the envelope at its first sample, a hold, then a majority filter.
class TAudioAnalyzer {
public:
    explicit TAudioAnalyzer(int32_t sampleRate);

    [[nodiscard]] TLipFrameArray GenerateLipFrames(const TAudioBuffer& buffer, int32_t fps) const;
    [[nodiscard]] TDoubleArray CalculateEnergyEnvelope(const TAudioBuffer& buffer) const;
    // Runs whose envelope is at or above Threshold, in seconds.
    [[nodiscard]] TPointFArray DetectPhonemeSegments(const TAudioBuffer& buffer) const;
    // Runs whose envelope is below threshold, in seconds.
    [[nodiscard]] TPointFArray DetectSilence(const TAudioBuffer& buffer, double threshold) const;
    // RMS of consecutive windows; windowSize below 1 means WindowSize.
    [[nodiscard]] TDoubleArray GetAmplitudeEnvelope(const TAudioBuffer& buffer, int32_t windowSize) const;

    [[nodiscard]] double Threshold() const { return FThreshold; }
    void SetThreshold(double Value) { FThreshold = Value; }
    // Stored only: no result depends on it.
    [[nodiscard]] double MinSilenceDuration() const { return FMinSilenceDuration; }
    void SetMinSilenceDuration(double Value) { FMinSilenceDuration = Value; }
    [[nodiscard]] double MinPhonemeDuration() const { return FMinPhonemeDuration; }
    void SetMinPhonemeDuration(double Value) { FMinPhonemeDuration = Value; }
    [[nodiscard]] int32_t WindowSize() const { return FWindowSize; }
    void SetWindowSize(int32_t Value) { FWindowSize = Value; }
    [[nodiscard]] int32_t HopSize() const { return FHopSize; }
    void SetHopSize(int32_t Value) { FHopSize = Value; }

private:
    friend class TAudioAnalyzerProbe;  // tests reach the private steps through it

    [[nodiscard]] TMouthState EnergyToMouthState(double energy) const;
    [[nodiscard]] double EnergyToIntensity(double energy) const;
    void SmoothMouthStates(TLipFrameArray& frames) const;

    int32_t FSampleRate;
    int32_t FWindowSize;
    int32_t FHopSize;
    double FThreshold = 0.08;
    double FMinSilenceDuration = 0.1;
    double FMinPhonemeDuration = 0.05;
};

// ---- Text-guided lip frames ----

// Phoneme codes stay inside the text-guided generation; only their mouth
// states leave it: 16 and 17 small open, 18 medium open, 19 wide open, the
// rest closed (vowels and h included).
struct TLetterPhonemeCode {
    char Letter;
    uint8_t Code;
};

struct TDigraphPhonemeCode {
    const char* Digraph;
    uint8_t Code;
};

inline constexpr std::array<TLetterPhonemeCode, 26> LetterPhonemeCodes{{
    {'a', 10}, {'b', 16}, {'c', 17}, {'d', 17}, {'e', 6},  {'f', 19}, {'g', 17}, {'h', 15}, {'i', 8},
    {'j', 19}, {'k', 17}, {'l', 18}, {'m', 16}, {'n', 17}, {'o', 4},  {'p', 16}, {'q', 17}, {'r', 18},
    {'s', 19}, {'t', 17}, {'u', 5},  {'v', 19}, {'w', 18}, {'x', 19}, {'y', 18}, {'z', 19},
}};
inline constexpr uint8_t UnknownLetterCode = 14;

inline constexpr std::array<TDigraphPhonemeCode, 8> DigraphPhonemeCodes{{
    {"ch", 19},
    {"dh", 19},
    {"ng", 17},
    {"ph", 19},
    {"sh", 19},
    {"th", 19},
    {"wh", 18},
    {"zh", 19},
}};
inline constexpr uint8_t NoDigraphCode = 0;

// The audio frames of the buffer at fps, each taking the mouth state of the
// first text frame that has not ended by the audio frame's start.
[[nodiscard]] TLipFrameArray GenerateTextGuidedFrames(const std::string& text, const TAudioBuffer& buffer, int32_t fps);
// The text's phoneme codes spread evenly over duration seconds; equal codes in a row merge.
[[nodiscard]] TLipFrameArray TextToLipFrames(const std::string& text, double duration);
// The code of a lower-case two-letter string, or 0 for none.
[[nodiscard]] uint8_t DigraphToPhonemeCode(const std::string& digraph);
// The code of a letter (A to Z lower-cased first), or 14.
[[nodiscard]] uint8_t LetterToPhonemeCode(char32_t letter);

}  // namespace quorvane
