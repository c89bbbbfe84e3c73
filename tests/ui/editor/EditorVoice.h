#pragma once

// Voice to align words on, and the track read back as codes and consonants.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "EditorFakes.h"
#include "UiTestFiles.h"
#include "analysis/uAlignedLipSync.h"
#include "ui/editor/uLipDocument.h"
#include "ui/editor/uLipEditorLogic.h"
#include "ui/editor/uPhonemeCodes.h"

namespace quorvane::testing {

// A game line's recording, LIP file and text copied (writable) into Temp
// from the samples folder; the LIP file's path.
inline std::string CopyGameLine(TTempFolder& Temp, const std::filesystem::path& Samples, const std::string& Stem) {
    for (const char* Ext : {".wav", ".lip", ".txt"}) {
        std::filesystem::copy_file(Samples / (Stem + Ext), Temp.Path(Stem + Ext));
        std::filesystem::permissions(Temp.Path(Stem + Ext), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
    return Temp.Path(Stem + ".lip");
}

// The bytes Save As writes for the editor's file, saved as Name in a
// folder of its own; empty when the save failed.
inline std::string SavedCopy(TLipEditorLogic& Logic, TFakeLipEditorView& View, TTempFolder& Temp,
                             const std::string& Name) {
    std::filesystem::create_directories(Temp.Path("copy"));
    const std::string Copy = (std::filesystem::path(Temp.Path("copy")) / Name).string();
    View.DialogAnswers = {Copy};
    if (!Logic.actSaveAsExecute()) return {};
    return TTempFolder::Read(Copy);
}

// Voice (vowel-like tones) in the given stretches, silence elsewhere, at 22050 Hz.
inline std::vector<int16_t> Voice(std::initializer_list<std::pair<double, double>> Stretches, double Seconds) {
    constexpr double Rate = 22050;
    std::vector<int16_t> S(static_cast<size_t>(Seconds * Rate), 0);
    for (const auto& [A, B] : Stretches)
        for (auto K = static_cast<size_t>(A * Rate); K < static_cast<size_t>(B * Rate) && K < S.size(); ++K) {
            const double W = 2 * std::numbers::pi * static_cast<double>(K) / Rate;
            S[K] = static_cast<int16_t>(8000 * std::sin(W * 700) + 8000 * std::sin(W * 1200));
        }
    return S;
}

// Codes of a span of the track, in order.
inline std::vector<int> CodesIn(const TLipDocument& Doc, TLipPosition From, TLipPosition To) {
    std::vector<int> Out;
    for (int32_t I = 0; I < Doc.SegmentCount(); ++I)
        if (Doc.SegmentEnd(I) > From && Doc.Segments()[static_cast<size_t>(I)].Start < To)
            Out.push_back(Doc.Segments()[static_cast<size_t>(I)].Code);
    return Out;
}

// The segments from From to To exactly as they are (starts clipped to the span).
inline TLipSegmentArray SegmentsIn(const TLipDocument& Doc, TLipPosition From, TLipPosition To) {
    TLipSegmentArray Out;
    for (int32_t I = 0; I < Doc.SegmentCount(); ++I) {
        TLipSegment S = Doc.Segments()[static_cast<size_t>(I)];
        if (Doc.SegmentEnd(I) <= From || S.Start >= To) continue;
        S.Start = std::max(S.Start, From);
        Out.push_back(S);
    }
    return Out;
}

inline TLipPosition Ms(int32_t Milliseconds) { return Milliseconds * LipSnapStep / 10; }

inline bool IsVowelOrRest(int Code) { return Code == RestCode || (Code >= 1 && Code <= 16) || Code == 41; }

// The consonants of a stretch of codes, equal neighbours as one: what a word's sounds show whatever its vowels' grades.
inline std::vector<int> Consonants(const std::vector<int>& Codes) {
    std::vector<int> Out;
    for (const int C : Codes)
        if (!IsVowelOrRest(C) && (Out.empty() || Out.back() != C)) Out.push_back(C);
    return Out;
}

inline std::vector<int> Consonants(const TSpokenWord& Word) {
    std::vector<int> Codes;
    for (const TSpeechSound& S : Word.Sounds) Codes.push_back(S.Code);
    return Consonants(Codes);
}

}  // namespace quorvane::testing
