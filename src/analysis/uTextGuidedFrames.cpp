#include <cstddef>
#include <string_view>
#include <vector>

#include "analysis/uSignalAnalysis.h"

namespace quorvane {

namespace {

constexpr double TextFrameIntensity = 0.8;

TMouthState OpennessToMouthState(TOpenness Openness) {
    switch (static_cast<uint8_t>(Openness)) {
        case 16:
        case 17:
            return msSmallOpen;
        case 18:
            return msMediumOpen;
        case 19:
            return msWideOpen;
        default:
            return msClosed;
    }
}

// Lower-cases A to Z and keeps only spaces and a to z: everything else goes
// without a trace, so words either side of a line break or hyphen run together.
std::string LettersAndSpaces(const std::string& Text) {
    std::string Result;
    Result.reserve(Text.size());
    for (char C : Text) {
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
        if (C == ' ' || (C >= 'a' && C <= 'z')) Result.push_back(C);
    }
    return Result;
}

std::vector<TOpenness> TextToOpenness(const std::string& Text) {
    const std::string Letters = LettersAndSpaces(Text);
    std::vector<TOpenness> Values;
    size_t P = 0;
    while (P < Letters.size()) {
        if (Letters[P] == ' ') {  // spaces only keep letters apart
            ++P;
            continue;
        }
        if (P + 1 < Letters.size()) {
            const TOpenness Value = DigraphToPhonemeCode(Letters.substr(P, 2));
            if (Value != NoDigraphOpenness) {
                Values.push_back(Value);
                P += 2;
                continue;
            }
        }
        Values.push_back(LetterToPhonemeCode(static_cast<unsigned char>(Letters[P])));
        ++P;
    }
    return Values;
}

}  // namespace

TOpenness LetterToPhonemeCode(char32_t letter) {
    if (letter >= U'A' && letter <= U'Z') letter = letter - U'A' + U'a';
    for (const auto& Row : LetterPhonemeCodes)
        if (static_cast<char32_t>(Row.Letter) == letter) return Row.Openness;
    return UnknownLetterOpenness;
}

TOpenness DigraphToPhonemeCode(const std::string& digraph) {
    for (const auto& Row : DigraphPhonemeCodes)
        if (digraph == Row.Digraph) return Row.Openness;
    return NoDigraphOpenness;
}

TLipFrameArray TextToLipFrames(const std::string& text, double duration) {
    const std::vector<TOpenness> Values = TextToOpenness(text);
    TLipFrameArray Frames;
    if (Values.empty()) return Frames;
    const auto N = static_cast<int32_t>(Values.size());
    const auto Slot = static_cast<double>(static_cast<long double>(duration) / N);
    for (int32_t K = 0; K < N; ++K) {
        // A merged run keeps one slot; the slots after it are covered by no text frame.
        if (K > 0 && Values[K] == Values[K - 1]) continue;
        const auto Time = static_cast<double>(static_cast<long double>(K) * Slot);
        Frames.push_back({Time, OpennessToMouthState(Values[K]), TextFrameIntensity, Slot});
    }
    return Frames;
}

TLipFrameArray GenerateTextGuidedFrames(const std::string& text, const TAudioBuffer& buffer, int32_t fps) {
    TLipFrameArray Frames = TAudioAnalyzer(buffer.SampleRate()).GenerateLipFrames(buffer, fps);
    const TLipFrameArray TextFrames = TextToLipFrames(text, buffer.Duration());
    if (TextFrames.empty()) return Frames;

    // An audio frame takes the first text frame that has not ended by its
    // start (the last one when all have). Both sequences ascend whenever
    // there is more than one audio frame, so each search may go on from
    // where the previous one stopped: same answer, linear cost.
    const size_t Last = TextFrames.size() - 1;
    size_t J = 0;
    double PreviousTime = 0;
    for (size_t A = 0; A < Frames.size(); ++A) {
        const long double Time = Frames[A].Time;
        if (A == 0 || Frames[A].Time < PreviousTime) J = 0;
        while (J < Last &&
               Time >= static_cast<long double>(TextFrames[J].Time) + static_cast<long double>(TextFrames[J].Duration))
            ++J;
        Frames[A].MouthState = TextFrames[J].MouthState;
        PreviousTime = Frames[A].Time;
    }
    return Frames;
}

}  // namespace quorvane
