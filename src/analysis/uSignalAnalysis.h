#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/uAudioBuffer.h"
#include "model/uLipFrame.h"

namespace quorvane {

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

// How far a letter of the text opens the mouth, on a scale of its own (not the
// game's phoneme codes, which are made afresh from the mouth states): 16 and 17
// small open, 18 medium open, 19 wide open, the rest closed (vowels and h
// included). The other values only tell letters apart: equal ones in a row merge.
enum TOpenness : uint8_t {};

struct TLetterPhonemeCode {
    char Letter;
    TOpenness Openness;
};

struct TDigraphPhonemeCode {
    const char* Digraph;
    TOpenness Openness;
};

// clang-format off
inline constexpr std::array<TLetterPhonemeCode, 26> LetterPhonemeCodes{{
    {'a', TOpenness{10}}, {'b', TOpenness{16}}, {'c', TOpenness{17}}, {'d', TOpenness{17}}, {'e', TOpenness{6}},
    {'f', TOpenness{19}}, {'g', TOpenness{17}}, {'h', TOpenness{15}}, {'i', TOpenness{8}},  {'j', TOpenness{19}},
    {'k', TOpenness{17}}, {'l', TOpenness{18}}, {'m', TOpenness{16}}, {'n', TOpenness{17}}, {'o', TOpenness{4}},
    {'p', TOpenness{16}}, {'q', TOpenness{17}}, {'r', TOpenness{18}}, {'s', TOpenness{19}}, {'t', TOpenness{17}},
    {'u', TOpenness{5}},  {'v', TOpenness{19}}, {'w', TOpenness{18}}, {'x', TOpenness{19}}, {'y', TOpenness{18}},
    {'z', TOpenness{19}},
}};
// clang-format on
inline constexpr TOpenness UnknownLetterOpenness{14};

inline constexpr std::array<TDigraphPhonemeCode, 8> DigraphPhonemeCodes{{
    {"ch", TOpenness{19}},
    {"dh", TOpenness{19}},
    {"ng", TOpenness{17}},
    {"ph", TOpenness{19}},
    {"sh", TOpenness{19}},
    {"th", TOpenness{19}},
    {"wh", TOpenness{18}},
    {"zh", TOpenness{19}},
}};
inline constexpr TOpenness NoDigraphOpenness{0};

// The audio frames of the buffer at fps, each taking the mouth state of the
// first text frame that has not ended by the audio frame's start.
[[nodiscard]] TLipFrameArray GenerateTextGuidedFrames(const std::string& text, const TAudioBuffer& buffer, int32_t fps);
// The text's letters spread evenly over duration seconds; equal openness values in a row merge.
[[nodiscard]] TLipFrameArray TextToLipFrames(const std::string& text, double duration);
// The openness of a lower-case two-letter string, or NoDigraphOpenness.
[[nodiscard]] TOpenness DigraphToPhonemeCode(const std::string& digraph);
// The openness of a letter (A to Z lower-cased first), or UnknownLetterOpenness.
[[nodiscard]] TOpenness LetterToPhonemeCode(char32_t letter);

}  // namespace quorvane
